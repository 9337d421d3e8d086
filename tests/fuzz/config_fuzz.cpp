// ORVGLAC.INI as start-up reads it, then Set Up and OK twice: once with the
// panel as it opens, once with a callsign typed key by key and a port chosen.
//
// Input: the port item chosen (RadioGroup2's index, -1 .. 4), the number of
// keys typed, the keys, then the bytes of ORVGLAC.INI.
#include <array>
#include <cstdint>
#include <string>

#include "common/memory_form.h"
#include "common/station.h"
#include "config/setup_panel.h"
#include "config/station_config_file.h"
#include "fuzz/fuzz_support.h"

namespace glacitype::fuzz {
namespace {

constexpr std::array<const char*, 5> kPortItems = {"COM1", "COM2", "COM3", "COM4", "NONE"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool HasSpace(const std::string& s) {
  for (char c : s)
    if (IsSpace(c)) return true;
  return false;
}
bool IsPortItem(const std::string& port) {
  for (const char* item : kPortItems)
    if (port == item) return true;
  return false;
}

// What any reading leaves: two words within their limits (a word missing
// from the file stays empty).
void CheckConfig(const StationConfig& c) {
  FUZZ_CHECK(c.callsign.size() <= StationConfig::kMaxCallsign && !HasSpace(c.callsign), c.callsign);
  FUZZ_CHECK(c.PttPort.size() <= StationConfig::kMaxPort && !HasSpace(c.PttPort), c.PttPort);
}

}  // namespace
}  // namespace glacitype::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glacitype;
  using namespace glacitype::fuzz;
  Bytes in(data, size);
  const int choice = in.Take() % 6 - 1;
  std::string keys(in.Take() % 24, '\0');
  for (char& k : keys) k = static_cast<char>(in.Take());
  const std::string folder = Scratch().Dir().string();
  WriteFile(folder + "/" + kConfigFileName, in.Rest());

  MemoryForm form;
  Station station;
  station.LiveView = 1;
  SetupPanel panel(form, station, folder);
  panel.LoadStationConfig();
  CheckConfig(station.config);

  // OK on the panel as it opened keeps what was read; an empty callsign
  // becomes NOCALL.
  const StationConfig loaded = station.config;
  panel.SetUp1Click();
  FUZZ_CHECK(form.Text(Ctl::Memo2) == loaded.callsign, form.Text(Ctl::Memo2));
  panel.BitBtn1Click();
  CheckConfig(station.config);
  FUZZ_CHECK(station.config.callsign == (loaded.callsign.empty() ? "NOCALL" : loaded.callsign),
             station.config.callsign);
  if (IsPortItem(loaded.PttPort)) FUZZ_CHECK(station.config.PttPort == loaded.PttPort, station.config.PttPort);

  // Keys typed into Memo2 go in as Memo2KeyPress turns them, and OK stores
  // them with the port chosen.
  panel.SetUp1Click();
  form.SetText(Ctl::Memo2, "");
  std::string typed;
  for (char k : keys) {
    typed += panel.Memo2KeyPress(k);
    form.InsertText(Ctl::Memo2, typed.substr(typed.size() - 1));
  }
  FUZZ_CHECK(typed.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos, typed);
  form.SetItemIndex(Ctl::RadioGroup2, choice);
  form.warnings.clear();
  panel.BitBtn1Click();
  CheckConfig(station.config);
  if (!HasSpace(typed)) {
    FUZZ_CHECK(form.warnings.empty(), form.warnings.front());
    FUZZ_CHECK(station.config.callsign == (typed.empty() ? "NOCALL" : typed.substr(0, StationConfig::kMaxCallsign)),
               station.config.callsign);
    if (choice >= 0)
      FUZZ_CHECK(station.config.PttPort == kPortItems[static_cast<std::size_t>(choice)], station.config.PttPort);
  }
  return 0;
}
