// What the subsystems may do to the main window. TForm1 implements it over
// Qt widgets; tests use FakeForm. Controls and timers go by their names in
// the form, so the logic never includes a widget header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/station.h"

namespace glacitype {

enum class Ctl {
  Form1,
  // pictures
  Image1, Image2, Image3,
  // labels
  Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
  Label10, Label11, Label12, Label13, Label14, Label15, Label16, Label17,
  Label18, Label19, Label20, Label21, Label22, Label23, Label24, Label25,
  Label26, Label27, Label28, Label29, Label30, Label31, Label32, Label33,
  Label34,  // Label10 .. Label34: the channel ruler "1" .. "25" in Panel4
  Label35, Label36, Label37, Label38, Label39, Label40,
  Label41, Label42, Label43, Label44,  // Panel6 captions
  Label45,                             // Panel7 caption
  Label46, Label47, Label48,
  // text boxes
  Memo1, Memo2,
  Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10,
  Edit11, Edit12, Edit13,
  // buttons
  Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8,
  Button9, Button10, Button11, Button12,
  BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5,
  TrackBar1, TrackBar2, TrackBar3,
  RadioGroup1, RadioGroup2,
  Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7,
  // menus and their items
  File1, SendFile2, Exit1, SetUp1, Recording1, SetUpRecording1,
  SetUpRecordingStopTime1, PlayRecording1, Beaconing1,
  SetUPBeaconStartTime1, SetUpBeaconStopTime1,
  Count
};

enum class Tmr { Timer1, Timer2, Timer3, Timer4, Timer5 };

// 32-bit colour values, 0x00BBGGRR.
constexpr std::uint32_t clGreen = 0x008000;
constexpr std::uint32_t clRed = 0x0000FF;

class Form {
 public:
  virtual ~Form() = default;

  virtual void SetEnabled(Ctl c, bool on) = 0;
  virtual bool Enabled(Ctl c) const = 0;
  virtual void SetVisible(Ctl c, bool on) = 0;
  virtual bool Visible(Ctl c) const = 0;

  // The form's FocusControl: c becomes the active control and the window
  // takes the focus if it has not got it.
  virtual void FocusControl(Ctl c) = 0;

  virtual void SetTimer(Tmr t, bool on) = 0;
  virtual bool TimerEnabled(Tmr t) const = 0;

  // A non-modal warning box titled "Orvane Glacitype Program".
  virtual void Warning(const std::string& text) = 0;

  // Text of a box, the caption of a label or panel, the window caption (Form1).
  // Texts are 8-bit: one char per character code 0 .. 255.
  virtual std::string Text(Ctl c) const = 0;
  virtual void SetText(Ctl c, const std::string& text) = 0;
  // Replaces the selection of a box by text (inserts at the caret).
  virtual void InsertText(Ctl c, const std::string& text) = 0;
  // Memo1's refill step: select the first character, cut it to the
  // clipboard, put the caret at the end. Its code, or -1 for an empty box.
  virtual int TakeFirstCharacter(Ctl c) = 0;

  virtual void SetColour(Ctl c, std::uint32_t colour) = 0;
  virtual int ItemIndex(Ctl c) const = 0;
  virtual void SetItemIndex(Ctl c, int index) = 0;
  // One more item after a radio group's own, at the next index; an empty
  // caption takes it away again. A form without such groups ignores it.
  virtual void SetExtraItem(Ctl, const std::string&) {}
  virtual int Position(Ctl c) const = 0;

  // Brings a picture or panel to the screen now.
  virtual void Repaint(Ctl c) = 0;

  // The "&Send File" dialog; the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> OpenTextFile() = 0;
};

// Gives the focus back to the transmit text box, except while Memo1 is
// hidden in View Recording mode.
inline void FocusMemo1(Form& form, const Station& station) {
  if (station.LiveView) form.FocusControl(Ctl::Memo1);
}

}  // namespace glacitype
