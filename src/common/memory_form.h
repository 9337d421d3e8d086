// A Form with no window: remembers every state the logic sets, the warnings
// shown, the focus and the clipboard. The headless subcommands run the
// window's logic on it, and tests read it back.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/form.h"

namespace glacitype {

// Setting a state only stores it; no event or handler follows. The maps hold just the controls
// that were set, and reading another gives a default and adds no entry. The members are public so
// that callers can prepare or inspect them directly.
class MemoryForm : public Form {
 public:
  MemoryForm() {
    enabled.fill(true);
    visible.fill(true);
  }

  void SetEnabled(Ctl c, bool on) override { enabled[Index(c)] = on; }
  bool Enabled(Ctl c) const override { return enabled[Index(c)]; }
  void SetVisible(Ctl c, bool on) override { visible[Index(c)] = on; }
  bool Visible(Ctl c) const override { return visible[Index(c)]; }
  void FocusControl(Ctl c) override {
    focus = c;
    ++focusCalls;
  }
  void SetTimer(Tmr t, bool on) override { timers[static_cast<int>(t)] = on; }
  bool TimerEnabled(Tmr t) const override { return timers[static_cast<int>(t)]; }
  void Warning(const std::string& text) override { warnings.push_back(text); }

  std::string Text(Ctl c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(Ctl c, const std::string& text) override { texts[c] = text; }
  // The caret of a box here is always at the end of its text.
  void InsertText(Ctl c, const std::string& text) override { texts[c] += text; }
  // The code goes through unsigned char, so character 0xE9 returns 233 and not a negative number
  // that could be confused with the -1 of an empty box. An empty box leaves the clipboard as it
  // was.
  int TakeFirstCharacter(Ctl c) override {
    std::string& t = texts[c];
    if (t.empty()) return -1;
    const unsigned char code = static_cast<unsigned char>(t.front());
    clipboard = t.substr(0, 1);
    t.erase(0, 1);
    return code;
  }

  void SetColour(Ctl c, std::uint32_t colour) override { colours[c] = colour; }
  std::uint32_t Colour(Ctl c) const {
    auto it = colours.find(c);
    return it == colours.end() ? 0 : it->second;
  }
  // -1 stands for no item chosen, as long as none has been set.
  int ItemIndex(Ctl c) const override {
    auto it = itemIndex.find(c);
    return it == itemIndex.end() ? -1 : it->second;
  }
  void SetItemIndex(Ctl c, int index) override { itemIndex[c] = index; }
  void SetExtraItem(Ctl c, const std::string& caption) override {
    if (caption.empty()) extraItems.erase(c);
    else extraItems[c] = caption;
  }
  // Form has no call to set a position, so callers write to positions themselves, as
  // HeadlessGrabber does for TrackBar1.
  int Position(Ctl c) const override {
    auto it = positions.find(c);
    return it == positions.end() ? 0 : it->second;
  }
  void Repaint(Ctl c) override { repaints.push_back(c); }
  std::optional<std::string> OpenTextFile() override {
    // Answers are used up in order. A queued empty answer acts as a cancelled dialog, and so does
    // a queue that has run out.
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }

  // Ctl counts up from 0 without gaps, so its values serve as array positions. Count gives the
  // array size and is not itself a valid index.
  static std::size_t Index(Ctl c) { return static_cast<std::size_t>(c); }

  std::array<bool, static_cast<std::size_t>(Ctl::Count)> enabled{};
  std::array<bool, static_cast<std::size_t>(Ctl::Count)> visible{};
  // One place for each Tmr value; a sixth timer would need a larger array.
  std::array<bool, 5> timers{};
  std::map<Ctl, std::string> texts;
  std::map<Ctl, std::uint32_t> colours;
  std::map<Ctl, int> itemIndex;
  std::map<Ctl, std::string> extraItems;
  std::map<Ctl, int> positions;
  std::vector<std::string> warnings;
  // Holds one entry per call, in order and with repeats.
  std::vector<Ctl> repaints;
  std::deque<std::optional<std::string>> dialogAnswers;
  std::optional<Ctl> focus;
  int focusCalls = 0;
  std::string clipboard;
};

}  // namespace glacitype
