// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Reader.h"

#include <new>
#include <stdexcept>

#include <algorithm>
#include <bit>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include "touchstone/MixedModePorts.h"
#include "touchstone/ReaderLoad.h"
#include "touchstone/TouchstoneFile.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

// ---------------------------------------------------------------------------
// The option-line keywords: their text, their code and the network field they
// set. The format keywords set no field here (the window calls SetDataFormat).

struct COptionKeywordEntry {
  const char* UpperText;  // compared after upper-casing the token
  const char* Text;       // as shown on the unit label and written in files
  OptionKeyword Keyword;
  int32_t CTouchstone::*Field;
  int32_t Code;
};

constexpr COptionKeywordEntry kOptionKeywords[] = {
    {"GHZ", "GHz", OptionKeyword::GHz, &CTouchstone::FrequencyUnit, kUnitGHz},
    {"MHZ", "MHz", OptionKeyword::MHz, &CTouchstone::FrequencyUnit, kUnitMHz},
    {"KHZ", "KHz", OptionKeyword::KHz, &CTouchstone::FrequencyUnit, kUnitKHz},
    {"HZ", "Hz", OptionKeyword::Hz, &CTouchstone::FrequencyUnit, kUnitHz},
    {"S", "S", OptionKeyword::S, &CTouchstone::ParameterKind, kKindS},
    {"Y", "Y", OptionKeyword::Y, &CTouchstone::ParameterKind, kKindY},
    {"Z", "Z", OptionKeyword::Z, &CTouchstone::ParameterKind, kKindZ},
    {"H", "H", OptionKeyword::H, &CTouchstone::ParameterKind, kKindH},
    {"G", "G", OptionKeyword::G, &CTouchstone::ParameterKind, kKindG},
    {"MA", "MA", OptionKeyword::MA, nullptr, kFormatMA},
    {"DB", "DB", OptionKeyword::DB, nullptr, kFormatDB},
    {"RI", "RI", OptionKeyword::RI, nullptr, kFormatRI},
};

const COptionKeywordEntry& EntryOf(OptionKeyword keyword) {
  for (const COptionKeywordEntry& entry : kOptionKeywords) {
    if (entry.Keyword == keyword) return entry;
  }
  return kOptionKeywords[0];  // not reached: every keyword is in the table
}

// ---------------------------------------------------------------------------
// Numbers.

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// std::from_chars reports both overflow and underflow as out of range. This
// tells them apart from the text [p, end) of the number it matched: the
// decimal exponent of the first non-zero digit plus the written exponent.
//   "1e-400" -> -400 (underflow), "0.0001e-320" -> -324, "1e999" -> 999.
bool IsUnderflow(const char* p, const char* end) {
  if (p != end && *p == '-') ++p;
  long long integerDigits = 0;
  long long firstNonZero = -1;  // index among all mantissa digits
  long long index = 0;
  bool inFraction = false;
  for (; p != end && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      inFraction = true;
      continue;
    }
    if (firstNonZero < 0 && *p != '0') firstNonZero = index;
    if (!inFraction) ++integerDigits;
    ++index;
  }
  long long exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return integerDigits - 1 - firstNonZero + exponent < 0;
}

