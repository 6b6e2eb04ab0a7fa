help +
help >
help \
help trunc
help stepf
help textf
help nbinom1f
