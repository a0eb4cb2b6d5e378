// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <climits>
#include <clocale>
#include <cmath>
#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <future>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <optional>
#include <vector>

#include "app/Export.h"
#include "app/Main.h"
#include "app/cli/TimeDomainCommand.h"
#include "app/UiSeam.h"
#include "compare/ComparedFiles.h"
#include "compare/ComparedView.h"
#include "cursor/Cursor.h"
#include "netmath/Selection.h"
#include "workers/Workers.h"
#include "analysis/Markers.h"
#include "analysis/Quantities.h"
#include "app/convert/ConvertOptions.h"
#include "cursor/Search.h"
#include "netmath/Formats.h"
#include "netmath/SToZ.h"
#include "touchstone/Info.h"
#include "touchstone/Load.h"
#include "touchstone/NumberText.h"
#include "touchstone/RemovePoint.h"
#include "touchstone/TraceNames.h"
#include "touchstone/Writer.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

constexpr const char* kHelpText = R"(Usage: quelvora [FILE]
       quelvora --export-png OUT.png [--export-pdf OUT.pdf] [--export-csv OUT.csv]
                [--traces all|11,21,...] [--format ma|db|ri]
                [--log-x] [--log-y-a] [--log-y-b] [--cursor FREQ]
                [--compare OTHER]... FILE
       quelvora --convert-to OUT [--format ma|db|ri] [--s-to-z] [--z11-port2-short]
                [--remove-first-point] FILE
       quelvora --convert-to OUT [--mixed-mode PAIRS | --single-ended] [--renormalize R]
                [--to-kind s|y|z|h|g] [--format ma|db|ri] FILE
       quelvora --info [--json] FILE
       quelvora --markers F1,F2,... [--traces LIST] [--json] FILE
       quelvora --export-smith OUT.png|OUT.pdf [--export-plot OUT --quantity Q]
                [--traces LIST] [--cursor FREQ] FILE
       quelvora --time-domain impulse|step|impedance --export-csv OUT
                [--window none|hann|hamming|kaiser] [--kaiser-beta B]
                [--band-pass] [--time-max NS] [--traces LIST] FILE
Shows a Touchstone file (.s1p, .s2p, ... .z2p) as graphs; opens FILE at start
(write "--" before a file name that starts with "-"). With one of the options
below it works without a window and without a display.

Pictures and tables (each export option alone or with the others):
  --export-png OUT      both graphs as the window shows them: titles, axis
                        labels, traces, cursor and the unit label, as a
                        600 x 577 pixel PNG
  --export-pdf OUT      the same picture as a 600 x 577 point PDF (vector)
  --export-csv OUT      the shown traces at every frequency, in grid order
  --traces LIST         the traces to show: "all" (default) or names such as
                        11,21 or S11,S21 (S10_2 from 10 ports on)
  --format ma|db|ri     convert the data first, as the format buttons do
  --log-x, --log-y-a, --log-y-b
                        logarithmic frequency axis, graph A or graph B Y axis,
                        as the Log buttons switch them
  --cursor FREQ         the cursor at this frequency, in the file's unit
                        (default: the left edge); marker 0 on the Analysis
                        pictures
  --compare OTHER       draw OTHER's traces under FILE's, in FILE's unit and
                        format, with a legend under the graphs; its columns
                        follow FILE's in the CSV, interpolated onto FILE's
                        frequencies; with --markers its marker table follows
                        FILE's ("compared" in JSON); the Analysis pictures
                        and the --quantity table show it too (up to 8 times)
  --quantity Q          with --export-csv: one column of Q per trace instead
                        of the format's two; with --export-plot: the plotted
                        quantity. Q is one of db, mag, phase, phase-unwrapped,
                        group-delay, vswr, return-loss, re, im, z-mag, z-re,
                        z-im (vswr, return-loss and z-* for reflection traces)
  --export-smith OUT    the Analysis window's Smith chart of the reflection
                        traces, as a 720 x 600 PNG, or a PDF for OUT.pdf
  --export-plot OUT     the Analysis window's rectangular plot of --quantity

Conversion (in this order: remove the first point, S to Z, Z11 with port 2
shorted, then the format; the file is then saved as Save does, with
".s<ports>p" appended unless OUT ends in it):
  --convert-to OUT      write the converted network to OUT
  --remove-first-point  remove the first frequency point (a 0 Hz point)
  --s-to-z              convert S-parameters to Z-parameters (saved as RI)
  --z11-port2-short     Z11 of a 2-port S network with port 2 shorted (saved
                        as MA, as the window shows it)

The Convert window's conversions (in this order, then the format; saved as
RI unless --format is given; not with --s-to-z or --z11-port2-short):
  --mixed-mode PAIRS    S-parameters to mixed mode from the port pairs 13,24
                        or 12,34 (1-11,2-12 from port 10 on): ports D1 D2 ...
                        C1 C2 ..., traces SDD21, SCD11 ...
  --single-ended        mixed mode back to single-ended S-parameters, from the
                        pairs in the file's "! Mixed-mode:" line, or from
                        --mixed-mode PAIRS when given
  --renormalize R       S-parameters to the reference impedance R ohms
  --to-kind KIND        to S, Y, Z, H or G parameters (H and G: 2-ports)

