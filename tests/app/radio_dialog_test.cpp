// "Radio and Sound...": the dialog gives back what it was given and what
// the operator changed, finds rigs by maker and model, names every control
// and reaches each by the keyboard; from the window, a rig chosen in it is
// keyed by "Test PTT", its dial shows in the title, and Set Up says that
// the pixels go by tone alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/device_set.h"
#include "app/program.h"
#include "app/radio_dialog.h"
#include "app/tform1.h"
#include "support/rigctld.h"
#include "support/run_until.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

RadioSettings Chosen() {
  RadioSettings s;
  s.ptt = PttMethod::Cat;
  s.rigModel = 2;
  s.rigDevice = "127.0.0.1:4532";
  s.rigSpeed = 9600;
  s.cm108Gpio = 4;
  s.invertRts = true;
  s.inputDevice = "USB Audio CODEC";
  s.outputDevice = "Speakers";
  return s;
}

TEST(RadioDialogTest, GivesBackWhatItWasGiven) {
  RadioDialog dialog(Chosen(), {});
  EXPECT_EQ(dialog.Settings(), Chosen());
  RadioDialog defaults(RadioSettings{}, {});
  EXPECT_EQ(defaults.Settings(), RadioSettings{});
}

TEST(RadioDialogTest, RigsAreFoundByMakerAndModel) {
  RadioDialog dialog(RadioSettings{}, {});
  QListWidget* models = dialog.models();
  dialog.search()->setText("icom 7300");
  int shown = 0;
  for (int i = 0; i < models->count(); ++i) {
    const QListWidgetItem* item = models->item(i);
    if (item->isHidden()) continue;
    ++shown;
    EXPECT_TRUE(item->text().contains("Icom") && item->text().contains("7300")) << item->text().toStdString();
  }
  EXPECT_GE(shown, 1);
  // The choice follows the search, so OK takes a rig that is shown.
  ASSERT_NE(models->currentItem(), nullptr);
  EXPECT_FALSE(models->currentItem()->isHidden());
  EXPECT_NE(dialog.Settings().rigModel, 2);
  dialog.search()->clear();
  for (int i = 0; i < models->count(); ++i) EXPECT_FALSE(models->item(i)->isHidden()) << i;
}

TEST(RadioDialogTest, EveryControlIsNamedAndOnTheTabChain) {
  RadioDialog dialog(RadioSettings{}, {});
  dialog.show();
  std::vector<QWidget*> focusable;
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && !w->focusProxy())
      focusable.push_back(w);
  ASSERT_GE(focusable.size(), 12u);
  std::vector<QWidget*> reached;
  QWidget* first = dialog.method();
  first->setFocus();
  QWidget* w = first;
  do {
    reached.push_back(w);
    w = w->nextInFocusChain();
  } while (w != first && reached.size() < 200);
  for (QWidget* c : focusable) {
    SCOPED_TRACE(c->metaObject()->className());
    // The line edit inside a combo or spin box is named by its box.
    QWidget* box = c->parentWidget();
    QWidget* named = qobject_cast<QComboBox*>(box) || qobject_cast<QAbstractSpinBox*>(box) ? box : c;
    EXPECT_FALSE(named->accessibleName().isEmpty());
    EXPECT_NE(std::find(reached.begin(), reached.end(), c), reached.end());
  }
}

TEST(RadioDialogTest, MethodDecidesWhatCanBeSetAndSaysSo) {
  RadioDialog dialog(RadioSettings{}, {});
  auto* invertRts = dialog.findChild<QCheckBox*>();
  EXPECT_TRUE(invertRts->isEnabled());
  EXPECT_FALSE(dialog.models()->isEnabled());
  dialog.method()->setCurrentIndex(static_cast<int>(PttMethod::Cat));
  EXPECT_FALSE(invertRts->isEnabled());
  EXPECT_TRUE(dialog.models()->isEnabled());
  bool said = false;
  for (QLabel* l : dialog.findChildren<QLabel*>()) said = said || l->text().contains("tone alone");
  EXPECT_TRUE(said);
}

TEST(RadioDialogTest, TestPttKeysWithTheDialogsSettingsAndShowsTheAnswer) {
  RadioSettings tested;
  RadioDialog dialog(Chosen(), [&](const RadioSettings& s) {
    tested = s;
    return std::string("The rig reported PTT on");
  });
  dialog.device()->setCurrentText("127.0.0.1:4600");
  dialog.testButton()->click();
  EXPECT_EQ(tested.rigDevice, "127.0.0.1:4600");
  EXPECT_EQ(dialog.testResult()->text(), "The rig reported PTT on");
  EXPECT_TRUE(dialog.testButton()->isEnabled());
}

void CloseWarningBoxes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w)) w->close();
}

TEST(RadioWindowTest, RigChosenInTheDialogIsKeyedAndItsDialShown) {
  Rigctld rigctld;
  ASSERT_TRUE(rigctld.Send("F 137500\n"));
  ScratchDir folder;
  ::setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
  std::ofstream(folder.Path("ORVGLAC.INI")) << "Q0ABC COM2";
  TForm1 form({}, MakeVirtualDevices(folder.Dir().string()));
  form.show();
  form.activateWindow();
  RunUntil([&] { return form.Enabled(Ctl::Button4) && form.station().PttPortOpen; }, 3000);
  CloseWarningBoxes();   // the fake port of the virtual devices opened quietly; nothing else

  RadioSettings cat;
  cat.ptt = PttMethod::Cat;
  cat.rigDevice = rigctld.Address();
  int duringTest = -1;
  QTimer::singleShot(1000, [&] { duringTest = rigctld.Ptt(); });
  EXPECT_EQ(form.TestPtt(cat), "The rig reported PTT on");
  EXPECT_EQ(duringTest, 1);
  EXPECT_EQ(rigctld.Ptt(), 0);
  EXPECT_EQ(form.windowTitle().toStdString(), "Orvane Glacitype Program - 137.500 kHz");
  EXPECT_EQ(form.DialFrequency(), "137.500 kHz");
  // What the grabs print.
  EXPECT_EQ(form.program().dialFrequency(), std::optional<std::int64_t>(137500));
  EXPECT_EQ(form.Text(Ctl::Form1), "Orvane Glacitype Program");
  bool noted = false;
  for (QLabel* l : form.Widget(Ctl::Panel1)->findChildren<QLabel*>())
    noted = noted || l->text() == "PTT by CAT: tone keying only";
  EXPECT_TRUE(noted);

  // A transmission keys the rig; back to serial lines (COM2 is no port on
  // this machine), the rig is let go.
  form.SetText(Ctl::Memo1, "CQ");
  form.Button4Click();
  EXPECT_EQ(rigctld.Ptt(), 1);
  form.Button5Click();
  form.UseRadioSettings(RadioSettings{});
  EXPECT_EQ(rigctld.Ptt(), 0);
  EXPECT_EQ(form.windowTitle().toStdString(), "Orvane Glacitype Program");
  EXPECT_EQ(form.shownWarnings(), std::vector<std::string>{"Cannot open COM Port"});
  form.close();
  CloseWarningBoxes();
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace glacitype
