// SPDX-License-Identifier: GPL-3.0-or-later
// The full redraw: label texts and positions, grid and trace pixels, and the
// fast trace drawing against the one-LineTo-per-segment reference.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "workers/Workers.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const CNumberLocale kPoint{".", ","};

// Row of plot y on a default image: 240 - 0.48 y, rounded.
int Row(double y) { return static_cast<int>(std::floor(240 - 0.48 * y + 0.5)); }

// A network of `traces` traces over `points` frequencies; value(t, i) gives
// the sample (ValueA, ValueB).
CTouchstone MakeNetwork(int traces, int points, double f0, double f1,
                        const std::function<CDataset(int, int)>& value) {
  CTouchstone n;
  for (int i = 0; i < points; ++i)
    n.Frequencies.push_back({points == 1 ? f0 : f0 + (f1 - f0) * i / (points - 1)});
  n.Traces.resize(static_cast<std::size_t>(traces));
  for (int t = 0; t < traces; ++t)
    for (int i = 0; i < points; ++i) n.Traces[static_cast<std::size_t>(t)].push_back(value(t, i));
  return n;
}

CGraphConf Axes(double xmin, double xmax, double ymin, double ymax, bool xlog = false,
                bool ylog = false) {
  CGraphConf g;
  g.Xmin = xmin;
  g.Xmax = xmax;
  g.Ymin = ymin;
  g.Ymax = ymax;
  g.DataYmin = ymin;
  g.DataYmax = ymax;
  g.XLog = xlog;
  g.YLog = ylog;
  return g;
}

struct Drawn {
  CRasterImage A, B;
  CGraphLabels Labels;
};

Drawn DrawEmpty(const CGraphConf& a, const CGraphConf& b) {
  Drawn d;
  const CTouchstone none;
  d.Labels = DrawGraphs(none, {}, a, b, kPoint, d.A, d.B);
  return d;
}

struct LabelCase {
  const char* text;
  int32_t position;
};

void ExpectLabels(const CAxisLabel* labels, int count, std::vector<LabelCase> expected,
                  const char* what) {
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(expected.size())) {
      EXPECT_TRUE(labels[i].Placed) << what << " " << i;
      EXPECT_EQ(expected[static_cast<std::size_t>(i)].text, labels[i].Text) << what << " " << i;
      EXPECT_EQ(expected[static_cast<std::size_t>(i)].position, labels[i].Position)
          << what << " " << i;
    } else {
      EXPECT_FALSE(labels[i].Placed) << what << " " << i;
    }
  }
}

TEST(DrawGraphsLabels, LinearAxes) {
  const Drawn d = DrawEmpty(Axes(0, 6, -40, 0), Axes(0, 6, -40, 0));
  ExpectLabels(d.Labels.X, 11,
               {{"0E0", 261}, {"1.2E0", 361}, {"2.4E0", 461}, {"3.6E0", 561}, {"4.8E0", 661},
                {"6E0", 761}},
               "X");
  ExpectLabels(d.Labels.Y, 6,
               {{"-40 ", 280}, {"-32 ", 231}, {"-24 ", 183}, {"-16 ", 135}, {"-8", 87}, {"0", 39}},
               "Y of A");
  ExpectLabels(d.Labels.Y + 6, 6,
               {{"-40 ", 538}, {"-32 ", 489}, {"-24 ", 441}, {"-16 ", 393}, {"-8", 345}, {"0", 297}},
               "Y of B");
}

