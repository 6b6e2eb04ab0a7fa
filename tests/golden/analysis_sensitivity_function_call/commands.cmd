sens a f
sens f
sens a
quit
