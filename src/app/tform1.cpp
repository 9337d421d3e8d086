/*
 * Builds the main window from Qt widgets and implements on them the Form calls through which
 * Program works. Each control is entered in a table under its Ctl number, widgets in one and menu
 * entries in another, and the getters and setters look there and act by the kind of widget found.
 * Input takes the other way: signals, timers and the key filter call the window's handlers. The
 * constructor builds controls and timers first, then connects them, and creates Program last,
 * because Program works on the finished form. Text crosses this border as one Latin-1 byte per
 * character.
 */
#include "app/tform1.h"

#include "app/program.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <iterator>

#include "app/form_widgets.h"
#include "app/radio_dialog.h"
#include "app/switched_lines.h"
#include "app/transmit_box.h"
#include "tx/text_codes.h"

using glacitype::Ctl;
using glacitype::Tmr;

namespace {

const char* const kCaption = "Orvane Glacitype Program";
constexpr int kStartWithoutActivationMs = 1000;

// Colour values 0x00BBGGRR.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kYellow = 0x00FFFF;
// The title bar colour of an active window: navy, as the classic desktop has it.
constexpr std::uint32_t kActiveCaption = 0x800000;

constexpr int kEditHeight = 21;   // pixels, a one-line box in the form's font
// The window's font: Liberation Sans, the classic desktop's sans in its
// metrics, at a size where every caption and the longest schedule text fit
// their controls as designed (at 11 pixels the schedule boxes cut the hour).
const char* const kFontFamily = "Liberation Sans";
constexpr int kFontPixels = 10;
constexpr int kRulerPixels = 11;  // the channel ruler's "A2000", 11 pixels a line

// Names of the controls in the form, in the order of Ctl.
constexpr const char* kNames[] = {
    "Form1", "Image1", "Image2", "Image3", "Label1", "Label2", "Label3", "Label4", "Label5",
    "Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Label12", "Label13",
    "Label14", "Label15", "Label16", "Label17", "Label18", "Label19", "Label20", "Label21",
    "Label22", "Label23", "Label24", "Label25", "Label26", "Label27", "Label28", "Label29",
    "Label30", "Label31", "Label32", "Label33", "Label34", "Label35", "Label36", "Label37",
    "Label38", "Label39", "Label40", "Label41", "Label42", "Label43", "Label44", "Label45",
    "Label46", "Label47", "Label48", "Memo1", "Memo2", "Edit1", "Edit2", "Edit3", "Edit4",
    "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12", "Edit13",
    "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8",
    "Button9", "Button10", "Button11", "Button12", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4",
    "BitBtn5", "TrackBar1", "TrackBar2", "TrackBar3", "RadioGroup1", "RadioGroup2", "Panel1",
    "Panel2", "Panel3", "Panel4", "Panel5", "Panel6", "Panel7", "File1", "SendFile2", "Exit1",
    "SetUp1", "Recording1", "SetUpRecording1", "SetUpRecordingStopTime1", "PlayRecording1",
    "Beaconing1", "SetUPBeaconStartTime1", "SetUpBeaconStopTime1",
};
// Catches a missing or extra name but not a swapped one, so a new control must take the same place
// here as in Ctl.
static_assert(std::size(kNames) == static_cast<std::size_t>(Ctl::Count));

std::size_t Index(Ctl c) { return static_cast<std::size_t>(c); }
std::size_t Index(Tmr t) { return static_cast<std::size_t>(t); }

// Works only while the numbered controls stand next to each other in Ctl: Label10 plus 24 is
// Label34.
Ctl Offset(Ctl first, int n) { return static_cast<Ctl>(static_cast<int>(first) + n); }

// Red is the lowest byte and blue the highest, the reverse of Qt's usual order: 0xFF0000 gives red
// 0, green 0, blue 255.
QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// A child widget does not fill its own background unless told to, so the palette colour alone
// would not show. Without a text colour the present one stays.
void Paint(QWidget* w, std::uint32_t background, std::optional<std::uint32_t> text = {}) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ToQColor(background));
  if (text) p.setColor(QPalette::WindowText, ToQColor(*text));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The size is passed along, so a zero byte inside the text does not end it.
QString FromLatin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The length, in UTF-16 units, of the character at `at`: 2 for a
// surrogate pair (an emoji), else 1.
qsizetype CharacterLength(QStringView text, qsizetype at) {
  return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// One code per character. A character above U+00FF has no 8-bit code: it
// crosses as SUB, which has no glyph, where Qt's Latin-1 would make it "?".
std::string ToLatin1(QStringView text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  // Steps over both halves of a surrogate pair, so an emoji gives one kNoGlyph and not two. "A"
  // followed by an emoji is three units and becomes two bytes.
  for (qsizetype i = 0; i < text.size(); i += CharacterLength(text, i)) {
    const char16_t unit = text[i].unicode();
    out += unit <= 0xFF ? static_cast<char>(unit) : glacitype::kNoGlyph;
  }
  return out;
}

// Labels that keep their designed size whatever their caption.
bool FixedSizeLabel(Ctl c) { return c == Ctl::Label5 || c == Ctl::Label6 || c == Ctl::Label7; }

}  // namespace

// Ctl::Count or a higher value gives an empty name instead of a read past the table.
const char* TForm1::ControlName(Ctl c) {
  const std::size_t i = Index(c);
  return i < kControls ? kNames[i] : "";
}