TEST(DrawGraphsLabels, LogAxes) {
  const Drawn d = DrawEmpty(Axes(0.01, 10, 0.001, 1, true, true),
                            Axes(0.01, 10, -1000, -1, true, true));
  ExpectLabels(d.Labels.X, 11, {{"1E-2", 261}, {"1E-1", 427}, {"1E0", 594}, {"1E1", 761}}, "X");
  ExpectLabels(d.Labels.Y, 6, {{"1E-3", 280}, {"1E-2", 199}, {"1E-1", 119}, {"1E0", 39}}, "Y of A");
  ExpectLabels(d.Labels.Y + 6, 6, {{"-1E3", 538}, {"-1E2", 457}, {"-1E1", 377}, {"-1E0", 297}},
               "Y of B");
  // Gray decade lines at y = 0, 166.7, 333.3, 500; silver at 2 x 10^-3.
  for (double y : {0.0, 166.0, 333.0, 500.0}) EXPECT_EQ(kGray, d.A.Pixel(50, Row(y))) << y;
  EXPECT_EQ(kSilver, d.A.Pixel(50, Row(std::log10(2.0) * 500 / 3)));
  // Negative axis: subdivided from the top, so 2 x -1 lies just below the top.
  EXPECT_EQ(kSilver, d.B.Pixel(50, Row(500 - std::log10(2.0) * 500 / 3)));
}

TEST(DrawGraphsLabels, LabelStepsAndSurplusLabels) {
  struct Case {
    double xmin, xmax;
    std::vector<LabelCase> x;
  };
  // 12 decades: every second line; 11 decades: 12 lines, the last dropped.
  const Case cases[] = {
      {1e-3, 1e9,
       {{"1E-3", 261}, {"1E-1", 344}, {"1E1", 427}, {"1E3", 511}, {"1E5", 594}, {"1E7", 677},
        {"1E9", 761}}},
      {1, 1e11,
       {{"1E0", 261}, {"1E1", 306}, {"1E2", 351}, {"1E3", 397}, {"1E4", 442}, {"1E5", 488},
        {"1E6", 533}, {"1E7", 579}, {"1E8", 624}, {"1E9", 670}, {"1E10", 715}}},
  };
  for (const Case& c : cases) {
    const Drawn d = DrawEmpty(Axes(c.xmin, c.xmax, 0, 1, true), Axes(c.xmin, c.xmax, 0, 1, true));
    ExpectLabels(d.Labels.X, 11, c.x, "X");
  }
  // 6 decades on graph A: 7 lines, 6 labels; graph B's labels are its own.
  const Drawn d = DrawEmpty(Axes(0, 1, 1e-6, 1, false, true), Axes(0, 1, 0, 1));
  ExpectLabels(d.Labels.Y, 6,
               {{"1E-6", 280}, {"1E-5", 239}, {"1E-4", 199}, {"1E-3", 159}, {"1E-2", 119},
                {"1E-1", 79}},
               "Y of A");
  EXPECT_EQ("0", d.Labels.Y[6].Text);
  EXPECT_EQ(538, d.Labels.Y[6].Position);
}

TEST(DrawGraphsPixels, GridColours) {
  const Drawn d = DrawEmpty(Axes(0, 6, -40, 0), Axes(0, 6, -40, 0));
  struct Case {
    int column, row;
    CColor colour;
  };
  const Case cases[] = {
      {100, 10, kGray},           // major X line
      {20, 10, kSilver},          // minor X line
      {10, Row(100), kGray},      // major Y line
      {10, Row(20), kSilver},     // minor Y line
      {100, Row(20), kGray},      // major X over minor Y
      {20, Row(100), kGray},      // major Y over minor X
      {10, 5, kWhite},
      {500, 0, kGray},
      {0, 240, kGray},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.colour, d.A.Pixel(c.column, c.row)) << c.column << "," << c.row;
    EXPECT_EQ(c.colour, d.B.Pixel(c.column, c.row)) << c.column << "," << c.row;
  }
}

