text n twice
scatter n twice
file traj.txt n twice:1
montecarlo 30 300 1 15
