// SPDX-License-Identifier: GPL-3.0-or-later
// The generated Touchstone files the benchmarks share: simulator-sized
// networks in MA form, with a fixed seed so every run reads the same bytes.
#pragma once

#include <charconv>
#include <fstream>
#include <map>
#include <random>
#include <string>

struct CFileShape {
  const char* Name;
  int Ports;
  int Points;
  // The wide layout writes angles in scientific notation too and separates
  // numbers by two blanks, as some simulators do for many ports.
  bool Wide;
};

// About 15 MB, 60 MB and 110 MB.
inline const CFileShape kFiles[] = {
    {"2port_100001", 2, 100001, false},
    {"4port_100001", 4, 100001, false},
    {"16port_10001", 16, 10001, true},
};

// Appends `value` with `digits` significant digits, as simulators write:
// 9.87654321098765e-01 or -123.456789012345.
inline void AppendNumber(std::string& out, double value, int digits, bool scientific) {
  char text[64];
  const auto result = scientific
                          ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1)
                          : std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  out.append(text, result.ptr);
}

// A Touchstone file in MA form, four pairs per line; magnitudes and angles
// with 12 to 16 significant digits drawn at random (fixed seed). `flush`
// takes the text so far whenever it passes 4 MB (and at the end), so that a
// file of hundreds of MB can go to disk without being held whole.
template <class Flush>
void GenerateFileInto(const CFileShape& shape, std::string& out, Flush flush) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> magnitude(1e-4, 1.0);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::uniform_int_distribution<int> digits(12, 16);
  const int pairs = shape.Ports * shape.Ports;
  const char* separator = shape.Wide ? "  " : " ";

  out += "! Generated for the reader benchmark\n# GHz S MA R 50\n";
  for (int point = 0; point < shape.Points; ++point) {
    AppendNumber(out, 0.01 + point * 0.0001, 15, false);
    for (int k = 0; k < pairs; ++k) {
      if (k > 0 && k % 4 == 0) out += "\n ";
      out += separator;
      AppendNumber(out, magnitude(random), digits(random), true);
      out += separator;
      AppendNumber(out, angle(random), digits(random), shape.Wide);
    }
    out += '\n';
    if (out.size() > (4u << 20)) flush(out);
  }
  flush(out);
}

inline std::string GenerateFile(const CFileShape& shape) {
  std::string out;
  out.reserve(static_cast<std::size_t>(shape.Points) * static_cast<std::size_t>(shape.Ports * shape.Ports) * 48);
  GenerateFileInto(shape, out, [](std::string&) {});
  return out;
}

// The same bytes written to `path` a few MB at a time; its size in bytes.
inline std::size_t WriteGeneratedFile(const CFileShape& shape, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::size_t size = 0;
  std::string out;
  GenerateFileInto(shape, out, [&](std::string& text) {
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    size += text.size();
    text.clear();
  });
  return size;
}

inline const std::string& FileBytes(int index) {
  static std::map<int, std::string> cache;
  auto found = cache.find(index);
  if (found == cache.end()) found = cache.emplace(index, GenerateFile(kFiles[index])).first;
  return found->second;
}

