/*
 * Turns the argument list of the window program into either a set of options to run with or
 * another action: help, version, the device list, or an error with its message. Checks run in a
 * fixed order and the first failure ends the parse, so one message is reported at a time. Values
 * are tested here, before a device or port is opened. The settings file is merged in a second
 * step, which reads the options and radio overrides the parse has stored and so has to follow it.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

#include "platform/wave/wav_file.h"

namespace glacitype {

namespace {

// Files played in faster than this would outrun the receive step.
constexpr double kMaxRxSpeed = 1000.0;   // times real time
// A path of exactly 255 passes and one of 256 is refused, measured after conversion to the local
// 8-bit encoding.
constexpr std::size_t kMaxDevicePath = 255;   // characters

// Starts from a fresh CommandLine, so options already stored when a later check fails do not reach
// the caller.
CommandLine Fail(std::string message) {
  CommandLine result;
  result.action = CommandLineAction::Error;
  result.message = std::move(message);
  return result;
}

std::string Std(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A file the program is to write: its folder must exist and be writable.
bool WritableTarget(const QString& path, std::string& error) {
  // The target itself need not exist yet, and an existing file is accepted.
  const QFileInfo info(path);
  if (info.isDir()) {
    error = "is a folder";
    return false;
  }
  // absolutePath resolves a bare name against the current directory: for "out.wav" the folder
  // tested is the one the program was started in.
  const QFileInfo folder(info.absolutePath());
  if (!folder.isDir()) {
    error = "its folder does not exist";
    return false;
  }
  if (!folder.isWritable()) {
    error = "its folder is not writable";
    return false;
  }
  return true;
}

}  // namespace

// Help and version are answered before the remaining arguments are looked at, so they work beside
// a value that would be refused. An option the parser does not know still fails first, even next
// to --help.
CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Glacitype: a transceiver for a very slow Hellschreiber text mode.\n"
      "Headless commands: glacitype send|ident|analyse|render|grab ... (run one alone for its usage).\n"
      "Unattended station: glacitype station [--config FILE] [options] (glacitype station --help).");
  // Qt's window options come with a single dash and a value.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption list("list-audio-devices", "List the sound devices and exit.");
  const QCommandLineOption input("input-device", "Capture from the sound device whose name or id contains NAME.", "NAME");
  const QCommandLineOption output("output-device", "Play into the sound device whose name or id contains NAME.", "NAME");
  const QCommandLineOption rxFile("rx-file", "Receive from FILE.wav (11025 Hz mono 16-bit) in place of the sound card.", "FILE.wav");
  const QCommandLineOption rxSpeed("rx-speed", "Play --rx-file in N times faster than real time.", "N");
  const QCommandLineOption txFile("tx-file", "Transmit into FILE.wav in place of the sound card.", "FILE.wav");
  const QCommandLineOption com("com", "Use serial DEVICE for the port NAME (COM1 to COM4); may be repeated.", "NAME=DEVICE");
  const QCommandLineOption demo("demo", "Run the demonstration.");
  const QCommandLineOption ptt("ptt", "Key the transmitter by the serial lines, the rig's CAT command or a CM108 GPIO.", "serial|cat|cm108");
  const QCommandLineOption rig("rig", "Hamlib's rig model number (2: rigctld on the network).", "MODEL");
  const QCommandLineOption rigDevice("rig-device", "The rig's serial device or host:port; for cm108 the hidraw device.", "DEV");
  const QCommandLineOption rigSpeed("rig-speed", "The rig's serial speed in baud.", "N");
  const QCommandLineOption invertRts("invert-rts", "PTT is on while RTS is low.");
  const QCommandLineOption invertDtr("invert-dtr", "The key is on while DTR is low.");
  const QCommandLineOption http("http", "Serve the read-only station page on ADDRESS:PORT (for example 127.0.0.1:8073).", "ADDRESS:PORT");
  const QCommandLineOption onGrab("on-grab", "Run PROGRAM with the path of every automatic grab (no shell).", "PROGRAM");
  for (const auto& o : {list, input, output, rxFile, rxSpeed, txFile, com, demo, ptt, rig, rigDevice,
                        rigSpeed, invertRts, invertDtr, http, onGrab})
    parser.addOption(o);
  // Declared only so that the parser accepts them; their values are not read here. Each takes a
  // value, so in "-platform offscreen" the second word belongs to the option and is not left over
  // as a stray argument.
  for (const char* qtOption : {"platform", "platformtheme", "platformpluginpath", "geometry",
                               "qwindowgeometry", "display", "style", "stylesheet"}) {
    QCommandLineOption hidden(qtOption, "", "value");
    hidden.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(hidden);
  }
  // Kept out of the loop above because it takes no value; declared like the others it would
  // swallow the next argument.
  QCommandLineOption reverse("reverse");
  reverse.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(reverse);

  // parse() hands a failure back, where process() would print it and exit by itself; the caller
  // decides what to do with the message.
  if (!parser.parse(arguments)) return Fail(Std(parser.errorText()));
  CommandLine result;
  if (parser.isSet(help)) {
    result.action = CommandLineAction::Help;
    // The usage line names the program as installed, not the path it was
    // started by.
    QString text = parser.helpText();
    // For "Usage: ./build/glacitype [options]" the prefix is 7 characters and end is 24, so the 17
    // characters between them are replaced. If the line is worded otherwise, indexOf gives -1 or
    // the prefix differs, and the text stays as it is.
    const QString usage = "Usage: ";
    const qsizetype end = text.indexOf(" [options]");
    if (text.startsWith(usage) && end > usage.size()) text.replace(usage.size(), end - usage.size(), "glacitype");
    result.message = Std(text);
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLineAction::Version;
    return result;
  }
  // A stray word is refused rather than ignored. This comes before the device list, so
  // "--list-audio-devices foo" is an error.
  if (!parser.positionalArguments().isEmpty())
    return Fail("unexpected argument '" + Std(parser.positionalArguments().first()) + "'");
  if (parser.isSet(list)) {
    result.action = CommandLineAction::ListAudioDevices;
    return result;
  }

  Options& o = result.options;
  // value() is empty both for an option not given and for one given an empty value. The isSet
  // tests below tell the two apart, so that "--http=" is refused and a missing --http is not.
  o.inputDevice = Std(parser.value(input));
  o.outputDevice = Std(parser.value(output));
  o.rxFile = Std(parser.value(rxFile));
  o.txFile = Std(parser.value(txFile));
  o.demo = parser.isSet(demo);
  o.http = Std(parser.value(http));
  if (parser.isSet(http) && o.http.empty()) return Fail("--http needs ADDRESS:PORT");
  o.onGrab = Std(parser.value(onGrab));
  if (parser.isSet(onGrab) && o.onGrab.empty()) return Fail("--on-grab needs a PROGRAM");
  if (parser.isSet(input) && o.inputDevice.empty()) return Fail("--input-device needs a NAME");
  if (parser.isSet(output) && o.outputDevice.empty()) return Fail("--output-device needs a NAME");
  // A file stands in for the sound card in one direction only, so just the pair for the same
  // direction conflicts; --rx-file with --output-device is accepted.
  if (parser.isSet(rxFile) && parser.isSet(input))
    return Fail("--rx-file and --input-device cannot be used together");
  if (parser.isSet(txFile) && parser.isSet(output))
    return Fail("--tx-file and --output-device cannot be used together");

  if (parser.isSet(rxSpeed)) {
    if (!parser.isSet(rxFile)) return Fail("--rx-speed needs --rx-file");
    bool ok = false;
    const double speed = parser.value(rxSpeed).toDouble(&ok);
    if (!ok || !std::isfinite(speed) || speed <= 0.0 || speed > kMaxRxSpeed)
      return Fail("--rx-speed " + Std(parser.value(rxSpeed)) +
                  ": not a number above 0 and at most 1000");
    o.rxSpeed = speed;
  }
  if (parser.isSet(rxFile)) {
    std::string error;
    if (o.rxFile.empty()) return Fail("--rx-file needs a FILE.wav");
    std::string notice;
    // An error stops the start, while a notice is only printed and the file is still used.
    if (!wave::CheckWav(o.rxFile, error, &notice)) return Fail("--rx-file: " + error);
    if (!notice.empty()) std::fprintf(stderr, "glacitype: --rx-file: %s\n", notice.c_str());
  }
  if (parser.isSet(txFile)) {
    std::string error;
    if (o.txFile.empty()) return Fail("--tx-file needs a FILE.wav");
    // Takes the QString as given rather than the converted o.txFile, so the check does not depend
    // on the round trip through the local encoding.
    if (!WritableTarget(parser.value(txFile), error))
      return Fail("--tx-file " + o.txFile + ": " + error);
  }
  for (const QString& value : parser.values(com)) {
    // Splits at the first '=', so a later one stays in the device path. "COM2=/dev/ttyUSB0" has eq
    // 4, giving "COM2" and the text from position 5. With no '=' eq is -1, and the test below
    // refuses the value before the name is used.
    const qsizetype eq = value.indexOf('=');
    const QString name = value.left(eq);
    const QString device = eq < 0 ? QString() : value.mid(eq + 1);
    if (eq < 0 || device.isEmpty())
      return Fail("--com " + Std(value) + ": expected NAME=DEVICE, for example COM2=/dev/ttyUSB0");
    // The comparison is case-sensitive: "com2" is refused.
    if (name != "COM1" && name != "COM2" && name != "COM3" && name != "COM4")
      return Fail("--com " + Std(value) + ": NAME must be COM1, COM2, COM3 or COM4");
    if (Std(device).size() > kMaxDevicePath)
      return Fail("--com " + Std(name) + ": the device path is longer than 255 characters");
    // Entries keep the order of the command line, and a name given twice is stored twice.
    o.comPorts.emplace_back(Std(name), Std(device));
  }

  RadioOverrides& r = o.radioOverrides;
  if (parser.isSet(ptt)) {
    r.ptt = ParsePttMethod(Std(parser.value(ptt)));
    if (!r.ptt) return Fail("--ptt " + Std(parser.value(ptt)) + ": must be serial, cat or cm108");
  }
  // Stores the number only if the whole text is an int of at least min, and otherwise leaves into
  // untouched. "12x", an overflowing value and, with min 1, "0" all return false.
  auto number = [&](const QCommandLineOption& option, int min, std::optional<int>& into) {
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    if (ok && n >= min) into = n;
    return ok && n >= min;
  };
  // The isSet test has to come first: number() would fail on the empty value of an option that was
  // not given.
  if (parser.isSet(rig) && !number(rig, 1, r.rigModel))
    return Fail("--rig " + Std(parser.value(rig)) + ": not a rig model number (see rigctl -l)");
  if (parser.isSet(rigSpeed) && !number(rigSpeed, 1, r.rigSpeed))
    return Fail("--rig-speed " + Std(parser.value(rigSpeed)) + ": not a speed in baud");
  if (parser.isSet(rigDevice)) {
    r.rigDevice = Std(parser.value(rigDevice));
    if (r.rigDevice->empty()) return Fail("--rig-device needs a DEV");
  }
  r.invertRts = parser.isSet(invertRts);
  r.invertDtr = parser.isSet(invertDtr);
  return result;
}

// Merges the settings file with what the command line asked for. An empty device name means the
// option was not given, since the parse refuses an empty one, and so does not become an override.
// Meant for one call per Options: the merged names are written back below, and a second call would
// take them for names from the command line.
void ApplySettingsFile(Options& o, const RadioSettings& file) {
  // A copy, so that o.radioOverrides stays as the parse left it.
  RadioOverrides overrides = o.radioOverrides;
  if (!o.inputDevice.empty()) overrides.inputDevice = o.inputDevice;
  if (!o.outputDevice.empty()) overrides.outputDevice = o.outputDevice;
  o.radio = ApplyOverrides(file, overrides);
  // Written back so that the names in o and in o.radio agree, whichever of the two a caller reads.
  o.inputDevice = o.radio.inputDevice;
  o.outputDevice = o.radio.outputDevice;
}

}  // namespace glacitype
