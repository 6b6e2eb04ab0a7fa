run 2147483647 1
montecarlo 2147483647 2147483647
param k 0 1 0.0000000001
run 10 1
spectrum juv 30
correl juv adult 2147483647 1000
lyap