// Devices handed in by the caller are used as they are; without them a set is made from the
// options.
TForm1::TForm1(const glacitype::Options& options, std::unique_ptr<glacitype::DeviceSet> devices,
               QWidget* parent)
    : QMainWindow(parent),
      options_(options),
      devices_(devices ? std::move(devices) : glacitype::MakeDevices(options)) {
  setObjectName("Form1");
  setWindowTitle(kCaption);
  setAccessibleName(kCaption);
  setAccessibleDescription("Form1");
  QFont font(kFontFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kFontPixels);
  setFont(font);
  // The window is a control like the others. Methods that treat it differently compare the widget
  // they find with this.
  widgets_[Index(Ctl::Form1)] = this;

  // The order matters: the tab order and the connections take pointers from the tables without a
  // null check, so the controls, actions and timers must exist before them.
  BuildMenu();
  BuildControls();
  BuildTimers();
  SetTabOrder();
  ConnectHandlers();

  glacitype::DeviceSet& d = *devices_;
  // Program keeps a reference to this wrapper, which stays valid when the backend behind it is
  // replaced.
  lines_ = std::make_unique<glacitype::SwitchedLines>(*d.serial);
  // The callback is how a captured block wakes the receive timer. It uses the timers and the
  // station, and both exist by now.
  program_ = std::make_unique<glacitype::Program>(
      *this, station_, glacitype::Devices{*d.input, *d.output, *lines_, *d.clock, d.folder, d.utc.get()},
      [this] { ArmReceivePoll(); });
  LoadGrabSettings();
  BuildViewerTimes();
  for (const auto& [name, device] : options_.comPorts) program_->ptt.SetComMap(name, device);
  // Grabs print the dial as the last reading found it.
  program_->dialFrequency = [this]() -> std::optional<std::int64_t> {
    // Zero or less means there is no usable reading, and the grab then gets no frequency.
    // Otherwise the value is rounded to whole hertz: 10139999.6 becomes 10140000.
    if (dialHz_ <= 0) return std::nullopt;
    return std::llround(dialHz_);
  };
  dialTimer_ = new QTimer(this);
  dialTimer_->setInterval(60 * 1000);   // ms: the dial is read once a minute
  connect(dialTimer_, &QTimer::timeout, this, &TForm1::ReadDialFrequency);
  // The surfaces belong to Program's viewer and receiver; the picture boxes are given pointers to
  // them.
  AttachPicture(Ctl::Image1, &program_->viewer.Image1());
  AttachPicture(Ctl::Image2, &program_->receiver.Image2());
  AttachPicture(Ctl::Image3, &program_->receiver.Image3());

  // No size may hide a control: the window's least size holds every
  // control, shown or not, and where no window manager maximises it the
  // window opens at that size.
  QRect extent;
  // Direct children are enough, since the controls inside a panel lie within the panel's own
  // rectangle.
  for (const QObject* child : centralWidget()->children())
    if (const auto* w = qobject_cast<const QWidget*>(child)) extent |= w->geometry();
  // QRect's right() and bottom() are the last pixel inside, hence the +1: Memo1 at x 8 and 625
  // wide has right() 632 and needs a width of 633.
  centralWidget()->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
  move(130, 95);
  resize(minimumSizeHint());
  // Memo1 is first in the tab order and holds the focus from the start.
  widgets_[Index(Ctl::Memo1)]->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() {
  // Warning boxes have no parent, so Qt does not delete them with the window. A box already closed
  // has cleared its QPointer, and deleting null does nothing.
  for (const QPointer<QWidget>& box : openBoxes_) delete box.data();
}

// Makes the control known to the Form calls. Until then a setter for it does nothing and Text() is
// empty.
void TForm1::Register(Ctl c, QWidget* w, const QString& accessibleName) {
  widgets_[Index(c)] = w;
  w->setObjectName(ControlName(c));
  w->setAccessibleName(accessibleName);
  w->setAccessibleDescription(ControlName(c));
  // Every control's own visible flag is set once, so Visible() reads it
  // the same before and after the window is shown.
  w->setVisible(true);
}

QLabel* TForm1::MakeLabel(QWidget* parent, Ctl c, const char* caption, int x, int y) {
  auto* label = new glacitype::FormLabel(caption, parent);
  // Keeps Qt from guessing that a caption with angle brackets is rich text.
  label->setTextFormat(Qt::PlainText);
  label->move(x, y);
  label->adjustSize();
  Register(c, label, caption);
  return label;
}

QPushButton* TForm1::MakeButton(QWidget* parent, Ctl c, const char* caption, int x, int y, int w,
                                int h) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  button->setGeometry(x, y, w, h);
  Register(c, button, caption);
  return button;
}

QPushButton* TForm1::MakeBitBtn(QWidget* parent, Ctl c, bool ok, int x, int y, int w, int h) {
  QPushButton* button = MakeButton(parent, c, ok ? "OK" : "Cancel", x, y, w, h);
  button->setIcon(style()->standardIcon(ok ? QStyle::SP_DialogOkButton
                                           : QStyle::SP_DialogCancelButton));
  // Enter and Esc reach these through DialogKey while their panel is shown.
  button->setDefault(ok);
  return button;
}

QLineEdit* TForm1::MakeEdit(QWidget* parent, Ctl c, const char* name, int x, int y, int w, int h,
                            int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(x, y, w, h);
  // Zero or less leaves Qt's own limit in place.
  if (maxLength > 0) edit->setMaxLength(maxLength);
  Register(c, edit, name);
  return edit;
}

QSlider* TForm1::MakeTrackBar(Ctl c, const char* name, int x, int y, int w, int h, bool vertical,
                              int min, int max, int position, int tickInterval) {
  auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, centralWidget());
  slider->setGeometry(x, y, w, h);
  slider->setRange(min, max);
  // The range has to be set first, because a slider clamps its value to the range it has. The
  // change handlers are not connected yet, so this start value runs none of them.
  slider->setValue(position);
  slider->setSingleStep(1);
  slider->setPageStep(2);
  slider->setTickInterval(tickInterval);
  slider->setTickPosition(vertical ? QSlider::TicksRight : QSlider::TicksBelow);
  if (vertical) {
    // The minimum is at the top, and the arrow keys move the thumb their way.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  Register(c, slider, name);
  return slider;
}

glacitype::PanelFrame* TForm1::MakePanel(Ctl c, const char* name, int x, int y, int w, int h) {
  auto* panel = new glacitype::PanelFrame(centralWidget());
  panel->setGeometry(x, y, w, h);
  Register(c, panel, name);
  return panel;
}

