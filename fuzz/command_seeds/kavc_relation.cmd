run 30 10
montecarlo 30 20 5 500
lyap
change fec 1.5
run 5 1
param k 50 250 100
run 5 5
prop
sens
