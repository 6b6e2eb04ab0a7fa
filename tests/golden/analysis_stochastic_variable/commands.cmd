sens a f
