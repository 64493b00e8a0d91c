// Gadgets raise events only for the user's actions: every program-side change is silent,
// and one user action gives exactly one event.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>

#include "gui_test_util.h"

namespace {

using namespace guitest;

// Gadget numbers run upward from kButton = 1 in declaration order; window 0 is a valid fixed
// number.
enum : int {
  kWin = 0,
  kButton = 1, kField, kReadOnly, kDigits, kPassword, kLabel, kCheck, kOption1, kOption2,
  kCombo, kImage, kList, kTrack, kEditor, kPanel, kCanvas, kInTab
};

// Each test gets one window with a gadget of each kind. The check box kInTab is created between
// the panel's two items, so it belongs to the "Player" tab; CloseGadgetList returns creation to
// the window before the canvas.
class EveryControl : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 640, 480, "Every control", gui::kWindowNormal | gui::kWindowScreenCentered), 0);
    // An image with an automatic number and a plain 20x20 fill feeds the image gadget.
    const auto image = gui::CreateImage(gui::kAny, 20, 20, gui::Rgb(10, 20, 30));
    ASSERT_NE(gui::ButtonGadget(kButton, 10, 10, 80, 27, "Button"), 0);
    ASSERT_NE(gui::TextGadget(kField, 100, 10, 80, 27, "field"), 0);
    ASSERT_NE(gui::TextGadget(kReadOnly, 190, 10, 80, 27, "read-only", gui::kTextReadOnly), 0);
    ASSERT_NE(gui::TextGadget(kDigits, 280, 10, 80, 27, "", gui::kTextNumeric), 0);
    ASSERT_NE(gui::TextGadget(kPassword, 370, 10, 80, 27, "secret", gui::kTextPassword), 0);
    ASSERT_NE(gui::LabelGadget(kLabel, 460, 10, 80, 27, "Label", gui::kLabelRight), 0);
    ASSERT_NE(gui::CheckBoxGadget(kCheck, 10, 50, 80, 27, "Check"), 0);
    ASSERT_NE(gui::OptionGadget(kOption1, 100, 50, 80, 27, "One"), 0);
    ASSERT_NE(gui::OptionGadget(kOption2, 190, 50, 80, 27, "Two"), 0);
    ASSERT_NE(gui::ComboGadget(kCombo, 280, 50, 100, 27), 0);
    for (const char* item : {"Always", "Sometimes", "Never"}) gui::AddGadgetItem(kCombo, -1, item);
    ASSERT_NE(gui::ImageGadget(kImage, 400, 50, 20, 20, gui::ImageHandle(static_cast<int>(image))), 0);
    ASSERT_NE(gui::ReportListGadget(kList, 10, 90, 300, 150, "No.", 50), 0);
    gui::AddListColumn(kList, -1, "Song", 200);
    // Each item holds its columns separated by "\n": a row number, then a song name.
    for (int r = 0; r < 5; ++r) gui::AddGadgetItem(kList, -1, std::to_string(r + 1) + "\nsong " + std::to_string(r));
    ASSERT_NE(gui::TrackBarGadget(kTrack, 320, 90, 200, 27, 0, 100), 0);
    ASSERT_NE(gui::EditorGadget(kEditor, 320, 130, 200, 60), 0);
    ASSERT_NE(gui::PanelGadget(kPanel, 10, 250, 300, 150), 0);
    gui::AddGadgetItem(kPanel, -1, "Player");
    ASSERT_NE(gui::CheckBoxGadget(kInTab, 10, 10, 100, 27, "In tab"), 0);
    gui::AddGadgetItem(kPanel, -1, "Broadcasting");
    gui::CloseGadgetList();
    ASSERT_NE(gui::CanvasGadget(kCanvas, 320, 250, 200, 150, gui::kCanvasKeyboard), 0);
    // Mouse clicks in the tests reach the right widgets only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowWidget(kWin)));
    Drain();
  }
};

