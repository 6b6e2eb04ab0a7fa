calc
2 + 3
1+
FEC * 2
exit
{ back
calc
quit
{ again
calc
3*4
