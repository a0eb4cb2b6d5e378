// SPDX-License-Identifier: GPL-3.0-or-later
// The display formats of the main window: the MA, DB and RI buttons convert
// every sample in place and rename the titles.
#include <QLabel>
#include <QRadioButton>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "netmath/FormatTitles.h"
#include "netmath/Formats.h"

namespace {

constexpr const char* kConversionFailText = "Invalid data included. Conversion fail!!";

// One row per data format (MA, DB, RI): the window's conversion into it
// from each form (none from itself). The titles that name each format are
// the core's table (netmath/FormatTitles.h), shared with the CSV export.
struct CFormatRow {
  void (*From[3])(TForm1&);
};

constexpr CFormatRow kFormats[] = {
    {{nullptr, [](TForm1& form) { form.DbToMa(); }, [](TForm1& form) { form.RiToMa(); }}},
    {{[](TForm1& form) { form.MaToDb(); }, nullptr, [](TForm1& form) { form.RiToDb(); }}},
    {{[](TForm1& form) { form.MaToRi(); }, [](TForm1& form) { form.DbToRi(); }, nullptr}},
};

}  // namespace

void TForm1::SetDataFormat(int32_t format) {
  if (format < kFormatMA || format > kFormatRI) return;
  Touchstone->DataFormat = format;
  // Above the graphs "dB" and "Angle"; in front of the readouts "dB:" and "Angle:".
  const CFormatTitles& titles = FormatTitles(format);
  LabelATitle->setText(QString::fromLatin1(titles.A));
  LabelBTitle->setText(QString::fromLatin1(titles.B));
  LabelATitle2->setText(QString::fromLatin1(titles.A) + QLatin1Char(':'));
  LabelBTitle2->setText(QString::fromLatin1(titles.B) + QLatin1Char(':'));
}

// A click on the button of the form in force does nothing; any other click
// converts (or is refused) and then refreshes the graphs.
void TForm1::ConvertDisplayFormat(int32_t format) {
  const int32_t from = Touchstone->DataFormat;
  if (from == format || from < kFormatMA || from > kFormatRI) return;
  kFormats[format].From[from](*this);
  RefreshSelection();
}

void TForm1::RadioButtonMAClick() { ConvertDisplayFormat(kFormatMA); }
void TForm1::RadioButtonDBClick() { ConvertDisplayFormat(kFormatDB); }
void TForm1::RadioButtonRIClick() { ConvertDisplayFormat(kFormatRI); }

void TForm1::MaToRi() {
  ::MaToRi(*Touchstone);
  NoteNetworkChanged();
  SetDataFormat(kFormatRI);
}

bool TForm1::MaToDb() {
  if (!::MaToDb(*Touchstone)) {
    Seam().ShowMessage(kConversionFailText);
    RadioButtonMA->setChecked(true);  // its handler finds MA in force: nothing more
    return false;
  }
  NoteNetworkChanged();
  SetDataFormat(kFormatDB);
  return true;
}

void TForm1::DbToMa() {
  ::DbToMa(*Touchstone);
  NoteNetworkChanged();
  SetDataFormat(kFormatMA);
}

void TForm1::DbToRi() {
  DbToMa();
  MaToRi();
  SetDataFormat(kFormatRI);
}

bool TForm1::RiToMa() {
  if (!::RiToMa(*Touchstone)) {
    Seam().ShowMessage(kConversionFailText);
    RadioButtonRI->setChecked(true);  // its handler finds RI in force: nothing more
    return false;
  }
  NoteNetworkChanged();
  SetDataFormat(kFormatMA);
  return true;
}

// RI -> MA -> DB. When the second step is refused (a sample 0 + 0j), the data
// is MA by then: marking RI runs its handler, which converts back to RI and
// refreshes; the DB click that started it all refreshes once more.
void TForm1::RiToDb() {
  if (!RiToMa()) return;
  if (MaToDb()) {
    SetDataFormat(kFormatDB);
    return;
  }
  RadioButtonRI->setChecked(true);
}
