#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes tests/fixtures/convert_skrf.txt: the numbers of scikit-rf (a peer RF
# toolkit) for the conversion tests. Run once by hand where python3-scikit-rf
# is installed; the tests read only the file, never scikit-rf itself.
#
#   /usr/bin/python3 tests/netmath/make_skrf_reference.py 2>/dev/null \
#     | grep -v ^matplotlib > tests/fixtures/convert_skrf.txt
#
# scikit-rf 0.15.4 (Debian 12) still uses the NumPy aliases np.bool and
# np.complex that NumPy has since removed; they are put back first.
import numpy as np

np.bool = bool
np.complex = complex
import skrf
import skrf.network as rf

rng = np.random.default_rng(17)


def line(tag, point, matrix):
    values = " ".join("%.17g %.17g" % (z.real, z.imag) for z in matrix.reshape(-1))
    print("%s %d %s" % (tag, point, values))


def mixed(s, order):
    # se2gmm pairs ports 1-2, 3-4 (consecutive); other pairings by reordering first.
    reordered = s[:, order][:, :, order]
    net = rf.Network(f=np.arange(1, s.shape[0] + 1) * 1e9, s=reordered, z0=50)
    net.se2gmm(p=s.shape[1] // 2)
    return net.s


print("# scikit-rf %s: s2y, s2z, s2h (G = its inverse), renormalize_s to 75 ohms, se2gmm" % skrf.__version__)
for name, ports in (("twoport", 2), ("threeport", 3), ("fourport", 4)):
    points = 2
    s = (rng.normal(size=(points, ports, ports)) + 1j * rng.normal(size=(points, ports, ports))) * 0.3
    print("network %s ports %d reference 50 points %d" % (name, ports, points))
    results = {
        "S": s,
        "Y": rf.s2y(s, 50),
        "Z": rf.s2z(s, 50),
        "R75": rf.renormalize_s(s, np.full((points, ports), 50.0), np.full((points, ports), 75.0)),
    }
    if ports == 2:
        h = rf.s2h(s, 50)
        results["H"] = h
        results["G"] = np.linalg.inv(h)
    if ports == 4:
        results["MM12_34"] = mixed(s, [0, 1, 2, 3])
        results["MM13_24"] = mixed(s, [0, 2, 1, 3])
    for tag, values in results.items():
        for point in range(points):
            line(tag, point, values[point])
