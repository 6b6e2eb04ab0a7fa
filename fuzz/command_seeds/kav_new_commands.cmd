montecarlo 8 2 50
viability 0
transient
lifetable
noise
ltre f2 1.2 1.5
