prop a
prop b
