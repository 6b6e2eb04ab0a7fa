{ A viability analysis of examples/pva.kav: 10000 trajectories of 100 years,
{ extinct below 20 individuals, escaped above 150; the figures of the
{ viability command with risk curves at 10 thresholds.
montecarlo 100 10000 20 150
viability 10
