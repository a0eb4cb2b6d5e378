// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, run as a script runs it: the real program in its own
// process, without a display. Its errors as a table (message, exit status,
// no output left behind), its picture against the window's, conversions
// read back, and the summary against a fixture.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "FormTestSupport.h"
#include "ProcessSupport.h"
#include "ThreadStartFailure.h"
#include "app/cli/CommandLine.h"
#include "app/Export.h"
#include "cursor/Cursor.h"
#include "netmath/Formats.h"
#include "netmath/SToZ.h"
#include "touchstone/Load.h"
#include "touchstone/NumberText.h"

namespace {

// Turns a fixture file's path into a QString for QProcess arguments.
QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }

// Gives each test a fresh scratch folder. Write creates a file in it and returns the file's path,
// and Files lists the folder for the no-leftover checks.
class ScriptTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QString Write(const char* name, const char* text) const {
    QFile file(Path(name));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return Path(name);
  }
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

  QTemporaryDir dir_;
};

TEST_F(ScriptTest, ErrorsNameTheFileTheReasonAndLeaveNoOutput) {
  const QString fifo = Path("pipe.s2p");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // The first record has magnitude 0, so a conversion to dB is refused for this file.
  const QString zero = Write("zero.s1p", "# GHz S MA R 50\n1 0 0\n2 1 0\n");
  // A single frequency record, so removing the first point leaves nothing at index 0.
  const QString one = Write("one.s1p", "# GHz S MA R 50\n0 1 0\n");
  const QString png = Path("out.png"), csv = Path("out.csv");
  const std::string counting = FixturePath("counting.s2p");
  const struct {
    const char* Name;
    QStringList Arguments;
    int Status;
    std::string Message;  // the first line on stderr
  } cases[] = {
      {"missing file", {"--export-png", png, "/no/such/file.s2p"}, 1,
       "quelvora: Cannot open \"/no/such/file.s2p\": No such file or directory."},
      {"a folder", {"--info", dir_.path()}, 1,
       "quelvora: Cannot open \"" + dir_.path().toStdString() + "\": Is a directory."},
      {"a FIFO", {"--export-png", png, "--export-csv", csv, fifo}, 1,
       "quelvora: Cannot open \"" + fifo.toStdString() + "\": Is a named pipe."},
      {"a bad option", {"--export-png", png, "--colour", Fixture("counting.s2p")}, 2,
       "quelvora: Unknown option 'colour'."},
      {"an option without its value", {Fixture("counting.s2p"), "--export-png"}, 2,
       "quelvora: Missing value after '--export-png'."},
      {"an unwritable output", {"--export-png", png, "--export-csv", "/no/such/folder/t.csv",
                                Fixture("counting.s2p")}, 3,
       "quelvora: Cannot write \"/no/such/folder/t.csv\": No such file or directory."},
      {"an output that is a folder", {"--export-csv", dir_.path(), Fixture("counting.s2p")}, 3,
       "quelvora: Cannot write \"" + dir_.path().toStdString() + "\": Is a directory."},
      {"an unknown trace name", {"--export-png", png, "--traces", "11,S31", Fixture("counting.s2p")}, 2,
       "quelvora: unknown trace \"S31\" (this file has S11, S21, S12, S22)"},
      {"the wrong letter", {"--export-csv", csv, "--traces", "Z11", Fixture("counting.s2p")}, 2,
       "quelvora: unknown trace \"Z11\" (this file has S11, S21, S12, S22)"},
      {"a refused file", {"--export-png", png, Fixture("window_refzero.s1p")}, 1,
       "quelvora: " + FixturePath("window_refzero.s1p") + ": Reference Error."},
      {"a refused conversion", {"--export-csv", csv, "--format", "db", zero}, 1,
       "quelvora: " + zero.toStdString() + ": Invalid data included. Conversion fail!!"},
      {"a refused log axis", {"--export-png", png, "--log-x", Fixture("window_db_0hz.s1p")}, 1,
       "quelvora: --log-x: the frequency axis cannot be logarithmic: its values reach 0 or both signs"},
      {"a cursor off the axis", {"--export-png", png, "--cursor", "1e6", Fixture("counting.s2p")}, 2,
       "quelvora: --cursor 1e6 lies outside the frequency axis (1 .. 3 GHz)"},
      {"a cursor that is no number", {"--export-png", png, "--cursor", "1,5", Fixture("counting.s2p")}, 2,
       "quelvora: --cursor takes a frequency, not \"1,5\""},
      {"a bad format", {"--convert-to", png, "--format", "dB2", Fixture("counting.s2p")}, 2,
       "quelvora: --format takes ma, db or ri, not \"dB2\""},
      {"a thread count of 0", {"--info", "--threads", "0", Fixture("counting.s2p")}, 2,
       "quelvora: --threads takes a whole number from 1 to 256, not \"0\""},
      {"a thread count that is no number", {"--info", "--threads", "two", Fixture("counting.s2p")}, 2,
       "quelvora: --threads takes a whole number from 1 to 256, not \"two\""},
      {"no file", {"--info"}, 2, "quelvora: no input FILE given"},
      {"two files", {"--info", Fixture("counting.s2p"), Fixture("counting.s1p")}, 2,
       "quelvora: more than one input FILE: " + counting + " " + FixturePath("counting.s1p")},
      {"nothing to do", {"--format", "db", Fixture("counting.s2p")}, 2,
       "quelvora: nothing to do: give --export-png, --export-pdf, --export-csv, "
       "--export-smith, --export-plot, --convert-to, --info or --markers (see --help)"},
      {"two modes", {"--info", "--export-csv", csv, Fixture("counting.s2p")}, 2,
       "quelvora: --info, --markers, --convert-to and the --export options cannot be combined"},
      {"a picture option without a picture", {"--convert-to", png, "--log-x", Fixture("counting.s2p")}, 2,
       "quelvora: --log-x goes with the --export options"},
      {"an output twice", {"--export-png", png, "--export-png", csv, Fixture("counting.s2p")}, 2,
       "quelvora: --export-png is given more than once"},
      {"removing the only point", {"--convert-to", Path("x"), "--remove-first-point", one}, 1,
       "quelvora: " + one.toStdString() + ": List index out of bounds (0)"},
      {"an unwritable conversion", {"--convert-to", "/no/such/folder/x", Fixture("counting.s2p")}, 3,
       "quelvora: Cannot save \"/no/such/folder/x.s2p\": No such file or directory."},
  };
  // Exit statuses in the table: 1 when an input or its data is refused, 2 for a wrong command
  // line, 3 when an output cannot be written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Runs in the test's current folder, not dir_, so only the absolute output paths inside dir_
    // could leave files there.
    const CRun run = RunQuelvora(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    // Only the first stderr line is compared; with no newline, find gives npos and substr keeps
    // the whole text.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.Message);
    EXPECT_EQ(run.Out, "");
    // Only the three inputs made before the loop remain, so no case left an output or a temporary
    // file behind.
    EXPECT_EQ(Files(), QStringList({"one.s1p", "pipe.s2p", "zero.s1p"}));
  }
}