void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  // Enters an action in the table under its Ctl number. Whole menus go in through their
  // menuAction, so SetEnabled or SetVisible on File1 acts on the menu title in the bar.
  auto add = [this](Ctl c, QAction* action) {
    action->setObjectName(ControlName(c));
    actions_[Index(c)] = action;
    return action;
  };
  QMenu* file = bar->addMenu("File");
  add(Ctl::File1, file->menuAction());
  add(Ctl::SendFile2, file->addAction("&Send File"));
  // This entry and the two after it have no Ctl number, so they are connected right here and the
  // Form calls cannot reach them.
  QAction* save = file->addAction("Save Picture...", this, &TForm1::SavePicture1Click);
  save->setObjectName("SavePicture1");
  save->setShortcut(QKeySequence::Save);
  file->addAction("Grabs...", this, &TForm1::Grabs1Click)->setObjectName("Grabs1");
  connect(file->addAction("Radio and Sound..."), &QAction::triggered, this, &TForm1::RadioAndSound1Click);
  add(Ctl::Exit1, file->addAction("E&xit"));
  add(Ctl::SetUp1, bar->addAction("Set Up"));
  QMenu* recording = bar->addMenu("Recording");
  add(Ctl::Recording1, recording->menuAction());
  add(Ctl::SetUpRecording1, recording->addAction("Set Up Recording Start Time"));
  add(Ctl::SetUpRecordingStopTime1, recording->addAction("Set Up Recording Stop Time"));
  add(Ctl::PlayRecording1, recording->addAction("Play Recording"));
  QMenu* beaconing = bar->addMenu("Beaconing");
  add(Ctl::Beaconing1, beaconing->menuAction());
  add(Ctl::SetUPBeaconStartTime1, beaconing->addAction("Set Up Beacon Start Time"));
  add(Ctl::SetUpBeaconStopTime1, beaconing->addAction("Set Up Beacon Stop Time"));
}

