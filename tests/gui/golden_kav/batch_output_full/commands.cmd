file data.txt juv
run 2 1
file data.txt
