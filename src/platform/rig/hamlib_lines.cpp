#include "platform/rig/hamlib_lines.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

namespace glacitype::rig {

namespace {

constexpr int kDummyModel = 1;       // Hamlib's dummy rig: carries a CM108 PTT alone
constexpr int kNetRigctlModel = 2;   // a rigctld on the network
constexpr unsigned kCrashAnswerSeconds = 1;
constexpr char kHamlib[] = "libhamlib.so.4";

// The program does not link Hamlib: its library, and the rig tables
// relocated when it is loaded, cost megabytes of memory that a station
// keying by a serial line never uses. These functions of it are looked up
// when a rig is first opened or the model list first asked for.
#define GLACITYPE_HAMLIB_FUNCTIONS(X)                                                          \
  X(rig_init) X(rig_cleanup) X(rig_open) X(rig_close) X(rig_set_conf) X(rig_token_lookup)      \
  X(rig_set_cache_timeout_ms) X(rig_set_ptt) X(rig_get_ptt) X(rig_get_freq) X(rig_set_debug)   \
  X(rigerror2) X(rig_load_all_backends) X(rig_list_foreach)

struct Hamlib {
#define GLACITYPE_HAMLIB_POINTER(name) decltype(&::name) name = nullptr;
  GLACITYPE_HAMLIB_FUNCTIONS(GLACITYPE_HAMLIB_POINTER)
#undef GLACITYPE_HAMLIB_POINTER
};

// Filled once, by LoadHamlib, before any rig is opened; the crash handler
// reads it as it is.
Hamlib hamlib;

// Loads Hamlib the first time; false, and why, if it is missing or lacks
// one of the functions.
bool LoadHamlib(std::string& error) {
  static const std::string failure = [] {
    void* library = ::dlopen(kHamlib, RTLD_NOW | RTLD_LOCAL);
    Hamlib found;
    bool all = library != nullptr;
#define GLACITYPE_HAMLIB_FIND(name) \
  all = all && (found.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)));
    GLACITYPE_HAMLIB_FUNCTIONS(GLACITYPE_HAMLIB_FIND)
#undef GLACITYPE_HAMLIB_FIND
    if (!all) {
      const std::string why = std::string("Hamlib (") + kHamlib + ") cannot be loaded: " + ::dlerror();
      if (library) ::dlclose(library);
      return why;
    }
    hamlib = found;
    hamlib.rig_set_debug(RIG_DEBUG_NONE);
    return std::string();
  }();
  error = failure;
  return failure.empty();
}

// The one rig open now, for the crash handler.
RIG* openRig = nullptr;
bool openIsNet = false;
bool openIsCm108 = false;
unsigned char cm108Off[5] = {};

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  return hamlib.rig_set_conf(rig, hamlib.rig_token_lookup(rig, name), value.c_str()) == RIG_OK;
}

// Hamlib 4.5 keeps the pointer that setlocale(LC_ALL, NULL) returns across
// a setlocale of its own, which frees it, unless the locale is "C" (a name
// that is never freed). Every call into Hamlib runs under "C", and the
// program's locale comes back after it. The name is kept in a fixed buffer:
// PTT is read once per block.
class CLocale {
 public:
  CLocale() {
    const char* name = std::setlocale(LC_ALL, nullptr);
    if (!name || std::strlen(name) >= saved_.size()) return;   // left as it is
    std::strcpy(saved_.data(), name);
    std::setlocale(LC_ALL, "C");
  }
  ~CLocale() {
    if (saved_[0]) std::setlocale(LC_ALL, saved_.data());
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;

 private:
  std::array<char, 1024> saved_{};
};

// The LineDrop of the open rig; fd is its port's descriptor.
void DropPtt(int fd) {
  if (openIsNet) {
    static const char kOff[] = "T 0\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, kOff, sizeof kOff - 1);
  } else if (openIsCm108) {
    [[maybe_unused]] const ssize_t n = ::write(fd, cm108Off, sizeof cm108Off);
  } else if (RIG* rig = openRig) {
    // Not signal-safe, but the process ends either way; the alarm ends it
    // if the rig never answers.
    ::alarm(kCrashAnswerSeconds);
    hamlib.rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF);
  }
}

}  // namespace

HamlibLines::HamlibLines(RigSetup setup) : setup_(std::move(setup)) {}

