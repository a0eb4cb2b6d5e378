// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's time-domain table, run as a script runs it: the real
// program in its own process. What the columns hold, the rows --time-max
// keeps, and every refusal with its exit status and no file left behind.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <sstream>

#include "TestSupport.h"
#include "ProcessSupport.h"

namespace {

// Splits each line on every comma, with no quoting. A trailing comma still yields a final empty
// field, so "1.5," gives two fields. A file that cannot be opened fails the test and gives no
// rows.
std::vector<std::vector<std::string>> ReadCsv(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(file.readAll().toStdString());
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

class TimeDomainScriptTest : public ::testing::Test {
 protected:
  // A 1-port in MHz and RI with S11 = `gamma` at 10, 20 ... 1000 MHz.
  QString OnePort(const char* name, double gamma) const {
    std::string text = "# MHz S RI R 50\n";
    // std::to_string writes six decimals, for example "-1.000000". This gives 100 points at 10, 20
    // ... 1000 MHz with a zero imaginary part.
    for (int i = 1; i <= 100; ++i) text += std::to_string(10 * i) + " " + std::to_string(gamma) + " 0\n";
    return Write(name, text);
  }
  // A 2-port: a matched thru of 1 ns delay, 100 MHz ... 5 GHz.
  QString Thru(const char* name) const {
    std::string text = "# GHz S RI R 50\n";
    for (int i = 1; i <= 50; ++i) {
      // S21 = S12 = exp(-j 2 pi f * 1 ns) with f in GHz, so 0.25 GHz gives 0 - 1j. S11 and S22 are
      // 0 for the match. Each line follows the 2-port order S11, S21, S12, S22.
      const double f = 0.1 * i, re = std::cos(2 * M_PI * f), im = -std::sin(2 * M_PI * f);
      std::ostringstream line;
      // Seventeen digits let the cosines and sines read back as the same doubles.
      line.precision(17);
      line << f << " 0 0 " << re << " " << im << " " << re << " " << im << " 0 0\n";
      text += line.str();
    }
    return Write(name, text);
  }
  QString Write(const char* name, const std::string& text) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return Path(name);
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Hidden files are listed too, so a leftover temporary file from a refused run would also be
  // seen.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

  // Each test gets a fresh folder, which is removed when the fixture is destroyed.
  QTemporaryDir dir_;
};

// A short steps to -1; with 100 points P = 1024 and dt = 1/(1024 * 10 MHz)
// = 0.09765625 ns, so --time-max 1 keeps the rows 0 ... 0.9765625 ns.
TEST_F(TimeDomainScriptTest, StepOfAShortWithATimeLimit) {
  // Row 1 is t = 0 and row k + 1 is k * dt. 10 * dt = 0.9765625 ns is at most 1, but 11 * dt is
  // 1.07 ns, so 11 data rows follow the header.
  const QString file = OnePort("short.s1p", -1.0), csv = Path("step.csv");
  const CRun run = RunQuelvora({"--time-domain", "step", "--export-csv", csv, "--time-max", "1", file});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // A successful run prints nothing on either stream.
  EXPECT_EQ(run.Out + run.Err, "");
  const auto rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Time (ns)", "S11 step"}));
  EXPECT_EQ(rows[1][0], "0");
  EXPECT_EQ(rows[2][0], "0.09765625");
  EXPECT_EQ(rows[11][0], "0.9765625");
  EXPECT_NEAR(std::stod(rows[11][1]), -1.0, 1e-3);
}

// The impedance profile of every reflection trace by default; a value
// where the step reaches 1 or more (S11 = 1.5, which no passive load
// gives) is an empty field.
TEST_F(TimeDomainScriptTest, ImpedanceColumnsAndEmptyFields) {
  const QString thru = Thru("thru.s2p"), csv = Path("z.csv");
  CRun run = RunQuelvora({"--time-domain", "impedance", "--export-csv", csv, thru});
  ASSERT_EQ(run.Status, 0) << run.Err;
  auto rows = ReadCsv(csv);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Time (ns)", "S11 impedance (ohm)", "S22 impedance (ohm)"}));
  // The matched thru sees 50 ohms at the first port, so the profile stays at the reference
  // impedance.
  EXPECT_NEAR(std::stod(rows[20][1]), 50.0, 1e-6);

  // With S11 = 1.5, the step reaches 1 or more, where no impedance exists. The row keeps two
  // fields, and the second is empty.
  run = RunQuelvora({"--time-domain", "impedance", "--window", "hamming", "--export-csv", csv,
             OnePort("active.s1p", 1.5)});
  ASSERT_EQ(run.Status, 0) << run.Err;
  rows = ReadCsv(csv);
  EXPECT_EQ(rows.back().size(), 2u);
  EXPECT_EQ(rows.back()[1], "");
}

// The thru's impulse peaks at 1 ns in S21 and S12, low-pass and band-pass;
// the band-pass table covers one period of 8N points.
TEST_F(TimeDomainScriptTest, ImpulseOfEveryTraceLowPassAndBandPass) {
  const QString thru = Thru("thru.s2p"), csv = Path("h.csv");
  for (const bool bandPass : {false, true}) {
    SCOPED_TRACE(bandPass);
    QStringList arguments = {"--time-domain", "impulse", "--window", "kaiser", "--kaiser-beta", "8",
                             "--export-csv", csv, thru};
    if (bandPass) arguments.prepend("--band-pass");
    const CRun run = RunQuelvora(arguments);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto rows = ReadCsv(csv);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Time (ns)", "S11 impulse", "S21 impulse", "S12 impulse",
                                                 "S22 impulse"}));
    // Low-pass keeps P / 2 = 256 rows for P = 512. Band-pass covers 8 * 50 = 400.
    EXPECT_EQ(rows.size(), 1u + (bandPass ? 400u : 256u));  // 8 * 50 points; P / 2 = 512 / 2
    // Finds the row with the largest S21 value, starting from the first data row. The time of that
    // row must be within one step of 1 ns.
    std::size_t peak = 1;
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (std::stod(rows[r][2]) > std::stod(rows[peak][2])) peak = r;
    const double dt = std::stod(rows[2][0]);
    EXPECT_NEAR(std::stod(rows[peak][0]), 1.0, dt);
    // The thru's S21 and S12 are identical, so their columns must agree text for text.
    EXPECT_EQ(rows[peak][2], rows[peak][3]);
  }
}

