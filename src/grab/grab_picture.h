// A grab: the live Hell picture and the waterfall side by side, exactly as
// the receiver holds them, with a caption strip above (callsign, UTC times
// of the first and last column, speed, band, dial frequency when known) and
// a time ruler below (a tick and HH:MM every 10 minutes of column time).
// The same facts go into the PNG's text chunks. Text is drawn in the
// program's own Hell font, so a grab looks the same on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/pixels/pixel_surface.h"
#include "platform/pixels/png_file.h"

namespace glacitype {

class Receiver;

// What the caption says beside the times.
struct GrabFacts {
  std::string callsign;                 // "NOCALL" when none is set
  std::string speed;                    // the Speed caption, "2 Chars/min"; empty: not said
  std::optional<std::int64_t> dialHz;   // the rig's dial, when CAT reads it
  std::string band = "985-1009 Hz";     // the audio band shown: the ten Hell bands
};

// A labelled tick of the time ruler, at picture column x.
struct RulerMark {
  int x = 0;
  std::string label;   // "HH:MM", UTC
};

struct GrabLabels {
  TimeStamp first = 0, last = 0;      // the first and last column with a time; 0: none
  std::vector<std::string> caption;   // the caption's lines
  std::vector<RulerMark> ruler;
};

constexpr TimeStamp kRulerStep = 10 * 60 * 10'000'000LL;   // 10 minutes in stamps
constexpr int kCaptionHeight = 40;   // pixels: two lines of the 14-pixel font
constexpr int kRulerHeight = 24;     // pixels: ticks and labels
constexpr int kPictureGap = 8;       // pixels between the Hell picture and the waterfall
constexpr int kWaterfallTop = 16;    // pixels below the Hell picture's top, as in the window

// A tick at every column x whose time passed a whole 10 minutes since
// column x - 1 (both with a time), labelled with that time.
std::vector<RulerMark> RulerMarks(std::span<const TimeStamp> columnTimes);

GrabLabels LabelGrab(std::span<const TimeStamp> hellTimes, const GrabFacts& facts);

// "2026-12-22T07:45:13Z"; "2026-12-22 07:45:13" with the separator ' '.
std::string Iso8601(TimeStamp utc, char separator = 'T');

// Width in pixels of text in the Hell font (14 pixels high).
int TextWidth(std::string_view text);
// Draws text in black with its top left corner at (x, y); returns its width.
int DrawText(PixelSurface& out, int x, int y, std::string_view text);
void DrawCaption(PixelSurface& out, const std::vector<std::string>& lines);
// The edge of the ruler its ticks stand on: the one that meets the picture.
enum class RulerEdge { Top, Bottom };
// Ticks and labels in the rows top .. top + kRulerHeight of out, for a
// picture whose column 0 is at x = 0 and that is width columns wide.
void DrawRuler(PixelSurface& out, int top, int width, const std::vector<RulerMark>& marks,
               RulerEdge edge = RulerEdge::Top);

// The whole grab picture.
PixelSurface DrawGrab(const PixelSurface& hell, const PixelSurface& waterfall, const GrabLabels& labels);

// Title, Author (the callsign), Creation Time (ISO 8601 UTC) and Comment.
std::vector<PngText> GrabTexts(const GrabLabels& labels, const GrabFacts& facts, TimeStamp created);

// The receiver's pictures and column times as a grab, ready to be written.
struct Grab {
  PixelSurface picture{1, 1};
  GrabLabels labels;
  std::vector<PngText> texts;
};
Grab TakeGrab(const Receiver& receiver, const GrabFacts& facts, TimeStamp created);

}  // namespace glacitype
