graph n1 n2
run 20 1
addgraph n3
window 2
scatter n1 n2
xscale 0 100
yscale off
line on
border off
skip 2
distrib n1 10
clear
notext
run 10 1
notext
