// The main window Form1: every control, menu item, panel and timer of the
// program's one window, the handlers that answer them, the operating-mode
// switches of View Recording and the focus rule. Everything the subsystems
// do to the window goes through the Form interface, so they never see a
// widget. Texts cross that interface as 8-bit Latin-1.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device_set.h"
#include "app/options.h"
#include "common/form.h"
#include "common/station.h"
#include "grab/grab_schedule.h"

class QAction;
class QButtonGroup;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace glacitype {
class SwitchedLines;
struct RadioSettings;
class PixelSurface;
class PictureBox;
class PanelFrame;
class RadioGroupBox;
class Program;
}  // namespace glacitype

class TForm1 : public QMainWindow, public glacitype::Form {
  Q_OBJECT

 public:
  using Ctl = glacitype::Ctl;
  using Tmr = glacitype::Tmr;

  // devices: the sound, serial and clock devices of the run; by default
  // those the options choose.
  explicit TForm1(const glacitype::Options& options = {},
                  std::unique_ptr<glacitype::DeviceSet> devices = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // Form
  void SetEnabled(Ctl c, bool on) override;
  bool Enabled(Ctl c) const override;
  void SetVisible(Ctl c, bool on) override;
  bool Visible(Ctl c) const override;
  void FocusControl(Ctl c) override;
  void SetTimer(Tmr t, bool on) override;
  bool TimerEnabled(Tmr t) const override;
  void Warning(const std::string& text) override;
  std::string Text(Ctl c) const override;
  void SetText(Ctl c, const std::string& text) override;
  void InsertText(Ctl c, const std::string& text) override;
  int TakeFirstCharacter(Ctl c) override;
  void SetColour(Ctl c, std::uint32_t colour) override;
  int ItemIndex(Ctl c) const override;
  void SetItemIndex(Ctl c, int index) override;
  void SetExtraItem(Ctl c, const std::string& caption) override;
  int Position(Ctl c) const override;
  void Repaint(Ctl c) override;
  std::optional<std::string> OpenTextFile() override;

  glacitype::Station& station() { return station_; }
  const glacitype::Station& station() const { return station_; }
  const glacitype::Options& options() const { return options_; }
  // The program below the window: its subsystems and devices.
  glacitype::Program& program() { return *program_; }
  glacitype::DeviceSet& devices() { return *devices_; }

  // Image1, Image2 or Image3 paints this surface 1:1; the surface is owned
  // by the subsystem that draws it and must outlive the window.
  void AttachPicture(Ctl c, glacitype::PixelSurface* surface);
  // The capture completion calls this after raising BlockReady: the
  // receive poll only runs while a block is waiting, so an idle station
  // costs nothing.
  void ArmReceivePoll();



  // For tests and for the parts of the program that need the widget itself.
  QWidget* Widget(Ctl c) const;   // null for menu items
  QAction* Action(Ctl c) const;   // menus and menu items only
  QTimer* Timer(Tmr t) const;
  static const char* ControlName(Ctl c);

  // Every warning shown, in order, and observers told of each one.
  const std::vector<std::string>& shownWarnings() const { return shownWarnings_; }
  void AddWarningObserver(std::function<void(const std::string&)> observer);
  // Replaces the file dialog (tests, scripted runs); null restores it.
  void SetOpenTextFileSource(std::function<std::optional<std::string>()> source);
  // Replaces the "Save Picture..." dialog likewise.
  void SetSavePictureTarget(std::function<std::optional<std::string>()> target);
  // The recording's time ruler above Image1; shown only while the viewer's
  // picture has times (store.json).
  QWidget* ViewerTimes() const;
  // The grab settings as the settings file holds them.
  const glacitype::GrabSettings& grabSettings() const { return grabSettings_; }

  // Handlers, named after the control and its event.
  void FormActivate();
  void Exit1Click();
  void Memo1KeyPress(char& Key);
  void Memo2KeyPress(char& Key);
  void Edit13KeyPress(char& Key);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void Button12Click();
  void TrackBar1Change();
  void TrackBar2Change();
  void TrackBar3Change();
  void RadioGroup1Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void SendFile2Click();
  void SetUp1Click();
  void SetUpRecording1Click();
  void SetUpRecordingStopTime1Click();
  void PlayRecording1Click();
  void SetUPBeaconStartTime1Click();
  void SetUpBeaconStopTime1Click();
  void SavePicture1Click();   // File > "Save Picture..." (Ctrl+S)
  void Grabs1Click();         // File > "Grabs..."

  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  // "Radio and Sound..." in the File menu.
  void RadioAndSound1Click();

  // The rig's dial frequency as the title shows it ("137.500 kHz"), read
  // once a minute while PTT goes by CAT; empty when unknown.
  const std::string& DialFrequency() const { return dialFrequency_; }
  void ReadDialFrequency();
  // PTT by `radio` from now on: the port is closed (its lines dropped),
  // the backend replaced and the port opened again by Set Up's rule.
  // "Test PTT" keys it for two seconds and returns what the rig said.
  void UseRadioSettings(const glacitype::RadioSettings& radio);
  std::string TestPtt(const glacitype::RadioSettings& radio);

 signals:
  // The window has closed; the program ends (even with message boxes open).
  void closed();

 protected:
  // The start-up sequence, run by the first activation only.
  virtual void StartUp();
  // Runs once when the window closes (by "E&xit", the frame or a signal).
  virtual void Release();

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  static constexpr std::size_t kControls = static_cast<std::size_t>(Ctl::Count);
  static constexpr std::size_t kTimers = 5;

  void BuildControls();
  void BuildMenu();
  void BuildTimers();
  void SetTabOrder();
  void ConnectHandlers();
  void Register(Ctl c, QWidget* w, const QString& accessibleName);
  QLabel* MakeLabel(QWidget* parent, Ctl c, const char* caption, int x, int y);
  QPushButton* MakeButton(QWidget* parent, Ctl c, const char* caption, int x, int y, int w, int h);
  QLineEdit* MakeEdit(QWidget* parent, Ctl c, const char* name, int x, int y, int w, int h,
                      int maxLength = 0);
  QSlider* MakeTrackBar(Ctl c, const char* name, int x, int y, int w, int h, bool vertical,
                        int min, int max, int position, int tickInterval);
  QPushButton* MakeBitBtn(QWidget* parent, Ctl c, bool ok, int x, int y, int w, int h);
  glacitype::PanelFrame* MakePanel(Ctl c, const char* name, int x, int y, int w, int h);
  void ApplyTimer2();
  void LoadGrabSettings();
  void BuildViewerTimes();
  void ShowViewerTimes();
  void ApplyGrabSettings(const glacitype::GrabSettings& settings);
  void ShowPttNote();
  bool KeyThroughHandler(QWidget* box, QKeyEvent* key);
  bool DialogKey(QWidget* target, QKeyEvent* key);

  glacitype::Options options_;
  glacitype::Station station_;
  std::unique_ptr<glacitype::DeviceSet> devices_;
  std::unique_ptr<glacitype::SwitchedLines> lines_;
  QTimer* dialTimer_ = nullptr;
  QLabel* pttNote_ = nullptr;   // in Set Up: with a rig's PTT there is no keying line
  std::string dialFrequency_;
  double dialHz_ = 0;   // 0: unknown
  std::unique_ptr<glacitype::Program> program_;
  std::array<QWidget*, kControls> widgets_{};
  std::array<QAction*, kControls> actions_{};
  std::array<QTimer*, kTimers> timers_{};
  std::array<bool, kTimers> timerOn_{};
  std::array<glacitype::PictureBox*, 3> pictures_{};
  glacitype::RadioGroupBox* radioGroup1_ = nullptr;
  glacitype::RadioGroupBox* radioGroup2_ = nullptr;
  std::vector<std::string> shownWarnings_;
  std::vector<std::function<void(const std::string&)>> warningObservers_;
  std::vector<QPointer<QWidget>> openBoxes_;
  std::function<std::optional<std::string>()> openTextFileSource_;
  std::function<std::optional<std::string>()> savePictureTarget_;
  glacitype::GrabSettings grabSettings_;
  glacitype::PictureBox* viewerTimes_ = nullptr;   // the recording's time ruler
  bool formActivated_ = false;
  bool released_ = false;
  bool reentrantKey_ = false;
  // Memo1 holds a line break as one separator where its text has CR LF: the
  // refill takes the CR first and leaves the break until the LF is taken.
  bool lineBreakHalfTaken_ = false;
};
