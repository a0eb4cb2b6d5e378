// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/Fft.h"

#include <fftw3.h>

#include <map>
#include <new>
#include <mutex>
#include <utility>

namespace {

enum class PlanKind { kComplexToReal, kComplexToComplex };

// The kept plans, one per kind and length, destroyed at exit together with
// FFTW's own tables (so that a leak check sees nothing left over). FFTW's
// planner state is shared by every plan, hence one lock for all of them.
class CPlanCache {
 public:
  ~CPlanCache() {
    for (auto& [key, plan] : plans_) fftw_destroy_plan(plan);
    fftw_cleanup();
  }

  fftw_plan Get(PlanKind kind, std::size_t length) {
    const std::lock_guard<std::mutex> guard(lock_);
    const auto key = std::pair{kind, length};
    if (auto found = plans_.find(key); found != plans_.end()) return found->second;
    fftw_plan plan = Make(kind, length);
    if (plan == nullptr) throw std::bad_alloc();
    plans_.emplace(key, plan);
    return plan;
  }

 private:
  // FFTW_ESTIMATE leaves the buffers alone while planning; aligned buffers
  // (fftw_malloc) then let the plan run on any other fftw_malloc buffer.
  static fftw_plan Make(PlanKind kind, std::size_t length) {
    const int n = static_cast<int>(length);
    if (kind == PlanKind::kComplexToReal) {
      CFftBuffer<std::complex<double>> in = AllocateComplex(length / 2 + 1);
      CFftBuffer<double> out = AllocateReal(length);
      return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.get()), out.get(), FFTW_ESTIMATE);
    }
    CFftBuffer<std::complex<double>> in = AllocateComplex(length), out = AllocateComplex(length);
    return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.get()), reinterpret_cast<fftw_complex*>(out.get()),
                            FFTW_BACKWARD, FFTW_ESTIMATE);
  }

  std::mutex lock_;
  std::map<std::pair<PlanKind, std::size_t>, fftw_plan> plans_;
};

fftw_plan Plan(PlanKind kind, std::size_t length) {
  static CPlanCache cache;
  return cache.Get(kind, length);
}

template <class T>
CFftBuffer<T> Allocate(std::size_t count) {
  void* memory = fftw_malloc(sizeof(T) * (count == 0 ? 1 : count));
  if (memory == nullptr) throw std::bad_alloc();
  return CFftBuffer<T>(static_cast<T*>(memory));
}

}  // namespace

void CFftwFree::operator()(void* memory) const { fftw_free(memory); }

CFftBuffer<double> AllocateReal(std::size_t count) { return Allocate<double>(count); }
CFftBuffer<std::complex<double>> AllocateComplex(std::size_t count) {
  return Allocate<std::complex<double>>(count);
}

void InverseRealFft(std::complex<double>* spectrum, double* out, std::size_t p) {
  fftw_execute_dft_c2r(Plan(PlanKind::kComplexToReal, p), reinterpret_cast<fftw_complex*>(spectrum), out);
}

void InverseComplexFft(std::complex<double>* in, std::complex<double>* out, std::size_t n) {
  fftw_execute_dft(Plan(PlanKind::kComplexToComplex, n), reinterpret_cast<fftw_complex*>(in),
                   reinterpret_cast<fftw_complex*>(out));
}