Time domain (the response over time: a table with --export-csv, the Analysis
window's time-domain plot with --export-plot):
  --time-domain RESPONSE
                        impulse, step, or impedance (the impedance profile of
                        the reflection traces, from the step); one column per
                        trace after the time in ns
  --window WINDOW       none, hann, hamming or kaiser (default) over the
                        spectrum, 1 at 0 Hz
  --kaiser-beta B       the Kaiser window's beta, 0 to 100 (default 6)
  --band-pass           band-pass mode: the impulse magnitude from the measured
                        band alone (low-pass, the default, extrapolates to 0 Hz)
  --time-max NS         only the rows up to this time in ns

Summary:
  --info                ports, points, unit, kind, format, reference,
                        frequency range and the extents of every trace
  --json                the summary (or the markers) as one JSON object

Markers:
  --markers F1,F2,...   the value of every trace at these frequencies (the
                        file's unit): real and imaginary part, magnitude, dB,
                        angle, group delay and, for reflection traces, the
                        port impedance, L or C, VSWR and return loss

  --threads N           use N threads for reading and converting (default:
                        QUELVORA_THREADS, else every core; 1: one thread)
  -h, --help            print this text and exit
  -v, --version         print the version and exit

Exit status: 0 done, or the window closed; 1 FILE cannot be read or holds
data that is refused (the window's messages); 2 bad usage (an unknown
option, value or trace name); 3 an output cannot be written. The outputs of
one run are written all together or not at all.
See quelvora(1).
)";

void PrintVersion(std::ostream& out) { out << "Quelvora " << kQuelvoraVersion << "\n"; }

// Leaves the run with an exit status and a message for stderr.
struct CExit {
  int Status;
  std::string Message;
};

std::string Std(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// What the options ask for.
struct CRequest {
  std::string File;
  CExportTargets Exports;
  std::string ConvertTo;
  bool Info = false, Json = false;
  std::optional<int32_t> Format;
  std::string Traces = "all";
  bool LogX = false, LogYA = false, LogYB = false;
  std::optional<double> Cursor;
  std::string CursorText;
  bool SToZ = false, Z11 = false, RemoveFirstPoint = false;
  std::vector<double> Markers;
  bool MarkersWanted = false;
  unsigned Threads = 0;  // --threads; 0: the environment's or every core
  CConversionRequest Conversion;  // --mixed-mode, --single-ended, --renormalize, --to-kind
  bool TracesGiven = false;
  std::optional<CTimeDomainRequest> TimeDomain;
  std::vector<std::string> Compare;  // files compared with FILE, in order

  bool Pictures() const {
    return !Exports.Png.empty() || !Exports.Pdf.empty() || !Exports.Smith.empty() || !Exports.Plot.empty();
  }
  bool Exporting() const { return Pictures() || !Exports.Csv.empty(); }
};

int32_t ParseFormat(const QString& text) {
  const QString lower = text.toLower();
  if (lower == QLatin1String("ma")) return kFormatMA;
  if (lower == QLatin1String("db")) return kFormatDB;
  if (lower == QLatin1String("ri")) return kFormatRI;
  throw CExit{kExitUsage, "--format takes ma, db or ri, not \"" + Std(text) + "\""};
}

// "1.5,2.4,3" -> {1.5, 2.4, 3}; anything that is not a list of numbers is bad usage.
std::vector<double> ParseMarkers(const QString& text) {
  std::vector<double> frequencies;
  for (const QString& item : text.split(QLatin1Char(','))) {
    bool ok = false;
    const double value = QLocale::c().toDouble(item.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
      throw CExit{kExitUsage, "--markers takes frequencies such as 1.5,2.4, not \"" + Std(item) + "\""};
    frequencies.push_back(value);
  }
  return frequencies;
}

CRequest ParseArguments(const QStringList& arguments, bool& help, bool& version) {
  QCommandLineParser parser;
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption helpOption(QStringList{"h", "help"}), versionOption(QStringList{"v", "version"});
  const QCommandLineOption png("export-png", {}, "OUT"), pdf("export-pdf", {}, "OUT"),
      csv("export-csv", {}, "OUT"), traces("traces", {}, "LIST"), format("format", {}, "FORMAT"),
      logX("log-x"), logYA("log-y-a"), logYB("log-y-b"), cursor("cursor", {}, "FREQ"),
      convertTo("convert-to", {}, "OUT"), sToZ("s-to-z"), z11("z11-port2-short"),
      removeFirst("remove-first-point"), info("info"), json("json"), markers("markers", {}, "F1,F2"),
      quantity("quantity", {}, "Q"), smith("export-smith", {}, "OUT"), plot("export-plot", {}, "OUT"),
      threads("threads", {}, "N");
  const QCommandLineOption toKind("to-kind", {}, "KIND"), renormalize("renormalize", {}, "R"),
      mixedMode("mixed-mode", {}, "PAIRS"), singleEnded("single-ended"), compare("compare", {}, "FILE");
  parser.addOptions({helpOption, versionOption, png, pdf, csv, traces, format, logX, logYA, logYB,
                     cursor, convertTo, sToZ, z11, removeFirst, info, json, markers, quantity, smith, plot,
                     threads, toKind, renormalize, mixedMode, singleEnded, compare});
  const CTimeDomainOptions timeDomain;
  parser.addOptions(timeDomain.All());
  if (!parser.parse(arguments)) throw CExit{kExitUsage, Std(parser.errorText())};
  help = parser.isSet(helpOption);
  version = parser.isSet(versionOption);
  if (help || version) return {};

  for (const QString& name : parser.optionNames())
    if (name != QLatin1String("compare") && parser.optionNames().count(name) > 1)
      throw CExit{kExitUsage, "--" + Std(name) + " is given more than once"};

  CRequest request;
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) throw CExit{kExitUsage, "no input FILE given"};
  if (files.size() > 1) throw CExit{kExitUsage, "more than one input FILE: " + Std(files.join(' '))};
  request.File = Std(files.front());
  request.Exports.Png = Std(parser.value(png));
  request.Exports.Pdf = Std(parser.value(pdf));
  request.Exports.Csv = Std(parser.value(csv));
  request.Exports.Smith = Std(parser.value(smith));
  request.Exports.Plot = Std(parser.value(plot));
  request.MarkersWanted = parser.isSet(markers);
  request.ConvertTo = Std(parser.value(convertTo));
  request.Info = parser.isSet(info);
  request.Json = parser.isSet(json);
  request.LogX = parser.isSet(logX);
  request.LogYA = parser.isSet(logYA);
  request.LogYB = parser.isSet(logYB);
  request.SToZ = parser.isSet(sToZ);
  request.Z11 = parser.isSet(z11);
  request.RemoveFirstPoint = parser.isSet(removeFirst);
  for (const QCommandLineOption* output : {&png, &pdf, &csv, &convertTo, &smith, &plot})
    if (parser.isSet(*output) && parser.value(*output).isEmpty())
      throw CExit{kExitUsage, "--" + Std(output->names().front()) + " needs a file name"};

  const int modes = int{request.Exporting()} + int{parser.isSet(convertTo)} + int{request.Info} +
                    int{request.MarkersWanted};
  if (modes == 0)
    throw CExit{kExitUsage, "nothing to do: give --export-png, --export-pdf, --export-csv, "
                            "--export-smith, --export-plot, --convert-to, --info or --markers (see --help)"};
  if (modes > 1)
    throw CExit{kExitUsage, "--info, --markers, --convert-to and the --export options cannot be combined"};
  if (request.Json && !request.Info && !request.MarkersWanted)
    throw CExit{kExitUsage, "--json goes with --info or --markers"};
  if (parser.isSet(traces) && !request.Exporting() && !request.MarkersWanted)
    throw CExit{kExitUsage, "--traces goes with the --export options or --markers"};
  for (const QString& other : parser.values(compare)) request.Compare.push_back(Std(other));
  if (request.Compare.size() > kMaxComparedFiles)
    throw CExit{kExitUsage, "--compare is given " + std::to_string(request.Compare.size()) +
                                " times; at most " + std::to_string(kMaxComparedFiles) +
                                " files can be compared"};
  for (const QCommandLineOption* option : {&logX, &logYA, &logYB, &cursor})
    if (parser.isSet(*option) && !request.Exporting())
      throw CExit{kExitUsage, "--" + Std(option->names().front()) + " goes with the --export options"};
  // Compared files reach every picture, both CSV tables and the marker table.
  if (!request.Compare.empty() && !(request.Exporting() || request.MarkersWanted))
    throw CExit{kExitUsage, "--compare goes with the --export options and --markers"};
  if (request.MarkersWanted) request.Markers = ParseMarkers(parser.value(markers));
  if (parser.isSet(quantity)) {
    if (request.Exports.Csv.empty() && request.Exports.Plot.empty())
      throw CExit{kExitUsage, "--quantity goes with --export-csv or --export-plot"};
    request.Exports.Quantity = FindQuantity(Std(parser.value(quantity)));
    if (request.Exports.Quantity == nullptr)
      throw CExit{kExitUsage, "--quantity takes one of " + QuantityKeys() + ", not \"" +
                                  Std(parser.value(quantity)) + "\""};
  }
  if (!request.Exports.Plot.empty() && request.Exports.Quantity == nullptr && !parser.isSet(timeDomain.TimeDomain))
    throw CExit{kExitUsage, "--export-plot needs --quantity"};
  for (const QCommandLineOption* option : {&sToZ, &z11, &removeFirst, &toKind, &renormalize, &mixedMode, &singleEnded})
    if (parser.isSet(*option) && request.ConvertTo.empty())
      throw CExit{kExitUsage, "--" + Std(option->names().front()) + " goes with --convert-to"};
  // After S to Z the network holds Z-parameters, which Z11 refuses: the
  // window turns both buttons off after either conversion.
  if (request.SToZ && request.Z11)
    throw CExit{kExitUsage, "--s-to-z and --z11-port2-short cannot be combined"};
  CConvertOptionTexts conversion;
  const auto text = [&parser](const QCommandLineOption& option) {
    return parser.isSet(option) ? std::optional<std::string>(Std(parser.value(option))) : std::nullopt;
  };
  conversion = {text(toKind), text(renormalize), text(mixedMode), parser.isSet(singleEnded)};
  if (conversion.Any() && (request.SToZ || request.Z11))
    throw CExit{kExitUsage, "--s-to-z and --z11-port2-short cannot be combined with --to-kind, --renormalize, "
                            "--mixed-mode or --single-ended"};
  if (std::string error; !ReadConvertOptions(conversion, request.Conversion, error)) throw CExit{kExitUsage, error};
  if (parser.isSet(format)) {
    if (request.Info || request.MarkersWanted) throw CExit{kExitUsage, "--format goes with --convert-to or the --export options"};
    request.Format = ParseFormat(parser.value(format));
  }
  if (parser.isSet(traces)) {
    request.Traces = Std(parser.value(traces));
    if (request.Traces.empty()) throw CExit{kExitUsage, "--traces needs \"all\" or trace names"};
  }
  if (parser.isSet(cursor)) {
    request.CursorText = Std(parser.value(cursor));
    bool ok = false;
    const double value = QLocale::c().toDouble(parser.value(cursor).trimmed(), &ok);
    if (!ok || !std::isfinite(value))
      throw CExit{kExitUsage, "--cursor takes a frequency, not \"" + request.CursorText + "\""};
    request.Cursor = value;
  }
  if (parser.isSet(threads)) {
    const std::string text = Std(parser.value(threads));
    request.Threads = ParseThreadCount(text.c_str());
    if (request.Threads == 0)
      throw CExit{kExitUsage, "--threads takes a whole number from 1 to " + std::to_string(kMostWorkerThreads) +
                                  ", not \"" + text + "\""};
  }
  request.TracesGiven = parser.isSet(traces);
  std::string timeDomainError;
  request.TimeDomain = timeDomain.Read(parser, timeDomainError);
  if (!timeDomainError.empty()) throw CExit{kExitUsage, timeDomainError};
  if (request.TimeDomain) {
    if (request.Exports.Csv.empty() && request.Exports.Plot.empty())
      throw CExit{kExitUsage, "--time-domain goes with --export-csv or --export-plot"};
    for (const QCommandLineOption* option : {&png, &pdf, &smith, &quantity, &format, &logX, &logYA, &logYB, &cursor})
      if (parser.isSet(*option))
        throw CExit{kExitUsage, "--" + Std(option->names().front()) + " does not go with --time-domain"};
  }
  return request;
}

// ---- --info and --convert-to: the core alone -------------------------------

CTouchstone LoadOrExit(const std::string& path, const CTracesToKeep& keep = {}) {
  CTouchstone network;
  const CLoadResult result = LoadTouchstoneFile(path, network, {}, keep);
  if (result.Status == LoadStatus::kUnreadable) throw CExit{kExitRefused, result.Message};
  if (result.Status == LoadStatus::kRefused) throw CExit{kExitRefused, path + ": " + result.Message};
  return network;
}

int RunInfo(const CRequest& request) {
  const CTouchstone network = LoadOrExit(request.File);
  const CNetworkInfo info = DescribeNetwork(network);
  const std::string text = request.Json ? InfoJson(info, request.File) : InfoText(info, request.File);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw CExit{kExitOutput, "cannot write to standard output"};
  return kExitOk;
}

std::vector<std::size_t> ChosenTraces(const CTouchstone& network, const std::string& list);

// The marker table of each --compare file after the network's: the same
// traces (those of the chosen port pairs the file has) at the same
// frequencies, given in the network's unit. In JSON a "compared" list, one
// object per file with the structure of the whole ({"file", "unit",
// "reference", "markers"}); as text one table per file under its name.
std::string WithComparedMarkers(std::string text, const CTouchstone& network,
                                const std::vector<std::size_t>& chosen, const CRequest& request) {
  CComparedFiles files;
  for (const std::string& other : request.Compare) {
    const CCompareResult result = files.Add(other, network.ParameterKind);
    if (result.Status != CompareStatus::kAdded) throw CExit{kExitRefused, result.Message};
  }
  const std::string unit = FrequencyUnitText(network.FrequencyUnit);
  std::string compared;
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CTouchstone& file = files[i].Network;
    std::vector<std::size_t> matched;
    for (std::size_t t : chosen)
      if (const std::optional<std::size_t> match = MatchingTrace(network, t, file)) matched.push_back(*match);
    std::vector<double> at;  // the markers in the file's own unit
    for (double f : request.Markers) at.push_back(ScaleFrequency(f, network.FrequencyUnit, file.FrequencyUnit));
    std::vector<CMarkerRow> rows = MarkerTableOfNetwork(file, matched, at);
    for (std::size_t m = 0; m < rows.size(); ++m) rows[m].Frequency = request.Markers[m];
    if (request.Json) {
      std::string json = MarkersJson(files[i].Name, unit, file.Reference, rows);
      json.pop_back();  // its line feed
      compared += (i ? ", " : "") + json;
    } else {
      compared += "\n" + files[i].Name + ":\n" + MarkersText(unit, rows);
    }
  }
  if (!request.Json) return text + compared;
  text.resize(text.size() - 2);  // "}\n"
  return text + ", \"compared\": [" + compared + "]}\n";
}

// A warning on stderr: the run goes on and ends with 0.
void Warn(const std::string& file, const std::string& text) {
  std::fprintf(stderr, "quelvora: warning: %s: %s\n", file.c_str(), text.c_str());
}

// The marker table at the requested frequencies; markers outside the sweep
// have no values (null in JSON, "-" in the text, with a warning).
int RunMarkers(const CRequest& request) {
  const CTouchstone network = LoadOrExit(request.File);
  const std::vector<std::size_t> chosen = ChosenTraces(network, request.Traces);
  const std::vector<CMarkerRow> rows = MarkerTableOfNetwork(network, chosen, request.Markers);
  const std::string unit = FrequencyUnitText(network.FrequencyUnit);
  std::string text = request.Json ? MarkersJson(request.File, unit, network.Reference, rows)
                                  : MarkersText(unit, rows);
  if (!request.Compare.empty()) text = WithComparedMarkers(text, network, chosen, request);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw CExit{kExitOutput, "cannot write to standard output"};
  // A row of dashes alone does not say why; JSON's nulls are left to speak
  // for themselves. For example, 1 on a file in MHz from 10 to 2000:
  //   quelvora: warning: filter.s2p: marker 1 lies outside the sweep (10 to 2000 MHz)
  if (!request.Json && !network.Frequencies.empty()) {
    const double first = network.Frequencies.front().Frequency, last = network.Frequencies.back().Frequency;
    for (double f : request.Markers)
      if (!(f >= first && f <= last))
        Warn(request.File, "marker " + FormatGeneral(f) + " lies outside the sweep (" + FormatGeneral(first) +
                               " to " + FormatGeneral(last) + " " + unit + ")");
  }
  return kExitOk;
}

// Remove 0 Hz: the first point goes. The window reports a network left with
// no point at all as a list error; so does the command line.
void RemoveFirstPointOrExit(CTouchstone& network, const std::string& file) {
  if (!RemoveFirstPoint(network) || network.Frequencies.empty())
    throw CExit{kExitRefused, file + ": List index out of bounds (0)"};
}

// S to Z, or Z11 with port 2 shorted, as the two buttons convert: refused
// with the window's message, and S to Z only for S-parameters (the button is
// off for any other kind). Points that could not be converted are NaN; the
// window reports them, here they are a warning.
void ConvertNetworkOrExit(CTouchstone& network, const CRequest& request) {
  if (request.SToZ && network.ParameterKind != kKindS)
    throw CExit{kExitRefused, request.File + ": S to Z works only on S-parameters, and the file holds " +
                                  ParameterLetter(network.ParameterKind) + "-parameters"};
  const CConversionResult result = request.SToZ ? ConvertSToZ(network) : ConvertToZ11Port2Short(network);
  if (result.Status != ConversionStatus::kConverted)
    throw CExit{kExitRefused, request.File + ": " + ConversionRefusalText(result.Status)};
  if (result.UnconvertedPoints > 0) Warn(request.File, UnconvertedPointsText(result.UnconvertedPoints));
  // The window shows Z11 as magnitude and angle; a purely imaginary Z11
  // cannot be, and stays real and imaginary with the window's message.
  if (request.Z11 && !request.Format && !ConvertFormat(network, kFormatMA))
    Warn(request.File, "Invalid data included. Conversion fail!!");
}

// The Convert window's conversions, refused with its messages; points that
// could not be converted are a warning, as for S to Z.
void ConvertAsTheConvertWindowOrExit(CTouchstone& network, const CRequest& request) {
  const CConversionRequest& conversion = request.Conversion;
  if (conversion.Mode == PortMode::kKeep && !conversion.Reference && !conversion.Kind) return;
  const CConversionResult result = ApplyConversion(network, conversion);
  if (result.Status != ConversionStatus::kConverted)
    throw CExit{kExitRefused, request.File + ": " + ConversionRefusalText(result.Status)};
  if (result.UnconvertedPoints > 0) Warn(request.File, UnconvertedPointsText(result.UnconvertedPoints));
}

int RunConvert(const CRequest& request) {
  CTouchstone network = LoadOrExit(request.File);
  if (request.RemoveFirstPoint) RemoveFirstPointOrExit(network, request.File);
  if (request.SToZ || request.Z11) ConvertNetworkOrExit(network, request);
  ConvertAsTheConvertWindowOrExit(network, request);
  if (request.Format && !ConvertFormat(network, *request.Format))
    throw CExit{kExitRefused, request.File + ": Invalid data included. Conversion fail!!"};
  const CWriteResult result =
      SaveTouchstoneFile(network, TouchstoneFileName(request.ConvertTo, network.PortCount()));
  switch (result.Status) {
    case WriteStatus::kWritten: return kExitOk;
    case WriteStatus::kFileError: throw CExit{kExitOutput, result.Message};
    case WriteStatus::kListError: throw CExit{kExitRefused, request.File + ": " + result.Message};
  }
  return kExitOk;
}

// ---- --time-domain: the core alone ------------------------------------------

int RunTimeDomain(const CRequest& request);

// ---- Exports: the window's own drawing, offscreen ---------------------------

// Collects what the window would show in message boxes.
class CCommandLineSeam final : public CUiSeam {
 public:
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ReportError(const std::string& text) override { Messages.push_back(text); }
  std::optional<std::string> AskOpenFileName(const std::string&) override { return std::nullopt; }
  std::optional<std::string> AskSaveFileName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool AskQuestion(const std::string&) override { return false; }
  void OpenLink(const std::string&) override {}
};

void ExitOnMessage(const CCommandLineSeam& seam, const std::string& file) {
  if (!seam.Messages.empty()) throw CExit{kExitRefused, file + ": " + seam.Messages.front()};
}

// The traces --traces names, as trace numbers; every trace for "all".
std::vector<std::size_t> ChosenTraces(const CTouchstone& network, const std::string& list) {
  const int ports = network.PortCount();
  const std::size_t count =
      std::min(network.Traces.size(), static_cast<std::size_t>(ports) * static_cast<std::size_t>(ports));
  std::vector<std::size_t> chosen;
  if (list == "all") {
    for (std::size_t t = 0; t < count; ++t) chosen.push_back(t);
    return chosen;
  }
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    const std::optional<std::size_t> trace = FindTrace(network, name);
    if (!trace) {
      std::string names;
      for (std::size_t t = 0; t < count; ++t) names += (t ? ", " : "") + TraceName(network, t);
      throw CExit{kExitUsage, "unknown trace \"" + name + "\" (this file has " + names + ")"};
    }
    chosen.push_back(*trace);
    start = comma + 1;
  }
  return chosen;
}

