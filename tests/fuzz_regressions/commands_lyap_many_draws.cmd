3o 20 5 515
lyap
changerun 3010
montec 0arlo 30 20 5 515
lyap
change fec 1.5
ru fec 1.5
runm 5
pro 100
run
montecarlo 30 20 5nm 5
pro 10
montecarlo 515
lyap 2f3
correl juv adult 40 4
viewlyap
param sjuv 0.2 0.6 0.2
òufmodrun 30 10
mon pop(1)
rel: r

defrel r
x = 1+()

defvatecarn 10 5
view
r x =lo 30 ;0 5 500
l4

change fec  30 20 5 515
lyap
change fec 1.51.5
runm 5r 
um5n
prop
sef3
pro
p
sef3
