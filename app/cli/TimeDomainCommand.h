// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's time-domain table:
//
//   quelvora --time-domain impulse|step|impedance [--window none|hann|hamming|kaiser]
//            [--kaiser-beta B] [--band-pass] [--time-max NS]
//            [--export-csv OUT.csv] [--export-plot OUT.png|OUT.pdf] FILE
//
// The options are read here and the table and picture written here; the command line
// proper only adds the options to its parser and hands the run over.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "timedomain/TimeDomain.h"
#include "touchstone/Network.h"

struct CTimeDomainRequest {
  CTimeDomainSettings Settings;
  double TimeMaxNs = std::numeric_limits<double>::infinity();
};

// The options and their reading. A usage error (a bad value, an option
// without --time-domain) comes back as a message in `usageError`.
struct CTimeDomainOptions {
  const QCommandLineOption TimeDomain{"time-domain", {}, "RESPONSE"};
  const QCommandLineOption Window{"window", {}, "WINDOW"};
  const QCommandLineOption KaiserBeta{"kaiser-beta", {}, "B"};
  const QCommandLineOption BandPass{"band-pass"};
  const QCommandLineOption TimeMax{"time-max", {}, "NS"};

  QList<QCommandLineOption> All() const { return {TimeDomain, Window, KaiserBeta, BandPass, TimeMax}; }
  // Nothing when --time-domain is not given (and neither are its companions).
  std::optional<CTimeDomainRequest> Read(const QCommandLineParser& parser, std::string& usageError) const;
};

// The traces to transform when --traces is "all": every trace, or for the
// impedance profile every reflection trace (S11, S22, ...).
std::vector<std::size_t> DefaultTimeDomainTraces(const CTouchstone& network, const CTimeDomainRequest& request,
                                                 std::vector<std::size_t> all);

// How a run ended: an exit status and, unless 0, the message for stderr.
struct CTimeDomainOutcome {
  int Status = 0;
  std::string Message;
};

// The outputs a run writes ("" for one not wanted): the table, and the
// Analysis window's time-domain plot as a PNG, or a PDF by the name's ending.
struct CTimeDomainTargets {
  std::string Csv, Plot;
};

// Transforms the traces and writes the outputs, all or nothing. A refused
// trace ends the run with exit status 1 and the refusal, after "FILE: "; an
// unwritable output with 3.
CTimeDomainOutcome WriteTimeDomainOutputs(const CTouchstone& network, const std::vector<std::size_t>& traces,
                                          const CTimeDomainRequest& request, const std::string& file,
                                          const CTimeDomainTargets& targets);
