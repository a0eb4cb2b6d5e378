// SPDX-License-Identifier: GPL-3.0-or-later
// One load in progress: the line machinery and the record building shared by
// the 1.x rules (Reader.cpp) and the 2.0 keywords (ReaderV2.cpp). Internal to
// the reader; the rest of the program uses Reader.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "touchstone/Reader.h"

// What a 2.0 file's keywords have said so far (unused for 1.x files).
struct CVersion2State {
  enum class Section { kHeader, kInformation, kNetworkData, kNoiseData, kEnd };
  enum class Matrix { kFull, kLower, kUpper };

  bool Active = false;                    // "[Version] 2.x" has been read
  Section Part = Section::kHeader;
  Section BeforeInformation = Section::kHeader;  // where [End Information] returns to
  long long Ports = 0;                    // [Number of Ports]; 0 while unknown
  int TwoPortOrder = 0;                   // 0 unnamed, 12 for 12_21, 21 for 21_12
  long long Frequencies = -1;             // [Number of Frequencies]; -1 while unknown
  Matrix Format = Matrix::kFull;

  // [Reference]: the values read so far, while they may continue on later lines.
  bool ReadingReference = false;
  std::vector<double> References;

  // The record layout, fixed at [Network Data]: stored pair k of a record
  // goes to trace PairTargets[k].first and, for Lower and Upper, also to its
  // mirror PairTargets[k].second (kNoMirror on the diagonal).
  static constexpr uint32_t kNoMirror = UINT32_MAX;
  std::vector<std::pair<uint32_t, uint32_t>> PairTargets;
  bool InTraceOrder = false;  // every pair k goes to trace k alone (Full, the 1.x order)
  std::size_t Position = 0;  // numbers of the current record read; 0: a frequency is next
  double PendingA = 0.0;     // the first number of a pair whose second is still to come
};

// A stretch of whole lines cut and converted ahead of the load on a worker
// thread: for each line, in order, where the next one starts and what it
// holds. A line may hold numbers when, after cutting at '!' and skipping
// blanks, something is left that starts with neither '#' nor '['; for such a
// line Tokens is its token count (kReadLive: it holds a token that is not a
// number and is read as usual, message and all), and its numbers follow
// those of the lines before it in Numbers. Other lines have kNoNumbers.
//
//   "1 0.5 90\n! note\n 2 0.4 80 ! end\n"
//     -> Lines {9, 3} {16 | kHasComment, kNoNumbers} {32 | kHasComment, 3},
//        Numbers 1 0.5 90 2 0.4 80
//
// Lines and Numbers are room that is kept from task to task (their sizes
// only grow); LinesUsed and NumbersUsed say how much of it the stretch
// holds. The conversion writes through plain pointers, checking the room
// against an end kept in a register, rather than a push_back per number.
struct CLinesAhead {
  static constexpr uint32_t kReadLive = UINT32_MAX;
  static constexpr uint32_t kNoNumbers = UINT32_MAX - 1;
  static constexpr uint32_t kHasComment = uint32_t{1} << 31;  // in Next: the line holds a '!'
  struct CLine {
    uint32_t Next;    // offset of the next line from the stretch's start, | kHasComment
    uint32_t Tokens;  // token count, kReadLive or kNoNumbers
  };
  std::vector<CLine, CListAllocator<CLine>> Lines;
  std::vector<double, CListAllocator<double>> Numbers;
  std::size_t LinesUsed = 0;
  std::size_t NumbersUsed = 0;
  bool Converted = false;  // false: nothing converted (a huge line, no memory); all lines read as usual
};

// How a big input is cut for the worker threads: tasks of about TaskBytes
// of whole lines, twice as many tasks as threads at a time, from inputs of
// ParallelFrom bytes on (smaller ones are read on one thread).
struct CParallelReadSettings {
  std::size_t TaskBytes = 0;   // 0: chosen from the thread count
  uint64_t ParallelFrom = 0;   // 0: the default, 4 MiB
  // Lists of this many bytes in all (at the first guess of the record
  // count) share one region of huge pages; 0: the default, 4 MiB.
  std::size_t ListRegionFrom = 0;
};
// The threads a load of `inputSize` bytes uses: 1 below ParallelFrom, else
// WorkerThreadCount() (at most 64).
unsigned ReaderThreads(uint64_t inputSize);
// Tests force tiny tasks so that task borders fall everywhere; {} restores
// the defaults. Takes effect for loads that start afterwards.
void SetParallelReadSettings(CParallelReadSettings settings);

class CConversionPipeline;

class CLoad {
 public:
  CLoad(CTouchstone& network, CReaderState& state, CReaderSink& sink, uint64_t expectedSize);
  ~CLoad();
  CLoad(const CLoad&) = delete;
  CLoad& operator=(const CLoad&) = delete;

  bool Feed(std::string_view piece);
  CReadResult Finish();

