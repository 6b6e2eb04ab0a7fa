file out.txt juv
file ./out.txt ad
file model.kav juv
file ./commands.cmd ad
file out.txt
