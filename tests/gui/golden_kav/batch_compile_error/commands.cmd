{ commands run all the same
run 5
