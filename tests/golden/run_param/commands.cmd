param f 1 2 0.5
run 4
run 1 1
