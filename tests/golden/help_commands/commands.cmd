help run
HELP R
? q
h calc
help w
help xyz
help _
help Init
