text
run 3
change f f+1
view f
view t
param t 0 1 0.5
run 1
