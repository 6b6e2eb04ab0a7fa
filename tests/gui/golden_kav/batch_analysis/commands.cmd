prop
sens