// "NaN", "Inf" and "Infinity" in any letter case after an optional sign, as
// the writer writes values that are not finite numbers ("-Inf", "NaN"), so a
// saved file opens again. Returns the end of the word, or nullptr.
const char* ParseNonFinite(const char* p, const char* end, double& value) {
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const auto startsWith = [&](std::string_view word) {  // word in lower case
    if (static_cast<std::size_t>(end - p) < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((p[i] | 0x20) != word[i]) return false;
    return true;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  if (startsWith("infinity") || startsWith("inf")) {
    value = negative ? -infinity : infinity;
    return p + (startsWith("infinity") ? 8 : 3);
  }
  if (!startsWith("nan")) return nullptr;
  value = std::numeric_limits<double>::quiet_NaN();
  return p + 3;
}

// The general conversion behind ParseNumberPrefix below: converts the
// longest number at the front of [p, end) (optional sign, digits with an
// optional '.', optional exponent, or one of the words of ParseNonFinite).
// Returns the end of the number, or nullptr when there is none or it
// overflows the double range; an underflow gives 0 with the number's sign.
// The first-character check keeps from_chars from taking a second sign or
// its own spellings of infinity.
const char* ParseNumberPrefixSlow(const char* p, const char* end, double& value) {
  const char* first = p;
  if (first != end && *first == '+') ++first;
  const char* digits = first;
  if (digits != end && *digits == '-' && first == p) ++digits;
  if (digits == end || !(IsDigit(*digits) || *digits == '.')) return ParseNonFinite(p, end, value);
  const auto [next, error] = std::from_chars(first, end, value);
  if (error == std::errc()) return next;
  if (error == std::errc::result_out_of_range && IsUnderflow(first, next)) {
    value = *first == '-' ? -0.0 : 0.0;
    return next;
  }
  return nullptr;
}

// Reads up to eight decimal digits at `q` at once (eight bytes of [q, end)
// must be there): adds them to `mantissa` and `digits` and returns how many
// were read (0 to 8; 8 means more may follow). Bytes are taken little-end
// first, so "12345678" is 0x3837363534333231; xor 0x30 gives each byte its
// digit value, and a byte of 10 or more ends the digits. Fewer than eight
// digits are shifted to the top and the bytes below filled with '0'
// ("123 4...." -> "00000123"), then the eight are combined in three steps:
// pairs (12, 34, ...), fours (1234, ...), the eight (12345678).
inline int ReadEightDigits(const char* q, uint64_t& mantissa, int& digits) {
  static constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t bytes;
  std::memcpy(&bytes, q, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  const uint64_t values = bytes ^ (kOnes * '0');
  // Bit 7 of a byte set where the value is 10 or more (no carry between
  // bytes: the top bit is cleared before the addition, or-ed in after).
  const uint64_t notDigit = (((values & (kOnes * 0x7F)) + kOnes * (0x80 - 10)) | values) & (kOnes * 0x80);
  const int count = notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
  if (count == 0) return 0;
  uint64_t eight = count == 8 ? values : values << (8 * (8 - count));
  eight = eight * 10 + (eight >> 8);  // pairs in the even bytes
  eight = (((eight & 0x000000FF000000FF) * 0x000F424000000064) +
           (((eight >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >> 32;
  mantissa = mantissa * kPowersOfTen[count] + static_cast<uint32_t>(eight);
  digits += count;
  return count;
}

// Adds the digits at q to `mantissa` and `digits`, eight at a time while
// eight bytes are left, then one at a time; returns the first byte after.
inline const char* ReadDigits(const char* q, const char* end, uint64_t& mantissa, int& digits) {
  while (end - q >= 8) {
    const int count = ReadEightDigits(q, mantissa, digits);
    q += count;
    if (count < 8) return q;
  }
  for (; q != end && IsDigit(*q); ++q, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  return q;
}

// Converts the longest number at the front of [p, end) like the general
// conversion above, but first tries the exact fast path for the numbers that
// files are made of: at most 19 digits whose value m is at most 2^53, and a
// power of ten 10^k with |k| <= 22. Both m and 10^k are exact doubles then,
// so the one multiplication or division m * 10^k rounds once, correctly
// (Clinger, "How to read floating point numbers accurately", 1990):
//   "-123.456789012345" -> -123456789012345 / 10^12
//   "9.87654321e-01"    -> 987654321 / 10^9
// Everything else (more digits, large exponents, malformed text) goes to
// the general conversion. More than 19 digits may wrap the mantissa; they
// go to the general conversion all the same.
inline const char* ParseNumberPrefix(const char* p, const char* end, double& value) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  uint64_t mantissa = 0;
  int digits = 0;
  q = ReadDigits(q, end, mantissa, digits);
  int exponent = 0;
  if (q != end && *q == '.') {
    const int before = digits;
    q = ReadDigits(q + 1, end, mantissa, digits);
    exponent = before - digits;
  }
  if (digits == 0 || digits > 19) return ParseNumberPrefixSlow(p, end, value);
  if (q != end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    bool negativeExponent = false;
    if (e != end && (*e == '-' || *e == '+')) negativeExponent = *e++ == '-';
    if (e != end && IsDigit(*e)) {
      int written = 0;
      int exponentDigits = 0;
      for (; e != end && IsDigit(*e); ++e, ++exponentDigits) {
        if (exponentDigits < 4) written = written * 10 + (*e - '0');
      }
      if (exponentDigits > 4) return ParseNumberPrefixSlow(p, end, value);  // "1e00005", "1e99999"
      exponent += negativeExponent ? -written : written;
      q = e;
    }  // else "1e" or "1e+": the number ends before the 'e'
  }
  if (mantissa > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
    return ParseNumberPrefixSlow(p, end, value);
  }
  double result = static_cast<double>(mantissa);
  result = exponent < 0 ? result / kPowersOfTen[-exponent] : result * kPowersOfTen[exponent];
  value = negative ? -result : result;
  return q;
}

// ---------------------------------------------------------------------------
// Messages.

std::string ListIndexMessage(long long index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

int32_t ClampToInt32(std::size_t value) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value < kMax ? value : kMax);
}

std::vector<std::string_view> SplitTokens(const char* p, const char* end) {
  std::vector<std::string_view> tokens;
  for (;;) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end) return tokens;
    const char* start = p;
    while (p != end && !IsBlank(*p)) ++p;
    tokens.emplace_back(start, static_cast<std::size_t>(p - start));
  }
}

// A line that may hold numbers (cut at '!' already): something other than
// blanks that starts with neither '#' (the option line) nor '[' (a keyword).
inline bool HoldsNumbers(const char* p, const char* end) {
  while (p != end && IsBlank(*p)) ++p;
  return p != end && *p != '#' && *p != '[';
}

// Room for `more` entries after the `used` ones of `list` (whose size is its
// room): grows by at least half, so that a task with more lines or numbers
// than the slots were made for costs few copies.
template <class List>
void MakeRoom(List& list, std::size_t used, std::size_t more) {
  if (list.size() - used >= more) return;
  list.resize(std::max(used + more, list.size() + list.size() / 2 + 64));
}

// Cuts the whole lines [begin, end) (the last one ends with LF) and
// converts their numbers into `out`, cutting lines and tokens exactly as the
// load does: lines at LF, CR LF or a lone CR, each cut at its first '!'. A
// line with a token that is not a number is left to the load (kReadLive).
//
// A data line is cut and converted in one pass: after each number, the
// blanks, and then its line end ('\n' or '\r'), which no number contains.
// A number is converted with the task's end as its limit; it stops at the
// first character that cannot continue it, and '\n', '\r', '!' and blanks
// cannot, so the value and its end are those the line alone would give.
// Any other line (empty, a comment, '#', '[', a token that is not a number
// or not followed by a blank or the line end) is cut again from its start
// with the general steps below. Flattened, as ReadLines is: the number
// conversion runs for every token and is inlined into this loop.
[[gnu::flatten]] void ConvertAhead(const char* const begin, const char* const end, CLinesAhead& out) {
  out.LinesUsed = 0;
  out.NumbersUsed = 0;
  if (begin == end) return;
  const bool endsWithLf = end[-1] == '\n';  // always so for a task; the fast cut relies on it
  const auto find = [end](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  std::size_t lineCount = 0, numberCount = 0;
  // Room for a line per byte is too much to hold; lines are at least one
  // byte, so a task of n bytes needs at most n entries: made on the way.
  const char* p = begin;
  const char* nextLf = begin;  // looked up for the general steps only
  const char* nextCr = begin;
  bool lfKnown = false, crKnown = false;
  while (p != end) {
    if (lineCount == out.Lines.size()) MakeRoom(out.Lines, lineCount, 1);
    // The fast cut: a line of numbers, blanks and its line end.
    if (endsWithLf) {
      const char* q = p;
      while (IsBlank(*q)) ++q;  // stops at the task's last LF at the latest
      const char c = *q;
      if (c == '\n' || c == '\r') {  // an empty line
        const char* next = q + 1;
        if (c == '\r' && next != end && *next == '\n') ++next;
        out.Lines[lineCount++] = {static_cast<uint32_t>(next - begin), CLinesAhead::kNoNumbers};
        p = next;
        continue;
      }
      if (c != '#' && c != '[' && c != '!') {
        const std::size_t first = numberCount;
        double* numbers = out.Numbers.data();
        std::size_t room = out.Numbers.size();
        uint32_t tokens = 0;
        bool whole = false;
        for (;;) {
          if (numberCount == room) {
            MakeRoom(out.Numbers, numberCount, 1);
            numbers = out.Numbers.data();
            room = out.Numbers.size();
          }
          const char* after = ParseNumberPrefix(q, end, numbers[numberCount]);
          if (after == nullptr || after == end) break;
          ++numberCount;
          ++tokens;
          q = after;
          if (!IsBlank(*q) && *q != '\n' && *q != '\r') break;  // "1.5x", or a '!': the general steps
          while (IsBlank(*q)) ++q;
          if (*q == '\n' || *q == '\r') {
            whole = true;
            break;
          }
          if (*q == '!') break;
        }
        if (whole) {
          const char* next = q + 1;
          if (*q == '\r' && next != end && *next == '\n') ++next;
          out.Lines[lineCount++] = {static_cast<uint32_t>(next - begin), tokens};
          p = next;
          continue;
        }
        numberCount = first;  // cut again below
      }
    }
    // The general steps, for every other line.
    if (!lfKnown || nextLf < p) {
      nextLf = find(p, '\n');
      lfKnown = true;
    }
    if (!crKnown || nextCr < p) {
      nextCr = find(p, '\r');
      crKnown = true;
    }
    const char* const lineEnd = nextCr < nextLf ? nextCr : nextLf;
    const char* next = lineEnd == end ? end : lineEnd + 1;
    if (lineEnd == nextCr && next != end && *next == '\n') ++next;
    const char* stop = lineEnd;
    uint32_t comment = 0;
    if (const void* bang = std::memchr(p, '!', static_cast<std::size_t>(lineEnd - p))) {
      stop = static_cast<const char*>(bang);
      comment = CLinesAhead::kHasComment;
    }
    uint32_t tokens = CLinesAhead::kNoNumbers;
    if (HoldsNumbers(p, stop)) {
      const std::size_t first = numberCount;
      tokens = 0;
      for (const char* q = p;;) {
        while (q != stop && IsBlank(*q)) ++q;
        if (q == stop) break;
        double value;
        const char* after = ParseNumberPrefix(q, stop, value);
        if (after == nullptr || (after != stop && !IsBlank(*after))) {
          tokens = CLinesAhead::kReadLive;
          numberCount = first;
          break;
        }
        MakeRoom(out.Numbers, numberCount, 1);
        out.Numbers[numberCount++] = value;
        ++tokens;
        q = after;
      }
    }
    out.Lines[lineCount++] = {static_cast<uint32_t>(next - begin) | comment, tokens};
    p = next;
  }
  out.LinesUsed = lineCount;
  out.NumbersUsed = numberCount;
}

std::atomic<std::size_t> taskBytesSetting{0};
std::atomic<uint64_t> parallelFromSetting{0};
std::atomic<std::size_t> listRegionFromSetting{0};
constexpr std::size_t kListRegionFrom = std::size_t{4} << 20;
constexpr std::size_t kPopulateAtOnceBelow = std::size_t{16} << 20;

constexpr uint64_t kParallelFrom = uint64_t{4} << 20;
// At most this many bytes of input are converted ahead at a time: their
// lines and numbers take up to eight times as much (a line "1" takes 2 bytes
// of input, 8 for its entry in Lines and 8 for its number), which the load's
// allowance of 64 MiB over the network must hold.
constexpr std::size_t kMostAheadBytes = std::size_t{4} << 20;
constexpr std::size_t kMostTaskBytes = std::size_t{512} << 10;
// A task cut after the first LF past its TaskBytes grows with a long line;
// one longer than this is read as usual rather than converted ahead.
constexpr std::size_t kLongestTask = 4 * kMostTaskBytes;

}  // namespace

std::string NotAFloatMessage(std::string_view token) {
  // Built by appending: GCC 12 warns falsely on "'" + std::string at -O2.
  static constexpr std::string_view kTail = "' is not a valid floating point value";
  std::string message;
  message.reserve(token.size() + kTail.size() + 1);
  message += '\'';
  message += token;
  message += kTail;
  return message;
}

// ---------------------------------------------------------------------------
// One load: pieces of input become lines.

bool CLoad::Feed(std::string_view piece) {
  if (Ended) return false;
  try {
    const char* const base = piece.data();
    const char* p = base;
    const char* const end = base + piece.size();
    if (BomMatched < 3) {
      // A UTF-8 byte-order mark at the start is skipped, also when it is
      // split between pieces; bytes that only began like one are read.
      while (p != end && BomMatched < 3 && *p == kByteOrderMark[BomMatched]) {
        ++p;
        ++BomMatched;
      }
      if (p != end && BomMatched < 3) {
        Carry.assign(kByteOrderMark, BomMatched);
        BomMatched = 3;
      }
    }
    if (PendingCr && p != end) {
      PendingCr = false;
      if (*p == '\n') ++p;  // the LF of a CR LF split between two pieces
    }
    if (!Carry.empty()) {
      // The line begun in the previous piece ends at the first line end here.
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = lf != nullptr ? lf : end;
      if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(stop - p))) {
        stop = static_cast<const char*>(cr);
      } else if (lf == nullptr) {
        Carry.append(p, end);
        PieceOffset += piece.size();
        return true;
      }
      Carry.append(p, stop);
      p = stop + 1;
      if (*stop == '\r') {
        if (p == end) PendingCr = true;
        else if (*p == '\n') ++p;
      }
      std::string line;
      line.swap(Carry);
      LineOffset = CarryOffset;
      if (!ReadCountedLine(line.data(), line.data() + line.size())) {
        Ended = true;
        return false;
      }
    }
    const char* tail = Threads > 1 ? ReadLinesInParallel(p, end, base) : ReadLines(p, end, base);
    if (tail == nullptr) {
      Ended = true;
      return false;
    }
    if (tail != end) {
      CarryOffset = PieceOffset + static_cast<uint64_t>(tail - base);
      Carry.assign(tail, end);
    }
    PieceOffset += piece.size();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {  // a reservation beyond what a vector can hold
  }
  Fail(ReadStatus::kOutOfMemory, {});
  Ended = true;
  return false;
}

CReadResult CLoad::Finish() {
  try {
    if (BomMatched < 3) {
      Carry.assign(kByteOrderMark, BomMatched);  // the whole input began like a mark
      BomMatched = 3;
    }
    if (!Ended && !Carry.empty()) {  // a last line without a line end
      std::string line;
      line.swap(Carry);
      LineOffset = CarryOffset;
      if (!ReadCountedLine(line.data(), line.data() + line.size())) Ended = true;
    }
    if (!Ended && V2.Active) {
      if (V2.ReadingReference && !EndReference()) Ended = true;
      else if (V2.Part == CVersion2State::Section::kNetworkData && !EndNetworkData()) Ended = true;
    }
  } catch (const std::bad_alloc&) {
    Fail(ReadStatus::kOutOfMemory, {});
  }
  try {
    TrimCapacity();
  } catch (const std::bad_alloc&) {  // no room for the trimmed copy: keep the lists as they are
  }
  return Result;
}

CLoad::CLoad(CTouchstone& network, CReaderState& state, CReaderSink& sink, uint64_t expectedSize)
    : Network(network), State(state), Sink(sink), ExpectedSize(expectedSize) {
  const std::size_t regionFrom = listRegionFromSetting.load();
  ListRegionFrom = regionFrom != 0 ? regionFrom : kListRegionFrom;
  Threads = ReaderThreads(expectedSize);
  if (Threads == 1) return;
  const std::size_t taskBytes = taskBytesSetting.load();
  TaskBytes = taskBytes != 0 ? taskBytes : std::min(kMostTaskBytes, kMostAheadBytes / (2 * Threads));
  if (TaskBytes == 0) TaskBytes = 1;
}

CLoad::~CLoad() = default;

unsigned ReaderThreads(uint64_t inputSize) {
  const uint64_t from = parallelFromSetting.load();
  if (inputSize < (from != 0 ? from : kParallelFrom)) return 1;  // small inputs: one thread
  return std::min(WorkerThreadCount(), 64u);
}

void SetParallelReadSettings(CParallelReadSettings settings) {
  taskBytesSetting = settings.TaskBytes;
  parallelFromSetting = settings.ParallelFrom;
  listRegionFromSetting = settings.ListRegionFrom;
}

// Notes that the line at byte `offset` of the input begins, reporting
// progress every kProgressStep bytes; false once the user cancelled (the
// load then ends before this line).
inline bool CLoad::ReportProgress(uint64_t offset) {
  LineOffset = offset;
  if (LineOffset < NextProgress) return true;
  NextProgress = (LineOffset / kProgressStep + 1) * kProgressStep;
  if (Sink.OnProgress(LineOffset)) return true;
  Fail(ReadStatus::kCancelled,
       "Loading cancelled at line " + std::to_string(static_cast<long long>(State.LineCount) + 1) + ".");
  return false;
}

// Reads the complete lines of [p, end); returns where the incomplete last
// line starts (end when there is none), or nullptr when the load ended.
// Lines end at LF, CR LF or a lone CR. The next LF and the next CR are each
// looked up once and remembered: a file of LF lines is searched for CR once
// per piece, a file of CR-only lines for LF once per piece.
// Flattened: the line, token and record steps below are inlined into this
// one loop, as they run for every line of the file.
[[gnu::flatten]] const char* CLoad::ReadLines(const char* p, const char* const end, const char* const base) {
  const auto find = [end](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const char* nextLf = find(p, '\n');
  const char* nextCr = find(p, '\r');
  while (p != end) {
    if (nextLf < p) nextLf = find(p, '\n');
    if (nextCr < p) nextCr = find(p, '\r');
    const char* lineEnd;
    const char* next;
    if (nextCr < nextLf) {
      lineEnd = nextCr;
      next = lineEnd + 1;
      if (next == end) PendingCr = true;
      else if (*next == '\n') ++next;
    } else if (nextLf == end) {
      return p;
    } else {
      lineEnd = nextLf;
      next = lineEnd + 1;
    }
    if (!ReportProgress(PieceOffset + static_cast<uint64_t>(p - base))) return nullptr;
    if (!ReadCountedLine(p, lineEnd)) return nullptr;
    p = next;
  }
  return p;
}

// Reads the whole lines of a task cut and converted ahead (ConvertAhead),
// from `p`, as ReadLines reads them: the same progress reports, line count,
// comments and line handling, but the line ends, the '!' of a comment and
// the numbers come from `ahead`, so the bytes of a data line are hardly
// looked at here. Returns where the task ends, or nullptr when the load ended.
[[gnu::flatten]] const char* CLoad::ReadConvertedLines(const char* p, const char* const base,
                                                       const CLinesAhead& ahead) {
  const char* const start = p;
  const double* numbers = ahead.Numbers.data();
  const CLinesAhead::CLine* const lines = ahead.Lines.data();
  for (std::size_t i = 0; i < ahead.LinesUsed; ++i) {
    const CLinesAhead::CLine line = lines[i];
    const char* const next = start + (line.Next & ~CLinesAhead::kHasComment);
    if (!ReportProgress(PieceOffset + static_cast<uint64_t>(p - base))) return nullptr;
    if (State.LineCount < std::numeric_limits<int32_t>::max()) ++State.LineCount;
    if (line.Tokens < kNotAhead && (line.Next & CLinesAhead::kHasComment) == 0) {
      // A line of numbers converted ahead: its bytes are not looked at here
      // (they were read on another processor, and fetching them again
      // would cost more than the rest of the line's work).
      LineTokens = line.Tokens;
      LineNumbers = numbers;
      numbers += LineTokens;
      if (!ReadAheadNumberLine(p, next)) return nullptr;
      p = next;
      continue;
    }
    // The line ends before its LF, CR LF or CR.
    const char* end = next - 1;
    if (*end == '\n' && end != p && end[-1] == '\r') --end;
    if ((line.Next & CLinesAhead::kHasComment) != 0) {
      const char* comment = static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
      if (State.OptionLineNumber == 0 && !V2.Active)  // as in ReadCountedLine
        ParseMixedModeComment(std::string_view(comment, static_cast<std::size_t>(end - comment)),
                              Network.MixedModePairs);
      end = comment;
    }
    LineTokens = line.Tokens;
    if (LineTokens < kNotAhead) {
      LineNumbers = numbers;
      numbers += LineTokens;
    }
    if (!ReadLine(p, end)) return nullptr;
    p = next;
  }
  return p;
}

// A line that holds numbers and no comment, its numbers converted ahead,
// read as ReadLine reads it without looking at its bytes: such a line is
// neither the option line nor a keyword, and is not empty. [begin, end) is
// the whole line with its line end; only its numbers are used.
inline bool CLoad::ReadAheadNumberLine(const char* begin, const char* end) {
  if (V2.Active) {
    if (V2.Part == CVersion2State::Section::kInformation || V2.Part == CVersion2State::Section::kEnd) return true;
    if (State.InNoiseBlock) return true;
    return ReadVersion2Line(begin, end);
  }
  if (State.InNoiseBlock) return true;
  return ReadDataLine(begin, end);
}

// Converts the tasks ahead of the reading, in order, on helper threads:
// task i goes into slot i % slots, and only once the reader has released
// task i - slots and no conversion into that slot is still running, so the
// numbers in flight stay within the slots (and one spare). The reader takes
// the tasks in order; one that no helper has begun it converts itself, so
// the load goes on (on this thread alone) when no helper could be started.
//
// The helpers live as long as the load: each piece of input brings a new
// list of tasks (Begin ... End), and between pieces the helpers wait. A
// thread started for every piece of 8 MiB would cost its start each time
// (0.5-0.8 ms on a virtual machine, a tenth of the piece's time).
class CConversionPipeline {
 public:
  using CTask = std::pair<const char*, const char*>;

  CConversionPipeline(std::vector<CLinesAhead>& slots, CLinesAhead& spare, unsigned helpers)
      : slots_(slots), spare_(spare), slotBusy_(slots.size(), false) {
    try {
      threads_.reserve(helpers);  // a push_back that throws would drop a running thread
      for (unsigned h = 0; h < helpers; ++h) threads_.push_back(StartWorkerThread([this] { Help(); }));
    } catch (const std::system_error&) {  // fewer helpers, or none
    } catch (const std::bad_alloc&) {
    }
  }

  ~CConversionPipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  CConversionPipeline(const CConversionPipeline&) = delete;
  CConversionPipeline& operator=(const CConversionPipeline&) = delete;

  // The tasks of the next piece; they stay where they are until End.
  void Begin(const std::vector<CTask>& tasks) {
    std::vector<State> states(tasks.size(), kWaiting);
    std::vector<bool> inSpare(tasks.size(), false);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_ = &tasks;
      states_.swap(states);
      inSpare_.swap(inSpare);
      next_ = 0;
      released_ = 0;
    }
    changed_.notify_all();
  }

  // The piece is read (or the load ended): waits until no helper converts
  // any of its tasks, so the slots are free for the next piece.
  void End() {
    std::unique_lock<std::mutex> lock(mutex_);
    tasks_ = nullptr;
    changed_.wait(lock, [&] { return converting_ == 0; });
  }

  // Task i converted (the reader takes them in order). While a helper is
  // still converting it, this thread converts later tasks no helper has
  // begun rather than sleep: waking up again costs more than a task's share
  // on a virtual machine. When none is left, the helper's thread is not
  // getting its time (a busy machine): task i is converted again here, into
  // the spare, rather than waited for.
  const CLinesAhead& Take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (states_[i] == kDone) return inSpare_[i] ? spare_ : slots_[i % slots_.size()];
      if (states_[i] == kWaiting) {
        ConvertHere(i, lock);
        continue;
      }
      std::size_t j = i + 1;
      const std::size_t last = std::min(tasks_->size(), i + slots_.size());
      while (j < last && !(states_[j] == kWaiting && SlotFree(j))) ++j;
      if (j < last) {
        ConvertHere(j, lock);
        continue;
      }
      lock.unlock();
      Convert((*tasks_)[i], spare_);
      return spare_;  // the helper's result for task i goes unused
    }
  }

  // The reader is done with task i: its slot may take task i + slots.
  void Release(std::size_t i) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = i + 1;
    }
    changed_.notify_all();
  }

 private:
  enum State : uint8_t { kWaiting, kConverting, kDone };

  // Task j's slot holds no conversion still running (that of an earlier
  // task, converted again by the reader and left to a slow helper).
  bool SlotFree(std::size_t j) const { return !slotBusy_[j % slots_.size()]; }

  // Converts task j on this thread (the reader's), into its slot or, while
  // that is still taken, into the spare.
  void ConvertHere(std::size_t j, std::unique_lock<std::mutex>& lock) {
    states_[j] = kConverting;
    inSpare_[j] = !SlotFree(j);
    if (!inSpare_[j]) slotBusy_[j % slots_.size()] = true;
    CLinesAhead& target = inSpare_[j] ? spare_ : slots_[j % slots_.size()];
    const CTask task = (*tasks_)[j];
    lock.unlock();
    Convert(task, target);
    lock.lock();
    states_[j] = kDone;
    if (!inSpare_[j]) slotBusy_[j % slots_.size()] = false;
    changed_.notify_all();
  }

  static void Convert(const CTask& task, CLinesAhead& ahead) {
    ahead.Converted = false;
    if (static_cast<std::size_t>(task.second - task.first) > kLongestTask) return;  // a huge line
    try {
      ConvertAhead(task.first, task.second, ahead);
      ahead.Converted = true;
    } catch (const std::bad_alloc&) {  // the lines of this task are converted as they are read
      ahead.Lines = {};
      ahead.Numbers = {};
      ahead.LinesUsed = ahead.NumbersUsed = 0;
    } catch (const std::length_error&) {
    }
  }

  // A task for a helper: the next one, once its slot is free.
  bool HasWork() const {
    return tasks_ != nullptr && next_ < tasks_->size() && next_ < released_ + slots_.size() &&
           (states_[next_] != kWaiting || SlotFree(next_));
  }

  void Help() {
    ClearUpperVectorState();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || HasWork(); });
      if (stop_) return;
      const std::size_t i = next_++;
      if (states_[i] != kWaiting) continue;  // the reader took it first
      states_[i] = kConverting;
      slotBusy_[i % slots_.size()] = true;
      ++converting_;
      const CTask task = (*tasks_)[i];
      lock.unlock();
      Convert(task, slots_[i % slots_.size()]);
      lock.lock();
      --converting_;
      if (tasks_ != nullptr) states_[i] = kDone;
      slotBusy_[i % slots_.size()] = false;
      changed_.notify_all();
    }
  }

  const std::vector<CTask>* tasks_ = nullptr;  // the current piece's tasks; none between pieces
  std::vector<CLinesAhead>& slots_;
  CLinesAhead& spare_;
  std::vector<State> states_;
  std::vector<bool> inSpare_;   // the reader converted the task into the spare
  std::vector<bool> slotBusy_;  // a conversion into the slot is running
  std::size_t next_ = 0;        // the next task for a helper
  std::size_t released_ = 0;    // tasks the reader is done with
  unsigned converting_ = 0;     // conversions running on helpers
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