// A Log button's click, refused when the button is off (the axis cannot be
// logarithmic for the shown values).
void SwitchToLog(TForm1& form, QPushButton* button, void (TForm1::*click)(), const char* option,
                 const char* axis) {
  if (!button->isEnabled())
    throw CExit{kExitRefused, std::string(option) + ": the " + axis +
                                  " cannot be logarithmic: its values reach 0 or both signs"};
  (form.*click)();
}

// The --compare files, read as "Compare with File…" reads them; the first
// one refused ends the run with its message (which names it).
void CompareFiles(TForm1& form, const CRequest& request) {
  if (request.Compare.empty()) return;
  for (const std::string& other : request.Compare) {
    const CCompareResult result = form.Compared.Add(other, form.Touchstone->ParameterKind);
    if (result.Status != CompareStatus::kAdded) throw CExit{kExitRefused, result.Message};
  }
  form.ShowComparisons();
}

// Brings a fresh window into the state the options describe: file, format,
// compared files, marks, log switches and cursor, each as the user's action
// would.
void ShowRequestedState(TForm1& form, const CCommandLineSeam& seam, const CRequest& request) {
  ExitOnMessage(seam, request.File);
  if (request.Format) {
    QRadioButton* buttons[] = {form.RadioButtonMA, form.RadioButtonDB, form.RadioButtonRI};
    ClearUpperVectorState();
    buttons[*request.Format]->setChecked(true);
    ExitOnMessage(seam, request.File);
  }
  CompareFiles(form, request);
  const int ports = form.Touchstone->PortCount();
  for (std::size_t trace : ChosenTraces(*form.Touchstone, request.Traces))
    form.StringGrid1->SetCell(static_cast<int>(trace) / ports + 1, static_cast<int>(trace) % ports + 1,
                              QStringLiteral("*"));
  ClearUpperVectorState();
  form.RefreshSelection();
  if (request.LogX) SwitchToLog(form, form.ButtonXLog, &TForm1::ButtonXLogClick, "--log-x", "frequency axis");
  if (request.LogYA)
    SwitchToLog(form, form.ButtonYLogA, &TForm1::ButtonYLogAClick, "--log-y-a", "Y axis of graph A");
  if (request.LogYB)
    SwitchToLog(form, form.ButtonYLogB, &TForm1::ButtonYLogBClick, "--log-y-b", "Y axis of graph B");
  if (request.Cursor) {
    const int32_t position = FrequencyToPosition(*form.GraphConfA, *request.Cursor);
    if (!(position >= 0 && position <= 500))
      throw CExit{kExitUsage, "--cursor " + request.CursorText + " lies outside the frequency axis (" +
                                  FormatGeneral(form.GraphConfA->Xmin) + " .. " +
                                  FormatGeneral(form.GraphConfA->Xmax) + " " +
                                  FrequencyUnitText(form.Touchstone->FrequencyUnit) + ")"};
    form.TrackBar1->setValue(position);
  }
  ExitOnMessage(seam, request.File);
}

