change fec 1000000
lyap
montecarlo 5000 1
calc
z
change juv poissonf(2147483647, 1)
change fec rand(1) @ 2147483647
