// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers the user types into the small windows: read and written with the
// user's locale (decimal separator, no group separators).
#pragma once

#include <QString>
#include <optional>
#include <string>

// "1.5" in an English locale, "1,5" in a German one -> 1.5. Blanks around
// the number are ignored; empty text, letters, group separators ("1,000"
// with a decimal point) and values out of the double range do not convert.
std::optional<double> ReadTypedNumber(const QString& text);

// The error a text that does not convert raises where nothing catches it:
// "'abc' is not a valid floating point value".
std::string NotANumberText(const QString& text);

// A limit as the edits show it: 15 significant digits, the locale's decimal
// separator: 0.5 -> "0.5" ("0,5"), 1e-6 -> "1E-6".
QString FormatTypedNumber(double value);
