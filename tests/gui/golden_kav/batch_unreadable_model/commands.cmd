{ still here
