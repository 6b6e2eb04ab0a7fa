montecarlo 8 2 50
viability
viability 3
viability 2 5 1
