text n twice
scatter n twice
montecarlo 6 12 1 15
scatter
montecarlo 60 3 2.5
