// SPDX-License-Identifier: GPL-3.0-or-later
// Touchstone reader: 1.x files, and 2.0 files (those that begin with
// "[Version] 2.0"), whose keywords are read in ReaderV2.cpp.
//
// The reader parses bytes into a CTouchstone and tells its owner, through a
// CReaderSink, about every option-line keyword the moment it meets it, so the
// window can mark radio buttons and set labels in file order. It never throws:
// every way a load can end is a CReadStatus (running out of memory included).
//
// Lines end at LF, CR LF or a lone CR (old Mac files); a UTF-8 byte-order mark
// at the start is skipped, and blanks or tabs before "#" are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "touchstone/Network.h"

// Option-line keywords other than R, in the order of the keyword table.
enum class OptionKeyword { GHz, MHz, KHz, Hz, S, Y, Z, H, G, MA, DB, RI };

// Upper-cases the token and looks it up in the keyword table ("ghz" is GHz;
// "R" is not a keyword here). Returns false for any other token.
bool LookupOptionKeyword(std::string_view token, OptionKeyword& keyword);

// The network side of a keyword: sets FrequencyUnit or ParameterKind. The
// format keywords change nothing here (the window runs SetDataFormat).
void ApplyOptionKeywordToNetwork(CTouchstone& network, OptionKeyword keyword);

// The keyword as the unit label shows it and the writer writes it:
// GHz -> "GHz", KHz -> "KHz", DB -> "DB".
const char* OptionKeywordText(OptionKeyword keyword);

class CReaderSink {
 public:
  virtual ~CReaderSink() = default;
  // A keyword other than R. FrequencyUnit and ParameterKind are already set
  // on the network when this runs; the format is left to the sink (the
  // window marks the radio button and calls SetDataFormat in the right order).
  virtual void OnOptionKeyword(OptionKeyword keyword) = 0;
  // A token of the option line that is not a keyword (the load then stops
  // with kUnknownOption). Called before the reader returns.
  virtual void OnUnknownOptionToken() = 0;
  // "R value" with a non-zero value; Reference is already set on the network.
  // A 2.0 file's [Reference] arrives here too.
  virtual void OnReference(double value) = 0;
  // About every kProgressStep bytes, at the start of a line: `bytesRead` bytes
  // of the input are read. Returning false cancels the load, which then ends
  // at that line with kCancelled.
  virtual bool OnProgress(uint64_t bytesRead) {
    (void)bytesRead;
    return true;
  }
  // Asked once, when the lists get their room for the whole input (from the
  // first 32 records on, and only when the input's size is known): which
  // traces to keep, by trace number (1 keeps; traces past the end are kept).
  // The samples of the others are still read and checked as ever, but not
  // stored, and those traces end empty. A run that draws only S11..S44 of a
  // 4-port file so never writes, nor takes room for, the other 12 traces.
  // Empty (the default) keeps every trace.
  virtual std::vector<uint8_t> TracesToKeep(const CTouchstone& network) {
    (void)network;
    return {};
  }
};

inline constexpr uint64_t kProgressStep = uint64_t{1} << 20;

// What the reader remembers while it reads, and between loads (NextTrace is
// not reset between loads: it shows in the index of a list error).
struct CReaderState {
  int32_t LineCount = 0;
  int32_t OptionLineNumber = 0;
  int32_t FrequencyCount = 0;
  int32_t NextTrace = 0;
  bool InNoiseBlock = false;  // a 2-port noise-parameter block has started

  // Starts a load: everything but NextTrace back to 0.
  void BeginLoad();
};

enum class ReadStatus {
  kComplete,         // every line read; the window goes on with the caption etc.
  kReferenceError,   // "Reference Error."
  kUnknownOption,    // "Unknown option line parameter(s)."
  kDataError,        // an uncaught error: Message holds its text
  kFormatError,      // a 2.0 keyword the network cannot hold, or a count that disagrees
  kCancelled,        // the sink's OnProgress asked to stop
  kOutOfMemory,      // the network did not fit in memory
};

struct CReadResult {
  ReadStatus Status = ReadStatus::kComplete;
  // kReferenceError / kUnknownOption: the fixed message of the box.
  // kDataError: "'%s' is not a valid floating point value" or
  // "List index out of bounds (%d)" with the token or index filled in.
  // kFormatError: names the keyword and why ("[Number of Frequencies] is 100,
  // but the file holds 99 frequency records."). kCancelled: "Loading
  // cancelled at line %d.". kOutOfMemory: empty here; the file reader names
  // the file (TouchstoneFile.h).
  std::string Message;
};

inline constexpr const char* kReferenceErrorText = "Reference Error.";
inline constexpr const char* kUnknownOptionText = "Unknown option line parameter(s).";

// Reads every line of `bytes` into `network`, which the caller has cleared.
// A last line without a line end is read too. `state` must have had
// BeginLoad() called.
CReadResult ReadTouchstone(std::string_view bytes, CTouchstone& network, CReaderState& state,
                           CReaderSink& sink);

// The same load for input that arrives in pieces (a file read in chunks):
// Feed each piece in order, then Finish. A line may span pieces. Feed
// returns false once the load has ended (an error, a cancel): the rest of
// the input is not wanted. `expectedSize` is the whole input's size when
// known (0 if not); it only sizes the network's lists in advance.
class CLoad;
class CTouchstoneReader {
 public:
  CTouchstoneReader(CTouchstone& network, CReaderState& state, CReaderSink& sink, uint64_t expectedSize);
  ~CTouchstoneReader();
  CTouchstoneReader(const CTouchstoneReader&) = delete;
  CTouchstoneReader& operator=(const CTouchstoneReader&) = delete;

  bool Feed(std::string_view piece);
  CReadResult Finish();

 private:
  std::unique_ptr<CLoad> load_;
};

// Converts one data token with '.' as the decimal separator: optional sign,
// digits, optional fraction, optional exponent; or "NaN", "Inf", "Infinity"
// in any letter case with an optional sign. Returns false for anything else
// (",5", "1.2.3", "infx", "-1.#IND00", a value beyond the double range).
bool ParseFileNumber(std::string_view token, double& value);

// The C library's leading-number conversion used for the value after R:
// "50ohm" gives 50, "abc" gives 0.
double ParseLeadingNumber(std::string_view token);

// The whole file as bytes (regular files only, see TouchstoneFile.h). On
// failure returns false and puts the reason ("No such file or directory",
// "Is a directory", "Is a named pipe", ...) in `reason`.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason);

// A sink for loads without a window: a format keyword sets DataFormat, as
// the window's format buttons do; nothing is shown anywhere.
class CFormatSink : public CReaderSink {
 public:
  explicit CFormatSink(CTouchstone& network) : network_(network) {}
  void OnOptionKeyword(OptionKeyword keyword) override;
  void OnUnknownOptionToken() override {}
  void OnReference(double) override {}

 private:
  CTouchstone& network_;
};

// Clears the network and gives it the settings of "# GHz S MA R 50", from
// which every load starts.
void StartFromDefaults(CTouchstone& network);

// One load as the window makes it, without the window: the network starts
// from the defaults above and reads `bytes`.
CReadResult LoadNetwork(std::string_view bytes, CTouchstone& network);