// A Smith chart needs a reflection trace, and so do the reflection-only
// quantities: without one the picture or table would be empty.
void RefuseEmptyAnalysis(CMarks marks, const CTouchstone& network, const CRequest& request) {
  for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t)
    if (marks[t] && TraceRoleOf(network, t) != TraceRole::kOther) return;
  const std::string chosen = " and none of the chosen traces is one";
  if (!request.Exports.Smith.empty())
    throw CExit{kExitRefused, request.File + ": the Smith chart shows reflection traces (S11, S22, ... or the Z "
                                             "of a 1-port)" + chosen};
  const CQuantity* quantity = request.Exports.Quantity;
  if (quantity != nullptr && quantity->ReflectionOnly)
    throw CExit{kExitRefused, request.File + ": --quantity " + quantity->Key +
                                  " exists for reflection traces only (S11, S22, ... or the Z of a 1-port)" + chosen};
}

// Qt's own chatter (platform notes, font warnings) stays out of a script's
// stderr; only the program's own errors go there.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", Std(text).c_str());
}

// The offscreen platform, Qt's chatter kept quiet, and the application's
// name and look, before the first picture or window.
template <typename TApplication>
std::unique_ptr<TApplication> StartOffscreen(const char* program) {
  // No display is needed: pictures are drawn offscreen, a window is never shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(program), nullptr};
  auto application = std::make_unique<TApplication>(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Quelvora"));
  ApplyApplicationLook();
  return application;
}

int RunExports(const CRequest& request, const char* program) {
  if (CLoadResult check = CheckInputFile(request.File); check.Status != LoadStatus::kLoaded)
    throw CExit{kExitRefused, check.Message};
  const std::unique_ptr<QApplication> application = StartOffscreen<QApplication>(program);

  CCommandLineSeam seam;
  struct CSeamScope {
    CUiSeam* Previous;
    ~CSeamScope() { InstallSeam(Previous); }
  } scope{InstallSeam(&seam)};
  std::unique_ptr<TForm1> form;
  try {
    form = std::make_unique<TForm1>(request.File);
    ShowRequestedState(*form, seam, request);
  } catch (const CExit&) {
    throw;
  } catch (...) {
    // What the window's error report would show, a data error for instance.
    throw CExit{kExitRefused, request.File + ": " + CurrentErrorText()};
  }
  RefuseEmptyAnalysis(form->ReadMarks(), *form->Touchstone, request);
  CExportTargets targets = request.Exports;
  targets.CursorMarker = request.Cursor.has_value();
  std::string error;
  if (!ExportAll(*form, targets, error)) throw CExit{kExitOutput, error};
  return kExitOk;
}

// ---- Tables and Analysis pictures alone: no main window ---------------------

// The CSV tables and the Analysis pictures come from the network, the marks
// and the cursor alone; the main window is needed for its own pictures and
// for what only its controls do (a format click, a Log button). Building the
// window, drawing its graphs and taking it down again cost more than drawing
// the Smith chart of a 4-port with 100,001 points.
bool NeedsTheWindow(const CRequest& request) {
  return !request.Exports.Png.empty() || !request.Exports.Pdf.empty() || request.Format || request.LogX ||
         request.LogYA || request.LogYB;
}

// The window marks the --traces cells in its port grid; the marks in grid
// order, as it reads them back.
std::vector<uint8_t> MarksOf(const CTouchstone& network, const std::string& traces) {
  const int ports = network.PortCount();
  std::vector<uint8_t> marks(static_cast<std::size_t>(ports) * static_cast<std::size_t>(ports), 0);
  for (std::size_t trace : ChosenTraces(network, traces)) marks[trace] = 1;
  return marks;
}

// Marker 0 where the window puts it for --cursor: the track bar position of
// that frequency on graph A's axis, scaled as the window scales it for the
// marked traces, and the frequency of that position. Outside the axis is bad
// usage, as in the window.
std::optional<double> CursorFrequency(const CTouchstone& network, CMarks marks, const CRequest& request) {
  if (!request.Cursor) return std::nullopt;
  CGraphConf a, b;
  a.DataXmin = b.DataXmin = network.Frequencies.front().Frequency;
  a.DataXmax = b.DataXmax = network.Frequencies.back().Frequency;
  const CSelection selection = ComputeSelection(network, marks);
  if (selection.ShownTraceCount > 0) {
    StoreExtents(selection, a, b);
    RescaleGraphConfs(a, b);
  }
  const int32_t position = FrequencyToPosition(a, *request.Cursor);
  if (!(position >= 0 && position <= 500))
    throw CExit{kExitUsage, "--cursor " + request.CursorText + " lies outside the frequency axis (" +
                                FormatGeneral(a.Xmin) + " .. " + FormatGeneral(a.Xmax) + " " +
                                FrequencyUnitText(network.FrequencyUnit) + ")"};
  if (selection.ShownTraceCount == 0) return std::nullopt;
  return PositionToFrequency(a, position);
}

// A run that reads one big file and writes a picture. On a virtual machine
// the first write to each fresh 4 KiB page costs about 10 us, and the
// picture's complex traces and plot series of a 4-port with 100,001 points
// fill 13 MB (3,200 pages). So memory the program frees stays with the
// allocator for the next request instead of going back to the system
// (blocks of 32 MiB and more are still mapped and unmapped on their own),
// and the heap grows by 64 MiB at once, in room that asks for huge pages:
// one fault per 2 MiB. That file's whole run takes about 1,700 page faults
// instead of 5,400. Only the pages touched count towards the memory in use.
// The file's read buffers come from that heap too, in one arena for every
// thread, and the picture's traces take their pages once the load is done:
// 14 huge pages touched for the first time in that run instead of 22.
void KeepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  constexpr int kRoom = 64 << 20;
  mallopt(M_TOP_PAD, kRoom);
  mallopt(M_ARENA_MAX, 1);  // the load's thread too: what it frees the picture reuses
  TakeFreshBuffersFromTheHeap();
  char* const before = static_cast<char*>(sbrk(0));
  if (void* grown = std::malloc(std::size_t{16} << 20)) std::free(grown);  // the heap grows by it and the pad
  char* const after = static_cast<char*>(sbrk(0));
  if (before != reinterpret_cast<char*>(-1) && after > before)
    AdviseHugePages(before, static_cast<std::size_t>(after - before));
#endif
}

