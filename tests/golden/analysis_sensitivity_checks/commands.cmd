sens x y
sens a x y
sens b x y
sens c x y
sens d x y
sens d y x
sens x d
sens va
sens vd x
sens m1