// The complete lines of [p, end) as ReadLines reads them, their numbers
// converted ahead on helper threads. The lines up to the last LF are cut
// into tasks of whole lines (a cut after an LF always falls between two
// lines); helpers convert the tasks a few ahead while this thread reads
// them in order with ReadLines, which takes each line's numbers from
// CLinesAhead instead of converting them. Everything else (line count,
// option line, keywords, noise block, records, progress, a cancel) happens
// on this thread as on the one-thread path, so the load is the same to the
// bit. The lines after the last LF are read as usual.
const char* CLoad::ReadLinesInParallel(const char* p, const char* const end, const char* const base) {
  const void* lastLf = memrchr(p, '\n', static_cast<std::size_t>(end - p));
  if (lastLf == nullptr) return ReadLines(p, end, base);
  const char* const stop = static_cast<const char*>(lastLf) + 1;
  std::vector<CConversionPipeline::CTask> tasks;
  for (const char* from = p; from != stop;) {
    const char* to = from + std::min(TaskBytes, static_cast<std::size_t>(stop - from));
    if (to != stop) {
      const void* lf = std::memchr(to - 1, '\n', static_cast<std::size_t>(stop - to + 1));
      to = static_cast<const char*>(lf) + 1;  // found: stop - 1 is an LF
    }
    tasks.emplace_back(from, to);
    from = to;
  }
  // Slots for kMostAheadBytes of tasks, two per thread at least.
  const std::size_t slots = std::clamp(kMostAheadBytes / TaskBytes, 2 * static_cast<std::size_t>(Threads),
                                       16 * static_cast<std::size_t>(Threads));
  if (Pipeline == nullptr) {
    if (Ahead.size() < slots) MakeSlots(slots);
    Pipeline = std::make_unique<CConversionPipeline>(Ahead, Spare, Threads - 1);
  }
  {
    CConversionPipeline& pipeline = *Pipeline;
    pipeline.Begin(tasks);
    struct CEnd {  // the tasks and numbers are not looked at after this call, whatever ends it
      CLoad& Load;
      ~CEnd() {
        Load.LineTokens = kNotAhead;
        Load.Pipeline->End();
      }
    } end{*this};
    for (std::size_t t = 0; t < tasks.size(); ++t) {
      const CLinesAhead& ahead = pipeline.Take(t);
      const char* const tail = ahead.Converted ? ReadConvertedLines(tasks[t].first, base, ahead)
                                               : ReadLines(tasks[t].first, tasks[t].second, base);
      LineTokens = kNotAhead;
      pipeline.Release(t);
      if (tail == nullptr) return nullptr;
    }
  }
  return ReadLines(stop, end, base);
}

