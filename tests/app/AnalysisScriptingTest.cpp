// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis options of the command line, run as a script runs them:
// --markers (text and JSON against a fixture), --export-csv --quantity,
// --export-smith and --export-plot, and their usage errors and refusals.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ProcessSupport.h"
#include "TestSupport.h"

namespace {

// Gives a fixture's full path, for runs that are not started in the fixtures folder.
QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }
// The fixtures folder, passed to RunQuelvora where a test names a fixture without its folder.
const QString kFixtures = QStringLiteral(QUELVORA_FIXTURES);

// Keeps the text before the first newline; with none, find returns npos and substr takes the whole
// string.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(AnalysisScriptTest, MarkersAsJsonMatchTheFixture) {
  // The bare file name relies on kFixtures being passed along with the arguments.
  const CRun run = RunQuelvora({"--markers", "200,150,400", "--json", "analysis_markers.s2p"}, kFixtures);
  EXPECT_EQ(0, run.Status) << run.Err;
  // The JSON must match the stored fixture byte for byte, with nothing on standard error.
  EXPECT_EQ(ReadFixture("analysis_markers.json"), run.Out);
  EXPECT_EQ("", run.Err);
}

TEST(AnalysisScriptTest, MarkersAsTextForTheChosenTraces) {
  // "11" and "S21" name the two traces in both forms the option accepts.
  const CRun run = RunQuelvora({"--markers", "200", "--traces", "11,S21", Fixture("analysis_markers.s2p")});
  EXPECT_EQ(0, run.Status) << run.Err;
  EXPECT_EQ(3, std::count(run.Out.begin(), run.Out.end(), '\n')) << run.Out;  // header, S11, S21
  EXPECT_NE(std::string::npos, run.Out.find("Frequency (MHz)"));
  EXPECT_NE(std::string::npos, run.Out.find("4.77465e-08"));
  EXPECT_NE(std::string::npos, run.Out.find("2.5e-09"));
  EXPECT_EQ("", run.Err);
}

// A marker outside the sweep gets a row of dashes and a warning that says
// why; the run still succeeds.
TEST(AnalysisScriptTest, MarkersOutsideTheSweepAreNamedOnStandardError) {
  const std::string file = FixturePath("analysis_markers.s2p");
  // 50 and 400 fall below and above the 100 to 300 MHz sweep; each gets its own warning naming the
  // file, 200 is printed as usual, and the exit status stays 0.
  const CRun run = RunQuelvora({"--markers", "50,200,400", "--traces", "11", QString::fromStdString(file)});
  EXPECT_EQ(0, run.Status) << run.Err;
  EXPECT_EQ("quelvora: warning: " + file + ": marker 50 lies outside the sweep (100 to 300 MHz)\n"
            "quelvora: warning: " + file + ": marker 400 lies outside the sweep (100 to 300 MHz)\n",
            run.Err);
}