// Siblings created later lie on top of earlier ones, so moving a block changes which control
// covers which. Positions are pixels within the parent: the client area, or the panel for a
// control inside one.
void TForm1::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  setCentralWidget(client);

  // Pictures and labels lie beneath every other control, as graphic
  // controls do: Memo1 covers the "Channel No." label in the live view.
  const std::array<std::pair<Ctl, QRect>, 3> pictures = {{
      {Ctl::Image1, QRect(16, 56, 521, 280)},
      {Ctl::Image2, QRect(8, 56, 521, 280)},
      {Ctl::Image3, QRect(622, 72, 10, 256)},
  }};
  const char* const pictureNames[] = {"Recording picture", "Live Hell picture",
                                      "Live waterfall"};
  // The index here is also the one AttachPicture and Repaint use, so the three pictures must stay
  // in the order Image1, Image2, Image3.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    auto* picture = new glacitype::PictureBox(client);
    picture->setGeometry(pictures[i].second);
    Register(pictures[i].first, picture, pictureNames[i]);
    pictures_[i] = picture;
  }

  MakeLabel(client, Ctl::Label1, "Sensitivity", 548, 160);
  MakeLabel(client, Ctl::Label2, "Min.", 576, 176);
  MakeLabel(client, Ctl::Label3, "Max.", 576, 208);
  QLabel* top = MakeLabel(client, Ctl::Label5, "659", 591, 64);
  // A label given a size by hand must also be named in FixedSizeLabel, or the next SetText shrinks
  // it to its caption.
  top->resize(32, 13);
  QLabel* bottom = MakeLabel(client, Ctl::Label6, "1348", 591, 312);
  bottom->resize(32, 13);
  QLabel* level = MakeLabel(client, Ctl::Label7, "I/P Level", 552, 96);
  level->resize(49, 57);
  level->setAlignment(Qt::AlignCenter);
  level->setWordWrap(true);
  Paint(level, glacitype::clGreen);
  MakeLabel(client, Ctl::Label8, "Send Buffer Index", 440, 16);
  MakeLabel(client, Ctl::Label35, "Channel No.", 477, 340);
  MakeLabel(client, Ctl::Label46, "Threshold", 544, 240);
  MakeLabel(client, Ctl::Label47, "Min.", 576, 256);
  MakeLabel(client, Ctl::Label48, "Max.", 576, 288);

  // Windowed controls in the order of the form, later ones on top.
  auto* memo1 = new glacitype::TransmitBox(client);
  memo1->setGeometry(8, 336, 625, 41);
  memo1->setTabChangesFocus(true);
  memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Register(Ctl::Memo1, memo1, "Transmit text");
  // A change at the start of the box ends a half-taken line break.
  connect(memo1->document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int) {
            if (position == 0) lineBreakHalfTaken_ = false;
          });

  MakeButton(client, Ctl::Button1, "Tune Up On", 216, 384, 73, 25);
  MakeButton(client, Ctl::Button2, "Tune Up Off", 288, 384, 73, 25);
  MakeButton(client, Ctl::Button3, "CW I/D", 152, 384, 65, 25);
  MakeButton(client, Ctl::Button4, "Tx ON", 8, 384, 73, 25);
  MakeButton(client, Ctl::Button5, "Tx OFF", 80, 384, 73, 25);
  MakeTrackBar(Ctl::TrackBar1, "Sensitivity", 544, 176, 33, 49, true, 1, 100, 50, 1);
  MakeButton(client, Ctl::Button6, "CQ", 360, 384, 65, 25);
  MakeButton(client, Ctl::Button7, "Clear Tx Buf", 424, 384, 73, 25);

  glacitype::PanelFrame* panel1 = MakePanel(Ctl::Panel1, "SETUP OPTIONS", 200, 64, 161, 265);
  Paint(MakeLabel(panel1, Ctl::Label9, "SETUP OPTIONS", 8, 8), kActiveCaption, kWhite);
  MakeLabel(panel1, Ctl::Label4, "Enter Callsign", 25, 24);
  MakeBitBtn(panel1, Ctl::BitBtn1, true, 9, 232, 65, 25);
  MakeBitBtn(panel1, Ctl::BitBtn2, false, 81, 232, 65, 25);
  auto* memo2 = new QPlainTextEdit(panel1);
  memo2->setGeometry(8, 40, 107, 17);
  memo2->setTabChangesFocus(true);
  memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The box is only 17 pixels high, and the usual document margin would push the line of text out
  // of view.
  memo2->document()->setDocumentMargin(0);
  Register(Ctl::Memo2, memo2, "Enter Callsign");
  radioGroup2_ = new glacitype::RadioGroupBox(panel1, "PTT Function",
                                              {"COM1", "COM2", "COM3", "COM4", "NONE"});
  radioGroup2_->setGeometry(8, 104, 121, 105);
  Register(Ctl::RadioGroup2, radioGroup2_, "PTT Function");
  pttNote_ = new QLabel(panel1);
  pttNote_->move(8, 212);
  // The note is a plain child without a Ctl number, so its text is set through this method and not
  // through SetText.
  ShowPttNote();

  radioGroup1_ = new glacitype::RadioGroupBox(client, "Speed",
                                              {"2 Chars/min", "1Char/min", "0.5 Char/min"});
  radioGroup1_->setGeometry(528, 0, 97, 57);
  // Done before ConnectHandlers, so choosing the first speed here does not run RadioGroup1Click.
  radioGroup1_->setItemIndex(0);
  Register(Ctl::RadioGroup1, radioGroup1_, "Speed");

  MakeEdit(client, Ctl::Edit1, "Send Buffer Index", 456, 32, 57, 21);

  glacitype::PanelFrame* panel2 =
      MakePanel(Ctl::Panel2, "Sending CW Ident. Please Wait", 32, 224, 225, 41);
  MakeEdit(panel2, Ctl::Edit2, "Sending CW Ident. Please Wait", 24, 9, 169, 21)
      ->setText(" Sending CW Ident. Please Wait");

  MakeButton(client, Ctl::Button8, "Record", 496, 384, 65, 25);
  MakeButton(client, Ctl::Button9, "Close Record", 560, 384, 73, 25);
  MakeButton(client, Ctl::Button10, "Back to Main", 152, 344, 75, 25);
  MakeButton(client, Ctl::Button11, "Waterfall", 232, 344, 65, 25);

  glacitype::PanelFrame* panel3 =
      MakePanel(Ctl::Panel3, "Calculating...Please Wait", 16, 80, 185, 105);
  // The name passed to MakePanel is only the accessible one; the panel's caption is set apart.
  panel3->setCaption("Calculating...Please Wait");
  Paint(panel3, kBlue, kWhite);

  MakeButton(client, Ctl::Button12, "Glacitype", 304, 344, 67, 25);

  glacitype::PanelFrame* panel4 = MakePanel(Ctl::Panel4, "Channel ruler", 0, 56, 17, 281);
  Paint(panel4, kYellow, kBlack);
  QFont ruler("A2000");
  ruler.setStyleHint(QFont::TypeWriter);
  ruler.setPixelSize(kRulerPixels);
  // The 25 labels are Label10 to Label34, one every 11 pixels: number 1 stands at y 5 and number
  // 25 at 5 + 11 * 24 = 269, which fits the panel's height of 281.
  for (int n = 1; n <= 25; ++n) {
    const std::string caption = std::to_string(n);
    QLabel* label = MakeLabel(panel4, Offset(Ctl::Label10, n - 1), caption.c_str(), 1,
                              5 + 11 * (n - 1));
    // MakeLabel sized the label for the form's font, so it is measured again after the change.
    label->setFont(ruler);
    label->adjustSize();
  }

  MakeTrackBar(Ctl::TrackBar2, "Channel No.", 472, 360, 150, 29, false, 1, 25, 13, 1);
  MakeEdit(client, Ctl::Edit3, "Channel No.", 552, 336, 57, 21);

  glacitype::PanelFrame* panel5 = MakePanel(Ctl::Panel5, "Date and time", 352, 112, 169, 201);
  Paint(panel5, kBlue, kWhite);
  // Starts empty; SetText on this heading also names the panel for accessibility.
  Paint(MakeLabel(panel5, Ctl::Label36, "", 9, 9), kActiveCaption, kWhite);
  MakeLabel(panel5, Ctl::Label37, "Date", 9, 25);
  MakeLabel(panel5, Ctl::Label38, "DD  /   MM  /  YYYY", 9, 49);
  MakeLabel(panel5, Ctl::Label39, "Time", 9, 97);
  MakeLabel(panel5, Ctl::Label40, "HH  /  MM", 9, 121);
  MakeBitBtn(panel5, Ctl::BitBtn3, false, 89, 169, 75, 25);
  MakeBitBtn(panel5, Ctl::BitBtn4, true, 9, 169, 75, 25);
  MakeEdit(panel5, Ctl::Edit4, "Day", 9, 65, 25, kEditHeight, 2);
  MakeEdit(panel5, Ctl::Edit5, "Month", 41, 65, 25, kEditHeight, 2);
  MakeEdit(panel5, Ctl::Edit6, "Year", 73, 65, 33, kEditHeight, 4);
  MakeEdit(panel5, Ctl::Edit7, "Hour", 9, 137, 25, kEditHeight, 2);
  MakeEdit(panel5, Ctl::Edit8, "Minute", 41, 137, 25, kEditHeight, 2);

  glacitype::PanelFrame* panel6 = MakePanel(Ctl::Panel6, "Schedule", 0, 0, 401, 49);
  Paint(panel6, kBlue, kWhite);
  MakeLabel(panel6, Ctl::Label41, "Record On ", 8, 8);
  MakeLabel(panel6, Ctl::Label42, "Record Off ", 8, 32);
  MakeLabel(panel6, Ctl::Label43, "Beacon On ", 197, 8);
  MakeLabel(panel6, Ctl::Label44, "Beacon Off", 197, 32);
  MakeEdit(panel6, Ctl::Edit9, "Record On", 64, 3, 121, 21);
  MakeEdit(panel6, Ctl::Edit10, "Record Off", 64, 25, 121, 21);
  MakeEdit(panel6, Ctl::Edit11, "Beacon On", 269, 3, 121, 21);
  MakeEdit(panel6, Ctl::Edit12, "Beacon Off", 269, 25, 121, 21);

  glacitype::PanelFrame* panel7 = MakePanel(Ctl::Panel7, "Beacon text", 344, 184, 185, 73);
  Paint(panel7, kBlue, kWhite);
  MakeLabel(panel7, Ctl::Label45, "Enter Beacon Text", 6, 0);
  MakeEdit(panel7, Ctl::Edit13, "Enter Beacon Text", 8, 16, 175, 21, 100);
  MakeBitBtn(panel7, Ctl::BitBtn5, true, 54, 40, 75, 25);

  // With ticks 100 apart on a range of 0 to 100, only the two ends are marked.
  MakeTrackBar(Ctl::TrackBar3, "Threshold", 544, 256, 29, 49, true, 0, 100, 0, 100);

  // The state of the form before anything of the program has run.
  for (Ctl c : {Ctl::Button5, Ctl::Button3, Ctl::Button1, Ctl::Button2, Ctl::Button9})
    SetEnabled(c, false);
  for (Ctl c : {Ctl::Image1, Ctl::Button11, Ctl::Panel2, Ctl::Panel3, Ctl::Panel4})
    SetVisible(c, false);
  for (Ctl c : {Ctl::Button10, Ctl::Button12, Ctl::TrackBar2, Ctl::Edit3, Ctl::Panel1,
                Ctl::Panel5, Ctl::Panel6, Ctl::Panel7}) {
    // Both flags are cleared, so code that brings one of these controls back has to show it and
    // enable it.
    SetVisible(c, false);
    SetEnabled(c, false);
  }
}

