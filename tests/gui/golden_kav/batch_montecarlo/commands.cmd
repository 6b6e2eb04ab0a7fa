montecarlo 5 1