TEST(DrawGraphsPixels, TracePixelsAndMarks) {
  // Two traces: 0 flat at 0.5 on A / 0.25 on B, 1 flat at 0.75 / 0.75.
  const CTouchstone n = MakeNetwork(2, 11, 0, 6, [](int t, int) {
    return t == 0 ? CDataset{0.5, 0.25} : CDataset{0.75, 0.75};
  });
  const CGraphConf a = Axes(0, 6, 0, 1), b = Axes(0, 6, 0, 1);
  const uint8_t onlySecond[] = {0, 1};
  CRasterImage imageA, imageB;
  DrawGraphs(n, onlySecond, a, b, kPoint, imageA, imageB);
  EXPECT_EQ(kBlue, imageA.Pixel(33, Row(375)));
  EXPECT_EQ(kBlue, imageB.Pixel(33, Row(375)));
  EXPECT_EQ(kWhite, imageA.Pixel(33, Row(250)));  // trace 0 not marked
  EXPECT_EQ(kBlue, imageA.Pixel(100, Row(375)));  // traces over the grid
  EXPECT_EQ(kBlue, imageA.Pixel(0, Row(375)));
  EXPECT_EQ(kBlue, imageA.Pixel(500, Row(375)));

  const uint8_t none[] = {0, 0};
  DrawGraphs(n, none, a, b, kPoint, imageA, imageB);  // drawn over the old images
  for (int c = 0; c <= 500; ++c)
    for (int r = 0; r <= 240; ++r) ASSERT_NE(kBlue, imageA.Pixel(c, r));
}

TEST(DrawGraphsPixels, StartsFromWhiteImages) {
  CRasterImage imageA, imageB;
  imageA.SetPen(kRed);
  imageA.MoveTo(0, 0);
  imageA.LineTo(500, 500);
  const CTouchstone none;
  DrawGraphs(none, {}, Axes(0, 6, 0, 1), Axes(0, 6, 0, 1), kPoint, imageA, imageB);
  EXPECT_EQ(kWhite, imageA.Pixel(250, 120));
}

