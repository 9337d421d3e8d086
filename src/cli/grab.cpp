/*
 * Turns a recording or a live sound input into grab pictures without a window. RunGrab settles
 * arguments, callsign and folder, then gives one HeadlessGrabber to GrabWav or GrabLive, which
 * feed it a block and a UTC time at once. The grabber passes the block to the receiver, asks the
 * schedule whether a grab is due and has it written. The schedule reports back through log lines,
 * from which Log sets the `failure` and `wrote` that decide how the run ends. A live run also
 * shares a pipe between the signal handler and the event loop.
 */
#include "cli/grab.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <sndfile.h>

#include "audio/audio_input.h"
#include "common/audio_block.h"
#include "common/memory_form.h"
#include "common/station.h"
#include "config/station_config_file.h"
#include "grab/column_times.h"
#include "grab/grab_picture.h"
#include "grab/grab_schedule.h"
#include "platform/clock/date_time.h"
#include "platform/clock/system_clock.h"
#include "platform/wave/soundcard_wave.h"
#include "platform/wave/wav_file.h"
#include "rx/receiver.h"
#include "settings/grab_settings.h"

namespace glacitype {

namespace {

constexpr const char* kUsage =
    "usage: glacitype grab IN.wav|--input-device NAME [--every MIN] -o DIR "
    "[--start YYYY-MM-DDTHH:MM:SSZ] [--callsign CALL]";
constexpr const char* kSpeedCaption = "2 Chars/min";   // Speed item 0, as at start-up

int Fail(const std::string& message) {
  std::fprintf(stderr, "glacitype grab: %s\n", message.c_str());
  return 2;
}

// Nothing is ever run after a grab here.
class NoCommand : public GrabCommand {
 public:
  bool Running() const override { return false; }
  void Start(const std::string&, const std::string&) override {}
};

// After Parse exactly one of wav and device is non-empty, and start is set only with wav. An empty
// callsign means none was given; RunGrab fills it in before the grabber is built.
struct GrabArgs {
  std::string wav;
  std::string device;
  std::string folder;
  std::string callsign;
  int every = 10;
  std::optional<TimeStamp> start;
};

std::optional<int> Whole(const std::string& text, int lo, int hi) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must use up the whole text: for "10m" from_chars stops at the m, so end falls short
  // and the text is refused. A value too big for int comes back in ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    return std::nullopt;
  return v;
}

// "YYYY-MM-DDTHH:MM:SSZ", UTC.
std::optional<TimeStamp> ParseStart(const std::string& text) {
  // The length is tested first, so the fixed positions read here and the substr calls below stay
  // inside the text.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  const auto y = Whole(text.substr(0, 4), kFirstYear, kLastYear), mo = Whole(text.substr(5, 2), 1, 12),
             d = Whole(text.substr(8, 2), 1, 31), h = Whole(text.substr(11, 2), 0, 23),
             mi = Whole(text.substr(14, 2), 0, 59), s = Whole(text.substr(17, 2), 0, 59);
  // The day range above goes to 31 for every month, so 30 February gets this far and needs the
  // check of the whole date.
  if (!y || !mo || !d || !h || !mi || !s || !IsValidDate(*y, *mo, *d)) return std::nullopt;
  return ToTimeStamp({*y, *mo, *d, *h, *mi, *s, 0});
}

// One pass over the words, where ++i consumes an option's value. An option that may appear once,
// such as -o, fails its own condition when repeated or given an empty value and drops to the last
// branch as unexpected. For --every and --start the last one given counts.
std::optional<GrabArgs> Parse(const std::vector<std::string>& args, std::string& error) {
  GrabArgs g;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--every" || a == "-o" || a == "--input-device" || a == "--start" ||
                            a == "--callsign";
    // Checked before the branches, which read args[i + 1] without a test of their own.
    if (takesValue && i + 1 >= args.size()) {
      error = a + " needs a value; " + kUsage;
      return std::nullopt;
    }
    if (a == "--every") {
      const auto v = Whole(args[++i], kMinGrabInterval, kMaxGrabInterval);
      if (!v) { error = "--every takes whole minutes from 1 to 1440, not '" + args[i] + "'"; return std::nullopt; }
      g.every = *v;
    } else if (a == "-o" && g.folder.empty() && !args[i + 1].empty()) {
      g.folder = args[++i];
    } else if (a == "--input-device" && g.device.empty() && !args[i + 1].empty()) {
      g.device = args[++i];
    } else if (a == "--start") {
      g.start = ParseStart(args[++i]);
      if (!g.start) { error = "--start takes a UTC time like 2026-12-22T07:00:00Z, not '" + args[i] + "'"; return std::nullopt; }
    } else if (a == "--callsign" && g.callsign.empty() && !args[i + 1].empty()) {
      g.callsign = args[++i];
    } else if (!a.empty() && a[0] != '-' && g.wav.empty()) {
      g.wav = a;
    } else {
      error = "unexpected argument '" + a + "'; " + kUsage;
      return std::nullopt;
    }
  }
  // The two empty() results are equal when both inputs are given or neither is, and both cases are
  // refused.
  if (g.folder.empty() || g.wav.empty() == g.device.empty()) {
    error = kUsage;
    return std::nullopt;
  }
  if (!g.device.empty() && g.start) {
    error = "--start is for a WAV file; the sound card's blocks carry the clock's time";
    return std::nullopt;
  }
  return g;
}

