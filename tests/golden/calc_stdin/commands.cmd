calc
{ back
calc
{ done
