run 20 5
montecarlo 30 200
help run
quit