// The receiver and the grab schedule of the window, on a form in memory.
struct HeadlessGrabber {
  explicit HeadlessGrabber(const GrabArgs& a) {
    facts.callsign = a.callsign;
    facts.speed = kSpeedCaption;
    // The window's controls at start-up: Sensitivity 50, Speed item 0.
    form.positions[Ctl::TrackBar1] = 50;
    form.SetItemIndex(Ctl::RadioGroup1, 0);
    rx->ConfigureAnalyser({});
    rx->StartupDisplays();
    GrabSettings s;
    s.automatic = true;
    s.intervalMinutes = a.every;
    s.folder = a.folder;
    schedule.Configure(s);
  }
  // One block captured at t; false once a grab could not be written.
  bool Receive(const AudioBlock& block, TimeStamp t) {
    // The receiver takes the block before the schedule is asked, so a grab due at t is drawn from
    // a state that already includes this block.
    rx->ReceiveStep(block, nullptr, t);
    if (schedule.Due(t)) schedule.Write(TakeGrab(*rx, facts, t), facts.callsign, t);
    return failure.empty();
  }
  // Reads the outcome of a grab from the schedule's wording, so these two prefixes must match its
  // log lines exactly. rfind with position 0 is a starts-with test: "Grab written: a.png" prints
  // "a.png". Other lines are dropped. failure is never cleared, so after one failed grab Receive
  // keeps returning false.
  void Log(const std::string& line) {
    static const std::string kWritten = "Grab written: ";
    if (line.rfind(kWritten, 0) == 0) {
      wrote = true;
      std::printf("%s\n", line.substr(kWritten.size()).c_str());
      // Standard output to a pipe or file is buffered in full; the flush lets a reader see each
      // path at once.
      std::fflush(stdout);
    } else if (line.rfind("Grab not written: ", 0) == 0) {
      failure = line;
    }
  }

  MemoryForm form;
  Station station;
  // Members are built in the order declared: form and station must stand before rx, and command
  // before schedule, which refer to them.
  std::unique_ptr<Receiver> rx = std::make_unique<Receiver>(form, station);
  GrabFacts facts;
  NoCommand command;
  // The callback holds this, so the grabber has to stay where it was built; it is passed on by
  // reference only.
  GrabSchedule schedule{command, [this](const std::string& line) { Log(line); }};
  std::string failure;
  bool wrote = false;
};

int GrabWav(const GrabArgs& a, HeadlessGrabber& grabber) {
  SF_INFO info{};
  std::string error;
  SNDFILE* wav = wave::OpenWav(a.wav, info, error);
  if (!wav) return Fail(error);
  const TimeStamp start = a.start ? *a.start : UtcClock().Now();
  AudioBlock block;
  bool ok = true;
  // ok is tested before the read, so a failed grab ends the run without another block. A short
  // read ends it too, leaving out the tail: ten minutes are 6615000 samples, which is 1614 whole
  // blocks and 4056 samples that are not received.
  for (std::int64_t n = 0; ok && sf_read_short(wav, block.data(), kBlockSamples) == kBlockSamples; ++n)
    ok = grabber.Receive(block, BlockTime(start, n));
  sf_close(wav);
  if (!ok) return Fail(grabber.failure);
  // Not a failure, but an empty folder must not pass for success unexplained.
  if (!grabber.wrote)
    std::fprintf(stderr,
                 "glacitype grab: no grab written: the file's blocks reach no %d-minute mark of UTC after "
                 "their start\n",
                 a.every);
  return 0;
}

