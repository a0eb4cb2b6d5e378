[Version] 2.0
# GHz S RI R 50
[Number of Ports] 3
[Number of Frequencies] 2
[Matrix Format] UPPER
[Network Data]
1 11 -11 12 -12 13 -13
  22 -22 23 -23
  33 -33
2 11 -11 12 -12 13 -13 22 -22 23 -23 33 -33
[End]
