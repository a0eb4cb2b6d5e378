// SPDX-License-Identifier: GPL-3.0-or-later
// Touchstone 2.0: the keyword lines and the network data records.
//
// A 2.0 file begins with "[Version] 2.0"; its keywords, in any letter case,
// describe the network and the layout of the records that follow
// [Network Data]. Unlike 1.x, a record may continue over any number of lines:
// it is counted in numbers, the frequency and two per stored matrix element.
//
//   [Version] 2.0
//   # GHz S MA R 50
//   [Number of Ports] 3
//   [Number of Frequencies] 1
//   [Matrix Format] Lower        <- only 11; 21 22; 31 32 33 are stored
//   [Network Data]
//   1.0  0.1 10
//        0.2 20  0.3 30
//        0.4 40  0.5 50  0.6 60
//   [End]
//
// Whatever the layout, the network ends up as a 1.x file would have made it:
// all N x N traces, in the 1.x trace order (11 21 12 22 for two ports, row by
// row for three or more), the missing half of a Lower or Upper matrix filled
// from its mirror. What the network cannot hold (per-port references that
// differ, mixed-mode data, a keyword it does not know) ends the load with a
// message that names the keyword and why.
#include <algorithm>
#include <cstring>
#include <string>

#include "touchstone/NumberText.h"
#include "touchstone/ReaderLoad.h"

