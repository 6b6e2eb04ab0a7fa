sens f2 s2
sens a f3 s1
sens f2 f3
spectrum n1 20
change f3 4^10000
prop
sens
sens f2 s2
montecarlo 10 10
run 5 1