TEST_F(EveryControl, GadgetsGoWhereTheirListSaysWithTheirKinds) {
  EXPECT_EQ(gui::GadgetKind(kList), gui::Kind::kReportList);
  EXPECT_EQ(gui::GadgetKind(kCanvas), gui::Kind::kCanvas);
  EXPECT_EQ(gui::GadgetWindow(kInTab), kWin);
  EXPECT_EQ(gui::GadgetWindow(kCanvas), kWin);  // the panel's list was closed again
  EXPECT_EQ(Widget(kCanvas)->parentWidget(), WindowWidget(kWin));
  EXPECT_NE(Widget(kInTab)->parentWidget(), WindowWidget(kWin));
  EXPECT_TRUE(Widget<QLineEdit>(kReadOnly)->isReadOnly());
  EXPECT_EQ(Widget<QLineEdit>(kPassword)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(gui::GetGadgetText(kPassword), "secret");
  // The tab row's height must be positive and smaller than the panel's 150-pixel height.
  EXPECT_GT(gui::GetGadgetAttribute(kPanel, gui::Attribute::kPanelItemHeight), 0);
  EXPECT_LT(gui::GetGadgetAttribute(kPanel, gui::Attribute::kPanelItemHeight), 150);
}

// Every change is made through gui calls and must raise no gadget event. The states checked show
// the last call winning: the combo text "Sometimes" overrides state 2 to give 1, a maximum of 20
// clamps 40, and the later minimum of 5 leaves 20.
TEST_F(EveryControl, ProgramChangesRaiseNoEvent) {
  gui::SetGadgetText(kField, "changed");
  gui::SetGadgetText(kLabel, "new label");
  gui::SetGadgetState(kCheck, 1);
  gui::SetGadgetState(kOption2, 1);
  gui::SetGadgetState(kOption2, 0);
  gui::SetGadgetState(kCombo, 2);
  gui::SetGadgetText(kCombo, "Sometimes");
  gui::SetGadgetState(kList, 3);
  gui::SetGadgetState(kList, -1);
  gui::SetGadgetState(kList, 4);
  gui::RemoveGadgetItem(kList, 4);  // removes the selected row
  gui::SetGadgetState(kTrack, 40);
  gui::SetGadgetAttribute(kTrack, gui::Attribute::kMaximum, 20);  // clamps the value
  gui::SetGadgetAttribute(kTrack, gui::Attribute::kMinimum, 5);
  gui::SetGadgetText(kEditor, "one\r\ntwo");
  gui::SetGadgetState(kPanel, 1);
  // SetListRows replaces the rows, then the cell at row 1, column 1 is set to "c".
  gui::SetListRows(kList, {{"1", "a"}, {"2", "b"}});
  gui::SetGadgetItemText(kList, 1, "c", 1);
  const auto events = Drain();
  for (const auto& e : events) EXPECT_NE(e.kind, gui::kEventGadget) << "gadget " << e.gadget << " type " << e.type;
  EXPECT_EQ(gui::GetGadgetState(kCombo), 1);
  EXPECT_EQ(gui::GetGadgetState(kTrack), 20);
  EXPECT_EQ(gui::GetGadgetState(kOption2), 0);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 1, 1), "c");
}

// The queue is drained before each action so only that action's events count: exactly one from the
// acting gadget and none from others, so clicking option 2 raises nothing for option 1.
TEST_F(EveryControl, OneUserActionRaisesExactlyOneEvent) {
  struct Case {
    const char* what;
    int gadget;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"button click", kButton, [] { QTest::mouseClick(Widget(kButton), Qt::LeftButton); }},
      {"check box click", kCheck, [] { QTest::mouseClick(Widget(kCheck), Qt::LeftButton); }},
      {"option click", kOption2, [] { QTest::mouseClick(Widget(kOption2), Qt::LeftButton); }},
      {"typing one key", kField, [] { QTest::keyClick(Widget(kField), Qt::Key_X); }},
      {"digit into digits-only", kDigits, [] { QTest::keyClick(Widget(kDigits), Qt::Key_5); }},
      {"combo choice by key", kCombo, [] { QTest::keyClick(Widget(kCombo), Qt::Key_Down); }},
      {"slider step by key", kTrack, [] { QTest::keyClick(Widget(kTrack), Qt::Key_Right); }},
      {"editor typing", kEditor, [] { QTest::keyClick(Widget<QPlainTextEdit>(kEditor)->viewport(), Qt::Key_A); }},
      {"tab click", kPanel, [] {
         // The click goes to the centre of the second tab's rectangle on the bar, as a user would
         // click it.
         auto* bar = Widget<QTabWidget>(kPanel)->tabBar();
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
       }},
  };
  for (const auto& c : cases) {
    Drain();
    c.act();
    const auto events = Drain();
    EXPECT_EQ(CountGadgetEvents(events, c.gadget), 1) << c.what;
    int others = 0;
    for (const auto& e : events) others += (e.kind == gui::kEventGadget && e.gadget != c.gadget);
    EXPECT_EQ(others, 0) << c.what;
  }
  // States after all the actions: Down moved the combo from "Always" to "Sometimes", and the digit
  // field holds the typed 5.
  EXPECT_EQ(gui::GetGadgetState(kOption1), 0);
  EXPECT_EQ(gui::GetGadgetState(kOption2), 1);
  EXPECT_EQ(gui::GetGadgetText(kCombo), "Sometimes");
  EXPECT_EQ(gui::GetGadgetText(kDigits), "5");
}

