// SPDX-License-Identifier: GPL-3.0-or-later
// A reader sink that ignores the option line: the fuzz targets only care
// that reading ends well.
#pragma once

#include "touchstone/Reader.h"

class CNullSink : public CReaderSink {
 public:
  void OnOptionKeyword(OptionKeyword) override {}
  void OnUnknownOptionToken() override {}
  void OnReference(double) override {}
};
