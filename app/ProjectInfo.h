// SPDX-License-Identifier: GPL-3.0-or-later
// Who makes Quelvora, in one place: the makers and their addresses are
// written here and nowhere else. (The version comes from the build:
// QUELVORA_VERSION, from project() in the top CMakeLists.txt.)
#pragma once

inline constexpr const char* kProjectAuthors = "the Quelvora developers";
inline constexpr const char* kProjectEmail = "contact@quelvora.example";
inline constexpr const char* kProjectHomeHost = "quelvora.example";
inline constexpr const char* kProjectHomePage = "https://quelvora.example/";
