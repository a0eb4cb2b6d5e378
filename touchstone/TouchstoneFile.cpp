// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/TouchstoneFile.h"

#include "touchstone/ReaderLoad.h"
#include "workers/Workers.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// A file read on several threads comes in bigger pieces, so that the helper
// threads, started once a piece, convert many tasks each time.
constexpr std::size_t kParallelChunk = std::size_t{8} << 20;
constexpr std::size_t kSmallestChunk = std::size_t{64} << 10;

// Why a path that exists is not a file the reader can take.
std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
  if (S_ISSOCK(mode)) return "Is a socket";
  return "Is not a regular file";
}

}  // namespace

CTouchstoneFile::~CTouchstoneFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CTouchstoneFile::Open(const std::string& path, std::string& reason) {
  path_ = path;
  // Look before opening: opening a named pipe for reading waits for a writer.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    reason = NotARegularFile(info.st_mode);
    return false;
  }
  // O_NONBLOCK keeps the open from waiting should the path have become a
  // pipe since; the file type is checked again on what was opened.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const int statResult = ::fstat(fd_, &info);
  if (statResult != 0 || !S_ISREG(info.st_mode)) {
    reason = statResult != 0 ? std::strerror(errno) : NotARegularFile(info.st_mode);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return true;
}

CReadResult CTouchstoneFile::Read(CTouchstone& network, CReaderState& state, CReaderSink& sink) {
  CReadResult result;
  try {
    // A small file takes a buffer of its own size (and one byte, so that
    // the end shows in the first read).
    const std::size_t most = ReaderThreads(size_) > 1 ? kParallelChunk : kChunk;
    CFreshBuffer chunk(size_ < most ? std::max<std::size_t>(static_cast<std::size_t>(size_) + 1, kSmallestChunk) : most);
    CTouchstoneReader reader(network, state, sink, size_);
    for (;;) {
      const ssize_t count = ::read(fd_, chunk.Data(), chunk.Size());
      if (count < 0) {
        if (errno == EINTR) continue;
        result = {ReadStatus::kDataError, "Cannot read \"" + path_ + "\": " + std::strerror(errno) + "."};
        reader.Finish();
        return result;
      }
      if (count == 0 || !reader.Feed(std::string_view(chunk.Data(), static_cast<std::size_t>(count)))) break;
    }
    result = reader.Finish();
  } catch (const std::bad_alloc&) {
    result.Status = ReadStatus::kOutOfMemory;
  }
  if (result.Status == ReadStatus::kOutOfMemory) {
    result.Message = "Not enough memory to open \"" + path_ + "\" (" + FormatByteSize(size_) + ").";
  }
  return result;
}

std::string FormatByteSize(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000.0;
  int unit = 0;
  while (value >= 999.95 && unit < 5) {
    value /= 1000.0;
    ++unit;
  }
  // One decimal, always with '.', whatever the C locale says.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  return std::string(text, end) + " " + kUnits[unit];
}

bool CTouchstoneFile::ReadAll(std::string& bytes, std::string& reason) {
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(size_));
  std::vector<char> chunk(kChunk);
  for (;;) {
    const ssize_t count = ::read(fd_, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      reason = std::strerror(errno);
      bytes.clear();
      return false;
    }
    if (count == 0) return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  CTouchstoneFile file;
  return file.Open(path, reason) && file.ReadAll(bytes, reason);
}
