! counting.s2p as Touchstone 2.0 with every skippable part: keywords in other
! letter cases, an information block, per-port references that agree, noise data
[VERSION] 2.0
[begin information]
[Number of Ports] 99  (free text: not read)
[end information]
  # ghz s ma R 50
[number of  ports] 2
[Two-Port Data Order] 21_12
[Number of Frequencies] 3
[Number of Noise Frequencies] 2
[Reference]
  50
  50
[Matrix Format] full
[Network Data]
1 1 2 3 4 5 6 7 8
2 101 102 103 104 105 106 107 108
3 201 202 203 204 205 206 207 208
[Noise Data]
1 0.5 0.6 20 0.3
2 0.6 0.55 25 0.28
[End]
anything after [End] is not read
