// SPDX-License-Identifier: GPL-3.0-or-later
// The worker threads of the long loops: how many (one knob for the whole
// program) and a parallel for that never fails for want of threads.
//
//   QUELVORA_THREADS=1 quelvora --info big.s32p   # exactly the one-thread path
//   quelvora --threads 2 --info big.s32p          # the same knob on the command line
//
// Without either, every core of the machine is used.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// The number of threads a long loop may use, the calling thread included:
// the count set by SetWorkerThreadCount, else QUELVORA_THREADS (a whole
// number from 1 to kMostWorkerThreads; anything else is ignored), else the
// number of cores. Always at least 1.
unsigned WorkerThreadCount();

// Sets the count for the rest of the run (--threads N); 0 goes back to
// QUELVORA_THREADS or the number of cores. Values above kMostWorkerThreads
// are taken as kMostWorkerThreads.
void SetWorkerThreadCount(unsigned threads);

inline constexpr unsigned kMostWorkerThreads = 256;

// "4" -> 4, " 4" / "4x" / "0" / "" / "99999" -> 0 (not a thread count).
unsigned ParseThreadCount(const char* text);

// Runs body(i) for every i in [0, count), on at most `threads` threads: the
// calling thread and up to threads - 1 started for the call. Tasks are
// handed out in increasing order, one at a time, so uneven tasks balance. A
// thread that cannot be started (std::system_error) leaves its share to the
// others, at worst all of it to the calling thread. Returns once every task
// has run; the first exception a task threw is then thrown again here (the
// tasks not yet begun by then are skipped).
void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body);

// Writes a text made of `count` pieces in order, the pieces formatted on up to
// `threads` threads: format(i, text) appends piece i to `text` (given empty,
// with the capacity of an earlier piece), write(text) hands it on and returns
// false to stop. Whichever thread finishes the next piece due writes it and
// the ready ones after it, so writing overlaps the formatting of later pieces;
// at most 2 x threads pieces are held at once, a piece waiting for the one
// that many before it to be written. The bytes written are those of one
// thread. Returns false when a write stopped it (later pieces are skipped); an
// exception of format or write is thrown again here.
//   FormatInOrder(rows / 1000, 2, [](std::size_t i, std::string& t) { t = Rows(i); },
//                 [&](const std::string& t) { return static_cast<bool>(out.write(t.data(), t.size())); });
bool FormatInOrder(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t, std::string&)>& format,
                   const std::function<bool(const std::string&)>& write);

// Starts a thread for a loop that has its own way of sharing the work; throws
// std::system_error when no thread can be had, as std::thread does.
std::thread StartWorkerThread(std::function<void()> work);

// Tests: the next `count` thread starts (ParallelFor, StartWorkerThread) fail as they do when
// the system has no thread to give (std::system_error); 0 ends it.
void FailThreadStartsForTesting(unsigned count);

// Asks for huge pages (2 MiB) for the whole 2 MiB blocks of a big fresh
// buffer, where the system gives them on request (transparent huge pages in
// "madvise" mode, Debian's default). The first write to every 4 KiB page is
// expensive on a virtual machine, also after the page was populated (about
// 10 us a page measured on a 2-core one: 0.4 s for a 160 MB network, more
// than the conversion of its numbers on one core); a huge page takes one.
// Best effort; buffers under 4 MiB are left alone.
void AdviseHugePages(void* data, std::size_t bytes);

// A buffer for bytes that are written before they are read (a file read in
// pieces): not cleared first, and from 1 MiB on in huge pages where the
// system gives them, so that an 8 MiB buffer takes 4 first touches rather
// than 2,048 (clearing a std::vector<char> of 8 MiB took 20 ms on a virtual
// machine). Throws std::bad_alloc when there is no memory.
class CFreshBuffer {
 public:
  explicit CFreshBuffer(std::size_t bytes);
  ~CFreshBuffer();
  CFreshBuffer(const CFreshBuffer&) = delete;
  CFreshBuffer& operator=(const CFreshBuffer&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // 0: data_ came from new[]
};

// From now on, fresh buffers come from the allocator's heap, for a run that
// keeps the memory it frees with the allocator and asks for huge pages there
// (a picture exported from the command line): what the load's buffers held
// is then reused by the steps after it instead of fresh pages. The 16 MiB
// a big file is read through then hold the picture's traces, 8 huge pages
// fewer to touch for the first time.
void TakeFreshBuffersFromTheHeap();

// Touches the fresh pages of a big buffer in bulk before it is filled: one
// system call per thread for its share of the pages rather than a page fault
// per 4 KiB as the results arrive (on a virtual machine each fault is
// expensive). Best effort: where it is not available nothing happens, and
// the pages are touched as they are written. Buffers under 1 MiB are left
// alone; big ones get huge pages where possible (AdviseHugePages), and the
// shares end on 2 MiB boundaries.
void PopulateFreshMemory(void* data, std::size_t bytes, unsigned threads);
