{ One stochastic trajectory of 20 years, a row every 5 years
run 20 5
{ 200 trajectories of 60 years: extinct below 20 individuals, escaped above 150
montecarlo 60 200 20 150
help montecarlo
quit
