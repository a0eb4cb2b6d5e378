// SPDX-License-Identifier: GPL-3.0-or-later
// Outputs written all together or not at all: what replaces what, and what
// is left after a failure.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "app/OutputFiles.h"

namespace {

// Each test gets its own QTemporaryDir, removed with the fixture. Path builds names inside it, and
// Write and Read go through standard streams, so they bypass COutputFiles.
class OutputFilesTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
  static void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    // Reads the whole file as bytes; a path that cannot be opened yields an empty string, not an
    // error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Hidden and system entries are listed too, so any temporary file left behind by COutputFiles
  // makes the exact-list checks below fail.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

  QTemporaryDir dir_;
};

TEST_F(OutputFilesTest, CommitReplacesEveryTargetAndKeepsLinksAndModes) {
  Write(Path("old.csv"), "old");
  chmod(Path("old.csv").c_str(), 0640);
  Write(Path("real.png"), "real");
  // The link's target is relative ("real.png"), so it resolves inside the scratch folder.
  ASSERT_EQ(symlink("real.png", Path("link.png").c_str()), 0);

  COutputFiles files;
  // Add hands back a temporary path to write into; the named target keeps its old content until
  // Commit.
  const std::string csv = files.Add(Path("old.csv"));
  const std::string png = files.Add(Path("link.png"));
  ASSERT_FALSE(csv.empty());
  ASSERT_FALSE(png.empty());
  Write(csv, "new table");
  Write(png, "new picture");
  // Commit swaps every temporary in together: old.csv keeps its 0640 mode, and link.png stays a
  // symlink whose target real.png gets the new bytes.
  ASSERT_TRUE(files.Commit()) << files.Error();

  EXPECT_EQ(Read(Path("old.csv")), "new table");
  struct stat info {};
  ASSERT_EQ(stat(Path("old.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(lstat(Path("link.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Read(Path("real.png")), "new picture");
  // Exactly the three original names remain, so no temporary survived the commit.
  EXPECT_EQ(Files(), QStringList({"link.png", "old.csv", "real.png"}));
}

TEST_F(OutputFilesTest, AFailureLeavesNothingNewAndTouchesNothingOld) {
  Write(Path("keep.png"), "before");
  {
    COutputFiles files;
    Write(files.Add(Path("keep.png")), "after");
    // A target that is not a regular file is refused with an empty path, and Error names it.
    EXPECT_EQ(files.Add("/dev/null"), "");
    EXPECT_EQ(files.Error(), "Cannot write \"/dev/null\": Not a regular file.");
    // Once one Add has failed, later Adds return an empty path as well.
    EXPECT_EQ(files.Add(Path("more.csv")), "");  // nothing more after a failure
    EXPECT_FALSE(files.Commit());
  }
  {
    COutputFiles files;
    files.Add(Path("new.pdf"));
    // Fail marks an added target as failed with the given reason, so Commit returns false.
    files.Fail(Path("new.pdf"), "the PDF writer failed");
    EXPECT_EQ(files.Error(), "Cannot write \"" + Path("new.pdf") + "\": the PDF writer failed.");
    EXPECT_FALSE(files.Commit());
  }
  {
    COutputFiles files;
    // The set is destroyed without Commit, and its temporary goes with it.
    files.Add(Path("dropped.png"));  // never committed: removed with the set
  }
  EXPECT_EQ(Read(Path("keep.png")), "before");
  EXPECT_EQ(Files(), QStringList({"keep.png"}));
  struct stat info {};
  // /dev/null is still a character device, so the refused Add did not replace it.
  EXPECT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Any name the folder accepts is written: a name of 255 bytes, the most a
// folder entry holds, needs a temporary name beside it that fits too.
TEST_F(OutputFilesTest, NamesOfEveryValidLengthAreWritten) {
  // Each name is length - 4 letters plus ".png": 5 gives "p.png", and 255 gives 251 letters plus
  // ".png".
  for (std::size_t length : {5u, 248u, 255u}) {
    const std::string name = std::string(length - 4, 'p') + ".png";
    const std::string target = dir_.filePath(QString::fromStdString(name)).toStdString();
    COutputFiles files;
    const std::string temporary = files.Add(target);
    ASSERT_FALSE(temporary.empty()) << length << ": " << files.Error();
    Write(temporary, "picture");
    ASSERT_TRUE(files.Commit()) << length << ": " << files.Error();
    EXPECT_EQ("picture", Read(target)) << length;
    EXPECT_EQ(QStringList{QString::fromStdString(name)}, Files()) << length;
    // The target is removed so the next round's Files check sees only that round's name.
    QFile::remove(QString::fromStdString(target));
  }
}

}  // namespace
