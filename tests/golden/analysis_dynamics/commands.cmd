transient
trans nosuch
lifetable
life a 3 0.05
life 2 0.5 3
life 7
quit