TEST_F(ScriptTest, AFailedRunKeepsWhatWasThereBefore) {
  const QString png = Write("old.png", "old picture");
  // The PNG target is writable but the PDF folder does not exist, so the whole run fails with
  // status 3.
  const CRun run = RunQuelvora({"--export-png", png, "--export-pdf", "/no/such/folder/x.pdf", Fixture("counting.s2p")});
  EXPECT_EQ(run.Status, 3);
  QFile file(png);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old picture"));
  // old.png keeps its old bytes, and no new or temporary file appears beside it.
  EXPECT_EQ(Files(), QStringList({"old.png"}));
}

// A conversion whose writer cannot start its helper thread (a process
// limit): the run still writes the file, ends with 0 and leaves no
// temporary file. The command line runs in this process here, so its
// thread starts can be made to fail.
TEST_F(ScriptTest, AConversionWithoutThreadsStillWritesItsFile) {
  std::string text = "# GHz S RI R 50\n";
  // 10000 two-port records of eight values each, so the writer needs more than one batch.
  for (int i = 1; i <= 10000; ++i)  // more than one batch: the writer starts a helper
    text += std::to_string(i) + " 0.123456789 -0.987654321 0.5 0.25 0.5 0.25 0.123456789 -0.987654321\n";
  const QString input = Write("big.s2p", text.c_str());
  const std::string out = Path("out").toStdString();
  std::vector<std::string> arguments = {"quelvora", "--convert-to", out, "--format", "ma",
                                        input.toStdString()};
  // argv points into the strings in arguments, so arguments must stay alive for the whole
  // RunCommandLine call.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  int status = -1;
  {
    // Thread starts fail only while noThreads is in scope; Refused > 0 shows the writer did try to
    // start a helper.
    CFailedThreadStarts noThreads;
    EXPECT_NO_THROW(status = RunCommandLine(static_cast<int>(argv.size()), argv.data()));
    EXPECT_GT(noThreads.Refused(), 0);
  }
  EXPECT_EQ(0, status);
  EXPECT_EQ((QStringList{"big.s2p", "out.s2p"}), Files());
  CTouchstone written;
  // Reading the file back shows that all 10000 records were written without the helper thread.
  ASSERT_EQ(LoadStatus::kLoaded, LoadTouchstoneFile(out + ".s2p", written).Status);
  EXPECT_EQ(10000u, written.Frequencies.size());
}

