// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "touchstone/ReplaceFile.h"

namespace {

bool SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

}  // namespace

std::string COutputFiles::Add(const std::string& target) {
  if (Failed()) return {};
  const auto refuse = [&](const std::string& reason) {
    Fail(target, reason);
    return std::string();
  };
  // An existing target must be a file: a folder, a device or a pipe is never
  // replaced. A symbolic link stays a link; the file it names is replaced.
  std::string file = target;
  mode_t mode = NewFileMode();
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return refuse(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return refuse("Not a regular file");
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) != nullptr) file = resolved;
    mode = info.st_mode & 07777;
  }
  // No right to write the file: it stays, although a rename could replace it.
  if (const int denied = MayReplace(file); denied != 0) return refuse(std::strerror(denied));
  std::string temporary;
  const int fd = CreateTemporaryBeside(file, mode, temporary);
  if (fd < 0) return refuse(std::strerror(errno));
  close(fd);
  outputs_.push_back({target, file, temporary});
  return temporary;
}

void COutputFiles::Fail(const std::string& target, const std::string& reason) {
  if (error_.empty()) error_ = "Cannot write \"" + target + "\": " + reason + ".";
}

bool COutputFiles::Commit() {
  if (Failed()) {
    Discard();
    return false;
  }
  for (const COutput& output : outputs_) {
    if (!SyncFile(output.Temporary)) {
      Fail(output.Target, std::strerror(errno));
      Discard();
      return false;
    }
  }
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (std::rename(outputs_[i].Temporary.c_str(), outputs_[i].File.c_str()) != 0) {
      Fail(outputs_[i].Target, std::strerror(errno));
      // The targets replaced so far go too: a run leaves all or nothing.
      for (std::size_t j = 0; j < i; ++j) unlink(outputs_[j].File.c_str());
      outputs_.erase(outputs_.begin(), outputs_.begin() + static_cast<std::ptrdiff_t>(i));
      Discard();
      return false;
    }
  }
  outputs_.clear();
  return true;
}

void COutputFiles::Discard() {
  for (const COutput& output : outputs_) unlink(output.Temporary.c_str());
  outputs_.clear();
}
