// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Writer.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "touchstone/MixedModePorts.h"
#include "touchstone/NumberText.h"
#include "touchstone/Reader.h"
#include "touchstone/ReplaceFile.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

const char* KeywordText(int32_t code, int32_t count, OptionKeyword first) {
  const int32_t index = code >= 0 && code < count ? code : 0;
  return OptionKeywordText(static_cast<OptionKeyword>(static_cast<int>(first) + index));
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(suffix[i])) return false;
  }
  return true;
}

// Frequency i and its pairs: "f\tA\tB\tA\tB ...\n", with "\n\t" before the
// pairs 4, 8, 12 ... of the record.
char* WriteRecord(char* p, const CTouchstone& network, std::size_t i) {
  p = WriteGeneral(p, network.Frequencies[i].Frequency);
  const std::size_t traces = network.Traces.size();
  for (std::size_t k = 0; k < traces; ++k) {
    if (k >= 4 && k % 4 == 0) {
      *p++ = '\n';
      *p++ = '\t';
    }
    const CDataset& sample = network.Traces[k][i];
    *p++ = '\t';
    p = WriteGeneral(p, sample.ValueA);
    *p++ = '\t';
    p = WriteGeneral(p, sample.ValueB);
  }
  *p++ = '\n';
  return p;
}

// The shortest trace: records up to it are complete.
std::size_t CompleteRecords(const CTouchstone& network) {
  std::size_t count = network.Frequencies.size();
  for (const CTrace& trace : network.Traces) count = std::min(count, trace.size());
  return count;
}

// Records [begin, end) as text into `buffer`, which is sized for the worst case.
void FormatRecords(const CTouchstone& network, std::size_t begin, std::size_t end,
                   std::size_t recordBytes, std::string& buffer) {
  buffer.resize((end - begin) * recordBytes);
  char* p = buffer.data();
  for (std::size_t i = begin; i < end; ++i) p = WriteRecord(p, network, i);
  buffer.resize(static_cast<std::size_t>(p - buffer.data()));
}

// The records go out in batches of about this many bytes (worst case), small
// enough to be written while still in the cache; a large network's batches
// are formatted on every core (WorkerThreadCount) and written in order. The
// text does not depend on how the work is split.
constexpr std::size_t kBatchBytes = 1 << 18;
constexpr std::size_t kPairBytes = 2 * (1 + kGeneralTextCapacity) + 2;
constexpr std::size_t kParallelFrom = 1 << 16;  // smaller files: one core is quicker

// ---- Files -----------------------------------------------------------------

// An output buffer over a file descriptor that remembers the first error.
class CFileBuffer final : public std::streambuf {
 public:
  explicit CFileBuffer(int fd) : fd_(fd) {}
  int Error() const { return error_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      const ssize_t written = ::write(fd_, data + done, static_cast<std::size_t>(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : ENOSPC;
        return done;
      }
      done += written;
    }
    return done;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  int fd_;
  int error_ = 0;
};

// The file that a save to `path` replaces: a symbolic link is followed, so
// the link stays and the file it points to gets the new content.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A dangling link: write the file it names.
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length <= 0) return path;
  target.resize(static_cast<std::size_t>(length));
  if (target[0] != '/') target = FolderOf(path) + "/" + target;
  return target;
}

CWriteResult FileError(const std::string& path, int error) {
  return {WriteStatus::kFileError, "Cannot save \"" + path + "\": " + std::strerror(error) + "."};
}

}  // namespace

std::string BuildOptionLine(const CTouchstone& network) {
  std::string line = "# ";
  line += KeywordText(network.FrequencyUnit, 4, OptionKeyword::GHz);
  line += ' ';
  line += KeywordText(network.ParameterKind, 5, OptionKeyword::S);
  line += ' ';
  line += KeywordText(network.DataFormat, 3, OptionKeyword::MA);
  line += " R ";
  line += FormatGeneral(network.Reference);
  line += '\n';
  return line;
}

std::string TouchstoneFileName(const std::string& path, int ports) {
  const std::string extension = ".s" + std::to_string(ports) + "p";
  return EndsWithIgnoringCase(path, extension) ? path : path + extension;
}

CWriteResult WriteTouchstone(const CTouchstone& network, std::ostream& out) {
  ClearUpperVectorState();
  out << "!Generated by Quelvora\n";
  if (IsMixedMode(network)) out << MixedModeComment(network) << '\n';
  out << BuildOptionLine(network);
  if (!out) return {WriteStatus::kFileError, {}};

  const std::size_t complete = CompleteRecords(network);
  // The frequency, a line end, and per pair two numbers, two tabs and
  // possibly the "\n\t" of a continuation line.
  const std::size_t recordBytes = kGeneralTextCapacity + 2 + network.Traces.size() * kPairBytes;
  const std::size_t perBatch = std::max<std::size_t>(1, kBatchBytes / recordBytes);
  const unsigned threads = complete * recordBytes >= kParallelFrom ? WorkerThreadCount() : 1;
  const bool written = FormatInOrder(
      (complete + perBatch - 1) / perBatch, threads,
      [&](std::size_t b, std::string& text) {
        const std::size_t first = b * perBatch;
        FormatRecords(network, first, std::min(complete, first + perBatch), recordBytes, text);
      },
      [&](const std::string& text) {
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
      });
  if (!written) return {WriteStatus::kFileError, {}};
  out.flush();
  if (!out) return {WriteStatus::kFileError, {}};
  if (complete < network.Frequencies.size()) {
    // The records before the missing sample are written, as far as they go.
    return {WriteStatus::kListError, "List index out of bounds (" + std::to_string(complete) + ")"};
  }
  return {};
}

CWriteResult SaveTouchstoneFile(const CTouchstone& network, const std::string& path) {
  const std::string target = ResolveTarget(path);
  // A file we may not write stays as it is, although a rename could replace it.
  if (const int denied = MayReplace(target); denied != 0) return FileError(path, denied);
  struct stat existing {};
  const mode_t mode = stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : NewFileMode();
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, mode, temporary);
  if (fd < 0) return FileError(path, errno);

  // The temporary file goes again on every way out but the final rename,
  // an exception (no memory for the text) included.
  struct CTemporary {
    const std::string& Path;
    int Fd;
    bool Keep = false;
    ~CTemporary() {
      if (Fd >= 0) close(Fd);
      if (!Keep) unlink(Path.c_str());
    }
  } guard{temporary, fd};
  CWriteResult result;
  int error = 0;
  {
    CFileBuffer buffer(fd);
    std::ostream out(&buffer);
    result = WriteTouchstone(network, out);
    if (result.Status == WriteStatus::kFileError) error = buffer.Error() != 0 ? buffer.Error() : EIO;
  }
  if (error == 0 && result.Status == WriteStatus::kWritten && fsync(fd) != 0) error = errno;
  guard.Fd = -1;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && result.Status == WriteStatus::kWritten &&
      std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0 || result.Status != WriteStatus::kWritten) return error != 0 ? FileError(path, error) : result;
  guard.Keep = true;  // renamed: it is the target now
  return {};
}