// The Analysis window's time-domain plot, as PNG and PDF, with the table in
// the same run.
TEST_F(TimeDomainScriptTest, ThePlotAsPngAndPdf) {
  const QString thru = Thru("thru.s2p"), png = Path("tdr.png"), pdf = Path("tdr.pdf"), csv = Path("tdr.csv");
  CRun run = RunQuelvora({"--time-domain", "impedance", "--export-plot", png, "--export-csv", csv, thru});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const QImage image(png);
  // The PNG of the plot is 720 by 600. The CSV from the same run must exist as well.
  EXPECT_EQ(image.size(), QSize(720, 600));
  EXPECT_TRUE(QFile::exists(csv));
  run = RunQuelvora({"--time-domain", "step", "--export-plot", pdf, thru});
  ASSERT_EQ(run.Status, 0) << run.Err;
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A PDF file starts with "%PDF-", which is enough to tell it from a PNG.
  EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
}

TEST_F(TimeDomainScriptTest, RefusalsAndBadValuesLeaveNoFile) {
  // single.s1p holds one frequency point, for the case that needs at least 2 samples.
  const QString thru = Thru("thru.s2p"), single = Write("single.s1p", "# GHz S RI R 50\n1 0.5 0\n");
  const QString csv = Path("out.csv"), png = Path("out.png");
  const std::string thruName = thru.toStdString();
  // The status is 2 for option errors, 1 for a trace that cannot give the response, and 3 for an
  // output that cannot be written.
  const struct {
    const char* Name;
    QStringList Arguments;
    int Status;
    std::string Message;
  } cases[] = {
      {"an unknown response", {"--time-domain", "ramp", "--export-csv", csv, thru}, 2,
       "quelvora: --time-domain takes impulse, step or impedance, not \"ramp\""},
      {"an unknown window", {"--time-domain", "step", "--window", "blackman", "--export-csv", csv, thru}, 2,
       "quelvora: --window takes none, hann, hamming or kaiser, not \"blackman\""},
      {"a negative beta", {"--time-domain", "step", "--kaiser-beta", "-1", "--export-csv", csv, thru}, 2,
       "quelvora: --kaiser-beta takes a number from 0 to 100, not \"-1\""},
      {"a beta that is no number", {"--time-domain", "step", "--kaiser-beta", "six", "--export-csv", csv, thru}, 2,
       "quelvora: --kaiser-beta takes a number from 0 to 100, not \"six\""},
      {"a beta without Kaiser",
       {"--time-domain", "step", "--window", "hann", "--kaiser-beta", "3", "--export-csv", csv, thru}, 2,
       "quelvora: --kaiser-beta goes with --window kaiser"},
      {"a negative time limit", {"--time-domain", "step", "--time-max", "-2", "--export-csv", csv, thru}, 2,
       "quelvora: --time-max takes a time in ns of 0 or more, not \"-2\""},
      {"a window without a response", {"--window", "hann", "--export-csv", csv, thru}, 2,
       "quelvora: --window goes with --time-domain"},
      {"band-pass without a response", {"--band-pass", "--export-csv", csv, thru}, 2,
       "quelvora: --band-pass goes with --time-domain"},
      {"no table", {"--time-domain", "step", "--export-png", png, thru}, 2,
       "quelvora: --time-domain goes with --export-csv or --export-plot"},
      {"a picture too", {"--time-domain", "step", "--export-csv", csv, "--export-png", png, thru}, 2,
       "quelvora: --export-png does not go with --time-domain"},
      {"a format", {"--time-domain", "step", "--export-csv", csv, "--format", "db", thru}, 2,
       "quelvora: --format does not go with --time-domain"},
      {"a transmission's impedance", {"--time-domain", "impedance", "--traces", "11,21", "--export-csv", csv, thru},
       1,
       "quelvora: " + thruName +
           ": S21 is a transmission trace: the impedance profile needs a reflection trace (S11, S22, ...)"},
      {"a band-pass step", {"--time-domain", "step", "--band-pass", "--export-csv", csv, thru}, 1,
       "quelvora: " + thruName + ": S11: the step response needs low-pass mode (band-pass has no 0 Hz information)"},
      {"one sample", {"--time-domain", "impulse", "--export-csv", csv, single}, 1,
       "quelvora: " + single.toStdString() + ": S11: a time-domain response needs at least 2 samples"},
      {"an unwritable table", {"--time-domain", "impulse", "--export-csv", "/no/such/folder/t.csv", thru}, 3,
       "quelvora: Cannot write \"/no/such/folder/t.csv\": No such file or directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const CRun run = RunQuelvora(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    // Only the first line of stderr is compared.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.Message);
    // After every refusal the folder holds just the two inputs, so out.csv and out.png were never
    // created.
    EXPECT_EQ(Files(), QStringList({"single.s1p", "thru.s2p"}));
  }
}

}  // namespace
