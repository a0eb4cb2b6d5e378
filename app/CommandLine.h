// The informational options of the command line, answered before any window
// (or display) is needed: "quelvora --help", "quelvora --version".
#pragma once

#include <optional>
#include <ostream>

// The program's version, from the one project version in CMakeLists.txt.
constexpr const char* kQuelvoraVersion = QUELVORA_VERSION;

// When the first argument is --help or --version, writes the answer to `out`
// and returns the exit status (0); otherwise nothing, and the program starts.
std::optional<int> AnswerInformationOption(int argc, char** argv, std::ostream& out);
