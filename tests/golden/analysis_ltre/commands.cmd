ltre f 2 2.5 sa 0.7 0.6
ltre fa 1 2
ltre f 2
ltre nosuch 1 2
quit