// The slots for tasks converted ahead (and the spare), with room for what a
// task of TaskBytes usually holds: a number per 8 bytes, a line per 32. A
// slot that needs more grows as usual. Their first touch would cost a fault
// per 4 KiB on every load (800 of them for 2 threads), and their growth by
// doubling a copy each time: from 2 MiB in all they share a region of huge
// pages (workers/ListMemory.h).
void CLoad::MakeSlots(std::size_t slots) {
  Ahead.resize(slots);
  const std::size_t numbers = TaskBytes / 8 + 16, lines = TaskBytes / 32 + 16;
  const std::size_t bytes = (slots + 1) * (numbers * sizeof(double) + lines * sizeof(CLinesAhead::CLine) + 128);
  const CListRegionScope region(bytes >= (std::size_t{2} << 20) ? bytes : 0);
  const auto reserve = [&](CLinesAhead& ahead) {
    ahead.Lines.resize(lines);
    ahead.Numbers.resize(numbers);
  };
  reserve(Spare);
  for (CLinesAhead& ahead : Ahead) reserve(ahead);
}

bool CLoad::ReadCountedLine(const char* begin, const char* end) {
  if (State.LineCount < std::numeric_limits<int32_t>::max()) ++State.LineCount;
  if (const void* bang = std::memchr(begin, '!', static_cast<std::size_t>(end - begin))) {
    const char* comment = static_cast<const char*>(bang);
    // "! Mixed-mode: D1 D2 C1 C2 from pairs 1-3, 2-4" before the option line
    // gives the network its pairs; the line is still a comment.
    if (State.OptionLineNumber == 0 && !V2.Active)
      ParseMixedModeComment(std::string_view(comment, static_cast<std::size_t>(end - comment)),
                            Network.MixedModePairs);
    end = comment;
  }
  return ReadLine(begin, end);
}