void TForm1::BuildTimers() {
  // Intervals in ms: overload indicator, receive poll, Morse keying step,
  // schedule check, transmitter off after a beacon. The receive poll runs
  // only while a block is ready (ApplyTimer2), so it takes the block at the
  // event loop's next pass: a 2 ms poll would wake the program once more for
  // every block.
  constexpr std::array<int, kTimers> intervals = {1, 0, 67, 10000, 7000};
  for (std::size_t i = 0; i < kTimers; ++i) {
    // The timers are created stopped. They stand in the order of Tmr, so timers_[0] is Timer1, and
    // SetTimer starts them.
    auto* timer = new QTimer(this);
    timer->setObjectName(QString("Timer%1").arg(i + 1));
    timer->setInterval(intervals[i]);
    timers_[i] = timer;
  }
}

void TForm1::SetTabOrder() {
  std::vector<QWidget*> chain;
  auto add = [&](Ctl c) { chain.push_back(widgets_[Index(c)]); };
  // Focus goes to the single buttons of a group and not to the group box, so the buttons are what
  // the chain needs.
  auto addGroup = [&](glacitype::RadioGroupBox* group) {
    for (QRadioButton* item : group->items()) chain.push_back(item);
  };
  for (Ctl c : {Ctl::Memo1, Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button4, Ctl::Button5,
                Ctl::TrackBar1, Ctl::Button6, Ctl::Button7, Ctl::BitBtn1, Ctl::BitBtn2,
                Ctl::Memo2})
    add(c);
  addGroup(radioGroup2_);
  addGroup(radioGroup1_);
  for (Ctl c : {Ctl::Edit1, Ctl::Edit2, Ctl::Button8, Ctl::Button9, Ctl::Button10,
                Ctl::Button11, Ctl::Button12, Ctl::TrackBar2, Ctl::Edit3, Ctl::BitBtn3,
                Ctl::BitBtn4, Ctl::Edit4, Ctl::Edit5, Ctl::Edit6, Ctl::Edit7, Ctl::Edit8,
                Ctl::Edit9, Ctl::Edit10, Ctl::Edit11, Ctl::Edit12, Ctl::Edit13, Ctl::BitBtn5,
                Ctl::TrackBar3})
    add(c);
  // Each call links one neighbouring pair, so the pairs must be set from first to last to give one
  // chain.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  // Enter, Esc and the capitals filter see every key of every control.
  for (QWidget* w : chain) w->installEventFilter(this);
}

// Null for a menu entry, which has its place in the table of actions, and for a number out of
// range.
QWidget* TForm1::Widget(Ctl c) const {
  const std::size_t i = Index(c);
  return i < kControls ? widgets_[i] : nullptr;
}

// Null for a control that is a widget. A Ctl number is filled in one of the two tables, which is
// why callers can try the action first and the widget after it.
QAction* TForm1::Action(Ctl c) const {
  const std::size_t i = Index(c);
  return i < kControls ? actions_[i] : nullptr;
}

QTimer* TForm1::Timer(Tmr t) const { return timers_[Index(t)]; }

// A control found in neither table is passed over without an error.
void TForm1::SetEnabled(Ctl c, bool on) {
  if (QAction* a = Action(c)) {
    a->setEnabled(on);
  } else if (QWidget* w = Widget(c)) {
    w->setEnabled(on);
  }
}

bool TForm1::Enabled(Ctl c) const {
  if (const QAction* a = Action(c)) return a->isEnabled();
  const QWidget* w = Widget(c);
  if (!w) return false;
  if (w == this) return isEnabled();
  // The control's own flag, as the form holds it: a button in a disabled
  // panel is still an enabled button.
  return !w->testAttribute(Qt::WA_ForceDisabled);
}

void TForm1::SetVisible(Ctl c, bool on) {
  if (QAction* a = Action(c)) {
    a->setVisible(on);
  } else if (QWidget* w = Widget(c)) {
    w->setVisible(on);
  }
}

bool TForm1::Visible(Ctl c) const {
  if (const QAction* a = Action(c)) return a->isVisible();
  const QWidget* w = Widget(c);
  if (!w) return false;
  if (w == this) return isVisible();
  // Reads the control's own flag and not whether it can be seen: BitBtn1 counts as visible even
  // while Panel1 around it is hidden.
  return !w->isHidden();
}

void TForm1::FocusControl(Ctl c) {
  QWidget* w = Widget(c);
  if (!w) return;
  if (w != this) {
    if (auto* group = dynamic_cast<glacitype::RadioGroupBox*>(w)) {
      // A group takes the focus on its chosen button, or on the first one when the index is
      // negative because none is chosen.
      const int index = group->itemIndex();
      w = group->items().at(static_cast<std::size_t>(index < 0 ? 0 : index));
    }
    w->setFocus(Qt::OtherFocusReason);
  }
  // For Form1 this is the whole effect; any other control has been given the focus above.
  if (!isActiveWindow()) activateWindow();
}

void TForm1::SetTimer(Tmr t, bool on) {
  // The wish is stored apart from the QTimer, since Timer2 may be switched on and yet stand still
  // until a block is ready. TimerEnabled answers from this flag.
  timerOn_[Index(t)] = on;
  if (t == Tmr::Timer2) {
    ApplyTimer2();
    return;
  }
  QTimer* timer = timers_[Index(t)];
  // Enabling a running timer keeps its count, as a form's timer does.
  if (on && !timer->isActive()) timer->start();
  if (!on) timer->stop();
}

bool TForm1::TimerEnabled(Tmr t) const { return timerOn_[Index(t)]; }

void TForm1::ApplyTimer2() {
  QTimer* timer = timers_[Index(Tmr::Timer2)];
  // Both conditions are needed, and either may change first: SetTimer changes the flag and
  // ArmReceivePoll follows a new block. Each of them ends up here, so the order in which they come
  // does not matter.
  const bool run = timerOn_[Index(Tmr::Timer2)] && station_.BlockReady != 0;
  if (run && !timer->isActive()) timer->start();
  if (!run) timer->stop();
}

void TForm1::ArmReceivePoll() { ApplyTimer2(); }

