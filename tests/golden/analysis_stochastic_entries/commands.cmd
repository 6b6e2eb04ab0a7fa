sens
