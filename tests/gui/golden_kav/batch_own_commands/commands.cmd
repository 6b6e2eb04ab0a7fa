§ 3
§ x
TEMPO 0
& 1x
§
§ 0
