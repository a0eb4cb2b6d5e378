// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files in the Analysis window and its pictures: for every
// marked cell, each compared file's trace of that port pair, named
// "measured.s2p: S21", its frequencies given in the network's unit so that
// markers and the cursor read it at the network's frequencies.
#pragma once

#include <vector>

#include "analysis/AnalysisTrace.h"
#include "compare/ComparedFiles.h"
#include "graph/Render.h"  // CMarks

// File by file in the order they were added, each file's traces in grid
// order; files not shown beside the network (another kind) give none.
std::vector<CAnalysisTrace> ComparedAnalysisTraces(const CComparedFiles& files,
                                                   const CTouchstone& network, CMarks marks);