// A picture's run does three things that need not wait for each other: it
// loads the file (the load's own threads), starts the GUI application and
// readies the fonts its text needs (about 15 ms on one core: the font
// configuration, the font database, the first shaping of a label). So the
// load runs on a thread of its own meanwhile. Without a thread to spare it
// runs when its result is asked for.
std::future<CTouchstone> LoadOnItsOwnThread(const std::string& path, const CTracesToKeep& keep) {
  const auto load = [&path, &keep] { return LoadOrExit(path, keep); };
  try {
    return std::async(std::launch::async, load);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, load);
  }
}

// Measures and draws the digits and letters of the picture's labels once,
// in the sizes the picture uses, so the font database, the font files and
// the shaping are ready when the picture is drawn.
void ReadyPictureFonts() {
  QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (const int pixels : {10, 11}) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.drawText(0, 12, QStringLiteral("0123456789.-+jS"));
  }
}

// The traces that are not marked are shown nowhere and written nowhere in
// this run: their memory goes back (the trace list keeps its length, so
// trace numbers and names stay): to the allocator, where the
// Analysis traces and series find it, or for a big file's lists (which
// share one region) to the system.
void ReleaseUnmarkedTraces(CTouchstone& network, CMarks marks) {
  for (std::size_t t = 0; t < network.Traces.size(); ++t)
    if (t >= marks.size() || !marks[t]) CTrace().swap(network.Traces[t]);
}