bool CLoad::ReadLine(const char* begin, const char* end) {
  const char* first = begin;  // blanks and tabs before "#" or "[" are ignored
  while (first != end && IsBlank(*first)) ++first;
  const bool keyword = first != end && *first == '[';
  if (V2.Active && !keyword &&
      (V2.Part == CVersion2State::Section::kInformation || V2.Part == CVersion2State::Section::kEnd)) {
    return true;  // free text of [Begin Information], or anything after [End]
  }
  if (first != end && *first == '#') {
    if (State.OptionLineNumber != 0) return true;  // later '#' lines change nothing
    State.OptionLineNumber = State.LineCount;
    return ReadOptionLine(first, end);
  }
  if (State.InNoiseBlock) return true;
  if (keyword) return ReadKeywordLine(first, end);
  if (V2.Active) return ReadVersion2Line(first, end);
  return ReadDataLine(first, end);
}

// "# GHz S MA R 50": the first token (the one with the '#') is dropped,
// then every token is a keyword or an "R value" pair.
bool CLoad::ReadOptionLine(const char* begin, const char* end) {
  std::vector<std::string_view> tokens = SplitTokens(begin, end);
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i] == "R") {
      ++i;
      const double value = i < tokens.size() ? ParseLeadingNumber(tokens[i]) : 0.0;
      if (value == 0) return Fail(ReadStatus::kReferenceError, kReferenceErrorText);
      Network.Reference = value;
      Sink.OnReference(value);
      continue;
    }
    OptionKeyword keyword;
    if (!LookupOptionKeyword(tokens[i], keyword)) {
      Sink.OnUnknownOptionToken();
      return Fail(ReadStatus::kUnknownOption, kUnknownOptionText);
    }
    ApplyOptionKeywordToNetwork(Network, keyword);
    Sink.OnOptionKeyword(keyword);
  }
  return true;
}