// Outputs the user may not write are refused before anything is written;
// the old files stay as they were.
TEST_F(ScriptTest, OutputsTheUserMayNotWriteStayAsTheyWere) {
  const QString png = Write("kept.png", "old picture\n"), s2p = Write("kept.s2p", "old network\n");
  // Both targets are made read-only, while the folder stays writable, so only a check of the
  // targets themselves can refuse them.
  ASSERT_EQ(0, chmod(png.toLocal8Bit().constData(), 0444));
  ASSERT_EQ(0, chmod(s2p.toLocal8Bit().constData(), 0444));
  ASSERT_EQ(0, chmod(dir_.path().toLocal8Bit().constData(), 0777));  // a rename could replace them
  const QString input = Write("in.s2p", ReadFixture("counting.s2p").c_str());
  // withoutRoot runs the child as the user nobody when the test runs as root, because root could
  // write the read-only files anyway.
  const CRun picture = RunQuelvora({"--export-png", png, input}, dir_.path(), true);
  EXPECT_EQ(3, picture.Status);
  // The whole stderr is compared here: a single line.
  EXPECT_EQ("quelvora: Cannot write \"" + png.toStdString() + "\": Permission denied.\n", picture.Err);
  const CRun convert = RunQuelvora({"--convert-to", s2p, input}, dir_.path(), true);
  EXPECT_EQ(3, convert.Status);
  EXPECT_EQ("quelvora: Cannot save \"" + s2p.toStdString() + "\": Permission denied.\n", convert.Err);
  // Neither refused run added a file, and the loop below shows that both old contents are intact.
  EXPECT_EQ((QStringList{"in.s2p", "kept.png", "kept.s2p"}), Files());
  for (const auto& [path, text] : {std::pair{png, "old picture\n"}, std::pair{s2p, "old network\n"}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(text, file.readAll().toStdString());
  }
}

TEST_F(ScriptTest, HelpAndVersion) {
  const CRun help = RunQuelvora({"--help"});
  EXPECT_EQ(help.Status, 0);
  // Two passages that --help must contain: the PNG size and the Z11 option.
  EXPECT_NE(help.Out.find("600 x 577 pixel PNG"), std::string::npos);
  EXPECT_NE(help.Out.find("--z11-port2-short"), std::string::npos);
  const CRun version = RunQuelvora({"-v"});
  EXPECT_EQ(version.Status, 0);
  // -v prints the name and QUELVORA_VERSION on one line to stdout.
  EXPECT_EQ(version.Out, std::string("Quelvora ") + QUELVORA_VERSION + "\n");
  // Anywhere on the line, not only first.
  EXPECT_EQ(RunQuelvora({"filter.s2p", "--version"}).Out, version.Out);
}

TEST_F(ScriptTest, InfoJsonNamesTheFileAsGiven) {
  // Run in the fixtures folder with a relative name, so the JSON must show "counting.s2p" exactly
  // as typed, matching counting.s2p.json.
  const CRun run = RunQuelvora({"--info", "--json", "counting.s2p"}, QStringLiteral(QUELVORA_FIXTURES));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, ReadFixture("counting.s2p.json"));
  // "--" ends the options, and the name after it is the input.
  const CRun text = RunQuelvora({"--info", "--", "counting.s2p"}, QStringLiteral(QUELVORA_FIXTURES));
  EXPECT_EQ(text.Status, 0) << text.Err;
  // One row of the text summary for trace S22, checked by substring.
  EXPECT_NE(text.Out.find("S22    3        7      207    8      208\n"), std::string::npos) << text.Out;
}

