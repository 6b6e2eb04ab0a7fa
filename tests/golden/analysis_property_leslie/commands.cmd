prop
P NoSuch
property n
quit