int RunExportsWithoutWindow(const CRequest& request, const char* program) {
  if (CLoadResult check = CheckInputFile(request.File); check.Status != LoadStatus::kLoaded)
    throw CExit{kExitRefused, check.Message};
  KeepFreedMemory();
  // The locale the GUI application sets when it starts, set before the load
  // thread begins, so the load reads under the same locale as ever; and the
  // thread count, so the load reads no environment variable while the
  // application starts and sets one.
  std::setlocale(LC_ALL, "");
  SetWorkerThreadCount(WorkerThreadCount());
  // The traces not chosen are never stored (a 4-port file's picture of its 4
  // reflection traces: 19 MB of the network's 26 MB never written). A list
  // the network cannot take now gives the whole network, and the error after
  // the load, as ever.
  const CTracesToKeep keep = [&request](const CTouchstone& partial) {
    try {
      return MarksOf(partial, request.Traces);
    } catch (...) {
      return std::vector<uint8_t>{};
    }
  };
  std::future<CTouchstone> loaded = LoadOnItsOwnThread(request.File, keep);
  // Fonts need the GUI application; no widget is made.
  const std::unique_ptr<QGuiApplication> application = StartOffscreen<QGuiApplication>(program);
  ReadyPictureFonts();
  CTouchstone network = loaded.get();
  CComparedFiles compared;
  for (const std::string& other : request.Compare) {
    const CCompareResult result = compared.Add(other, network.ParameterKind);
    if (result.Status != CompareStatus::kAdded) throw CExit{kExitRefused, result.Message};
  }
  CExportSource source{network, MarksOf(network, request.Traces), compared, std::nullopt};
  ReleaseUnmarkedTraces(network, source.Marks);
  source.Cursor = CursorFrequency(network, source.Marks, request);
  RefuseEmptyAnalysis(source.Marks, network, request);
  std::string error;
  if (!ExportWithoutWindow(source, request.Exports, error)) throw CExit{kExitOutput, error};
  return kExitOk;
}

