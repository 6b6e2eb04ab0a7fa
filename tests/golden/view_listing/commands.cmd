view
text
run 1
view fec a w
view pop other surv total
view nosuchname
