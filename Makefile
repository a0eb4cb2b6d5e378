# SPDX-License-Identifier: GPL-3.0-or-later
# Quelvora: make run | make test | make bench | make package
#
# Every target first installs the Debian 12 packages that are missing (as root
# or through sudo) and generates the de_DE.UTF-8 locale the tests use, then
# configures and builds with CMake.

PACKAGES := cmake make g++ clang libclang-rt-14-dev qt6-base-dev libgtest-dev \
            libbenchmark-dev libfftw3-dev libpng-dev pkg-config fonts-dejavu-core \
            desktop-file-utils libxml2-utils shared-mime-info groff-base dpkg-dev file locales
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE  ?= examples/bandpass-filter.s2p
FUZZ_SECONDS ?= 60
FUZZ_VIEW_SECONDS ?= 30
FUZZ_FORMATS_SECONDS ?= 30
FUZZ_STOZ_SECONDS ?= 20
FUZZ_CONVERT_SECONDS ?= 15
FUZZ_TIMEDOMAIN_SECONDS ?= 20

BUILD      := build
BUILD_ASAN := build-asan
BUILD_FUZZ := build-fuzz
BUILD_BENCH := build-bench

.PHONY: all deps build run test test-unit test-asan fuzz bench package clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing Debian packages:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi; \
	if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$$'; then \
	  echo "Generating the locale de_DE.UTF-8 (a comma decimal separator, for the tests)"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen && $$SUDO locale-gen >/dev/null; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (DISPLAY is not set), so the Quelvora window cannot open."; \
	  echo "On a machine without a screen, run it in a virtual display:"; \
	  echo "    xvfb-run -a $(BUILD)/app/quelvora $(EXAMPLE)      (apt-get install xvfb)"; \
	  exit 1; \
	fi
	$(BUILD)/app/quelvora $(EXAMPLE)

test: deps test-unit test-asan fuzz

test-unit: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUELVORA_BUILD_APP=OFF -DQUELVORA_BUILD_TESTS=OFF -DQUELVORA_BUILD_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_reader fuzz_view fuzz_formats fuzz_stoz fuzz_convert \
	  fuzz_timedomain
	mkdir -p $(BUILD_FUZZ)/corpus $(BUILD_FUZZ)/corpus-view $(BUILD_FUZZ)/corpus-formats $(BUILD_FUZZ)/corpus-stoz \
	  $(BUILD_FUZZ)/corpus-convert $(BUILD_FUZZ)/corpus-timedomain
	$(BUILD_FUZZ)/fuzz/fuzz_reader -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	  -max_len=65536 -print_final_stats=1 $(BUILD_FUZZ)/corpus fuzz/corpus
	$(BUILD_FUZZ)/fuzz/fuzz_view -max_total_time=$(FUZZ_VIEW_SECONDS) -rss_limit_mb=2048 \
	  -max_len=16384 -print_final_stats=1 $(BUILD_FUZZ)/corpus-view fuzz/corpus
	$(BUILD_FUZZ)/fuzz/fuzz_formats -max_total_time=$(FUZZ_FORMATS_SECONDS) -rss_limit_mb=2048 \
	  -max_len=16384 -print_final_stats=1 $(BUILD_FUZZ)/corpus-formats fuzz/corpus
	$(BUILD_FUZZ)/fuzz/fuzz_stoz -max_total_time=$(FUZZ_STOZ_SECONDS) -rss_limit_mb=2048 \
	  -max_len=16384 -print_final_stats=1 $(BUILD_FUZZ)/corpus-stoz fuzz/corpus
	$(BUILD_FUZZ)/fuzz/fuzz_convert -max_total_time=$(FUZZ_CONVERT_SECONDS) -rss_limit_mb=2048 \
	  -max_len=16384 -print_final_stats=1 $(BUILD_FUZZ)/corpus-convert fuzz/corpus
	$(BUILD_FUZZ)/fuzz/fuzz_timedomain -max_total_time=$(FUZZ_TIMEDOMAIN_SECONDS) -rss_limit_mb=2048 \
	  -max_len=16384 -print_final_stats=1 $(BUILD_FUZZ)/corpus-timedomain fuzz/corpus

# The command-line benchmark compares with a Python RF toolkit when its
# Debian packages can be installed; without them that half is skipped.
BENCH_PYTHON := python3-scikit-rf python3-matplotlib

bench: deps
	-@/usr/bin/python3 -c "import skrf, matplotlib" 2>/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo -n"; fi; \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $(BENCH_PYTHON) >/dev/null 2>&1 || \
	  echo "bench: $(BENCH_PYTHON) not installed; the Python comparison is skipped"; }
	cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DQUELVORA_BUILD_APP=ON \
	  -DQUELVORA_BUILD_TESTS=OFF -DQUELVORA_BUILD_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do echo "== $$b"; $$b; done

# The Debian package build/quelvora_VERSION_ARCH.deb, its dependencies
# computed from the binary. Install it with apt-get install ./build/quelvora_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_BENCH)
