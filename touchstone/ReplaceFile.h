// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file whole or not at all: the new content goes to a temporary
// file in the same folder, which is renamed over the target only once it is
// complete. Shared by Save, the command line and the export actions.
#pragma once

#include <string>
#include <sys/types.h>

// 0 when the user may replace `file`: it does not exist yet, or the user has
// the right to write it. Otherwise the reason as an errno value (EACCES for
// a read-only file, or another user's file without write permission for
// us). A rename would replace such a file all the same, since renaming asks
// only for the right to write the folder; this check keeps the rule "no
// right to write, nothing is written".
int MayReplace(const std::string& file);

// Creates an empty temporary file with `mode` beside `file` and opens it for
// writing: returns its descriptor and sets `temporary` to its path, or -1
// with errno set. The name is short and of fixed length, ".qv" and six
// random characters ("/data/.qvA1b2C3"), so it fits wherever a name fits:
// a target name of 255 bytes, the most a folder entry holds, saves too.
int CreateTemporaryBeside(const std::string& file, mode_t mode, std::string& temporary);

// The folder of a path: "/data/filter.s2p" -> "/data", "filter.s2p" -> ".",
// "/filter.s2p" -> "/".
std::string FolderOf(const std::string& path);

// The mode a new file gets: 0666 without the bits of the umask.
mode_t NewFileMode();
