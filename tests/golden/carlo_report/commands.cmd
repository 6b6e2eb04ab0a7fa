text n twice
scatter n twice
file traj.txt n twice:1
montecarlo 6 12 1 15
scatter
montecarlo 60 3 2.5