TEST(DrawGraphsPixels, MarksAndTracesThatDoNotFit) {
  // Marks past the traces, a trace shorter and one longer than the frequency
  // list, an empty trace: drawn as far as they exist.
  CTouchstone n = MakeNetwork(4, 11, 0, 10, [](int, int) { return CDataset{0.5, 0.5}; });
  n.Traces[0].assign(3, CDataset{0.7, 0.7});  // f = 0 .. 2: columns 0 .. 100
  n.Traces[1].clear();
  n.Traces[2].push_back({0.9, 0.9});  // one sample more than frequencies
  n.Traces[3].assign(1, CDataset{0.25, 0.25});  // a lone point
  const uint8_t marks[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (bool fast : {true, false}) {
    const CGraphConf a = Axes(0, 10, 0, 1), b = a;
    CRasterImage imageA, imageB;
    if (fast)
      DrawGraphs(n, marks, a, b, kPoint, imageA, imageB);
    else
      DrawGraphsPlain(n, marks, a, b, kPoint, imageA, imageB);
    EXPECT_EQ(kBlue, imageA.Pixel(50, Row(350))) << fast;
    EXPECT_NE(kBlue, imageA.Pixel(150, Row(350))) << fast;
    EXPECT_EQ(kBlue, imageB.Pixel(400, Row(250))) << fast;
    EXPECT_EQ(kBlue, imageA.Pixel(0, Row(125))) << fast;  // the lone point
    EXPECT_NE(kBlue, imageA.Pixel(1, Row(125))) << fast;
    for (int c = 0; c <= 500; ++c) EXPECT_NE(kBlue, imageA.Pixel(c, Row(450))) << fast;
  }
}

TEST(DrawGraphsPixels, NotFiniteValuesBreakTheLine) {
  // Points at columns 0, 250, 500; the middle one is NaN on A, infinite on B.
  const CTouchstone n = MakeNetwork(1, 3, 0, 2, [](int, int i) {
    return i == 1 ? CDataset{kNaN, std::numeric_limits<double>::infinity()} : CDataset{0.2, 0.8};
  });
  const uint8_t marks[] = {1};
  CRasterImage imageA, imageB;
  DrawGraphs(n, marks, Axes(0, 2, 0, 1), Axes(0, 2, 0, 1), kPoint, imageA, imageB);
  EXPECT_EQ(kBlue, imageA.Pixel(0, Row(100)));
  EXPECT_EQ(kBlue, imageA.Pixel(500, Row(100)));
  EXPECT_NE(kBlue, imageA.Pixel(250, Row(100)));
  EXPECT_NE(kBlue, imageA.Pixel(1, Row(100)));
  EXPECT_NE(kBlue, imageB.Pixel(250, Row(400)));
  EXPECT_EQ(kBlue, imageB.Pixel(500, Row(400)));
}

TEST(DrawGraphsPixels, SingleFrequencyPointIsDrawnInTheCentre) {
  const CTouchstone n = MakeNetwork(1, 1, 2.5, 2.5, [](int, int) { return CDataset{0.5, 0.5}; });
  const uint8_t marks[] = {1};
  for (bool log : {false, true}) {
    CRasterImage imageA, imageB;
    const CGraphConf a = Axes(2.5, 2.5, 0, 1, log), b = a;
    const CGraphLabels labels = DrawGraphs(n, marks, a, b, kPoint, imageA, imageB);
    EXPECT_EQ(kBlue, imageA.Pixel(250, Row(250))) << log;
    EXPECT_EQ(kBlue, imageB.Pixel(250, Row(250))) << log;
    EXPECT_TRUE(labels.X[0].Placed);
  }
}

TEST(DrawGraphsPixels, ValuesFarOutsideTheAxisKeepTheirVisiblePart) {
  // From (0, 0.5) to (2, 1e12) on a 0..1 axis: the line leaves at the top
  // almost vertically, right after column 0.
  const CTouchstone n = MakeNetwork(1, 2, 0, 2, [](int, int i) {
    return i == 0 ? CDataset{0.5, -1e300} : CDataset{1e12, 1e300};
  });
  const uint8_t marks[] = {1};
  CRasterImage imageA, imageB;
  DrawGraphs(n, marks, Axes(0, 2, 0, 1), Axes(0, 2, 0, 1), kPoint, imageA, imageB);
  for (int r = 0; r <= Row(250); ++r) EXPECT_EQ(kBlue, imageA.Pixel(0, r)) << r;
  EXPECT_NE(kBlue, imageA.Pixel(1, 0));
  // B: from far below to far above, crossing the middle column.
  EXPECT_EQ(kBlue, imageB.Pixel(250, 120));
}

// ---------------------------------------------------------------------------
// Fast against plain, pixel for pixel.

struct Scenario {
  const char* name;
  int points;
  CGraphConf a, b;
  std::function<CDataset(int, int)> value;
  std::function<void(CTouchstone&)> tweak = [](CTouchstone&) {};
};

double Noise(int t, int i) {
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(t) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return (h % 10000) / 10000.0;
}

TEST(DrawGraphsFast, EqualsThePlainDrawing) {
  const int kPoints = 20001;
  const Scenario scenarios[] = {
      {"smooth, linear", kPoints, Axes(0, 6, 0, 1), Axes(0, 6, -200, 200),
       [](int t, int i) {
         const double f = i / 20000.0;
         return CDataset{0.5 + 0.45 * std::sin(20 * f + t), 180 * std::sin(300 * f * (t + 1))};
       }},
      {"noisy, linear", kPoints, Axes(0, 6, 0, 1), Axes(0, 6, -1, 1),
       [](int t, int i) { return CDataset{Noise(t, i), 2 * Noise(t + 7, i) - 1}; }},
      {"noisy, beyond the axis", kPoints, Axes(0, 6, 0.3, 0.6), Axes(0, 6, -1e-9, 1e-9),
       [](int t, int i) {
         return CDataset{Noise(t, i) * (i % 97 == 0 ? 1e15 : 1.0), (Noise(t, i) - 0.5) * 1e300};
       }},
      {"log X and Y", kPoints, Axes(0.01, 10, 0.001, 1, true, true),
       Axes(0.01, 10, -1000, -1, true, true),
       [](int t, int i) {
         return CDataset{0.0005 + Noise(t, i), -0.5 - 2000 * Noise(t + 3, i)};
       }},
      {"NaN and infinities, short trace", kPoints, Axes(0, 6, 0, 1), Axes(0, 6, 0, 1),
       [](int t, int i) {
         const double v = Noise(t, i);
         if (i % 1013 == 0) return CDataset{kNaN, v};
         if (i % 777 == 5) return CDataset{v, std::numeric_limits<double>::infinity()};
         if (i > 15000 && i < 15100) return CDataset{kNaN, kNaN};
         return CDataset{v, 1 - v};
       },
       [](CTouchstone& n) {
         n.Traces[1].resize(7000);
         n.Traces[2].push_back({0.5, 0.5});
         n.Frequencies[12345].Frequency = kNaN;
       }},
      {"collapsed X", kPoints, Axes(3, 3, 0, 1), Axes(3, 3, 0, 1),
       [](int t, int i) { return CDataset{Noise(t, i), Noise(t, i + 1)}; }},
  };
  const uint8_t marks[] = {1, 0, 1, 1, 0, 1, 1, 1, 1};
  for (const Scenario& s : scenarios) {
    CTouchstone n = MakeNetwork(4, s.points, 0.01, 6, s.value);
    s.tweak(n);
    CRasterImage fastA, fastB, plainA, plainB;
    const CGraphLabels fast = DrawGraphs(n, marks, s.a, s.b, kPoint, fastA, fastB);
    const CGraphLabels plain = DrawGraphsPlain(n, marks, s.a, s.b, kPoint, plainA, plainB);
    EXPECT_TRUE(fastA == plainA) << s.name;
    EXPECT_TRUE(fastB == plainB) << s.name;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(plain.Y[i].Text, fast.Y[i].Text) << s.name;
    int blue = 0;
    for (int c = 0; c <= 500; ++c)
      for (int r = 0; r <= 240; ++r) blue += fastA.Pixel(c, r) == kBlue;
    EXPECT_GT(blue, 500) << s.name;  // the comparison is not between blank images
  }
}

// A big drawing scans its pixel columns on every worker thread before it
// draws: the same pixels as on one thread. 16 traces of 300,001 points
// (4.8 million samples) go in two batches, each trace in several tasks; one
// trace is short, another ends in a single sample.
TEST(DrawGraphsFast, OnManyThreadsEqualsOneThread) {
  const int kPoints = 300001;
  const Scenario scenarios[] = {
      {"NaN and infinities, short traces", kPoints, Axes(0, 6, 0, 1), Axes(0, 6, -200, 200),
       [](int t, int i) {
         const double f = i / 300000.0;
         const CDataset v{0.5 + 0.45 * std::sin(20 * f + t), 180 * std::sin(30 * f * (t + 1))};
         if (i % 10013 == 0) return CDataset{kNaN, v.ValueB};
         if (i % 7777 == 5) return CDataset{v.ValueA, -std::numeric_limits<double>::infinity()};
         return v;
       },
       [](CTouchstone& n) {
         n.Traces[1].resize(70000);
         n.Traces[2].resize(1);
         n.Frequencies[123456].Frequency = kNaN;
       }},
      {"log Y, one axis not monotonic", kPoints, Axes(0.01, 10, 0.001, 1, false, true), Axes(0.01, 10, 0, 0),
       [](int t, int i) { return CDataset{0.002 + 0.5 * (1 + std::sin(i / 20000.0 + t)), Noise(t + 3, i)}; }},
  };
  for (const Scenario& s : scenarios) {
    CTouchstone n = MakeNetwork(16, s.points, 0.01, 6, s.value);
    s.tweak(n);
    const std::vector<uint8_t> marks(16, 1);
    CRasterImage oneA, oneB, manyA, manyB;
    SetWorkerThreadCount(1);
    DrawGraphs(n, marks, s.a, s.b, kPoint, oneA, oneB);
    SetWorkerThreadCount(3);
    DrawGraphs(n, marks, s.a, s.b, kPoint, manyA, manyB);
    SetWorkerThreadCount(0);
    EXPECT_TRUE(oneA == manyA) << s.name;
    EXPECT_TRUE(oneB == manyB) << s.name;
    int blue = 0;
    for (int c = 0; c <= 500; ++c)
      for (int r = 0; r <= 240; ++r) blue += oneA.Pixel(c, r) == kBlue;
    EXPECT_GT(blue, 500) << s.name;  // the comparison is not between blank images
  }
}

}  // namespace
