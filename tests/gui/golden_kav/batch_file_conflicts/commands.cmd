file model.kav juv
file ./commands.cmd juv
file ./out.txt juv
file data.txt juv
file ./data.txt ad
file data.txt
