// SPDX-License-Identifier: GPL-3.0-or-later
// The list of compared files: the reader's refusals and messages naming the
// file, the kind refusal, the ninth file, colours and legend texts.
#include "compare/ComparedFiles.h"

#include <set>
#include <tuple>

#include "TestSupport.h"

namespace {

// Each case adds one path to a new, empty list beside an S network. A refusal must return its own
// status and a message that names the file, and the list must stay empty. The cases are a missing
// file, a directory, a bad option line, a bad number, and a file holding Z-parameters.
TEST(ComparedFiles, RefusalsNameTheFileAndChangeNothing) {
  const std::string missing = FixturePath("compare_missing.s2p");
  const struct {
    std::string Path;
    CompareStatus Status;
    std::string Message;
  } cases[] = {
      {missing, CompareStatus::kUnreadable,
       "Cannot open \"" + missing + "\": No such file or directory."},
      {FixturePath(""), CompareStatus::kUnreadable,
       "Cannot open \"" + FixturePath("") + "\": Is a directory."},
      {FixturePath("compare_bad_option.s2p"), CompareStatus::kRefused,
       FixturePath("compare_bad_option.s2p") + ": Unknown option line parameter(s)."},
      {FixturePath("compare_bad_number.s2p"), CompareStatus::kRefused,
       FixturePath("compare_bad_number.s2p") + ": 'abc' is not a valid floating point value"},
      {FixturePath("compare_z.s2p"), CompareStatus::kOtherKind,
       FixturePath("compare_z.s2p") +
           ": the file holds Z-parameters and the network S-parameters; only files of the "
           "same kind can be compared."},
  };
  // A new list for each case means one case's outcome cannot leave entries that affect the next.
  for (const auto& c : cases) {
    CComparedFiles files;
    const CCompareResult result = files.Add(c.Path, kKindS);
    EXPECT_EQ(result.Status, c.Status) << c.Path;
    EXPECT_EQ(result.Message, c.Message);
    EXPECT_TRUE(files.Empty()) << c.Path;
  }
  // The same Z file is welcome beside a Z network.
  CComparedFiles files;
  // The kind refusal depends on the kind passed with the file, so the Z file that was refused
  // above is added when a Z network is given.
  EXPECT_EQ(files.Add(FixturePath("compare_z.s2p"), kKindZ).Status, CompareStatus::kAdded);
}

// The file's network keeps its own MHz unit and RI format; its samples are not converted. The
// stored Name is the path without its folder.
TEST(ComparedFiles, AFileIsReadAsOpenReadsIt) {
  CComparedFiles files;
  const std::string path = FixturePath("compare_sim_mhz.s2p");
  ASSERT_EQ(files.Add(path, kKindS).Status, CompareStatus::kAdded);
  const CComparedFile& file = files[0];
  EXPECT_EQ(file.Path, path);
  EXPECT_EQ(file.Name, "compare_sim_mhz.s2p");
  EXPECT_EQ(file.Network.FrequencyUnit, kUnitMHz);
  EXPECT_EQ(file.Network.DataFormat, kFormatRI);
  ASSERT_EQ(file.Network.Traces.size(), 4u);
  EXPECT_EQ(file.Network.Traces[1][2].ValueA, 8.0);
}

// The same path added eight times succeeds each time, so a file may appear more than once. The
// ninth add returns kFull and leaves the size at 8. Clear then empties the list, and adding works
// again.
TEST(ComparedFiles, EightAtMostTheNinthIsRefusedAndTheEightStay) {
  CComparedFiles files;
  const std::string path = FixturePath("compare_sim_mhz.s2p");
  for (int i = 0; i < 8; ++i) ASSERT_EQ(files.Add(path, kKindS).Status, CompareStatus::kAdded);
  const CCompareResult ninth = files.Add(FixturePath("compare_short.s1p"), kKindS);
  EXPECT_EQ(ninth.Status, CompareStatus::kFull);
  EXPECT_EQ(ninth.Message, "At most 8 files can be compared: \"" +
                               FixturePath("compare_short.s1p") + "\" is not added.");
  EXPECT_EQ(files.Size(), 8u);
  files.Clear();
  EXPECT_TRUE(files.Empty());
  EXPECT_EQ(files.Add(path, kKindS).Status, CompareStatus::kAdded);
}

// The file at index i takes kComparePalette[i]. None of these colours equals the five checked
// below. A set of RGB triples with eight members shows that all eight colours differ.
TEST(ComparedFiles, EachFileItsOwnColourNeverTheNetworksTheCursorsOrTheGrids) {
  CComparedFiles files;
  for (int i = 0; i < 8; ++i) files.Add(FixturePath("compare_sim_mhz.s2p"), kKindS);
  std::set<std::tuple<int, int, int>> seen;
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CColor c = files[i].Color;
    EXPECT_EQ(c, kComparePalette[i]);
    for (CColor taken : {kBlue, kRed, kWhite, kSilver, kGray}) EXPECT_FALSE(c == taken) << i;
    seen.insert({c.R, c.G, c.B});
  }
  EXPECT_EQ(seen.size(), 8u);
}

// The legend shows the file's reference impedance in ohms only when it differs from the reference
// passed in. File 0 shows "(50 Ω)" only beside 75, and file 1 shows "(75 Ω)" only beside 50.
TEST(ComparedFiles, LegendNamesTheFileAndAnotherReference) {
  CComparedFiles files;
  files.Add(FixturePath("compare_sim_mhz.s2p"), kKindS);
  files.Add(FixturePath("compare_sim_75.s2p"), kKindS);
  const struct {
    std::size_t File;
    double Reference;
    const char* Text;
  } cases[] = {
      {0, 50, "compare_sim_mhz.s2p"},
      {0, 75, "compare_sim_mhz.s2p (50 \u03A9)"},
      {1, 50, "compare_sim_75.s2p (75 \u03A9)"},
      {1, 75, "compare_sim_75.s2p"},
  };
  for (const auto& c : cases) EXPECT_EQ(files.LegendText(c.File, c.Reference), c.Text);
}

// Both slash and backslash separators are cut, and a bare name is returned unchanged.
TEST(ComparedFiles, FileNameWithoutTheFolder) {
  EXPECT_EQ(FileNameOf("/data/sim.s2p"), "sim.s2p");
  EXPECT_EQ(FileNameOf("C:\\data\\sim.s2p"), "sim.s2p");
  EXPECT_EQ(FileNameOf("sim.s2p"), "sim.s2p");
}

}  // namespace
