run 20 5
montecarlo 20 30
prop
sens
sens f2
sens f2 s2
sens a f2 s2
spectrum n1 6
correl n1 n2 50 5
lyap
