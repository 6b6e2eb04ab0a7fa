run 50 10
montecarlo 30 20 5 500
spectrum juv 5
correl juv adult 40 4
lyap
param sjuv 0.2 0.6 0.2
run 10 5
view
_
