HELP   R
xyz 1 2
  help q
