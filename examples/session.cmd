{ One stochastic trajectory of 20 years, a row every 5 years
run 20 5
{ 200 trajectories of 30 years; below 5 individuals counts as extinct
montecarlo 30 200 5
help montecarlo
quit
