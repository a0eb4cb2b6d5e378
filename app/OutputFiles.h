// SPDX-License-Identifier: GPL-3.0-or-later
// Files written all together or not at all. Each output is first written to
// a new file next to its target; Commit() renames them into place only when
// every one was written, and otherwise (or when the set is destroyed without
// a commit) every new file is removed again.
//
//   COutputFiles files;
//   std::string png = files.Add("plot.png");   // ".qvXXXXXX" beside it
//   ... write png ...
//   if (!files.Commit()) report(files.Error());
#pragma once

#include <string>
#include <vector>

class COutputFiles {
 public:
  COutputFiles() = default;
  COutputFiles(const COutputFiles&) = delete;
  COutputFiles& operator=(const COutputFiles&) = delete;
  ~COutputFiles() { Discard(); }

  // Creates the new file for `target` (with the permissions of the file it
  // replaces, or those a new file gets) and returns its path; "" when it
  // cannot be created, with Error() set to Cannot write "TARGET": REASON.
  // Only files are replaced: a folder, a device or a pipe is refused, and so
  // is a file the user has no right to write ("Permission denied").
  std::string Add(const std::string& target);
  // Records that writing the new file of `target` failed for `reason`.
  void Fail(const std::string& target, const std::string& reason);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  // Flushes every new file to disk and renames it over its target. On a
  // failure every new file, and every target already replaced, is removed.
  bool Commit();
  void Discard();

 private:
  struct COutput {
    std::string Target;     // as given, for messages
    std::string File;       // what is replaced: the target, or the file its link names
    std::string Temporary;  // the new file next to it
  };
  std::vector<COutput> outputs_;
  std::string error_;
};
