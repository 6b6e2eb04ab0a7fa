file /dev/full juv
run 2 1
run 0
file /dev/full