// A file of 6 MB, above the size from which files are read on every core:
// the summary and a conversion to dB are the same for every thread count,
// whether --threads or QUELVORA_THREADS sets it.
TEST_F(ScriptTest, EveryThreadCountGivesTheSameResults) {
  // Each record spans two lines, with a "! c" comment after the first four values: eight values
  // per two-port record.
  std::string bytes = "! many records\n# MHz S RI R 50\n";
  for (int r = 0; r < 60000; ++r) {
    bytes += std::to_string(1 + r) + " 0.123456789012 -0.98765432109876 1.5e-3 " + std::to_string(r % 97) +
             ".25 ! c\n 0.5 -0.25e1 " + std::to_string(r + 1) + "e-6 7\n";
  }
  const QString path = Write("big.s2p", bytes.c_str());
  // 4 << 20 is 4194304 bytes, so the file is above the size the heading comment speaks of.
  ASSERT_GT(QFileInfo(path).size(), 4 << 20);
  std::vector<std::string> summaries, converted;
  // For "env", QUELVORA_THREADS=2 is put into this process's environment; RunQuelvora copies that
  // environment into the child.
  for (const char* threads : {"1", "2", "3", "env"}) {
    QStringList arguments;
    if (std::string(threads) != "env") arguments << "--threads" << threads;
    else qputenv("QUELVORA_THREADS", "2");
    // Outputs are named db-1, db-2, db-3 and db-env, and the program appends ".s2p".
    const QString out = Path((std::string("db-") + threads).c_str());
    const CRun info = RunQuelvora(QStringList(arguments) << "--info" << path);
    const CRun convert = RunQuelvora(QStringList(arguments) << "--convert-to" << out << "--format" << "db" << path);
    // The variable is removed after each round, so only the "env" round sees it.
    qunsetenv("QUELVORA_THREADS");
    EXPECT_EQ(info.Status, 0) << info.Err;
    EXPECT_EQ(convert.Status, 0) << convert.Err;
    summaries.push_back(info.Out);
    QFile file(out + ".s2p");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    converted.push_back(file.readAll().toStdString());
  }
  // The first summary must mention the 60000 records; every other summary and conversion is then
  // compared with the first.
  EXPECT_NE(summaries[0].find("60000"), std::string::npos) << summaries[0];
  for (std::size_t i = 1; i < summaries.size(); ++i) {
    EXPECT_EQ(summaries[0], summaries[i]) << i;
    // Comparing with == inside EXPECT_TRUE reports only true or false, not the two large file
    // texts.
    EXPECT_TRUE(converted[0] == converted[i]) << i;
  }
}