int RunTimeDomain(const CRequest& request) {
  const CTouchstone network = LoadOrExit(request.File);
  std::vector<std::size_t> traces = ChosenTraces(network, request.Traces);
  if (!request.TracesGiven) traces = DefaultTimeDomainTraces(network, *request.TimeDomain, std::move(traces));
  const CTimeDomainOutcome outcome =
      WriteTimeDomainOutputs(network, traces, *request.TimeDomain, request.File,
                             {request.Exports.Csv, request.Exports.Plot});
  if (outcome.Status != kExitOk) throw CExit{outcome.Status, outcome.Message};
  return kExitOk;
}

}  // namespace

void ApplyApplicationLook() {
  QFont font = QGuiApplication::font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  // QApplication's own setFont also tells the widgets; without widgets
  // (pictures alone) the GUI application's font is the painters' font.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    QApplication::setFont(font);
  else
    QGuiApplication::setFont(font);
}

std::optional<int> AnswerInformationOption(int argc, char** argv, std::ostream& out) {
  if (argc < 2) return std::nullopt;
  const std::string_view option = argv[1];
  if (option == "--version") {
    PrintVersion(out);
    return kExitOk;
  }
  if (option == "--help") {
    out << kHelpText;
    return kExitOk;
  }
  return std::nullopt;
}

