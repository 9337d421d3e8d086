/*
 * Composes a labelled grab from the receiver's two pictures and the Hell picture's column times.
 * TakeGrab copies the times, LabelGrab turns them and the facts into caption lines and ruler
 * marks, DrawGrab paints everything onto one surface, and GrabTexts reuses the labels for the PNG
 * text. Labels therefore have to exist before the picture and the texts. Text measuring and text
 * drawing share GlyphWidth, which keeps centred ruler labels in step with what is drawn.
 */
#include "grab/grab_picture.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock/date_time.h"
#include "rx/receiver.h"
#include "tx/hell_encoder.h"

namespace glacitype {

namespace {

constexpr int kFontRows = 14;
constexpr int kSpaceWidth = 4;      // pixels
constexpr int kMargin = 4;          // pixels around the caption's lines
constexpr int kTickHeight = 5;      // pixels
constexpr std::uint32_t kBlack = 0x000000;

// HellFont starts at '!' (code 33), hence the offset. The unsigned cast keeps bytes above 127 from
// turning into negative codes; they advance like a space.
int GlyphWidth(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 33 || code > 126) return kSpaceWidth;
  return static_cast<int>(HellFont[code - 33].columns);
}

std::string TwoDigits(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

// Splits whole hertz with integers, so no digit is rounded: 10140000 gives "10.140000 MHz".
std::string DialText(std::int64_t hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld MHz", static_cast<long long>(hz / 1'000'000),
                static_cast<long long>(hz % 1'000'000));
  return text;
}

}  // namespace

// The separator also decides the ending: only 'T' adds the "Z". LabelGrab relies on the fixed
// positions, with the date in characters 0 to 9 and the time from 11.
std::string Iso8601(TimeStamp utc, char separator) {
  const LocalDateTime t = FromTimeStamp(utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d%s", t.year, t.month, t.day,
                separator, t.hour, t.minute, t.second, separator == 'T' ? "Z" : "");
  return text;
}

std::vector<RulerMark> RulerMarks(std::span<const TimeStamp> times) {
  std::vector<RulerMark> marks;
  for (std::size_t x = 1; x < times.size(); ++x) {
    if (times[x - 1] == 0 || times[x] == 0) continue;
    // Whole steps are compared, not minutes: 07:49:58 followed by 07:50:01 raises the step and
    // gives "07:50". A jump from 07:48 to 08:11 gives a single mark, "08:10", and a clock that
    // went back gives none.
    const TimeStamp step = times[x] / kRulerStep;
    if (step <= times[x - 1] / kRulerStep) continue;
    const LocalDateTime t = FromTimeStamp(step * kRulerStep);
    marks.push_back({static_cast<int>(x), TwoDigits(t.hour) + ":" + TwoDigits(t.minute)});
  }
  return marks;
}

GrabLabels LabelGrab(std::span<const TimeStamp> hellTimes, const GrabFacts& facts) {
  GrabLabels labels;
  // Columns without a time are skipped, so first and last are the outermost stamped columns, and
  // both stay 0 if there are none.
  for (TimeStamp t : hellTimes) {
    if (t == 0) continue;
    if (labels.first == 0) labels.first = t;
    labels.last = t;
  }
  std::string times = "(no time)";
  if (labels.first != 0) {
    const std::string first = Iso8601(labels.first, ' '), last = Iso8601(labels.last, ' ');
    // The date once when both ends fall on the same day.
    times = first + " to " + (first.substr(0, 10) == last.substr(0, 10) ? last.substr(11) : last) + " UTC";
  }
  labels.caption.push_back(facts.callsign + "  " + times);
  std::string line = (facts.speed.empty() ? "" : "Speed " + facts.speed + "  ") + "Band " + facts.band;
  if (facts.dialHz) line += "  Dial " + DialText(*facts.dialHz);
  labels.caption.push_back(line);
  labels.ruler = RulerMarks(hellTimes);
  return labels;
}

int TextWidth(std::string_view text) {
  int w = 0;
  for (char c : text) w += GlyphWidth(c);
  return w;
}

