run 0