// Loads a network and expects an empty load message; the network is returned even if the load
// failed.
CTouchstone Load(const QString& path) {
  CTouchstone network;
  EXPECT_EQ(LoadTouchstoneFile(path.toStdString(), network).Message, "");
  return network;
}

// Frequencies must match exactly, while values may differ by 1e-13 * (1 + |expected|); for an
// expected 100 that allows 1.01e-11.
void ExpectSameSamples(const CTouchstone& expected, const CTouchstone& actual) {
  ASSERT_EQ(expected.Frequencies.size(), actual.Frequencies.size());
  ASSERT_EQ(expected.Traces.size(), actual.Traces.size());
  for (std::size_t i = 0; i < expected.Frequencies.size(); ++i)
    EXPECT_EQ(expected.Frequencies[i].Frequency, actual.Frequencies[i].Frequency);
  for (std::size_t t = 0; t < expected.Traces.size(); ++t)
    for (std::size_t i = 0; i < expected.Traces[t].size(); ++i) {
      EXPECT_NEAR(expected.Traces[t][i].ValueA, actual.Traces[t][i].ValueA,
                  1e-13 * (1 + std::abs(expected.Traces[t][i].ValueA)));
      EXPECT_NEAR(expected.Traces[t][i].ValueB, actual.Traces[t][i].ValueB,
                  1e-13 * (1 + std::abs(expected.Traces[t][i].ValueB)));
    }
}

// The in-process ConvertFormat result is the reference for what the command line writes.
TEST_F(ScriptTest, ConversionsRoundTrip) {
  const CTouchstone original = Load(Fixture("window_ports4.s4p"));
  CTouchstone db = original;
  ASSERT_TRUE(ConvertFormat(db, kFormatDB));

  // The window's file-name rule: ".s4p" appended unless the name ends in it.
  const CRun toDb = RunQuelvora({"--convert-to", Path("db"), "--format", "DB", Fixture("window_ports4.s4p")});
  ASSERT_EQ(toDb.Status, 0) << toDb.Err;
  EXPECT_EQ(Files(), QStringList({"db.s4p"}));
  const CTouchstone written = Load(Path("db.s4p"));
  EXPECT_EQ(written.DataFormat, kFormatDB);
  ExpectSameSamples(db, written);

  // The name already ends in ".s4p", so nothing is appended.
  const CRun back = RunQuelvora({"--convert-to", Path("ma.s4p"), "--format", "ma", Path("db.s4p")});
  ASSERT_EQ(back.Status, 0) << back.Err;
  ExpectSameSamples(original, Load(Path("ma.s4p")));

  // The first point goes; the rest is the file as it was.
  const CRun removed = RunQuelvora({"--convert-to", Path("rest.txt"), "--remove-first-point", Fixture("window_db_0hz.s1p")});
  ASSERT_EQ(removed.Status, 0) << removed.Err;
  // "rest.txt" does not end in ".s1p", so ".s1p" is appended.
  const CTouchstone rest = Load(Path("rest.txt.s1p"));
  CTouchstone expected = Load(Fixture("window_db_0hz.s1p"));
  expected.Frequencies.erase(expected.Frequencies.begin());
  expected.Traces[0].erase(expected.Traces[0].begin());
  EXPECT_EQ(rest.DataFormat, kFormatDB);
  // The written file keeps the input's reference and DB format; only the first record is gone.
  EXPECT_EQ(rest.Reference, 62.5);
  ExpectSameSamples(expected, rest);
}