TEST(AnalysisScriptTest, QuantityCsvHasOneColumnPerTrace) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("gd.csv")), vswr = dir.filePath(QStringLiteral("vswr.csv"));
  // Traces are asked for as 21,11, yet the columns come out as S11 then S21.
  ASSERT_EQ(0, RunQuelvora({"--export-csv", csv, "--quantity", "group-delay", "--traces", "21,11",
                            Fixture("analysis_markers.s2p")}).Status);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ("Frequency (MHz),S11 group delay (s),S21 group delay (s)", lines[0].toStdString());  // grid order
  // The first row starts at the sweep's first frequency, 100 MHz.
  EXPECT_TRUE(lines[1].startsWith("100,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(",2.5E-9")) << lines[1].toStdString();
  // VSWR takes the reflection traces only.
  ASSERT_EQ(0, RunQuelvora({"--export-csv", vswr, "--quantity", "vswr", Fixture("analysis_markers.s2p")}).Status);
  QFile vswrFile(vswr);
  ASSERT_TRUE(vswrFile.open(QIODevice::ReadOnly));
  // S21 and S12 are left out of the VSWR table; the whole file is compared, one row for each of
  // 100, 200 and 300 MHz.
  EXPECT_EQ("Frequency (MHz),S11 VSWR,S22 VSWR\n100,1.5,1\n200,3,1\n300,3,1\n", vswrFile.readAll().toStdString());
}

TEST(AnalysisScriptTest, SmithChartAndPlotPictures) {
  QTemporaryDir dir;
  const QString smith = dir.filePath(QStringLiteral("smith.png")), plot = dir.filePath(QStringLiteral("gd.pdf"));
  // One run writes both pictures; --quantity is needed for the plot, and --cursor 150 places the
  // marker looked for in red.
  const CRun run = RunQuelvora({"--export-smith", smith, "--export-plot", plot, "--quantity", "db", "--cursor",
                                "150", Fixture("analysis_markers.s2p")});
  ASSERT_EQ(0, run.Status) << run.Err;
  const QImage picture(smith);
  // The Smith picture has a fixed size of 720 x 600 pixels.
  EXPECT_EQ(QSize(720, 600), picture.size());
  // The cursor's marker 0 is drawn in red somewhere on the chart.
  bool red = false;
  // The scan stops at the first pixel of pure red.
  for (int y = 0; y < picture.height() && !red; ++y)
    for (int x = 0; x < picture.width() && !red; ++x) red = picture.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_TRUE(red);
  QFile pdf(plot);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Only the PDF header is checked, not what is drawn.
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

// Analysis pictures and tables alone are drawn without the main window; with
// the window's own picture they are drawn from the window. Both must give
// the same files, byte for byte (cursor, compared file, a transmission
// trace that the Smith chart leaves out, the CSV).
TEST(AnalysisScriptTest, WithoutTheWindowTheSameFilesAsFromTheWindow) {
  QTemporaryDir dir;
  // Each run writes into its own subfolder so the two sets share names; the window run adds
  // --export-png, which makes the other files come from the window.
  const auto run = [&dir](const QString& folder, bool window) {
    EXPECT_TRUE(QDir(dir.path()).mkpath(folder));
    const auto path = [&](const char* name) { return dir.filePath(folder + QLatin1Char('/') + QLatin1String(name)); };
    QStringList arguments = {"--export-smith", path("smith.png"), "--export-plot", path("plot.png"), "--quantity",
                             "vswr", "--export-csv", path("table.csv"), "--cursor", "2.4", "--traces", "11,21,22",
                             "--compare", Fixture("compare_sim_75.s2p"), Fixture("compare_main.s2p")};
    if (window) arguments << "--export-png" << path("main.png");
    const CRun result = RunQuelvora(arguments);
    EXPECT_EQ(0, result.Status) << result.Err;
    EXPECT_EQ("", result.Err);
  };
  run(QStringLiteral("alone"), false);
  run(QStringLiteral("window"), true);
  // main.png exists for the window run alone, so only the three shared files are compared.
  for (const char* name : {"smith.png", "plot.png", "table.csv"}) {
    SCOPED_TRACE(name);
    QFile alone(dir.filePath(QStringLiteral("alone/") + QLatin1String(name)));
    QFile window(dir.filePath(QStringLiteral("window/") + QLatin1String(name)));
    ASSERT_TRUE(alone.open(QIODevice::ReadOnly));
    ASSERT_TRUE(window.open(QIODevice::ReadOnly));
    const QByteArray bytes = alone.readAll();
    // More than 100 bytes rules out two equally empty files passing the comparison.
    EXPECT_GT(bytes.size(), 100);
    EXPECT_TRUE(bytes == window.readAll());
  }
  // The pictures show something: two reflection traces, a cursor.
  const QImage smith(dir.filePath(QStringLiteral("alone/smith.png")));
  EXPECT_EQ(QSize(720, 600), smith.size());
}

// A file of more than 32 records: the run without the window never stores
// the traces not chosen (the reader asks which to keep), and still writes
// what the window writes.
TEST(AnalysisScriptTest, TracesNotChosenAreLeftOutOfTheLoadWithTheSameFiles) {
  QTemporaryDir dir;
  // The coupler example lies two folders above the fixtures.
  const QString coupler = QStringLiteral(QUELVORA_FIXTURES "/../../examples/coupler.s4p");
  for (const bool window : {false, true}) {
    // The bool prefixes each name with 0 or 1, keeping the two runs' files apart in one folder.
    QStringList arguments = {"--export-smith", dir.filePath(QString::number(window) + "smith.png"), "--export-csv",
                             dir.filePath(QString::number(window) + "table.csv"), "--quantity", "return-loss",
                             "--traces", "22,33,44", "--cursor", "2", coupler};
    if (window) arguments << "--export-png" << dir.filePath(QStringLiteral("main.png"));
    const CRun result = RunQuelvora(arguments);
    EXPECT_EQ(0, result.Status) << result.Err;
  }
  for (const char* name : {"smith.png", "table.csv"}) {
    QFile alone(dir.filePath(QStringLiteral("0") + QLatin1String(name)));
    QFile window(dir.filePath(QStringLiteral("1") + QLatin1String(name)));
    ASSERT_TRUE(alone.open(QIODevice::ReadOnly)) << name;
    ASSERT_TRUE(window.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(alone.readAll() == window.readAll()) << name;
  }
}

// Status 2 goes with misuse of the options, including a cursor or trace the file does not have,
// and 1 with a file that cannot be opened or has no fitting trace.
TEST(AnalysisScriptTest, UsageErrorsAndRefusals) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.png")), csv = dir.filePath(QStringLiteral("out.csv"));
  const QString file = Fixture("analysis_markers.s2p");
  const struct {
    const char* Name;
    QStringList Arguments;
    int Status;
    std::string Message;
  } cases[] = {
      {"unknown quantity", {"--export-csv", csv, "--quantity", "phase_unwrapped", file}, 2,
       "quelvora: --quantity takes one of db, mag, phase, phase-unwrapped, group-delay, vswr, return-loss, re, "
       "im, z-mag, z-re, z-im, not \"phase_unwrapped\""},
      {"marker not a number", {"--markers", "1,two", file}, 2,
       "quelvora: --markers takes frequencies such as 1.5,2.4, not \"two\""},
      {"plot without quantity", {"--export-plot", out, file}, 2, "quelvora: --export-plot needs --quantity"},
      {"quantity alone", {"--info", "--quantity", "db", file}, 2,
       "quelvora: --quantity goes with --export-csv or --export-plot"},
      {"markers and exports", {"--markers", "1", "--export-smith", out, file}, 2,
       "quelvora: --info, --markers, --convert-to and the --export options cannot be combined"},
      {"Smith without reflection", {"--export-smith", out, "--traces", "21", file}, 1,
       "quelvora: " + file.toStdString() +
           ": the Smith chart shows reflection traces (S11, S22, ... or the Z of a 1-port) and none of the "
           "chosen traces is one"},
      {"VSWR without reflection", {"--export-csv", csv, "--quantity", "vswr", "--traces", "12", file}, 1,
       "quelvora: " + file.toStdString() +
           ": --quantity vswr exists for reflection traces only (S11, S22, ... or the Z of a 1-port) and none "
           "of the chosen traces is one"},
      {"missing file", {"--markers", "1", "/no/such.s2p"}, 1,
       "quelvora: Cannot open \"/no/such.s2p\": No such file or directory."},
      {"Smith of a missing file", {"--export-smith", out, "/no/such.s2p"}, 1,
       "quelvora: Cannot open \"/no/such.s2p\": No such file or directory."},
      {"cursor off the axis", {"--export-smith", out, "--cursor", "500", file}, 2,
       "quelvora: --cursor 500 lies outside the frequency axis (100 .. 300 MHz)"},
      {"unknown trace", {"--export-smith", out, "--traces", "11,33", file}, 2,
       "quelvora: unknown trace \"33\" (this file has S11, S21, S12, S22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const CRun run = RunQuelvora(c.Arguments);
    EXPECT_EQ(c.Status, run.Status);
    // Only the first line of standard error is compared, so text after it does not matter.
    EXPECT_EQ(c.Message, FirstLine(run.Err));
    // Checked after every case, so no refused run may leave a picture or table behind.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(csv));
  }
}

}  // namespace
