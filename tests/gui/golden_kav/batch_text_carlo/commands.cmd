montecarlo 30 3