TEST_F(ScriptTest, NetworkConversionsAsTheButtonsMakeThem) {
  CTouchstone z = Load(Fixture("counting.s2p"));
  // The in-process S-to-Z result is the reference, and the written file is expected as Z in RI
  // form.
  ASSERT_EQ(ConvertSToZ(z).Status, ConversionStatus::kConverted);
  const CRun toZ = RunQuelvora({"--convert-to", Path("z"), "--s-to-z", Fixture("counting.s2p")});
  ASSERT_EQ(toZ.Status, 0) << toZ.Err;
  const CTouchstone writtenZ = Load(Path("z.s2p"));
  EXPECT_EQ(writtenZ.ParameterKind, kKindZ);
  EXPECT_EQ(writtenZ.DataFormat, kFormatRI);
  ExpectSameSamples(z, writtenZ);

  // Z11 with port 2 shorted: one port, shown (and saved) as magnitude and angle.
  CTouchstone z11 = Load(Fixture("counting.s2p"));
  ASSERT_EQ(ConvertToZ11Port2Short(z11).Status, ConversionStatus::kConverted);
  ASSERT_TRUE(ConvertFormat(z11, kFormatMA));
  const CRun toZ11 = RunQuelvora({"--convert-to", Path("z11"), "--z11-port2-short", Fixture("counting.s2p")});
  ASSERT_EQ(toZ11.Status, 0) << toZ11.Err;
  const CTouchstone writtenZ11 = Load(Path("z11.s1p"));
  EXPECT_EQ(writtenZ11.ParameterKind, kKindZ);
  EXPECT_EQ(writtenZ11.DataFormat, kFormatMA);
  ExpectSameSamples(z11, writtenZ11);

  // A two-port Y-parameter file, so --s-to-z refuses it.
  const QString admittance = Write("y.s2p", "# GHz Y MA R 50\n1 0.5 10 0.1 0 0.1 0 0.5 10\n");
  const struct {
    QStringList Arguments;
    int Status;
    std::string Message;
  } refusals[] = {
      {{"--convert-to", Path("r"), "--z11-port2-short", Fixture("window_ports4.s4p")}, 1,
       "quelvora: " + FixturePath("window_ports4.s4p") + ": Conversion works only on 2 port s-parameter."},
      {{"--convert-to", Path("r"), "--s-to-z", admittance}, 1,
       "quelvora: " + admittance.toStdString() + ": S to Z works only on S-parameters, and the file holds Y-parameters"},
      {{"--convert-to", Path("r"), "--s-to-z", "--z11-port2-short", Fixture("counting.s2p")}, 2,
       "quelvora: --s-to-z and --z11-port2-short cannot be combined"},
  };
  // Each refusal is checked by its status and its first stderr line.
  for (const auto& c : refusals) {
    const CRun run = RunQuelvora(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.Message);
  }
  // No refused run wrote its "r" output; only the earlier outputs and the Y file are there.
  EXPECT_EQ(Files(), QStringList({"y.s2p", "z.s2p", "z11.s1p"}));
}

// Each case checks whether an argument list asks for the command line, and which file the window
// would open when it does not.
TEST(ScriptOrWindow, OptionsBeforeADoubleDashAskForTheCommandLine) {
  const struct {
    std::vector<const char*> Arguments;
    bool CommandLine;
    std::string WindowFile;
  } cases[] = {
      {{"quelvora"}, false, ""},
      {{"quelvora", "filter.s2p"}, false, "filter.s2p"},
      {{"quelvora", "--", "-odd.s2p"}, false, "-odd.s2p"},
      {{"quelvora", "-"}, false, "-"},
      {{"quelvora", "--info", "filter.s2p"}, true, "--info"},
      {{"quelvora", "filter.s2p", "-h"}, true, "filter.s2p"},
      {{"quelvora", "filter.s2p", "--", "--info"}, false, "filter.s2p"},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* argument : c.Arguments) argv.push_back(const_cast<char*>(argument));
    EXPECT_EQ(WantsCommandLine(static_cast<int>(argv.size()), argv.data()), c.CommandLine);
    if (!c.CommandLine) {
      EXPECT_EQ(WindowFile(static_cast<int>(argv.size()), argv.data()), c.WindowFile);
    }
  }
  // Qt's own options still open the window; QApplication takes them out.
  const struct {
    std::vector<const char*> Arguments;
    bool CommandLine;
  } qt[] = {
      {{"quelvora", "-style", "fusion", "filter.s2p"}, false},
      {{"quelvora", "--platform=xcb", "-reverse", "filter.s2p"}, false},
      {{"quelvora", "-style", "--info", "filter.s2p"}, false},  // "--info" is the style's name
      {{"quelvora", "-style", "fusion", "--info", "filter.s2p"}, true},
      {{"quelvora", "-stylish", "filter.s2p"}, true},
  };
  // "-style" takes the next argument as its value even if it looks like an option; "-stylish" is
  // not one of Qt's options, so it asks for the command line.
  for (const auto& c : qt) {
    std::vector<char*> argv;
    for (const char* argument : c.Arguments) argv.push_back(const_cast<char*>(argument));
    EXPECT_EQ(WantsCommandLine(static_cast<int>(argv.size()), argv.data()), c.CommandLine) << c.Arguments[1];
  }
}

