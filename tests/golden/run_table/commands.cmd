run 3 1
run
text juv ad ratio tiny mid
run 4 2
init
run 0
text
run 2
scatter juv ad
text juv
run 5 5
scatter
run 1
