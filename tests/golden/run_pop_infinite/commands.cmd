text f2
text
run 20000
run 5
