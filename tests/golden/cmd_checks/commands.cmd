{ Every command refuses bad arguments with its message
xyz 1 2
RUN x
run 10 5 2
run 10 0
montecarlo a 5
montecarlo 0 5
montecarlo 5 x
montecarlo 5 0
montecarlo 5 5 x
montecarlo 20 50 -1 100
montecarlo 5 5 1 x
montecarlo 5 5 1 100 7
montecarlo 5 5 1 0
montecarlo 20 50 5 5
param zz 0 1 0.1
param fec
param fec 0 1
param fec 0 1 1e3
param fec 1 1 0.1
param fec 0 1 0
change zz 1
change t 5
change fec 1+
newvar 2x 1
newvar fec 1
newvar if 1
newvar sin 1
newvar x
text juv zz
text juv  ad
text a b c d e f g h i j k l m n o p q r s t u
file out.txt
file out.txt juv:0
file out.txt zz
file out.txt t t t t t t t t t t t
file no/such/dir/out.txt juv
; x
scatter t juv ad fec t
scatter t
scatter t zz
init x
init 0
init 7
{ Nothing above changed T or S
run