bool HamlibLines::Open(const std::string&, std::string& error) {
  Close();
  if (!LoadHamlib(error)) return false;
  RIG* rig = hamlib.rig_init(setup_.cm108 ? kDummyModel : setup_.model);
  if (!rig) {
    error = "Hamlib knows no rig model " + std::to_string(setup_.model);
    return false;
  }
  bool set = true;
  if (setup_.cm108) {
    set = SetConf(rig, "ptt_type", "CM108") && SetConf(rig, "ptt_bitnum", std::to_string(setup_.gpio - 1));
    if (!setup_.device.empty()) set = set && SetConf(rig, "ptt_pathname", setup_.device);
  } else {
    if (!setup_.device.empty()) set = SetConf(rig, "rig_pathname", setup_.device);
    if (setup_.speed > 0) set = set && SetConf(rig, "serial_speed", std::to_string(setup_.speed));
  }
  if (!set) {
    hamlib.rig_cleanup(rig);
    error = "the rig settings are not valid for this model";
    return false;
  }
  // Every read asks the rig itself, so a rig that is gone is noticed.
  hamlib.rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
  const CLocale c;
  if (const int code = hamlib.rig_open(rig); code != RIG_OK) {
    hamlib.rig_cleanup(rig);
    error = hamlib.rigerror2(code);
    return false;
  }
  rig_ = rig;
  if (ReadPtt() == serial::PttReading::Lost) {
    Close();
    error = "the rig does not answer";
    return false;
  }
  openRig = rig;
  openIsNet = !setup_.cm108 && setup_.model == kNetRigctlModel;
  openIsCm108 = setup_.cm108;
  const unsigned char mask = static_cast<unsigned char>(1u << (setup_.gpio - 1));
  cm108Off[3] = mask;   // report 0, then data 0 (pin low) under this pin's mask
  return true;
}

bool HamlibLines::SetRts(bool on) {
  if (!rig_) return false;
  const CLocale c;
  return hamlib.rig_set_ptt(rig_, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF) == RIG_OK;
}

serial::PttReading HamlibLines::ReadPtt() {
  if (!rig_) return serial::PttReading::Lost;
  // A CM108 pin cannot be read back, and some rigs cannot tell their PTT:
  // then only the frequency shows that the rig still answers.
  if (setup_.cm108) return serial::PttReading::Unknown;
  const CLocale c;
  if (!rig_->caps->get_ptt) {
    freq_t hz = 0;
    if (rig_->caps->get_freq && hamlib.rig_get_freq(rig_, RIG_VFO_CURR, &hz) != RIG_OK) return serial::PttReading::Lost;
    return serial::PttReading::Unknown;
  }
  ptt_t ptt = RIG_PTT_OFF;
  if (hamlib.rig_get_ptt(rig_, RIG_VFO_CURR, &ptt) != RIG_OK) return serial::PttReading::Lost;
  return ptt == RIG_PTT_OFF ? serial::PttReading::Off : serial::PttReading::On;
}

double HamlibLines::ReadFrequency() {
  freq_t hz = 0;
  if (!rig_ || setup_.cm108 || !rig_->caps->get_freq) return 0;
  const CLocale c;
  return hamlib.rig_get_freq(rig_, RIG_VFO_CURR, &hz) == RIG_OK ? hz : 0;
}

void HamlibLines::Close() {
  if (!rig_) return;
  if (openRig == rig_) openRig = nullptr;
  const CLocale c;
  hamlib.rig_set_ptt(rig_, RIG_VFO_CURR, RIG_PTT_OFF);
  hamlib.rig_close(rig_);
  hamlib.rig_cleanup(rig_);
  rig_ = nullptr;
}

serial::LineDrop HamlibLines::EmergencyDrop() const {
  if (!rig_) return {};
  return {DropPtt, setup_.cm108 ? rig_->state.pttport.fd : rig_->state.rigport.fd};
}

std::vector<RigModel> ListRigModels() {
  std::vector<RigModel> models;
  if (std::string error; !LoadHamlib(error)) return models;
  static const int loaded = hamlib.rig_load_all_backends();
  (void)loaded;
  hamlib.rig_list_foreach(
      [](const rig_caps* caps, rig_ptr_t data) {
        static_cast<std::vector<RigModel>*>(data)->push_back(
            {static_cast<int>(caps->rig_model), caps->mfg_name, caps->model_name});
        return 1;   // go on
      },
      &models);
  std::sort(models.begin(), models.end(), [](const RigModel& a, const RigModel& b) {
    return a.maker != b.maker ? a.maker < b.maker : a.name < b.name;
  });
  return models;
}

}  // namespace glacitype::rig