// SIGINT and SIGTERM end a live grab: the handler only writes a byte into
// a pipe, whose reader on the event loop quits it.
int stopPipe[2] = {-1, -1};

// Runs between any two instructions of the program, so it keeps to write, which is allowed in a
// signal handler, and restores errno for the code it interrupted.
extern "C" void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // The result can be ignored: if the pipe is full, a byte is already waiting there to stop the
  // loop.
  [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
  errno = saved;
}

void HandleStopSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The sound card's blocks as they come, until the stop pipe is written.
int ReceiveLive(const GrabArgs& a, HeadlessGrabber& grabber) {
  int argc = 1;
  char name[] = "glacitype";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  wave::SoundcardWaveIn device(a.device);
  AudioInput input(device, grabber.station);
  const UtcClock clock;
  // BlockReady goes back to 0 only after Receive has finished with the captured block. exit(2)
  // does not leave the handler; it makes exec return 2 once control is back in the event loop.
  input.SetBlockReadyHandler([&] {
    if (!grabber.Receive(input.CaptureBlock(), clock.Now())) QCoreApplication::exit(2);
    grabber.station.BlockReady = 0;
  });
  if (!input.OpenAudioInput(kSampleRate))
    return Fail("cannot open the sound input \"" + a.device + "\": " + device.Error());
  // The byte stays in the pipe until read, so a signal that came while the device was opening
  // still fires this notifier as soon as exec runs.
  QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  const int rc = QCoreApplication::exec();
  input.CloseAudioInput();
  // quit gives 0 for a stop by signal; the other way out is exit(2), taken after Log has filled in
  // failure.
  return rc == 0 ? 0 : Fail(grabber.failure);
}

int GrabLive(const GrabArgs& a, HeadlessGrabber& grabber) {
  // Runs until SIGINT or SIGTERM, caught from the start so that a stop
  // while the device opens ends the run the same way; every grab is whole
  // on disk when written.
  if (pipe(stopPipe) != 0) return Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  // Without this a write to a full pipe would block inside the signal handler.
  for (int fd : stopPipe) fcntl(fd, F_SETFL, O_NONBLOCK);
  HandleStopSignals(OnStopSignal);
  const int rc = ReceiveLive(a, grabber);
  // The default action comes back before the pipe is closed, so the handler cannot write to a
  // closed or reused descriptor.
  HandleStopSignals(SIG_DFL);
  for (int& fd : stopPipe) {
    close(fd);
    fd = -1;
  }
  return rc;
}

}  // namespace

int RunGrab(const std::vector<std::string>& args) {
  std::string error;
  auto a = Parse(args, error);
  if (!a) return Fail(error);
  // The recording is checked before the folder is made, so a bad file leaves no new folder behind.
  if (!a->wav.empty() && !wave::CheckWav(a->wav, error)) return Fail(error);
  if (a->callsign.empty()) {
    // The station's callsign, as the window reads it from the working folder.
    StationConfig config;
    ReadStationConfig(kConfigFileName, config);
    a->callsign = config.callsign.empty() ? kNoCallsign : config.callsign;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  // True only if this run created the folder, so that a folder that was already there is not
  // removed after a failure.
  const bool made = !fs::exists(a->folder, ec) && fs::create_directories(a->folder, ec);
  if (!fs::is_directory(a->folder, ec)) return Fail(a->folder + ": not a folder that can be made");
  HeadlessGrabber grabber(*a);
  const int rc = a->wav.empty() ? GrabLive(*a, grabber) : GrabWav(*a, grabber);
  // A folder made for nothing goes again (remove takes only an empty one).
  if (rc != 0 && made) fs::remove(a->folder, ec);
  return rc;
}

}  // namespace glacitype
