viability
text
montecarlo 8 2 50
viability 3
viability 0
viability 2 5 1