TEST_F(EveryControl, DigitsOnlyFieldRefusesOtherKeys) {
  QTest::keyClick(Widget(kDigits), Qt::Key_A);
  EXPECT_EQ(gui::GetGadgetText(kDigits), "");
  EXPECT_EQ(CountGadgetEvents(Drain(), kDigits), 0);
}

// ClickRow: a user's click in the middle of a list row.
void ClickRow(int list, int row) {
  // The centre of the row's column-1 cell is clicked, so the row is chosen as a user would choose
  // it.
  auto* v = Widget<QTableView>(list);
  const QRect r = v->visualRect(v->model()->index(row, 1));
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

// Row 1 is selected by the program first, so the click on row 3 both deselects and selects, and
// must still count as one change.
TEST_F(EveryControl, ListSelectionByTheUserIsOneChangeEachTime) {
  gui::SetGadgetState(kList, 1);
  Drain();
  ClickRow(kList, 3);  // deselects 1 and selects 3: one event
  auto events = Drain();
  EXPECT_EQ(CountGadgetEvents(events, kList, gui::kTypeChange), 1);
  EXPECT_EQ(gui::GetGadgetState(kList), 3);
  QTest::keyClick(Widget<QTableView>(kList), Qt::Key_Down);
  events = Drain();
  EXPECT_EQ(CountGadgetEvents(events, kList, gui::kTypeChange), 1);
  EXPECT_EQ(gui::GetGadgetState(kList), 4);
}

// The callback reads the current event's gadget and type while it runs, and the same event still
// reaches the loop through Drain afterwards.
TEST_F(EveryControl, BoundCallbackSeesTheEventAndTheLoopToo) {
  int calls = 0, seenGadget = -1, seenType = -1;
  bindings.push_back(gui::BindGadgetEvent(kButton, [&] {
    ++calls;
    seenGadget = gui::EventGadget();
    seenType = gui::EventType();
  }));
  QTest::mouseClick(Widget(kButton), Qt::LeftButton);
  const auto events = Drain();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenGadget, kButton);
  EXPECT_EQ(seenType, gui::kTypeLeftClick);
  EXPECT_EQ(CountGadgetEvents(events, kButton), 1);
}

// The label returns the "\r" it was given, while the QLabel itself shows "\n". A non-editable
// combo ignores text that names no item, and known text selects that item's index, 2 for "Never".
TEST_F(EveryControl, TextsRoundTripAndLabelsKeepTheirBytes) {
  gui::SetGadgetText(kLabel, "two\rlines");
  EXPECT_EQ(gui::GetGadgetText(kLabel), "two\rlines");
  EXPECT_EQ(reinterpret_cast<QLabel*>(gui::GadgetHandle(kLabel))->text(), QString("two\nlines"));
  gui::SetGadgetText(kCombo, "Not an item");  // a non-editable combo keeps its choice
  EXPECT_EQ(gui::GetGadgetText(kCombo), "Always");
  gui::SetGadgetText(kCombo, "Never");
  EXPECT_EQ(gui::GetGadgetState(kCombo), 2);
  gui::SetGadgetToolTip(kTrack, "100");
  EXPECT_EQ(gui::GetGadgetToolTip(kTrack), "100");
}

