graph t n1 n2
montecarlo 30 20
distrib n1 2
montecarlo 30 10
distrib off
scatter n1 n2
montecarlo 20 15
window 2
graph t n3
addgraph n1
montecarlo 25000 2
run 50 1
window 1
xscale 5 5
run 30 1
