change f2 1.5
change s1 0.4
sens f3 s2
sens a f3 s2
sens f2 s1
prop
sens
montecarlo 20 10
