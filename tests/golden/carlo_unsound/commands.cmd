text n
file traj.txt n:4
montecarlo 20 200 1 50