namespace {

using Section = CVersion2State::Section;
using Matrix = CVersion2State::Matrix;

enum class Keyword {
  kVersion, kPorts, kTwoPortOrder, kFrequencies, kNoiseFrequencies, kReference, kMatrixFormat,
  kMixedModeOrder, kBeginInformation, kEndInformation, kNetworkData, kNoiseData, kEnd,
};

struct CKeywordEntry {
  const char* Lower;  // compared with the name in lower case, blanks collapsed
  const char* Text;   // as messages show it
  Keyword Code;
};

constexpr CKeywordEntry kKeywords[] = {
    {"version", "[Version]", Keyword::kVersion},
    {"number of ports", "[Number of Ports]", Keyword::kPorts},
    {"two-port data order", "[Two-Port Data Order]", Keyword::kTwoPortOrder},
    {"number of frequencies", "[Number of Frequencies]", Keyword::kFrequencies},
    {"number of noise frequencies", "[Number of Noise Frequencies]", Keyword::kNoiseFrequencies},
    {"reference", "[Reference]", Keyword::kReference},
    {"matrix format", "[Matrix Format]", Keyword::kMatrixFormat},
    {"mixed-mode order", "[Mixed-Mode Order]", Keyword::kMixedModeOrder},
    {"begin information", "[Begin Information]", Keyword::kBeginInformation},
    {"end information", "[End Information]", Keyword::kEndInformation},
    {"network data", "[Network Data]", Keyword::kNetworkData},
    {"noise data", "[Noise Data]", Keyword::kNoiseData},
    {"end", "[End]", Keyword::kEnd},
};

// Port counts whose N x N traces still have an int32 index.
constexpr long long kMostPorts = 46340;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "Number  of PORTS " -> "number of ports".
std::string Normalize(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (IsBlank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += Lower(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const CKeywordEntry* LookupKeyword(std::string_view name) {
  const std::string normal = Normalize(name);
  for (const CKeywordEntry& entry : kKeywords) {
    if (normal == entry.Lower) return &entry;
  }
  return nullptr;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// A whole number of at most 15 digits ("100", "+4"); false for anything else.
bool ParseCount(std::string_view text, long long& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 15) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Quoted(std::string_view keyword, std::string_view argument) {
  std::string text(keyword);
  if (!argument.empty()) {
    text += ' ';
    text += argument;
  }
  return text;
}

}  // namespace

void CLoad::StorePair(std::pair<uint32_t, uint32_t> target, double a, double b, std::size_t completed) {
  AppendSample(target.first, CDataset{a, b}, completed);
  if (target.second != CVersion2State::kNoMirror) AppendSample(target.second, CDataset{a, b}, completed);
}

bool CLoad::Refuse(std::string message) { return Fail(ReadStatus::kFormatError, std::move(message)); }

// A line that begins with "[", after any blanks.
bool CLoad::ReadKeywordLine(const char* begin, const char* end) {
  const char* close = static_cast<const char*>(std::memchr(begin, ']', static_cast<std::size_t>(end - begin)));
  const CKeywordEntry* entry =
      close != nullptr ? LookupKeyword(std::string_view(begin + 1, static_cast<std::size_t>(close - begin - 1))) : nullptr;
  const std::string_view written(begin, static_cast<std::size_t>((close != nullptr ? close + 1 : end) - begin));
  const std::string_view argument =
      close != nullptr ? Trim(std::string_view(close + 1, static_cast<std::size_t>(end - close - 1))) : std::string_view();
  const std::string line = "line " + std::to_string(State.LineCount);

  if (V2.Part == Section::kInformation) {
    if (entry != nullptr && entry->Code == Keyword::kEndInformation) V2.Part = V2.BeforeInformation;
    return true;
  }
  if (V2.Part == Section::kEnd) return true;
  if (!V2.Active) {
    if (entry != nullptr && entry->Code == Keyword::kVersion && !SawData) {
      V2.Active = true;
      return ApplyKeyword(entry->Text, argument);
    }
    return Refuse(std::string(entry != nullptr ? entry->Text : written) + " at " + line +
                  ": a keyword in a file that does not begin with [Version] 2.0.");
  }
  if (V2.ReadingReference && !EndReference()) return false;
  if (entry == nullptr) return Refuse("Unknown keyword " + std::string(written) + " at " + line + ".");

  switch (entry->Code) {
    case Keyword::kPorts:
    case Keyword::kTwoPortOrder:
    case Keyword::kFrequencies:
    case Keyword::kNoiseFrequencies:
    case Keyword::kReference:
    case Keyword::kMatrixFormat:
    case Keyword::kVersion:
      if (V2.Part != Section::kHeader) {
        return Refuse(std::string(entry->Text) + " at " + line + " cannot follow [Network Data].");
      }
      return ApplyKeyword(entry->Text, argument);
    case Keyword::kMixedModeOrder:
      return Refuse(
          "[Mixed-Mode Order]: the file holds mixed-mode (differential and common-mode) data, "
          "which cannot be shown as single-ended ports.");
    case Keyword::kBeginInformation:
      V2.BeforeInformation = V2.Part;
      V2.Part = Section::kInformation;
      return true;
    case Keyword::kEndInformation:
      return true;
    case Keyword::kNetworkData:
      if (V2.Part != Section::kHeader) return Refuse("[Network Data] at " + line + " comes a second time.");
      return StartNetworkData();
    case Keyword::kNoiseData:
      if (V2.Part == Section::kNetworkData && !EndNetworkData()) return false;
      V2.Part = Section::kNoiseData;  // noise records are skipped, as in 1.x files
      return true;
    case Keyword::kEnd:
      if (V2.Part == Section::kNetworkData && !EndNetworkData()) return false;
      V2.Part = Section::kEnd;
      return true;
  }
  return true;
}

// The header keywords that take an argument; `text` is the keyword as
// messages show it.
bool CLoad::ApplyKeyword(std::string_view text, std::string_view argument) {
  const CKeywordEntry* entry = LookupKeyword(text.substr(1, text.size() - 2));
  long long count = 0;
  switch (entry->Code) {
    case Keyword::kVersion: {
      const std::string_view first = argument.substr(0, argument.find_first_of(" \t"));
      double version = 0;
      if (!ParseFileNumber(first, version) || version < 2.0 || version >= 3.0) {
        return Refuse(Quoted(text, argument) + ": only Touchstone 1.x and 2.0 files can be read.");
      }
      return true;
    }
    case Keyword::kPorts:
      if (!ParseCount(argument, count) || count < 1 || count > kMostPorts) {
        return Refuse(Quoted(text, argument) + ": the number of ports must be a whole number from 1 to " +
                      std::to_string(kMostPorts) + ".");
      }
      V2.Ports = count;
      return true;
    case Keyword::kTwoPortOrder:
      if (argument == "12_21" || argument == "21_12") {
        V2.TwoPortOrder = argument == "12_21" ? 12 : 21;
        return true;
      }
      return Refuse(Quoted(text, argument) + ": the order must be 12_21 or 21_12.");
    case Keyword::kFrequencies:
    case Keyword::kNoiseFrequencies:
      if (!ParseCount(argument, count)) return Refuse(Quoted(text, argument) + ": not a whole number.");
      if (entry->Code == Keyword::kFrequencies) V2.Frequencies = count;
      return true;
    case Keyword::kMatrixFormat:
      if (SameIgnoringCase(argument, "full")) V2.Format = Matrix::kFull;
      else if (SameIgnoringCase(argument, "lower")) V2.Format = Matrix::kLower;
      else if (SameIgnoringCase(argument, "upper")) V2.Format = Matrix::kUpper;
      else return Refuse(Quoted(text, argument) + ": the format must be Full, Lower or Upper.");
      return true;
    case Keyword::kReference:
      if (V2.Ports == 0) {
        return Refuse("[Reference] comes before [Number of Ports], so the number of its values is unknown.");
      }
      V2.References.clear();
      V2.ReadingReference = true;
      return ReadReferenceValues(argument.data(), argument.data() + argument.size());
    default:
      return true;
  }
}

// Values of [Reference], one per port, on its own line and the lines after.
bool CLoad::ReadReferenceValues(const char* begin, const char* end) {
  const double* values = ParseTokens(begin, end);
  for (std::size_t i = 0; i < TokenCount; ++i) {
    if (static_cast<long long>(i) == BadIndex) {
      return Refuse("[Reference] " + std::string(BadToken) + ": a reference impedance must be a number.");
    }
    if (V2.References.size() == static_cast<std::size_t>(V2.Ports)) {
      return Refuse("[Reference] holds more values than there are ports (" + std::to_string(V2.Ports) + ").");
    }
    V2.References.push_back(values[i]);
  }
  if (V2.References.size() == static_cast<std::size_t>(V2.Ports)) return EndReference();
  return true;
}

// All values of [Reference] are read (or a keyword came first): one value for
// all ports becomes the network's reference, as R on the option line would.
bool CLoad::EndReference() {
  V2.ReadingReference = false;
  const std::size_t ports = static_cast<std::size_t>(V2.Ports);
  if (V2.References.size() < ports) {
    return Refuse("[Reference] holds " + std::to_string(V2.References.size()) + (V2.References.size() == 1 ? " value" : " values") +
                  " for " + std::to_string(ports) + " ports.");
  }
  const double value = V2.References.front();
  for (double other : V2.References) {
    if (other != value) {
      return Refuse("[Reference]: the ports have different reference impedances (" + FormatGeneral(value) + " and " +
                    FormatGeneral(other) + " ohms), but the network holds one reference for all ports.");
    }
  }
  if (value == 0) return Fail(ReadStatus::kReferenceError, kReferenceErrorText);
  Network.Reference = value;
  Sink.OnReference(value);
  return true;
}

// A line of a 2.0 file that is neither a keyword nor the option line.
bool CLoad::ReadVersion2Line(const char* begin, const char* end) {
  switch (V2.Part) {
    case Section::kHeader:
      if (V2.ReadingReference) return ReadReferenceValues(begin, end);
      if (begin == end) return true;
      return Refuse("Line " + std::to_string(State.LineCount) + " holds data before [Network Data].");
    case Section::kNetworkData:
      return ReadNetworkValues(begin, end);
    default:
      return true;  // noise data
  }
}

// [Network Data]: the layout of a record is fixed now. Stored pair k goes to
// the trace of its matrix element in the 1.x trace order, and for Lower and
// Upper also to its mirror:
//   2 ports, 12_21, Full:  file 11 12 21 22 -> traces 0 2 1 3
//   3 ports, Lower:        file 11 21 22 31 32 33 -> 0; 3 (and 1); 4; 6 (and 2); 7 (and 5); 8
bool CLoad::StartNetworkData() {
  if (V2.Ports == 0) return Refuse("[Network Data] comes before [Number of Ports], so the layout of its records is unknown.");
  const long long n = V2.Ports;
  if (n == 2 && V2.Format == Matrix::kFull && V2.TwoPortOrder == 0) {
    return Refuse("[Two-Port Data Order] is missing: a 2-port file must say whether 12 or 21 comes first.");
  }
  const unsigned long long pairs =
      V2.Format == Matrix::kFull ? static_cast<unsigned long long>(n * n) : static_cast<unsigned long long>(n * (n + 1) / 2);
  // A pair takes at least four bytes ("0 0 "): a file too short for a single
  // record is refused before any memory is set aside for its traces.
  const unsigned long long room = ExpectedSize > 0 ? ExpectedSize / 4 : (1ULL << 22);
  if (pairs > room) {
    return Refuse("[Number of Ports] " + std::to_string(n) + ": one record of " + std::to_string(n) +
                  " ports needs more numbers than the file holds.");
  }

  const auto trace = [n](long long row, long long column) {
    return static_cast<uint32_t>(n == 2 ? column * 2 + row : row * n + column);
  };
  V2.PairTargets.clear();
  V2.PairTargets.reserve(static_cast<std::size_t>(pairs));
  for (long long row = 0; row < n; ++row) {
    const long long first = V2.Format == Matrix::kUpper ? row : 0;
    const long long last = V2.Format == Matrix::kLower ? row : n - 1;
    for (long long column = first; column <= last; ++column) {
      uint32_t target = trace(row, column);
      if (n == 2 && V2.Format == Matrix::kFull && V2.TwoPortOrder == 21) target = static_cast<uint32_t>(row * 2 + column);
      const uint32_t mirror =
          V2.Format == Matrix::kFull || row == column ? CVersion2State::kNoMirror : trace(column, row);
      V2.PairTargets.emplace_back(target, mirror);
    }
  }
  V2.InTraceOrder = true;
  for (std::size_t k = 0; k < V2.PairTargets.size() && V2.InTraceOrder; ++k) {
    V2.InTraceOrder = V2.PairTargets[k].first == k && V2.PairTargets[k].second == CVersion2State::kNoMirror;
  }
  V2.Part = Section::kNetworkData;
  V2.Position = 0;
  return true;
}

// Numbers of the network data, in the order they come, whatever the lines.
// Whole pairs on the line are stored in one tight loop; a pair split between
// two lines goes through PendingA.
bool CLoad::ReadNetworkValues(const char* begin, const char* end) {
  const double* values = ParseTokens(begin, end);
  if (TokenCount > 0) SawData = true;
  const std::size_t pairsPerRecord = V2.PairTargets.size();
  const std::size_t count = BadIndex >= 0 ? static_cast<std::size_t>(BadIndex) : TokenCount;  // the numbers before a bad token
  std::size_t i = 0;
  while (i < count) {
    if (V2.Position == 0) {
      RecordOffset = LineOffset;
      if (State.FrequencyCount == 0) {
        FirstRecordOffset = RecordOffset;
        Network.Traces.resize(static_cast<std::size_t>(V2.Ports * V2.Ports));
      }
      Append(Network.Frequencies, CFrequency{values[i++]}, static_cast<std::size_t>(State.FrequencyCount));
      ++State.FrequencyCount;
      V2.Position = 1;
      continue;
    }
    const auto completed = static_cast<std::size_t>(State.FrequencyCount - 1);
    std::size_t pair = V2.Position / 2;  // the pair the next number belongs to (or completes)
    if ((V2.Position & 1) == 0) {        // the second number of a pair begun on an earlier line
      StorePair(V2.PairTargets[pair - 1], V2.PendingA, values[i++], completed);
    } else if (i + 1 == count) {         // the first number of a pair that goes on on the next line
      V2.PendingA = values[i++];
      ++V2.Position;
      continue;
    } else {
      std::size_t take = std::min((count - i) / 2, pairsPerRecord - pair);
      if (V2.InTraceOrder) {  // pair k is trace k: the common case, kept as lean as a 1.x line
        for (; take > 0; --take, ++pair, i += 2) AppendSample(pair, CDataset{values[i], values[i + 1]}, completed);
      } else {
        for (; take > 0; --take, ++pair, i += 2) StorePair(V2.PairTargets[pair], values[i], values[i + 1], completed);
      }
    }
    V2.Position = 2 * pair + 1;
    if (pair == pairsPerRecord) V2.Position = 0;
  }
  if (BadIndex >= 0) return FailData(NotAFloatMessage(BadToken));
  return true;
}

// The end of the network data ([Noise Data], [End] or the end of the file):
// the last record must be whole and the records as many as announced.
bool CLoad::EndNetworkData() {
  if (V2.Position != 0) {
    return Refuse("[Network Data]: the last frequency record holds " + std::to_string(V2.Position) + " of its " +
                  std::to_string(1 + 2 * V2.PairTargets.size()) + " numbers.");
  }
  if (V2.Frequencies >= 0 && V2.Frequencies != State.FrequencyCount) {
    return Refuse("[Number of Frequencies] is " + std::to_string(V2.Frequencies) + ", but the file holds " +
                  std::to_string(State.FrequencyCount) + " frequency records.");
  }
  return true;
}
