file /dev/full juv
run 0
run 0
file /dev/full
