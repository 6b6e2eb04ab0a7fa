run 30
run 25