 private:
  // ---- Lines (Reader.cpp) ---------------------------------------------------
  const char* ReadLines(const char* p, const char* end, const char* base);
  const char* ReadLinesInParallel(const char* p, const char* end, const char* base);
  const char* ReadConvertedLines(const char* p, const char* base, const CLinesAhead& ahead);
  void MakeSlots(std::size_t slots);
  bool ReportProgress(uint64_t offset);
  bool ReadCountedLine(const char* begin, const char* end);
  bool ReadLine(const char* begin, const char* end);
  bool ReadAheadNumberLine(const char* begin, const char* end);
  bool ReadOptionLine(const char* begin, const char* end);
  const double* ParseTokens(const char* p, const char* end);

  // ---- 1.x records (Reader.cpp) --------------------------------------------
  bool ReadDataLine(const char* begin, const char* end);
  bool StartsNoiseBlock(const double* values) const;
  bool ReadFrequencyLine(const double* values);
  bool ReadContinuationLine(const double* values);
  bool AppendPair(const double* values, std::size_t trace, std::size_t first, std::size_t completed);
  // Appends a sample to trace `trace` unless the sink chose not to keep it.
  void AppendSample(std::size_t trace, CDataset sample, std::size_t completed) {
    if (trace < Dropped.size() && Dropped[trace] != 0) return;
    Append(Network.Traces[trace], sample, completed);
  }
  void AppendTraces(std::size_t count);

  // ---- 2.0 keywords and records (ReaderV2.cpp) ------------------------------
  bool ReadKeywordLine(const char* begin, const char* end);
  bool ReadVersion2Line(const char* begin, const char* end);
  bool ApplyKeyword(std::string_view name, std::string_view argument);
  bool ReadReferenceValues(const char* begin, const char* end);
  bool EndReference();
  bool StartNetworkData();
  bool ReadNetworkValues(const char* begin, const char* end);
  void StorePair(std::pair<uint32_t, uint32_t> target, double a, double b, std::size_t completed);
  bool EndNetworkData();
  bool Refuse(std::string message);

  // ---- Storage (Reader.cpp) ---------------------------------------------------
 public:
  // Adds `item` at the end of `list`, and asks for the cache line after it
  // ahead of time: a 32-port record appends to 1,024 lists in turn, too many
  // streams for the processor to foresee, and each list's next line would
  // otherwise be fetched from memory only when the store reaches it (most of
  // the reading thread's time on such files). A prefetch past the end of
  // the list's storage is harmless.
  template <class List>
  void Append(List& list, const typename List::value_type& item, std::size_t completed) {
    if (list.size() == list.capacity() && !Grow(list, completed)) return;
    list.push_back(item);
    __builtin_prefetch(list.data() + list.size() + 64 / sizeof(item), 1);
  }

 private:
  // Room for more entries in `list`; false when `list` is a trace the sink
  // chose, just now, not to keep (it takes no more samples).
  template <class List>
  bool Grow(List& list, std::size_t completed);
  bool ReserveAllLists(std::size_t capacity);
  void DropTracesNotKept();
  void TrimCapacity();
  bool Fail(ReadStatus status, std::string message);
  bool FailData(std::string message) { return Fail(ReadStatus::kDataError, std::move(message)); }

  CTouchstone& Network;
  CReaderState& State;
  CReaderSink& Sink;
  const uint64_t ExpectedSize;

  CReadResult Result;
  bool Ended = false;          // the load stopped; later input is ignored
  std::size_t BomMatched = 0;  // bytes of a byte-order mark seen at the start; 3 once past it
  bool PendingCr = false;      // the last piece ended in CR: a leading LF belongs to it
  bool SawData = false;        // a data line with numbers has been read
  std::string Carry;           // an incomplete last line of the previous piece
  uint64_t CarryOffset = 0;    // its offset in the input
  uint64_t PieceOffset = 0;    // offset of the current piece in the input
  uint64_t LineOffset = 0;     // offset of the line being read
  uint64_t NextProgress = kProgressStep;

  std::vector<double> Values;  // the numbers of the current line, when converted here
  // Lines converted ahead (ReadLinesInParallel): the token count of the
  // current line and its numbers (kNotAhead: convert them as it is read).
  static constexpr uint32_t kNotAhead = CLinesAhead::kNoNumbers;
  unsigned Threads = 1;          // 1: every line converted as it is read
  std::size_t TaskBytes = 0;
  std::size_t ListRegionFrom = 0;  // see CParallelReadSettings
  std::vector<CLinesAhead> Ahead;
  CLinesAhead Spare;  // a task the reading thread converts while its slot is still taken
  // The helper threads, started at the first piece read on several threads
  // and kept until the load is destroyed (declared after the slots they fill).
  std::unique_ptr<CConversionPipeline> Pipeline;
  uint32_t LineTokens = kNotAhead;
  const double* LineNumbers = nullptr;
  std::size_t TokenCount = 0;
  long long BadIndex = -1;     // first token that is not a number, or -1
  std::string_view BadToken;

  // Traces the sink chose not to keep (TracesToKeep), 1 each; empty while
  // every trace is kept or the sink has not been asked yet.
  std::vector<uint8_t> Dropped;
  bool KeepAsked = false;

  uint64_t FirstRecordOffset = 0;  // offset of the first frequency record
  uint64_t RecordOffset = 0;       // offset of the latest frequency record

  CVersion2State V2;
};

// Shared by both halves of the reader.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
std::string NotAFloatMessage(std::string_view token);
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
