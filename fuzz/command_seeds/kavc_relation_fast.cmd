montecarlo 20 50
run 20 4