// Converts every token of the line into Values, up to the first one that is
// not a number (BadIndex, BadToken); counts all tokens into TokenCount.
// Returns the line's numbers: Values, or those converted ahead, read where
// they are rather than copied. There are BadIndex of them when BadIndex >= 0,
// else TokenCount.
const double* CLoad::ParseTokens(const char* p, const char* end) {
  const uint32_t ahead = LineTokens;
  LineTokens = kNotAhead;  // the numbers of a line converted ahead are taken once
  BadIndex = -1;
  if (ahead < kNotAhead) {
    TokenCount = ahead;
    return LineNumbers;
  }
  Values.clear();
  TokenCount = 0;
  for (;;) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end) return Values.data();
    if (BadIndex < 0) {
      double value;
      const char* next = ParseNumberPrefix(p, end, value);
      if (next != nullptr && (next == end || IsBlank(*next))) {
        Values.push_back(value);
        p = next;
        ++TokenCount;
        continue;
      }
      BadIndex = static_cast<long long>(TokenCount);
      const char* start = p;
      while (p != end && !IsBlank(*p)) ++p;
      BadToken = std::string_view(start, static_cast<std::size_t>(p - start));
    } else {
      while (p != end && !IsBlank(*p)) ++p;
    }
    ++TokenCount;
  }
}

// ---------------------------------------------------------------------------
// 1.x records: the parity of a line's token count tells a frequency line from
// a continuation line.

bool CLoad::ReadDataLine(const char* begin, const char* end) {
  const double* values = ParseTokens(begin, end);
  if (TokenCount > 0) SawData = true;
  if (TokenCount % 2 == 0) return ReadContinuationLine(values);
  if (BadIndex == 0) return FailData(NotAFloatMessage(BadToken));
  if (StartsNoiseBlock(values)) {
    State.InNoiseBlock = true;
    return true;
  }
  return ReadFrequencyLine(values);
}

