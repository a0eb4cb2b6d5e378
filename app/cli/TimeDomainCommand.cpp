// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/TimeDomainCommand.h"

#include <QApplication>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/cli/CommandLine.h"
#include "app/OutputFiles.h"
#include "app/analysis/AnalysisPicture.h"
#include "timedomain/TimeTable.h"
#include "touchstone/TraceNames.h"

namespace {

// Converts to the local 8-bit encoding, so the text can go into the std::string messages that
// reach stderr.
std::string Std(const QString& text) { return text.toLocal8Bit().toStdString(); }

// One table for each option that takes a word.
template <class T>
struct CWord {
  const char* Text;
  T Value;
};
// The word for each response; ReadWord compares without case, so "Step" and "STEP" both give
// kStep.
constexpr CWord<TimeDomainResponse> kResponses[] = {
    {"impulse", TimeDomainResponse::kImpulse},
    {"step", TimeDomainResponse::kStep},
    {"impedance", TimeDomainResponse::kImpedance}};
// The window words; an unlisted word such as "blackman" makes ReadWord return nothing, and Read
// reports it as a usage error.
constexpr CWord<TimeDomainWindow> kWindows[] = {{"none", TimeDomainWindow::kNone},
                                                {"hann", TimeDomainWindow::kHann},
                                                {"hamming", TimeDomainWindow::kHamming},
                                                {"kaiser", TimeDomainWindow::kKaiser}};

// Returns the value of the first entry whose text matches ignoring case, or nothing when no entry
// matches.
template <class T, std::size_t N>
std::optional<T> ReadWord(const QString& text, const CWord<T> (&words)[N]) {
  for (const CWord<T>& word : words)
    if (text.compare(QLatin1String(word.Text), Qt::CaseInsensitive) == 0) return word.Value;
  return std::nullopt;
}

// Reads with the C locale, so "1.5" reads the same whatever the user's locale and "1,5" is
// refused; spaces around the number are dropped, and infinite or NaN results count as no number.
std::optional<double> ReadNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CTimeDomainRequest> CTimeDomainOptions::Read(const QCommandLineParser& parser,
                                                           std::string& usageError) const {
  // Without --time-domain, a companion option is a usage error; if none is given, the result is
  // nothing with `usageError` left untouched, which tells "not asked for" apart from "asked for
  // wrongly".
  if (!parser.isSet(TimeDomain)) {
    // Checked in this order, so with several companions set the message names the first of them.
    for (const QCommandLineOption* option : {&Window, &KaiserBeta, &BandPass, &TimeMax})
      if (parser.isSet(*option)) {
        usageError = "--" + Std(option->names().front()) + " goes with --time-domain";
        return std::nullopt;
      }
    return std::nullopt;
  }
  CTimeDomainRequest request;
  const std::optional<TimeDomainResponse> response = ReadWord(parser.value(TimeDomain), kResponses);
  if (!response) {
    usageError = "--time-domain takes impulse, step or impedance, not \"" + Std(parser.value(TimeDomain)) + "\"";
    return std::nullopt;
  }
  request.Settings.Response = *response;
  if (parser.isSet(Window)) {
    const std::optional<TimeDomainWindow> window = ReadWord(parser.value(Window), kWindows);
    if (!window) {
      usageError = "--window takes none, hann, hamming or kaiser, not \"" + Std(parser.value(Window)) + "\"";
      return std::nullopt;
    }
    request.Settings.Window = *window;
  }
  // The range is checked before the window, so "--kaiser-beta 200" with no kaiser window reports
  // the bad number first; the window check sees --window already read above.
  if (parser.isSet(KaiserBeta)) {
    const std::optional<double> beta = ReadNumber(parser.value(KaiserBeta));
    // Beyond 100, I0(beta) nears the largest double's square root and the
    // window is a spike anyway.
    if (!beta || *beta < 0 || *beta > 100) {
      usageError = "--kaiser-beta takes a number from 0 to 100, not \"" + Std(parser.value(KaiserBeta)) + "\"";
      return std::nullopt;
    }
    if (request.Settings.Window != TimeDomainWindow::kKaiser) {
      usageError = "--kaiser-beta goes with --window kaiser";
      return std::nullopt;
    }
    request.Settings.KaiserBeta = *beta;
  }
  // A plain flag: present means true, absent means false.
  request.Settings.BandPass = parser.isSet(BandPass);
  if (parser.isSet(TimeMax)) {
    const std::optional<double> time = ReadNumber(parser.value(TimeMax));
    // Zero is accepted; when the option is absent, TimeMaxNs keeps its default of infinity.
    if (!time || *time < 0) {
      usageError = "--time-max takes a time in ns of 0 or more, not \"" + Std(parser.value(TimeMax)) + "\"";
      return std::nullopt;
    }
    request.TimeMaxNs = *time;
  }
  return request;
}

std::vector<std::size_t> DefaultTimeDomainTraces(const CTouchstone& network, const CTimeDomainRequest& request,
                                                 std::vector<std::size_t> all) {
  // Impedance keeps only the traces IsReflectionTrace accepts for the network's port count;
  // erase_if keeps the remaining traces in their order.
  if (request.Settings.Response != TimeDomainResponse::kImpedance) return all;
  std::erase_if(all, [&](std::size_t t) { return !IsReflectionTrace(network.PortCount(), t); });
  return all;
}

namespace {

// Qt's own chatter stays out of a script's stderr.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Only critical and fatal messages are printed; debug, info and warning messages are dropped.
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The Analysis window's time-domain plot of the traces, drawn offscreen.
bool WritePlot(const CTouchstone& network, const std::vector<std::size_t>& traces,
               const CTimeDomainRequest& request, const std::string& target, const std::string& path) {
  // Set before the QApplication is built, so drawing needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQt);
  // Static because QApplication keeps references to argc and argv, which must outlive it; the
  // application itself lasts only for this call.
  static int argc = 1;
  static char name[] = "quelvora";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ApplyApplicationLook();
  CAnalysisPicture picture;
  picture.Scene.Traces = TracesByIndex(network, traces);
  picture.Scene.Request.Kind = PlotKind::kTimeDomain;
  picture.Scene.Request.TimeDomain = request.Settings;
  picture.Scene.UnitText = FrequencyUnitText(network.FrequencyUnit);
  picture.Scene.Reference = network.Reference;
  const QSize size(kAnalysisPictureWidth, kAnalysisPictureHeight);
  // The ending is taken from the name the user gave, not from the temporary path; "Out.PDF" gives
  // a PDF, and any other ending gives a PNG.
  const bool pdf = target.size() >= 4 && QString::fromStdString(target.substr(target.size() - 4)).toLower() ==
                                             QLatin1String(".pdf");
  if (pdf) return WriteAnalysisPdf(picture, size, path);
  return WritePngImage(RenderAnalysisImage(picture, size), path);
}

}  // namespace

CTimeDomainOutcome WriteTimeDomainOutputs(const CTouchstone& network, const std::vector<std::size_t>& traces,
                                          const CTimeDomainRequest& request, const std::string& file,
                                          const CTimeDomainTargets& targets) {
  // Every trace is transformed before any file is opened, so a refused trace ends the run with no
  // output started.
  std::vector<CTimeDomainColumn> columns;
  for (std::size_t trace : traces) {
    CTimeDomainResult result = TransformTrace(network, trace, request.Settings);
    if (result.Refused()) return {kExitRefused, file + ": " + result.Refusal};
    columns.push_back({TraceName(network, trace), std::move(result.Curve)});
  }
  // Columns with different time steps refuse the run only when a table is wanted; a plot alone
  // still goes ahead.
  if (std::string different = CheckCommonTimeStep(columns); !different.empty() && !targets.Csv.empty())
    return {kExitRefused, file + ": " + different};

  // Each output is written to the temporary path that Add returns; a Fail makes Commit return
  // false, and its Error becomes the message with status 3.
  COutputFiles files;
  if (!targets.Csv.empty()) {
    const std::string temporary = files.Add(targets.Csv);
    if (!temporary.empty()) {
      // errno is cleared so that a value left over from an earlier call is not reported as this
      // file's error.
      errno = 0;
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      const bool written = out && WriteTimeDomainTable(columns, request.Settings.Response, out, request.TimeMaxNs);
      // Closed before the stream is checked, so a failure while flushing also counts as not
      // written.
      out.close();
      if (!written || !out)
        files.Fail(targets.Csv, errno != 0 ? std::strerror(errno) : "the file could not be written");
    }
  }
  // Once the table has failed, the plot is not drawn.
  if (!targets.Plot.empty() && !files.Failed()) {
    const std::string temporary = files.Add(targets.Plot);
    if (!temporary.empty() && !WritePlot(network, traces, request, targets.Plot, temporary))
      files.Fail(targets.Plot, "the file could not be written");
  }
  if (!files.Commit()) return {kExitOutput, files.Error()};
  // Status 0 with an empty message.
  return {};
}
