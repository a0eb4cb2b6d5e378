/*
 * Checks only the first argument: for --help or --version it writes the text to `out` and returns
 * exit status 0, and for anything else, or no argument at all, it returns nothing so that normal
 * start-up goes on.
 */
#include "app/CommandLine.h"

#include <string_view>

std::optional<int> AnswerInformationOption(int argc, char** argv, std::ostream& out) {
  if (argc < 2) return std::nullopt;
  const std::string_view option = argv[1];
  if (option == "--version") {
    out << "Quelvora " << kQuelvoraVersion << "\n";
    return 0;
  }
  if (option == "--help") {
    out << "Usage: quelvora [FILE]\n"
           "Shows a Touchstone 1.x file (.s1p, .s2p, ... .z2p) as graphs; opens FILE at start.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Exit status: 0 when the window is closed; 1 when FILE holds data that cannot be read.\n"
           "See quelvora(1).\n";
    return 0;
  }
  return std::nullopt;
}
