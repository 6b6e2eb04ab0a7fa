file out.txt juv:2 ratio:6 ad
file B.TXT t mid:1
run 5 2
run 2 2
file out.txt
run 2 1
