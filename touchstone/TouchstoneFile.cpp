// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/TouchstoneFile.h"

#include "touchstone/ReaderLoad.h"
#include "workers/Workers.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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

// Hands the file to the load piece by piece. With `ahead`, a thread of its
// own reads a piece ahead, into two buffers in turn: while the load reads
// piece n from one buffer, piece n + 1 arrives in the other. Copying 8 MiB
// from the page cache takes about 2 ms, and on two threads the load would
// otherwise wait for every copy (90 ms of a 440 MB file). Without `ahead`,
// or when no thread can be started, Next reads into one buffer itself.
class CFilePieces {
 public:
  struct CPiece {
    const char* Data;
    ssize_t Count;  // 0 at the end of the file, -1 on a read error (Error holds errno)
    int Error;
  };

  CFilePieces(int fd, std::size_t bytes, bool ahead) : fd_(fd) {
    buffers_[0] = std::make_unique<CFreshBuffer>(bytes);
    if (!ahead) return;
    buffers_[1] = std::make_unique<CFreshBuffer>(bytes);
    try {
      thread_ = StartWorkerThread([this] { ReadAhead(); });
    } catch (const std::system_error&) {
    }
  }

  ~CFilePieces() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  CFilePieces(const CFilePieces&) = delete;
  CFilePieces& operator=(const CFilePieces&) = delete;

  // The next piece; the one before it is given back (its buffer is read into next).
  CPiece Next() {
    if (!thread_.joinable()) {
      ReadInto(0);
      return pieces_[0];
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ > 0) {
      done_ = taken_;
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return read_ > taken_; });
    return pieces_[taken_++ % 2];
  }

 private:
  void ReadInto(std::size_t slot) {
    CPiece& piece = pieces_[slot];
    piece.Data = buffers_[slot]->Data();
    do {
      piece.Count = ::read(fd_, buffers_[slot]->Data(), buffers_[slot]->Size());
      piece.Error = piece.Count < 0 ? errno : 0;
    } while (piece.Count < 0 && piece.Error == EINTR);
  }

  void ReadAhead() {
    for (std::size_t n = 0;; ++n) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || n < done_ + 2; });  // piece n - 2 given back
        if (stop_) return;
      }
      ReadInto(n % 2);
      const bool last = pieces_[n % 2].Count <= 0;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        read_ = n + 1;
      }
      changed_.notify_all();
      if (last) return;
    }
  }

  const int fd_;
  std::unique_ptr<CFreshBuffer> buffers_[2];
  CPiece pieces_[2] = {};
  std::size_t taken_ = 0;  // pieces handed to the load
  std::size_t done_ = 0;   // pieces the load gave back
  std::size_t read_ = 0;   // pieces read
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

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
    // the end shows in the first read); a big one read on several threads
    // is read ahead on a thread of its own.
    const bool parallel = ReaderThreads(size_) > 1;
    const std::size_t most = parallel ? kParallelChunk : kChunk;
    CFilePieces pieces(fd_, size_ < most ? std::max<std::size_t>(static_cast<std::size_t>(size_) + 1, kSmallestChunk) : most,
                       parallel && size_ > most);
    CTouchstoneReader reader(network, state, sink, size_);
    for (;;) {
      const CFilePieces::CPiece piece = pieces.Next();
      if (piece.Count < 0) {
        result = {ReadStatus::kDataError, "Cannot read \"" + path_ + "\": " + std::strerror(piece.Error) + "."};
        reader.Finish();
        return result;
      }
      if (piece.Count == 0 || !reader.Feed(std::string_view(piece.Data, static_cast<std::size_t>(piece.Count)))) break;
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
