lyap nosuch
prop
sens
w
