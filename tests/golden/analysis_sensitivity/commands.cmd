sens
sensitivity a
s f
sens a s1
sens n
sens f s1
sens a f s1
sens nosuch
sens plant
sens a nosuch
quit
