#include "timedomain/Fft.h"

#include <fftw3.h>

#include <map>
#include <new>
#include <mutex>
#include <utility>

namespace {

enum class PlanKind { kComplexToReal, kComplexToComplex };

// The kept plans, one per kind and length. FFTW's own state (its wisdom and
// planner) is shared by every plan, hence one lock for all of them.
std::mutex& PlanLock() {
  static std::mutex lock;
  return lock;
}

fftw_plan Plan(PlanKind kind, std::size_t length) {
  static std::map<std::pair<PlanKind, std::size_t>, fftw_plan> plans;
  const std::lock_guard<std::mutex> guard(PlanLock());
  const auto key = std::pair{kind, length};
  if (auto found = plans.find(key); found != plans.end()) return found->second;
  // FFTW_ESTIMATE leaves the buffers alone while planning; aligned buffers
  // (fftw_malloc) then let the plan run on any other fftw_malloc buffer.
  const int n = static_cast<int>(length);
  fftw_plan plan = nullptr;
  if (kind == PlanKind::kComplexToReal) {
    CFftBuffer<std::complex<double>> in = AllocateComplex(length / 2 + 1);
    CFftBuffer<double> out = AllocateReal(length);
    plan = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.get()), out.get(), FFTW_ESTIMATE);
  } else {
    CFftBuffer<std::complex<double>> in = AllocateComplex(length), out = AllocateComplex(length);
    plan = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.get()),
                            reinterpret_cast<fftw_complex*>(out.get()), FFTW_BACKWARD, FFTW_ESTIMATE);
  }
  if (plan == nullptr) throw std::bad_alloc();
  plans.emplace(key, plan);
  return plan;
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
