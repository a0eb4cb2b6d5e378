// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TypedNumber.h"

#include <QLocale>
#include <cmath>

#include "touchstone/NumberText.h"

std::optional<double> ReadTypedNumber(const QString& text) {
  QLocale locale;
  // Rejecting group separators makes "1,000" fail in an English locale instead of reading as 1000.
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = locale.toDouble(text.trimmed(), &ok);
  // A text that parses but is not finite, such as infinity, is refused like one that does not
  // parse.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string NotANumberText(const QString& text) {
  return "'" + text.toStdString() + "' is not a valid floating point value";
}

QString FormatTypedNumber(double value) {
  // This uses the same default locale as ReadTypedNumber, so a limit shown in an edit can be read
  // back by it.
  const std::string decimal = QLocale().decimalPoint().toStdString();
  return QString::fromStdString(FormatGeneral(value, decimal));
}
