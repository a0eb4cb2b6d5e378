// SPDX-License-Identifier: GPL-3.0-or-later
// quelvora without a window: pictures, tables, conversions and a summary of
// a Touchstone file for scripts. `quelvora --help` lists the options; a
// plain `quelvora FILE` still opens the window.
#pragma once

#include <optional>
#include <ostream>
#include <string>

// The program's version, from the one project version in CMakeLists.txt.
constexpr const char* kQuelvoraVersion = QUELVORA_VERSION;

// When the first argument is --help or --version, writes the answer to `out`
// and returns the exit status (0); otherwise nothing, and the program starts.
std::optional<int> AnswerInformationOption(int argc, char** argv, std::ostream& out);

// Exit statuses of the command line.
enum : int {
  kExitOk = 0,
  kExitRefused = 1,  // the input cannot be read or is refused (the window's messages)
  kExitUsage = 2,    // bad usage: an unknown option, a bad value, an unknown trace name
  kExitOutput = 3,   // an output cannot be written (then none is left behind)
};

// True when the arguments ask for the command line rather than the window:
// some argument before a "--" starts with "-" (a lone "-" aside) and is not
// one of Qt's own options ("-style fusion", "-platform xcb", "-reverse"),
// which the window's application takes out.
bool WantsCommandLine(int argc, char** argv);

// The file the window opens, once Qt has taken its options out: the first
// argument, or the one after a leading "--" (for a name that starts with
// "-"); "" for none.
std::string WindowFile(int argc, char** argv);

// Runs the command line to its end and returns the exit status. Errors go
// to stderr as "quelvora: MESSAGE"; --info and --help print to stdout.
int RunCommandLine(int argc, char** argv);

// The application-wide look of the window (font), shared by both starts so
// that a picture written by a script matches the window's.
void ApplyApplicationLook();
