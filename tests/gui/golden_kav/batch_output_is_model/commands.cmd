run 2 1