void TForm1::Warning(const std::string& text) {
  // The text is stored and the observers are called before the box appears. The call then returns
  // without waiting for an answer, so a caller cannot rely on the user having seen the warning.
  shownWarnings_.push_back(text);
  for (const auto& observer : warningObservers_) observer(text);
  // No owner window: the form and its timers go on while the box is open.
  auto* box = new QMessageBox(QMessageBox::Warning, kCaption, FromLatin1(text), QMessageBox::Ok,
                              nullptr);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleDescription("Warning");
  // Closed boxes delete themselves and leave null pointers, which are dropped here so the list
  // does not grow with each warning.
  std::erase_if(openBoxes_, [](const QPointer<QWidget>& b) { return b.isNull(); });
  openBoxes_.push_back(box);
  box->show();
}

void TForm1::AddWarningObserver(std::function<void(const std::string&)> observer) {
  warningObservers_.push_back(std::move(observer));
}

std::string TForm1::Text(Ctl c) const {
  if (const QAction* a = Action(c)) return ToLatin1(a->text());
  const QWidget* w = Widget(c);
  if (!w) return {};
  if (w == this) return ToLatin1(accessibleName());
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) {
    // The box's line breaks read as CR LF; a no-break space stays one.
    QString raw;
    if (const auto* box = dynamic_cast<const glacitype::TransmitBox*>(memo)) {
      raw = box->TransmitText();
    } else {
      // toRawText is used because toPlainText would turn no-break spaces into ordinary ones. It
      // leaves Qt's own separators in place of line ends, so these are replaced next.
      raw = memo->document()->toRawText();
      raw.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    }
    std::string text = ToLatin1(raw);
    std::string out;
    // Twice the length covers the worst case, a text made of line breaks alone.
    out.reserve(text.size() * 2);
    for (char ch : text) {
      // "A", break, "B" leaves as the four bytes A, CR, LF, B.
      if (ch == '\n') out += '\r';
      out += ch;
    }
    // TakeFirstCharacter has already handed out the CR of this first break while the break itself
    // is still in the box. Reading CR LF again would send the CR twice, so the text starts at the
    // LF.
    if (c == Ctl::Memo1 && lineBreakHalfTaken_ && !out.empty() && out[0] == '\r') out.erase(0, 1);
    return out;
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return ToLatin1(edit->text());
  if (const auto* label = qobject_cast<const QLabel*>(w)) return ToLatin1(label->text());
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return ToLatin1(button->text());
  if (const auto* panel = dynamic_cast<const glacitype::PanelFrame*>(w))
    return ToLatin1(panel->caption());
  if (const auto* group = qobject_cast<const QGroupBox*>(w)) return ToLatin1(group->title());
  // Sliders and pictures end here, with no text of their own.
  return {};
}

void TForm1::SetText(Ctl c, const std::string& text) {
  const QString t = FromLatin1(text);
  if (QAction* a = Action(c)) {
    a->setText(t);
    return;
  }
  QWidget* w = Widget(c);
  if (!w) return;
  if (w == this) {
    // The live window shows the rig's dial after its caption.
    const QString title = text == kCaption && !dialFrequency_.empty() ? t + " - " + FromLatin1(dialFrequency_) : t;
    setWindowTitle(title);
    // Holds the caption without the dial frequency, and Text() reads the window's text from here,
    // so a caption set is read back unchanged.
    setAccessibleName(t);
  } else if (auto* box = dynamic_cast<glacitype::TransmitBox*>(w)) {
    box->SetTransmitText(t);
    // The break whose CR was taken went with the old text, so a break at the start of the new text
    // must give its CR again.
    lineBreakHalfTaken_ = false;
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    memo->setPlainText(t);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // The accessible name of an edit says what the box is for and so stays; for labels and buttons
    // it follows the caption.
    edit->setText(t);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(t);
    if (!FixedSizeLabel(c)) label->adjustSize();
    label->setAccessibleName(t);
    // The date and time panel is known by its heading.
    if (c == Ctl::Label36) widgets_[Index(Ctl::Panel5)]->setAccessibleName(t);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(t);
    button->setAccessibleName(t);
  } else if (auto* panel = dynamic_cast<glacitype::PanelFrame*>(w)) {
    panel->setCaption(t);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(t);
  }
}

