prop
sens
sens f2
sens a s0
sens f2 s1
sens a f2 s1
lyap
lyapunov birds