bool WantsCommandLine(int argc, char** argv) {
  // Qt's own options, which QApplication takes out of the arguments; the
  // first group takes a value ("-style fusion" or "-style=fusion").
  static const std::set<std::string_view> kQtWithValue = {
      "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
      "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry",
      "title", "name", "visual", "ncols", "cmap", "fn", "font", "bg", "background", "fg",
      "foreground", "btn", "button", "im", "inputstyle", "qmljsdebugger"};
  static const std::set<std::string_view> kQtFlags = {"reverse", "widgetcount", "nograb",
                                                      "dograb", "sync", "testability"};
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") return false;
    if (argument.size() < 2 || argument[0] != '-') continue;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const std::string_view name = argument.substr(0, argument.find('='));
    if (kQtFlags.count(name) != 0) continue;
    if (kQtWithValue.count(name) != 0) {
      if (name.size() == argument.size()) ++i;  // the value is the next argument
      continue;
    }
    return true;
  }
  return false;
}

std::string WindowFile(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--") return argc > 2 ? argv[2] : "";
  return argc > 1 ? argv[1] : "";
}

int RunCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  try {
    bool help = false, version = false;
    const CRequest request = ParseArguments(arguments, help, version);
    if (help) {
      std::cout << kHelpText << std::flush;
      return kExitOk;
    }
    if (version) {
      PrintVersion(std::cout);
      return kExitOk;
    }
    SetWorkerThreadCount(request.Threads);
    ClearUpperVectorState();
    if (request.Info) return RunInfo(request);
    if (request.MarkersWanted) return RunMarkers(request);
    if (!request.ConvertTo.empty()) return RunConvert(request);
    if (request.TimeDomain) return RunTimeDomain(request);
    return NeedsTheWindow(request) ? RunExports(request, argv[0]) : RunExportsWithoutWindow(request, argv[0]);
  } catch (const CExit& exit) {
    std::fprintf(stderr, "quelvora: %s\n", exit.Message.c_str());
    if (exit.Status == kExitUsage) std::fputs("Try 'quelvora --help' for more information.\n", stderr);
    return exit.Status;
  } catch (...) {
    // Nothing ends the program with an abort: an error no step expected
    // ("Not enough memory.") is reported like a refused input.
    std::fprintf(stderr, "quelvora: %s\n", CurrentErrorText().c_str());
    return kExitRefused;
  }
}