// A 2-port network's noise parameters follow its S-parameters as lines of
// 5 numbers (frequency, minimum noise figure, reflection magnitude and
// angle, effective noise resistance), starting at a frequency that is not
// above the last S-parameter frequency:
//   2.0 0.9 0.1 45 0.2 0.9 -30 0.05 120   <- last S-parameter record
//   1.0 0.5 0.6 20 0.3                     <- noise block starts here
bool CLoad::StartsNoiseBlock(const double* values) const {
  return TokenCount == 5 && Network.Traces.size() == 4 && State.FrequencyCount > 0 &&
         !Network.Frequencies.empty() && values[0] <= Network.Frequencies.back().Frequency;
}

// Frequency and (T-1)/2 pairs; the first such line fixes the trace count.
bool CLoad::ReadFrequencyLine(const double* values) {
  RecordOffset = LineOffset;
  if (State.FrequencyCount == 0) FirstRecordOffset = RecordOffset;
  const std::size_t completed = static_cast<std::size_t>(State.FrequencyCount);
  Append(Network.Frequencies, CFrequency{values[0]}, completed);

  const std::size_t pairs = (TokenCount - 1) / 2;
  if (State.FrequencyCount == 0) AppendTraces(pairs);
  for (std::size_t k = 0; k < pairs; ++k) {
    if (!AppendPair(values, k, 1 + 2 * k, completed)) return false;
  }
  State.NextTrace = ClampToInt32(pairs);
  ++State.FrequencyCount;
  return true;
}

// T/2 more pairs of the current record; within the first record they add
// traces.
bool CLoad::ReadContinuationLine(const double* values) {
  const std::size_t pairs = TokenCount / 2;
  if (State.FrequencyCount == 1) AppendTraces(pairs);
  const std::size_t completed = State.FrequencyCount > 0 ? static_cast<std::size_t>(State.FrequencyCount - 1) : 0;
  const auto nextTrace = static_cast<std::size_t>(State.NextTrace);
  for (std::size_t k = 0; k < pairs; ++k) {
    if (!AppendPair(values, nextTrace + k, 2 * k, completed)) return false;
  }
  State.NextTrace = ClampToInt32(nextTrace + pairs);
  return true;
}

// values[first] and values[first + 1] as one sample of trace `trace`; a
// token that is not a number fails before the trace is looked up.
bool CLoad::AppendPair(const double* values, std::size_t trace, std::size_t first, std::size_t completed) {
  if (BadIndex >= 0 && static_cast<std::size_t>(BadIndex) <= first + 1) {
    return FailData(NotAFloatMessage(BadToken));
  }
  if (trace >= Network.Traces.size()) return FailData(ListIndexMessage(static_cast<long long>(trace)));
  AppendSample(trace, CDataset{values[first], values[first + 1]}, completed);
  return true;
}

void CLoad::AppendTraces(std::size_t count) {
  if (count == 0) return;
  Network.Traces.reserve(Network.Traces.size() + count);
  Network.Traces.resize(Network.Traces.size() + count);
}

// ---------------------------------------------------------------------------
// Storage.

namespace {

// Touches the fresh pages of a large reservation in one system call rather
// than one page fault per 4 KiB as the samples arrive: on a virtual machine
// each fault is expensive, and a big file takes tens of thousands of them.
// Big reservations (a 1-port file's 150 MB trace) ask for huge pages first
// (see AdviseHugePages).
template <class T>
void Prefault(T* first, std::size_t count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(first) + kPage - 1) & ~(kPage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(first + count) & ~(kPage - 1);
  if (end > begin && end - begin >= 16 * kPage) {
    AdviseHugePages(reinterpret_cast<void*>(begin), end - begin);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // best effort
  }
#else
  (void)first;
  (void)count;
#endif
}

// Gives the whole pages of [first, first + count) back to the system: they
// read as zeros when touched again. The vector keeps its capacity; nothing
// is copied. Pages of `page` bytes: a list in a region of huge pages gives
// back only whole huge pages, as giving back part of one splits it into
// 4 KiB pages, and on a virtual machine every one of those costs a first
// touch again (reading the 4-port file's network after such a trim took
// 46 ms instead of 1).
template <class T>
void ReleasePages(T* first, std::size_t count, std::size_t page = 4096) {
#if defined(__linux__)
  const std::size_t kPage = page;
  const auto begin = (reinterpret_cast<std::uintptr_t>(first) + kPage - 1) & ~(kPage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(first + count) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);  // best effort
#else
  (void)first;
  (void)count;
#endif
}

// Lists up to this size are copied to their own size when the guess of Grow
// left more than a 32nd unused; a bigger list keeps its capacity and gives
// the unused pages back instead. The copy would hold the list twice for a
// moment (a 10,000,000-point 1-port file has a 153 MiB trace), and it writes
// every page afresh, a page fault per 4 KiB: trimming the 17 lists of the
// 4-port 100,001-point file by copy took a third of its load.
constexpr std::size_t kTrimByCopyBytes = std::size_t{1} << 20;

// A list in a region of huge pages (ReserveAllLists) keeps its place and
// gives back only whole huge pages: a copy would write fresh 4 KiB pages.
template <class List>
void TrimList(List& list) {
  const std::size_t unused = list.capacity() - list.size();
  if (unused <= list.size() / 32 + 4) return;
  if (IsInListRegion(list.data())) ReleasePages(list.data() + list.size(), unused, std::size_t{2} << 20);
  else if (list.size() * sizeof(list[0]) <= kTrimByCopyBytes) list.shrink_to_fit();
  else ReleasePages(list.data() + list.size(), unused);
}

}  // namespace

// Room for the whole input at once, once the first records show how many
// bytes a record takes: a 60 MB file of 600-byte records holds about
// 100,000 records. Before that, and whenever the guess proves short, the
// list grows by at least an eighth. Once there is a guess, every list of
// the network gets its room at once (ReserveAllLists) where they are big
// enough to share a region of huge pages.
template <class List>
bool CLoad::Grow(List& list, std::size_t completed) {
  std::size_t wanted = 0;
  if (completed >= 32 && RecordOffset > FirstRecordOffset && ExpectedSize > RecordOffset) {
    const double bytesPerRecord = static_cast<double>(RecordOffset - FirstRecordOffset) / static_cast<double>(completed);
    const double remaining = static_cast<double>(ExpectedSize - RecordOffset) / bytesPerRecord;
    wanted = completed + static_cast<std::size_t>(remaining * 1.02) + 2;
  }
  const std::size_t size = list.size();
  const std::size_t minimum = size < 32 ? size * 2 + 1 : size + size / 8;
  const std::size_t capacity = wanted > minimum ? wanted : minimum;
  const bool reserved = wanted != 0 && ReserveAllLists(capacity);
  if constexpr (std::is_same_v<List, CTrace>) {  // the sink may have been asked just now
    const auto trace = static_cast<std::size_t>(&list - Network.Traces.data());
    if (trace < Dropped.size() && Dropped[trace] != 0) return false;
  }
  if (reserved) return true;
  list.reserve(capacity);
  Prefault(list.data() + list.size(), list.capacity() - list.size());
  return true;
}

