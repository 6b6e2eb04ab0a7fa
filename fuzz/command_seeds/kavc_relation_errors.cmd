run x
run -1 0
montecarlo 0 0
change t 3
change fec fec + 1
change juv total
param t 0 1 0.1
newvar juv = 1
text nothing
view nothing
sens juv adult
