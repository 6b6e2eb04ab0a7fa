RUN 10
file traj.txt juv ad:2
run 3 1
file traj.txt
text
run 2
view juv
