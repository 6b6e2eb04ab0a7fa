RUN 10
  Quit  
run 5