int DrawText(PixelSurface& out, int x, int y, std::string_view text) {
  const int start = x;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 33 && code <= 126) {
      const HellFontEntry& glyph = HellFont[code - 33];
      // Each glyph word is one pixel column with the top row in bit 13 and the bottom row in bit
      // 0. Only set bits are painted, so the background shows through.
      for (std::uint32_t col = 0; col < glyph.columns; ++col)
        for (int row = 0; row < kFontRows; ++row)
          if (glyph.words[col] & (1u << (kFontRows - 1 - row)))
            out.SetPixel(x + static_cast<int>(col), y + row, kBlack);
    }
    x += GlyphWidth(c);
  }
  return x - start;
}

// Two lines start at y = 4 and y = 22 and end at 36, which with the margin fills kCaptionHeight
// exactly; a third would start inside the pictures.
void DrawCaption(PixelSurface& out, const std::vector<std::string>& lines) {
  int y = kMargin;
  for (const std::string& line : lines) {
    DrawText(out, kMargin, y, line);
    y += kFontRows + kMargin;
  }
}

void DrawRuler(PixelSurface& out, int top, int width, const std::vector<RulerMark>& marks, RulerEdge edge) {
  const bool below = edge == RulerEdge::Top;
  // With RulerEdge::Top, ticks take rows 0 to 4 of the ruler and labels rows 7 to 20; with Bottom,
  // labels take rows 3 to 16 and ticks 19 to 23.
  const int tickTop = below ? top : top + kRulerHeight - kTickHeight;
  const int labelTop = below ? top + kTickHeight + 2 : tickTop - 2 - kFontRows;
  for (const RulerMark& m : marks) {
    for (int y = tickTop; y < tickTop + kTickHeight; ++y) out.SetPixel(m.x, y, kBlack);
    const int w = TextWidth(m.label);
    // Centres the label on its tick but holds it inside the picture: a 30-pixel label at x = 3
    // would start at -12 and is moved to 0. The inner max keeps the upper bound from falling below
    // 0, since std::clamp is undefined when its bounds are reversed.
    const int x = std::clamp(m.x - w / 2, 0, std::max(0, width - w));
    DrawText(out, x, labelTop, m.label);
  }
}

PixelSurface DrawGrab(const PixelSurface& hell, const PixelSurface& waterfall, const GrabLabels& labels) {
  const int wx = hell.Width() + kPictureGap;
  // The height follows the Hell picture alone. The waterfall starts 16 pixels lower beside a
  // 24-pixel ruler, so it fits while it is at most 8 pixels taller than the Hell picture.
  PixelSurface out(wx + waterfall.Width(), kCaptionHeight + hell.Height() + kRulerHeight);
  DrawCaption(out, labels.caption);
  for (int y = 0; y < hell.Height(); ++y)
    for (int x = 0; x < hell.Width(); ++x) out.SetPixel(x, kCaptionHeight + y, hell.Pixel(x, y));
  for (int y = 0; y < waterfall.Height(); ++y)
    for (int x = 0; x < waterfall.Width(); ++x)
      out.SetPixel(wx + x, kCaptionHeight + kWaterfallTop + y, waterfall.Pixel(x, y));
  DrawRuler(out, kCaptionHeight + hell.Height(), hell.Width(), labels.ruler);
  return out;
}

// Needs labels with at least one caption line, as LabelGrab supplies, because front() on an empty
// vector is undefined. The dial is given here in plain hertz, unlike the caption's MHz.
std::vector<PngText> GrabTexts(const GrabLabels& labels, const GrabFacts& facts, TimeStamp created) {
  std::string comment = "Band " + facts.band + (facts.speed.empty() ? "" : ", speed " + facts.speed);
  if (facts.dialHz) comment += ", dial " + std::to_string(*facts.dialHz) + " Hz";
  return {{"Title", "Glacitype grab: " + labels.caption.front()},
          {"Author", facts.callsign},
          {"Creation Time", Iso8601(created)},
          {"Comment", comment}};
}

Grab TakeGrab(const Receiver& receiver, const GrabFacts& facts, TimeStamp created) {
  std::vector<TimeStamp> times(Receiver::kHellWidth);
  // At(0) is the oldest column, so index x in times matches pixel column x of Image2.
  for (std::size_t x = 0; x < times.size(); ++x) times[x] = receiver.Image2Times().At(x);
  Grab grab;
  grab.labels = LabelGrab(times, facts);
  grab.picture = DrawGrab(receiver.Image2(), receiver.Image3(), grab.labels);
  grab.texts = GrabTexts(grab.labels, facts, created);
  return grab;
}

}  // namespace glacitype
