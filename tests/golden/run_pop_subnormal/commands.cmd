text f2
text
run 2000000 200000
run 10
init
run 3
