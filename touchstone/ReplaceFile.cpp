// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

int MayReplace(const std::string& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return 0;  // nothing there yet: the folder decides
  // A file that exists but refuses writing returns errno from access, such as EACCES, and the save
  // stops.
  return access(file.c_str(), W_OK) == 0 ? 0 : errno;
}

int CreateTemporaryBeside(const std::string& file, mode_t mode, std::string& temporary) {
  temporary = FolderOf(file) + "/.qvXXXXXX";
  // mkstemp writes the six random characters into the string's own buffer, so temporary ends up
  // holding the real path.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return -1;
  // The mode is set on the open descriptor. If that fails, errno is saved first because close and
  // unlink may change it.
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = error;
    return -1;
  }
  return fd;
}

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
