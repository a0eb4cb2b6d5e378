// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a Touchstone file from disk: only regular files open (a named pipe
// would block, /dev/zero would never end), and the file is read in chunks of
// 1 MiB (8 MiB when it is read on several threads), so a load needs the
// network's own memory and little more.
#pragma once

#include <cstdint>
#include <string>

#include "touchstone/Reader.h"

class CTouchstoneFile {
 public:
  CTouchstoneFile() = default;
  ~CTouchstoneFile();
  CTouchstoneFile(const CTouchstoneFile&) = delete;
  CTouchstoneFile& operator=(const CTouchstoneFile&) = delete;

  // Opens `path` for reading. Returns false, with the reason ("No such file
  // or directory", "Is a directory", "Is a named pipe", "Is a device", "Is a
  // socket", "Permission denied", ...) in `reason`, when it is not a regular
  // file that can be read.
  bool Open(const std::string& path, std::string& reason);
  uint64_t Size() const { return size_; }

  // Reads the whole file into `network` (cleared by the caller, `state` begun).
  // Progress goes to the sink as the reader reports it. Running out of memory
  // ends with kOutOfMemory and the message `Not enough memory to open "PATH"
  // (SIZE).`; a read error with kDataError and `Cannot read "PATH": REASON.`.
  CReadResult Read(CTouchstone& network, CReaderState& state, CReaderSink& sink);

  // The whole file as bytes (tests and tools); false with the reason on a read error.
  bool ReadAll(std::string& bytes, std::string& reason);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
};

// A byte count as people read it: "512 bytes", "15.2 KB", "115.0 MB", "4.3 GB"
// (powers of 1000).
std::string FormatByteSize(uint64_t bytes);
