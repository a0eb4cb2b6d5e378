// SPDX-License-Identifier: GPL-3.0-or-later
// --compare on the command line, run as a script runs it: the CSV columns
// against a fixture, the legend's margin in the picture, and the errors
// (a ninth file, a refused file) that leave nothing written.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "FormTestSupport.h"
#include "ProcessSupport.h"
#include "app/compare/ComparedLegend.h"
#include "app/Export.h"

namespace {

// Gives FixturePath's result as a QString so that it can go straight into the QStringList
// arguments of a run.
QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }

// Each test gets a new QTemporaryDir, so every file a run writes lands in one place that Files()
// can inspect.
class CompareScriptTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // The list includes hidden entries, so a leftover file whose name starts with a dot still counts
  // as something written.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
  QTemporaryDir dir_;
};

TEST_F(CompareScriptTest, CsvColumnsOfTheComparedFileAfterTheNetworks) {
  const CRun run = RunQuelvora({"--export-csv", Path("t.csv"), "--traces", "21", "--compare",
                        Fixture("compare_sim_mhz.s2p"), Fixture("compare_main.s2p")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  QFile file(Path("t.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The comparison is exact, byte for byte, so number formatting and line endings must match the
  // fixture.
  EXPECT_EQ(file.readAll().toStdString(), ReadFixture("compare_main_sim.csv"));
}

TEST_F(CompareScriptTest, PicturesCarryTheLegendInAMarginUnderTheGraphs) {
  const CRun run = RunQuelvora({"--export-png", Path("c.png"), "--export-pdf", Path("c.pdf"), "--compare",
                        Fixture("compare_sim_mhz.s2p"), "--compare", Fixture("compare_sim_75.s2p"),
                        Fixture("compare_main.s2p")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const QImage with = QImage(Path("c.png")).convertToFormat(QImage::Format_RGB32);
  // Two compared files add one legend margin below the graphs, LegendHeight(2,
  // kPictureLegendPerRow) pixels tall. The width stays kPictureWidth.
  EXPECT_EQ(with.size(), QSize(kPictureWidth, kPictureHeight + LegendHeight(2, kPictureLegendPerRow)));
  ASSERT_EQ(RunQuelvora({"--export-png", Path("n.png"), Fixture("compare_main.s2p")}).Status, 0);
  const QImage without = QImage(Path("n.png")).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(without.size(), QSize(kPictureWidth, kPictureHeight));
  // Each file's colour is in the graphs and in the legend under them.
  for (const CColor c : {kComparePalette[0], kComparePalette[1]}) {
    // Each pixel that matches the colour exactly is counted by its row: rows above kPictureHeight
    // belong to the graphs, and the rows below belong to the legend margin. The conversion to
    // RGB32 makes pixel() comparable with an opaque qRgb.
    int inGraphs = 0, inLegend = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) == qRgb(c.R, c.G, c.B)) ++(y < kPictureHeight ? inGraphs : inLegend);
    EXPECT_GT(inGraphs, 10);
    EXPECT_GT(inLegend, 10);
  }
  QFile pdf(Path("c.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

TEST_F(CompareScriptTest, ErrorsNameTheFileAndLeaveNothingWritten) {
  QStringList nine;
  // The same file is given nine times, so the limit counts --compare options and not distinct
  // files.
  for (int i = 0; i < 9; ++i) nine << "--compare" << Fixture("compare_sim_mhz.s2p");
  const QString missing = Fixture("compare_missing.s2p");
  const struct {
    QStringList Arguments;
    int Status;
    std::string Message;
  } cases[] = {
      {nine, 2, "quelvora: --compare is given 9 times; at most 8 files can be compared\n"},
      {{"--compare", missing}, 1,
       "quelvora: Cannot open \"" + missing.toStdString() + "\": No such file or directory.\n"},
      {{"--compare", Fixture("compare_z.s2p")}, 1,
       "quelvora: " + FixturePath("compare_z.s2p") +
           ": the file holds Z-parameters and the network S-parameters; only files of the same "
           "kind can be compared.\n"},
      {{"--compare", Fixture("compare_sim_mhz.s2p"), "--compare", Fixture("compare_bad_option.s2p")}, 1,
       "quelvora: " + FixturePath("compare_bad_option.s2p") + ": Unknown option line parameter(s).\n"},
  };
  // Every case asks for both a PNG and a CSV. A count error exits with status 2, and a refused
  // file exits with status 1.
  for (const auto& c : cases) {
    const CRun run = RunQuelvora(QStringList{"--export-png", Path("x.png"), "--export-csv", Path("x.csv")} +
                         c.Arguments + QStringList{Fixture("compare_main.s2p")});
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    // Only stderr's first line is compared, up to and including its newline. If there is no
    // newline, find gives npos, npos + 1 wraps to 0, and the substring is empty, so the check
    // fails.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1), c.Message);
    // In the last case the first compared file is good and the second is bad. Even so, neither
    // x.png nor x.csv may exist afterwards.
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
  }
  // --info with --compare is refused with status 2 because --compare needs an export.
  const CRun info = RunQuelvora({"--info", "--compare", Fixture("compare_sim_mhz.s2p"), Fixture("compare_main.s2p")});
  EXPECT_EQ(info.Status, 2);
  EXPECT_NE(info.Err.find("--compare goes with the --export options"), std::string::npos) << info.Err;
}

}  // namespace

namespace {

// --markers with --compare: the compared file's table after the network's,
// at the same frequencies given in the network's unit.
TEST(CompareMarkersScript, JsonCarriesAComparedListOfTheSameStructure) {
  QProcess process;
  process.start(QStringLiteral(QUELVORA_BINARY),
                {"--markers", "2,3", "--traces", "21", "--json", "--compare",
                 Fixture("compare_sim_mhz.s2p"), Fixture("compare_main.s2p")});
  // A timeout of -1 waits for as long as the process runs. The JSON is then read from standard
  // output.
  process.waitForFinished(-1);
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const std::string json = process.readAllStandardOutput().toStdString();
  // The compared block keeps its own unit, GHz, while the marker frequencies 2 and 3 are given in
  // the network's unit.
  const std::size_t compared = json.find("\"compared\": [{\"file\": \"compare_sim_mhz.s2p\", \"unit\": \"GHz\"");
  ASSERT_NE(compared, std::string::npos) << json;
  // 2 GHz lies between the file's 1.5 and 2.5 GHz: (0 + 2j + 4 + 6j) / 2;
  // 3 GHz is its last sample.
  const std::string tail = json.substr(compared);
  EXPECT_NE(tail.find("{\"frequency\": 2, \"traces\": [{\"name\": \"S21\", \"re\": 2, \"im\": 4,"),
            std::string::npos) << tail;
  EXPECT_NE(tail.find("{\"frequency\": 3, \"traces\": [{\"name\": \"S21\", \"re\": 8, \"im\": 8,"),
            std::string::npos) << tail;
  // The compared list is the last thing in the JSON, so the output ends by closing it and the
  // outer object.
  EXPECT_EQ(json.substr(json.size() - 3), "]}\n");
}

// The table of one quantity with the compared file's columns after the
// network's: group delay computed on the file's own samples and interpolated,
// against the independent table in compare_main_quantities.csv; the plot of
// the quantity takes the file too.
TEST_F(CompareScriptTest, TheQuantityTableCarriesTheComparedColumns) {
  const CRun run = RunQuelvora({"--export-csv", Path("q.csv"), "--quantity", "group-delay", "--traces", "11,21",
                                "--export-plot", Path("q.png"), "--compare", Fixture("compare_quantity_mhz.s2p"),
                                Fixture("compare_main.s2p")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  QFile file(Path("q.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string all = ReadFixture("compare_main_quantities.csv");
  // first is the start of the line after the "# group-delay" header. The end is just past the
  // newline before the next "# " section. If there is no next section, npos + 1 wraps to 0, and
  // substr takes the rest of the file.
  const std::size_t first = all.find('\n', all.find("# group-delay\n")) + 1;
  ExpectCsvClose(all.substr(first, all.find("\n# ", first) + 1 - first), file.readAll().toStdString());
  EXPECT_FALSE(QImage(Path("q.png")).isNull());
}

TEST_F(CompareScriptTest, TheSmithChartShowsTheComparedReflectionTraces) {
  // Both runs share the traces and the network, so the compared file is the only difference
  // between a.png and b.png.
  const QStringList common = {"--traces", "11", Fixture("compare_main.s2p")};
  ASSERT_EQ(RunQuelvora(QStringList{"--export-smith", Path("a.png")} + common).Status, 0);
  const CRun run = RunQuelvora(QStringList{"--export-smith", Path("b.png"), "--compare",
                                          Fixture("compare_sim_75.s2p")} + common);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The two charts must differ, so the compared S11 from the 75 Ω file has been drawn.
  EXPECT_NE(QImage(Path("a.png")), QImage(Path("b.png")));
}

}  // namespace