// The window in the state a user reaches by hand, and a script's picture of
// the same state: the same pixels.
class ScriptPictureTest : public FormTest {};

// Builds the state by hand (S11 and S21 in dB, track bar at 123), then asks the command line for
// the same picture.
TEST_F(ScriptPictureTest, ThePngIsThePictureOfTheWindowInTheSameState) {
  Open("window_ports4.s4p");
  ClickCell(1, 1);  // S11
  ClickCell(2, 1);  // S21
  QTest::mouseClick(form->RadioButtonDB, Qt::LeftButton);
  form->TrackBar1->setValue(123);
  const CGraphConf& a = *form->GraphConfA;
  // The cursor is placed 123.5/500 of the way across the x range, so the script's --cursor lands
  // inside track-bar position 123.
  const double cursor = a.Xmin + (a.Xmax - a.Xmin) * 123.5 / 500;  // inside position 123

  QTemporaryDir dir;
  const QString png = dir.filePath("graphs.png"), pdf = dir.filePath("graphs.pdf"),
                csv = dir.filePath("graphs.csv");
  // "--traces S21,11" names one trace with the letter and one without, in the reverse of the click
  // order.
  const CRun run = RunQuelvora({"--export-png", png, "--export-pdf", pdf, "--export-csv", csv, "--format", "db",
                        "--traces", "S21,11", "--cursor", QString::fromStdString(FormatGeneral(cursor)),
                        Fixture("window_ports4.s4p")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const QImage picture = GraphPicture(*form);
  // The PNG is converted to RGB32 so it compares pixel by pixel with GraphPicture's image of the
  // window.
  EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), picture);

  // The same run through the window's own Save Image and Export CSV.
  seam.SaveAnswers = {dir.filePath("window.csv").toStdString()};
  form->ExportCsv->trigger();
  QFile script(csv), window(dir.filePath("window.csv"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly) && window.open(QIODevice::ReadOnly));
  EXPECT_EQ(script.readAll(), window.readAll());
  QFile vector(pdf);
  ASSERT_TRUE(vector.open(QIODevice::ReadOnly));
  // The PDF is only checked for its "%PDF-" header.
  EXPECT_TRUE(vector.readAll().startsWith("%PDF-"));
}

TEST_F(ScriptPictureTest, LogAxesAsTheLogButtonsSetThem) {
  QTemporaryDir dir;
  const QString png = dir.filePath("log.png");
  // --log-y-a with trace 11 in MA must match the window after the Y Log button of graph A.
  const CRun run = RunQuelvora({"--export-png", png, "--log-y-a", "--traces", "11", "--format", "ma",
                        Fixture("window_ports4.s4p")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  Open("window_ports4.s4p");
  ClickCell(1, 1);
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);
  ASSERT_TRUE(form->GraphConfA->YLog);
  EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), GraphPicture(*form));
}

}  // namespace