template bool CLoad::Grow(CTrace&, std::size_t);
template bool CLoad::Grow(CFrequencyList&, std::size_t);

// Room for `capacity` entries in the frequency list and in every trace, all
// carved from one region of huge pages (workers/ListMemory.h), when they
// take ListRegionFrom bytes or more: the 1,025 lists of a 32-port file of
// 10,001 points (164 MB) then take 82 huge pages instead of 40,000 pages of
// 4 KiB, each of which costs a first touch. Every list is at most as long
// as the frequency list, and `capacity` is more than that, so every list
// moves (a trace of a ragged file that is shorter gets the same room).
// False when the lists are smaller or no region could be had: the caller
// grows the one list as usual.
//
// At the first guess the lists are still small, and the whole region is
// touched at once, on every thread of the load, before the lists move in
// (the host's first touch of memory takes a few ms per huge page when it is
// cold, and two threads share it; moving the 1,025 lists of a 32-port file
// first would touch every huge page on this thread alone). When a guess proves short and the lists are big already, each
// list is touched in turn as it moves, so that the old lists are given back
// as the new ones fill and the load never holds the network twice.
bool CLoad::ReserveAllLists(std::size_t capacity) {
  if (!KeepAsked) DropTracesNotKept();
  std::size_t lists = 1;
  for (std::size_t t = 0; t < Network.Traces.size(); ++t) lists += !(t < Dropped.size() && Dropped[t] != 0);
  constexpr std::size_t kMost = std::size_t{1} << 46;
  if (capacity > kMost / sizeof(CDataset) / lists) return false;
  const std::size_t bytes = capacity * sizeof(CFrequency) + (lists - 1) * capacity * sizeof(CDataset) + lists * 64;
  if (bytes < ListRegionFrom) return false;
  const CListRegionScope region(bytes);
  if (!region.HasRegion()) return false;
  const bool atOnce = Network.BytesKept() < kPopulateAtOnceBelow;
  if (atOnce) region.Populate(Threads);  // before the lists move in (see Populate)
  const auto reserve = [capacity, atOnce](auto& list) {
    if (list.capacity() >= capacity) return;
    list.reserve(capacity);
    if (!atOnce) Prefault(list.data() + list.size(), list.capacity() - list.size());
  };
  reserve(Network.Frequencies);
  for (std::size_t t = 0; t < Network.Traces.size(); ++t)
    if (!(t < Dropped.size() && Dropped[t] != 0)) reserve(Network.Traces[t]);
  return true;
}

// Asks the sink which traces to keep (once) and empties the others, which
// take no more samples from here on.
void CLoad::DropTracesNotKept() {
  KeepAsked = true;
  std::vector<uint8_t> keep = Sink.TracesToKeep(Network);
  if (keep.empty()) return;
  if (keep.size() > Network.Traces.size()) keep.resize(Network.Traces.size());
  Dropped.assign(keep.size(), 0);
  for (std::size_t t = 0; t < keep.size(); ++t) {
    Dropped[t] = keep[t] == 0;
    if (Dropped[t] != 0) CTrace().swap(Network.Traces[t]);
  }
}

// Gives back what the guess of Grow left unused (see TrimList).
void CLoad::TrimCapacity() {
  TrimList(Network.Frequencies);
  for (CTrace& trace : Network.Traces) TrimList(trace);
}

bool CLoad::Fail(ReadStatus status, std::string message) {
  Result = {status, std::move(message)};
  return false;
}

// ---------------------------------------------------------------------------
// Public entry points.

bool LookupOptionKeyword(std::string_view token, OptionKeyword& keyword) {
  for (const COptionKeywordEntry& entry : kOptionKeywords) {
    const std::string_view text = entry.UpperText;
    if (text.size() != token.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i) {
      const char c = token[i];
      same = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == text[i];
    }
    if (same) {
      keyword = entry.Keyword;
      return true;
    }
  }
  return false;
}

void ApplyOptionKeywordToNetwork(CTouchstone& network, OptionKeyword keyword) {
  const COptionKeywordEntry& entry = EntryOf(keyword);
  if (entry.Field != nullptr) network.*entry.Field = entry.Code;
}

const char* OptionKeywordText(OptionKeyword keyword) { return EntryOf(keyword).Text; }

void CReaderState::BeginLoad() {
  LineCount = 0;
  OptionLineNumber = 0;
  FrequencyCount = 0;
  InNoiseBlock = false;
}

CTouchstoneReader::CTouchstoneReader(CTouchstone& network, CReaderState& state, CReaderSink& sink,
                                     uint64_t expectedSize)
    : load_(std::make_unique<CLoad>(network, state, sink, expectedSize)) {}

CTouchstoneReader::~CTouchstoneReader() = default;

bool CTouchstoneReader::Feed(std::string_view piece) {
  ClearUpperVectorState();  // the window may have drawn a progress dialog since the last piece
  return load_->Feed(piece);
}

CReadResult CTouchstoneReader::Finish() { return load_->Finish(); }

CReadResult ReadTouchstone(std::string_view bytes, CTouchstone& network, CReaderState& state,
                           CReaderSink& sink) {
  CLoad load(network, state, sink, bytes.size());
  load.Feed(bytes);
  return load.Finish();
}

bool ParseFileNumber(std::string_view token, double& value) {
  const char* end = token.data() + token.size();
  double parsed;
  if (ParseNumberPrefix(token.data(), end, parsed) != end || token.empty()) return false;
  value = parsed;
  return true;
}

double ParseLeadingNumber(std::string_view token) {
  double value = 0.0;
  if (ParseNumberPrefix(token.data(), token.data() + token.size(), value) == nullptr) return 0.0;
  return std::isfinite(value) ? value : 0.0;  // "R inf" is a reference error, as before
}

void CFormatSink::OnOptionKeyword(OptionKeyword keyword) {
  const COptionKeywordEntry& entry = EntryOf(keyword);
  if (entry.Field == nullptr) network_.DataFormat = entry.Code;
}

void StartFromDefaults(CTouchstone& network) {
  network.ClearNetwork();
  network.FrequencyUnit = kUnitGHz;
  network.ParameterKind = kKindS;
  network.DataFormat = kFormatMA;
  network.Reference = 50.0;
}

CReadResult LoadNetwork(std::string_view bytes, CTouchstone& network) {
  StartFromDefaults(network);
  CReaderState state;
  state.BeginLoad();
  CFormatSink sink(network);
  return ReadTouchstone(bytes, network, state, sink);
}