void TForm1::InsertText(Ctl c, const std::string& text) {
  QWidget* w = Widget(c);
  if (auto* box = dynamic_cast<glacitype::TransmitBox*>(w)) {
    box->InsertTransmitText(FromLatin1(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    // Through the box's own caret, which then stands after the text.
    memo->insertPlainText(FromLatin1(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Goes in at the caret, replaces a selection and is cut at the box's maximum length.
    edit->insert(FromLatin1(text));
  }
}

// Removes the first character of a box, copies it to the clipboard and returns its 8-bit code, or
// -1 when the box is empty or of another kind. In the transmit box a line break takes two calls. A
// box with a break and then "A" gives 13 with the text unchanged, then 10 with the break removed,
// then 65, then -1.
int TForm1::TakeFirstCharacter(Ctl c) {
  QWidget* w = Widget(c);
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const QString text = edit->text();
    if (text.isEmpty()) return -1;
    // Takes both units of a surrogate pair, so half an emoji is not left behind in the box.
    const QString first = text.left(CharacterLength(text, 0));
    clipboard->setText(first);
    edit->setText(text.mid(first.size()));
    edit->end(false);
    // The cast to unsigned char keeps codes from 128 up positive: 0xE9 returns 233, and no
    // character can be mistaken for -1.
    return static_cast<unsigned char>(ToLatin1(first).at(0));
  }
  auto* memo = dynamic_cast<glacitype::TransmitBox*>(w);
  if (!memo) return -1;
  memo->DropLeadingJoins();
  QTextDocument* document = memo->document();
  if (document->isEmpty()) return -1;
  int code = 0;
  if (document->characterAt(0) == QChar::ParagraphSeparator && !lineBreakHalfTaken_) {
    // The CR of a line break: the break itself stays until its LF goes.
    clipboard->setText("\r");
    // Only this flag records that the CR has gone. Text() uses it to leave the CR out, and an edit
    // at the start of the box clears it.
    lineBreakHalfTaken_ = true;
    code = '\r';
  } else {
    QTextCursor cursor(document);
    cursor.setPosition(0);
    const bool pair = document->characterAt(0).isHighSurrogate() && document->characterAt(1).isLowSurrogate();
    // Positions count UTF-16 units, so a pair needs two of them to be selected as one character.
    cursor.setPosition(pair ? 2 : 1, QTextCursor::KeepAnchor);
    const QString taken = cursor.selectedText();
    const bool lineBreak = taken.at(0) == QChar::ParagraphSeparator;
    clipboard->setText(lineBreak ? QString("\n") : taken);
    cursor.removeSelectedText();
    lineBreakHalfTaken_ = false;
    // On the second call for a break the selected separator stands for the LF, though the document
    // holds just one character for the whole break.
    code = lineBreak ? '\n' : static_cast<unsigned char>(ToLatin1(taken).at(0));
  }
  // Returns the caret to the end, so that what the user types next joins the end of the text still
  // waiting.
  memo->moveCursor(QTextCursor::End);
  return code;
}

void TForm1::SetColour(Ctl c, std::uint32_t colour) {
  // Changes the background alone, and leaves out the window itself.
  if (QWidget* w = Widget(c); w && w != this) Paint(w, colour);
}

int TForm1::ItemIndex(Ctl c) const {
  if (const auto* group = dynamic_cast<const glacitype::RadioGroupBox*>(Widget(c)))
    return group->itemIndex();
  // A control that is not a radio group has no index.
  return -1;
}

void TForm1::SetItemIndex(Ctl c, int index) {
  if (auto* group = dynamic_cast<glacitype::RadioGroupBox*>(Widget(c))) group->setItemIndex(index);
}

void TForm1::SetExtraItem(Ctl c, const std::string& caption) {
  auto* group = dynamic_cast<glacitype::RadioGroupBox*>(Widget(c));
  if (!group) return;
  // SetTabOrder ran over the buttons the group had when the window was built, so a button added
  // later must be linked into the chain and given the key filter here.
  if (QRadioButton* item = group->setExtraItem(FromLatin1(caption))) {
    // Next in the tab order after the group's own items, with Enter and Esc.
    QWidget::setTabOrder(group->items()[group->items().size() - 2], item);
    item->installEventFilter(this);
  }
}

int TForm1::Position(Ctl c) const {
  if (const auto* slider = qobject_cast<const QSlider*>(Widget(c))) return slider->value();
  return 0;
}

void TForm1::AttachPicture(Ctl c, glacitype::PixelSurface* surface) {
  if (c == Ctl::Image1) pictures_[0]->Attach(surface);
  if (c == Ctl::Image2) pictures_[1]->Attach(surface);
  if (c == Ctl::Image3) pictures_[2]->Attach(surface);
}

void TForm1::Repaint(Ctl c) {
  // Pictures are redrawn through their own check for changes and return at once; other controls
  // fall through to a full repaint.
  switch (c) {
    case Ctl::Image1: pictures_[0]->RepaintIfChanged(); return;
    case Ctl::Image2: pictures_[1]->RepaintIfChanged(); return;
    case Ctl::Image3: pictures_[2]->RepaintIfChanged(); return;
    default: break;
  }
  // A panel or the window is painted before the work that follows it.
  if (QWidget* w = Widget(c)) w->repaint();
}

std::optional<std::string> TForm1::OpenTextFile() {
  // A source that has been set replaces the file dialog entirely, and its empty result counts as a
  // cancelled choice.
  if (openTextFileSource_) return openTextFileSource_();
  const QString path = QFileDialog::getOpenFileName(
      this, "Open", QString(), "Text Files(*.txt);;Text Files(*.TXT)", nullptr,
      QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return std::nullopt;
  // A path goes out in the encoding of the file system, unlike the other texts of the form,
  // because a Latin-1 path could not name every file.
  return QFile::encodeName(path).toStdString();
}

void TForm1::SetOpenTextFileSource(std::function<std::optional<std::string>()> source) {
  openTextFileSource_ = std::move(source);
}

bool TForm1::event(QEvent* e) {
  // The start-up sequence runs from the first activation only: message
  // boxes, the file dialog and other programs activate the window again.
  if (e->type() == QEvent::WindowActivate && !formActivated_) {
    // Set before FormActivate runs, since a box opened during the start-up could make the window
    // active again and start the sequence a second time.
    formActivated_ = true;
    const bool handled = QMainWindow::event(e);
    FormActivate();
    return handled;
  }
  // With no window manager (a kiosk, a bare X server) nothing activates
  // the window: the station starts a second after the window is shown.
  if (e->type() == QEvent::Show && !formActivated_)
    QTimer::singleShot(kStartWithoutActivationMs, this, [this] {
      // The window may have been activated during the wait, in which case the start-up has already
      // run.
      if (formActivated_) return;
      formActivated_ = true;
      FormActivate();
    });
  return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (!released_) {
    // A window can be closed more than once, and the release runs on the first close only.
    released_ = true;
    Release();
  }
  // Warning boxes have no owner: close them too, so the program ends.
  for (const QPointer<QWidget>& box : openBoxes_)
    if (box) box->close();
  e->accept();
  // Sent last, when the release is done and the boxes have been told to close.
  emit closed();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  // While KeyThroughHandler sends a changed key again, the key must go straight to the box.
  // Otherwise it would be filtered a second time.
  if (e->type() != QEvent::KeyPress || reentrantKey_) return QMainWindow::eventFilter(watched, e);
  auto* w = qobject_cast<QWidget*>(watched);
  auto* key = static_cast<QKeyEvent*>(e);
  // Enter and Esc are tried first, so a shown panel gets them even when the focus is in a text
  // box.
  if (w && DialogKey(w, key)) return true;
  if (w && (w == widgets_[Index(Ctl::Memo1)] || w == widgets_[Index(Ctl::Memo2)] ||
            w == widgets_[Index(Ctl::Edit13)]))
    return KeyThroughHandler(w, key);
  return QMainWindow::eventFilter(watched, e);
}

// Enter clicks a focused button, else the OK button of a shown panel; Esc
// the Cancel button of a shown panel. The transmit and callsign boxes never
// take Enter as a new line.
bool TForm1::DialogKey(QWidget* target, QKeyEvent* key) {
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool escape = key->key() == Qt::Key_Escape;
  if (!enter && !escape) return false;
  // Uses isVisible, which also looks at the parents, and not the control's own flag: a button in a
  // hidden panel must not be clicked from the keyboard.
  auto showing = [this](Ctl c) {
    QWidget* w = widgets_[Index(c)];
    return w->isVisible() && w->isEnabled();
  };
  if (enter) {
    // The focused button comes before the panel's OK, so Enter on a focused Cancel button cancels.
    if (auto* button = qobject_cast<QPushButton*>(target)) {
      button->click();
      return true;
    }
    // If more than one panel is shown, the first in this list takes the key.
    for (Ctl c : {Ctl::BitBtn1, Ctl::BitBtn4, Ctl::BitBtn5}) {
      if (showing(c)) {
        static_cast<QPushButton*>(widgets_[Index(c)])->click();
        return true;
      }
    }
    return target == widgets_[Index(Ctl::Memo1)] || target == widgets_[Index(Ctl::Memo2)];
  }
  // The beacon text panel has an OK button only, so Esc does not close it.
  for (Ctl c : {Ctl::BitBtn2, Ctl::BitBtn3}) {
    if (showing(c)) {
      static_cast<QPushButton*>(widgets_[Index(c)])->click();
      return true;
    }
  }
  return false;
}

// A typed character goes through the box's key handler, which may change
// it or swallow it (code 0). The boxes hold 8-bit text, so a character
// outside Latin-1 is refused.
bool TForm1::KeyThroughHandler(QWidget* box, QKeyEvent* key) {
  const QString text = key->text();
  // False hands the key to the box unchanged. Keys without text, such as the arrows, leave here.
  if (text.size() != 1) return false;
  // These combinations are commands such as copy and paste, not typed text.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const char16_t code = text.at(0).unicode();
  // Backspace is 8 and Delete 127: they edit the box and do not go through its handler.
  if (code < 32 || code == 127) return false;
  if (code > 255) return true;
  const char typed = static_cast<char>(code);
  // The handler works on this copy, and comparing it with typed afterwards shows whether the key
  // was kept, changed or swallowed.
  char Key = typed;
  if (box == widgets_[Index(Ctl::Memo1)]) Memo1KeyPress(Key);
  if (box == widgets_[Index(Ctl::Memo2)]) Memo2KeyPress(Key);
  if (box == widgets_[Index(Ctl::Edit13)]) Edit13KeyPress(Key);
  if (Key == typed) return false;
  if (Key == 0) return true;
  // If a handler turns "a" into "A", the first event is dropped and this one, with "A" as its
  // text, is sent in its place. It keeps the key code and modifiers of the first.
  QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(),
                    QString(QChar(static_cast<unsigned char>(Key))), key->isAutoRepeat());
  reentrantKey_ = true;
  QCoreApplication::sendEvent(box, &changed);
  // sendEvent returns after the box has dealt with the key, so the flag covers that one event.
  reentrantKey_ = false;
  return true;
}

void TForm1::ConnectHandlers() {
  // The cast is not checked, so the number given must belong to a button that has been built.
  auto click = [this](Ctl c, void (TForm1::*handler)()) {
    connect(static_cast<QAbstractButton*>(widgets_[Index(c)]), &QAbstractButton::clicked, this,
            handler);
  };
  click(Ctl::Button1, &TForm1::Button1Click);
  click(Ctl::Button2, &TForm1::Button2Click);
  click(Ctl::Button3, &TForm1::Button3Click);
  click(Ctl::Button4, &TForm1::Button4Click);
  click(Ctl::Button5, &TForm1::Button5Click);
  click(Ctl::Button6, &TForm1::Button6Click);
  click(Ctl::Button7, &TForm1::Button7Click);
  click(Ctl::Button8, &TForm1::Button8Click);
  click(Ctl::Button9, &TForm1::Button9Click);
  click(Ctl::Button10, &TForm1::Button10Click);
  click(Ctl::Button11, &TForm1::Button11Click);
  click(Ctl::Button12, &TForm1::Button12Click);
  click(Ctl::BitBtn1, &TForm1::BitBtn1Click);
  click(Ctl::BitBtn2, &TForm1::BitBtn2Click);
  click(Ctl::BitBtn3, &TForm1::BitBtn3Click);
  click(Ctl::BitBtn4, &TForm1::BitBtn4Click);
  click(Ctl::BitBtn5, &TForm1::BitBtn5Click);

  auto change = [this](Ctl c, void (TForm1::*handler)()) {
    // valueChanged also comes when code moves the slider. The new value is dropped, as the
    // handlers take no argument.
    connect(static_cast<QSlider*>(widgets_[Index(c)]), &QSlider::valueChanged, this,
            [this, handler](int) { (this->*handler)(); });
  };
  change(Ctl::TrackBar1, &TForm1::TrackBar1Change);
  change(Ctl::TrackBar2, &TForm1::TrackBar2Change);
  change(Ctl::TrackBar3, &TForm1::TrackBar3Change);

  // The group's click comes when its chosen item changes.
  connect(radioGroup1_->group(), &QButtonGroup::idToggled, this, [this](int, bool checked) {
    // One change of choice sends two signals, one for the button that goes off and one for the
    // button that comes on. Acting on the second alone runs the handler once.
    if (checked) RadioGroup1Click();
  });

  auto menu = [this](Ctl c, void (TForm1::*handler)()) {
    connect(actions_[Index(c)], &QAction::triggered, this, handler);
  };
  menu(Ctl::SendFile2, &TForm1::SendFile2Click);
  menu(Ctl::Exit1, &TForm1::Exit1Click);
  menu(Ctl::SetUp1, &TForm1::SetUp1Click);
  menu(Ctl::SetUpRecording1, &TForm1::SetUpRecording1Click);
  menu(Ctl::SetUpRecordingStopTime1, &TForm1::SetUpRecordingStopTime1Click);
  menu(Ctl::PlayRecording1, &TForm1::PlayRecording1Click);
  menu(Ctl::SetUPBeaconStartTime1, &TForm1::SetUPBeaconStartTime1Click);
  menu(Ctl::SetUpBeaconStopTime1, &TForm1::SetUpBeaconStopTime1Click);

  // The index is one less than the number in the timer's name, following the order in which
  // BuildTimers made them.
  connect(timers_[0], &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(timers_[1], &QTimer::timeout, this, &TForm1::Timer2Timer);
  connect(timers_[2], &QTimer::timeout, this, &TForm1::Timer3Timer);
  connect(timers_[3], &QTimer::timeout, this, &TForm1::Timer4Timer);
  connect(timers_[4], &QTimer::timeout, this, &TForm1::Timer5Timer);
}