// Mixed CR, CRLF and trailing blank lines come back exactly, and an empty string stays empty; once
// the user types, the text is read from the widget, giving "abc".
TEST_F(EveryControl, EditorKeepsTextByteForByteUntilTheUserTypes) {
  const std::string exact = "00:01.5000\r\n00:02.0000\r00:03.0000\n\n";
  gui::SetGadgetText(kEditor, exact);
  EXPECT_EQ(gui::GetGadgetText(kEditor), exact);
  gui::SetGadgetText(kEditor, "");
  EXPECT_EQ(gui::GetGadgetText(kEditor), "");
  gui::SetGadgetText(kEditor, "ab");
  auto* e = Widget<QPlainTextEdit>(kEditor);
  e->moveCursor(QTextCursor::End);
  QTest::keyClick(e->viewport(), Qt::Key_C);
  EXPECT_EQ(gui::GetGadgetText(kEditor), "abc");
}

TEST_F(EveryControl, FreedAndReplacedNumbersAddressTheNewGadget) {
  // Creating with a number already in use replaces the existing gadget.
  ASSERT_NE(gui::ButtonGadget(kButton, 0, 0, 10, 10, "Again"), 0);  // replaces the first
  EXPECT_EQ(gui::GetGadgetText(kButton), "Again");
  gui::FreeGadget(kButton);
  EXPECT_FALSE(gui::IsGadget(kButton));
  gui::SetGadgetText(kButton, "ignored");  // unknown numbers are ignored
  // Automatic numbers lie above kMaxFixedNumber and increase with each gadget created.
  const auto n = gui::ButtonGadget(gui::kAny, 0, 0, 10, 10, "Auto");
  EXPECT_GT(n, gui::kMaxFixedNumber);
  EXPECT_EQ(gui::GadgetNumberOfHandle(gui::GadgetHandle(static_cast<int>(n))), n);
  const auto m = gui::ButtonGadget(gui::kAny, 0, 0, 10, 10, "Auto 2");
  EXPECT_GT(m, n);
}

// With the window gone, its gadgets, including the one inside a tab, are freed, and a new gadget
// has no list to join, so creation returns 0.
TEST_F(EveryControl, ClosingTheWindowFreesItsGadgets) {
  gui::CloseWindow(kWin);
  EXPECT_FALSE(gui::IsWindow(kWin));
  EXPECT_FALSE(gui::IsGadget(kList));
  EXPECT_FALSE(gui::IsGadget(kInTab));
  EXPECT_EQ(gui::ButtonGadget(gui::kAny, 0, 0, 10, 10, "No list"), 0);
}

}  // namespace

namespace {

using OptionGroups = guitest::GuiTest;

// Options 1 and 2 form one group, the label ends it, and 4 and 5 form another. Setting 2 clears
// only 1, and clicking 5 clears only 4, whether the change comes from the program or the user.
TEST_F(OptionGroups, ARunOfOptionButtonsIsOneGroupAndAnyOtherGadgetEndsIt) {
  ASSERT_NE(gui::OpenWindow(0, 0, 0, 300, 200, "Options"), 0);
  ASSERT_NE(gui::OptionGadget(1, 0, 0, 80, 27, "Random"), 0);
  ASSERT_NE(gui::OptionGadget(2, 0, 30, 80, 27, "Song ID's"), 0);
  ASSERT_NE(gui::LabelGadget(3, 0, 60, 80, 27, "between"), 0);
  ASSERT_NE(gui::OptionGadget(4, 100, 0, 80, 27, "Other A"), 0);
  ASSERT_NE(gui::OptionGadget(5, 100, 30, 80, 27, "Other B"), 0);
  gui::SetGadgetState(1, 1);
  gui::SetGadgetState(4, 1);
  EXPECT_EQ(gui::GetGadgetState(1), 1);  // another group
  gui::SetGadgetState(2, 1);
  EXPECT_EQ(gui::GetGadgetState(1), 0);  // same group
  EXPECT_EQ(gui::GetGadgetState(4), 1);
  QTest::mouseClick(guitest::Widget(5), Qt::LeftButton);
  EXPECT_EQ(gui::GetGadgetState(4), 0);
  EXPECT_EQ(gui::GetGadgetState(2), 1);
}

}  // namespace
