// The UI scaling layer: factors, registration, proportional resizing and fonts.
#include "common/ui_scaling.h"

#include "gui_test_util.h"

namespace {

using namespace guitest;

// These are kind numbers of the layer's table; the expected list in EveryKindNumberMakesItsControl
// has button at 1, label at 3, image at 9 and canvas at 33.
constexpr int kButtonKind = 1, kLabelKind = 3, kImageKind = 9, kCanvasKind = 33;

class Scaling : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Both registries are cleared and the factors reset before each test, so no entry or scale
    // from an earlier test carries over. With the factors set below, the cases show that only
    // gadget heights shrink, by 0.9, and fonts go to 0.9 x 0.9 x 10.
    WindowRegistry.clear();
    GadgetRegistry.clear();
    ResetScaleFactors();
    LoadScaledFonts();
    SetWindowScale(1.0f, 1.0f, 1.0f, 1.0f);
    SetGadgetScale(1.0f, 1.0f, 1.0f, 0.9f, 1);
  }
  void TearDown() override {
    // Factors are reset here as well, so whatever runs next in the process starts from the reset
    // factors and not from a test's own.
    ResetScaleFactors();
    GuiTest::TearDown();
  }
  struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
  };
  static Rect Geometry(int g) { return {gui::GadgetX(g), gui::GadgetY(g), gui::GadgetWidth(g), gui::GadgetHeight(g)}; }
  static Rect Registered(int g) {
    // The entry is found under the hex key that RegistryKey makes, and its stored geometry is
    // returned truncated to int.
    const GadgetEntry& e = GadgetRegistry.at(RegistryKey(g));
    return {static_cast<int>(e.x), static_cast<int>(e.y), static_cast<int>(e.width), static_cast<int>(e.height)};
  }
  static int FontSize(int g) {
    // ScaledFonts holds one handle per size from 0 to 25. The index whose non-zero handle equals
    // the gadget's font is its size, and -1 means the gadget uses none of them.
    for (int s = 0; s < 26; ++s)
      if (ScaledFonts[static_cast<size_t>(s)] != 0 && ScaledFonts[static_cast<size_t>(s)] == gui::GetGadgetFont(g)) return s;
    return -1;
  }
};

TEST(NearestInt, HalvesGoToTheEvenNeighbour) {
  // Exact halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Values such as 8.1 and
  // 16.2 go to the nearest integer, as the font sizes below rely on.
  const std::pair<double, std::int64_t> cases[] = {
      {8.1, 8}, {16.2, 16}, {2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {-0.5, 0}, {26.999, 27}, {-65535.0, -65535},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(NearestInt(v), want) << v;
}

TEST(RegistryKey, UpperCaseHexWithoutLeadingZeros) {
  // Keys are upper-case hex without padding, so 31 is 1F and 0x1000000 keeps all seven digits.
  EXPECT_EQ(RegistryKey(0), "0");
  EXPECT_EQ(RegistryKey(31), "1F");
  EXPECT_EQ(RegistryKey(0x1000000), "1000000");
}

TEST_F(Scaling, StartUpFactorsScaleHeightsToNinetyPercent) {
  ASSERT_NE(OpenScaledWindow("#Window", 0, 0, 0, 610, 445, "Player", gui::kWindowNormal, 0), 0);
  struct Case {
    int number;
    Rect design, created;
  };
  // Positions and widths keep their design values and only heights are multiplied by 0.9, so 30
  // becomes 27.
  const Case cases[] = {
      {1, {10, 20, 100, 30}, {10, 20, 100, 27}},
      {2, {10, 25, 60, 30}, {10, 25, 60, 27}},
      {3, {370, 405, 50, 30}, {370, 405, 50, 27}},
      {4, {120, 50, 470, 25}, {120, 50, 470, 22}},  // 22.5 goes to the even 22
      {5, {10, 395, 190, 35}, {10, 395, 190, 32}},  // 31.5 goes to the even 32
  };
  for (const auto& c : cases) {
    ASSERT_NE(CreateScaledGadget(kButtonKind, "#Button", c.number, c.design.x, c.design.y, c.design.w, c.design.h, "B",
                                 0, 0, 0, 0), 0);
    EXPECT_EQ(Geometry(c.number), c.created) << c.number;
    // The registry stores the created, already scaled geometry together with the number of the
    // window the gadget was made in.
    EXPECT_EQ(Registered(c.number), c.created) << c.number;
    EXPECT_EQ(GadgetRegistry.at(RegistryKey(c.number)).window, 0);
    EXPECT_EQ(FontSize(c.number), 8) << "nearest(0.9 x 0.9 x 10)";
  }
  // The window entry under the key "0" keeps the unscaled width 610 and the name passed to
  // OpenScaledWindow.
  EXPECT_EQ(WindowRegistry.at("0").width, 610);
  EXPECT_EQ(WindowRegistry.at("0").name, "#Window");
}

TEST_F(Scaling, ResizesFollowTheWindowFromTheRegisteredGeometry) {
  // The design size 730 x 720 is the base of every ratio below.
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 730, 720, "Editor", gui::kWindowNormal | gui::kWindowSizeable, 0), 0);
  ASSERT_NE(CreateScaledGadget(kButtonKind, "", 7, 100, 50, 80, 30, "B", 0, 0, 0, 0), 0);
  ASSERT_NE(CreateScaledGadget(kCanvasKind, "", 43, 10, 400, 710, 220, "", 0, 0, 0, 0), 0);
  const Rect registered = Registered(7);
  struct Step {
    int width, height;
    Rect button;
    int font;
  };
  // Ratios are the new size over 730 x 720, applied to the registered button at 100,50 sized 80 x
  // 27. Width 1095 gives 1.5, so x is 150 and width 120. Height 1440 gives 2, so y is 100, height
  // 54 and font 8.1 x 2. Height 20000 gives about 27.78, so y is 1389 and height 750.
  const Step steps[] = {
      {1095, 720, {150, 50, 120, 27}, 8},
      {1095, 1440, {150, 100, 120, 54}, 16},  // nearest(16.2)
      {730, 144, {100, 10, 80, 5}, 7},        // a fifth of the height: clamped to 7
      {730, 20000, {100, 1389, 80, 750}, 25}, // far too tall: clamped to 25
      {730, 720, registered, 8},              // back: exactly the registered geometry
  };
  for (const auto& s : steps) {
    gui::ResizeWindow(0, gui::kIgnore, gui::kIgnore, s.width, s.height);
    ASSERT_EQ(gui::WindowWidth(0), s.width);
    ASSERT_EQ(gui::WindowHeight(0), s.height);
    // Gadgets follow only when this is called after the window is resized. The fixed height here
    // is 0, so the whole window height enters the ratio.
    ResizeRegisteredGadgets(0, 0, 1, 0);
    EXPECT_EQ(Geometry(7), s.button) << s.width << "x" << s.height;
    EXPECT_EQ(FontSize(7), s.font) << s.width << "x" << s.height;
  }
  // The canvas must still have exactly its registered geometry after all the steps that moved the
  // button.
  EXPECT_EQ(Geometry(43), Registered(43));
}

TEST_F(Scaling, FixedHeightPartStaysOutOfTheRatio) {
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 100, 120, "W", gui::kWindowNormal | gui::kWindowSizeable, 0), 0);
  ASSERT_NE(CreateScaledGadget(kLabelKind, "", 1, 0, 40, 100, 20, "L", 0, 0, 0, 0), 0);  // height 18
  gui::ResizeWindow(0, gui::kIgnore, gui::kIgnore, 100, 220);
  // The fixed 20 pixels come off both heights, so y 40 becomes 80 and height 18 becomes 36. The
  // unchanged width leaves x and width as they were.
  ResizeRegisteredGadgets(0, 20, 0, 0);  // yr = 200 / 100
  EXPECT_EQ(Geometry(1), (Rect{0, 80, 100, 36}));
}

TEST_F(Scaling, WindowsWithoutUsableRegistrationAreLeftAlone) {
  ASSERT_NE(gui::OpenWindow(5, 0, 0, 200, 200, "Unregistered"), 0);
  ASSERT_NE(gui::ButtonGadget(1, 10, 10, 50, 20, "B"), 0);
  ResizeRegisteredGadgets(5, 0, 1, 1);  // no entry: nothing happens
  EXPECT_EQ(Geometry(1), (Rect{10, 10, 50, 20}));
  // Window 6 is registered with width 0. The two calls below must return without dividing by zero,
  // and the gadget keeps its created height of 20 x 0.9 = 18.
  ASSERT_NE(OpenScaledWindow("", 6, 0, 0, 0, 100, "Zero width", gui::kWindowNormal, 0), 0);
  ASSERT_NE(CreateScaledGadget(kButtonKind, "", 2, 10, 10, 50, 20, "B", 0, 0, 0, 0), 0);
  ResizeRegisteredGadgets(6, 0, 1, 1);  // a zero registered width: no division by zero
  ResizeRegisteredGadgets(6, 100, 1, 1);  // height equal to the fixed part: likewise
  EXPECT_EQ(Geometry(2), (Rect{10, 10, 50, 18}));
}

TEST_F(Scaling, SystemPlacementIsKeptUnscaled) {
  SetWindowScale(2.0f, 2.0f, 1.5f, 1.5f);
  // With these factors positions double and sizes grow by 1.5. The -65535 coordinates are stored
  // as given, while width 100 becomes 150 both in the registry and on screen.
  const auto n = OpenScaledWindow("", -1, -65535, -65535, 100, 100, "Placed", gui::kWindowNormal, 0);
  ASSERT_GT(n, gui::kMaxFixedNumber);
  const WindowEntry& e = WindowRegistry.at(RegistryKey(n));
  EXPECT_EQ(e.x, -65535);
  EXPECT_EQ(e.y, -65535);
  EXPECT_EQ(e.width, 150);
  EXPECT_EQ(gui::WindowWidth(static_cast<int>(n)), 150);
  // An explicit position is scaled, so 10 becomes 20 and 21 becomes 42.
  ASSERT_NE(OpenScaledWindow("", 9, 10, 21, 100, 100, "Scaled", gui::kWindowNormal, 0), 0);
  EXPECT_EQ(WindowRegistry.at("9").x, 20);
  EXPECT_EQ(WindowRegistry.at("9").y, 42);
}

TEST_F(Scaling, ResizeScaledGadgetLeavesUnchangedCoordinatesAlone) {
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 480, 580, "New mix", gui::kWindowNormal, 0), 0);
  ASSERT_NE(CreateScaledGadget(4, "", 3, 360, 20, 100, 30, "Gain control", 0, 0, 0, 0), 0);
  // A y of -65535 keeps the current 20. The x of 380 is taken with factor 1, and the design height
  // 30 is scaled again to 27.
  ResizeScaledGadget(3, 380, -65535, 100, 30);
  EXPECT_EQ(Geometry(3), (Rect{380, 20, 100, 27}));
  EXPECT_EQ(Registered(3), (Rect{360, 20, 100, 27}));  // the registry is not touched
}

TEST_F(Scaling, KindsOutsideTheTableAndFailuresRegisterNothing) {
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 100, 100, "W", gui::kWindowNormal, 0), 0);
  // Kinds 0 and 31 are gaps in the table, and -1 and 34 lie outside it. Each must fail without
  // leaving a registry entry for gadget 11.
  for (int kind : {0, 34, -1, 18, 31}) {
    EXPECT_EQ(CreateScaledGadget(kind, "", 11, 0, 0, 10, 10, "", 0, 0, 0, 0), 0) << kind;
    EXPECT_EQ(GadgetRegistry.count(RegistryKey(11)), 0u) << kind;
  }
  // A fixed number above kMaxFixedNumber is refused, leaving only window 0 in the registry.
  EXPECT_EQ(OpenScaledWindow("", gui::kMaxFixedNumber + 1, 0, 0, 10, 10, "", 0, 0), 0);
  EXPECT_EQ(WindowRegistry.size(), 1u);
  // Each of these kinds must be created with kAny and the extra parameters 0, 10 and 1.
  for (int kind : {1, 2, 3, 4, 5, 8, 12, 17, 22, 28, 33, 6, 7, 11, 14, 15, 26, 27})
    EXPECT_NE(CreateScaledGadget(kind, "", gui::kAny, 0, 0, 10, 10, "x", 0, 10, 1, 0), 0) << kind;
}

// Every kind number of the layer's table makes the control the table names; the two
// kinds the toolkit has no counterpart for (web view, code editor) fail and register
// nothing.
TEST_F(Scaling, EveryKindNumberMakesItsControl) {
  using gui::Kind;
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 400, 400, "Kinds", gui::kWindowNormal, 0), 0);
  const auto image = gui::CreateImage(gui::kAny, 8, 8, gui::Rgb(1, 2, 3));
  ASSERT_NE(image, 0);
  const std::int64_t handle = gui::ImageHandle(static_cast<int>(image));
  // Gadgets 200 and 201 exist so that the splitter, kind 29, has two gadget numbers to take as its
  // parameters.
  ASSERT_NE(CreateScaledGadget(1, "", 200, 0, 0, 10, 10, "a", 0, 0, 0, 0), 0);
  ASSERT_NE(CreateScaledGadget(1, "", 201, 0, 0, 10, 10, "b", 0, 0, 0, 0), 0);
  // The list is indexed by kind number, and kNone marks each kind that must fail.
  const Kind expected[34] = {
      Kind::kNone,      Kind::kButton,       Kind::kText,       Kind::kLabel,     Kind::kCheckBox,
      Kind::kOption,    Kind::kListBox,      Kind::kFrame,      Kind::kCombo,     Kind::kImage,
      Kind::kHyperlink, Kind::kContainer,    Kind::kReportList, Kind::kIpAddress, Kind::kProgressBar,
      Kind::kScrollBar, Kind::kScrollArea,   Kind::kTrackBar,   Kind::kNone,      Kind::kImageButton,
      Kind::kCalendar,  Kind::kDate,         Kind::kEditor,     Kind::kFileList,  Kind::kFileTree,
      Kind::kFileCombo, Kind::kSpin,         Kind::kTree,       Kind::kPanel,     Kind::kSplitter,
      Kind::kDocumentArea, Kind::kNone,      Kind::kShortcut,   Kind::kCanvas,
  };
  for (int kind = 1; kind <= 33; ++kind) {
    const int number = 100 + kind;
    std::int64_t p1 = 0, p2 = 10, p3 = 1;
    // The image kinds 9 and 19 take the image handle, the splitter takes the two gadgets, and the
    // hyperlink, kind 10, takes a colour. Every other kind gets 0, 10 and 1.
    if (kind == 9 || kind == 19) p1 = handle;
    if (kind == 29) p1 = 200, p2 = 201;
    if (kind == 10) p1 = gui::Rgb(0, 0, 255);
    const auto result = CreateScaledGadget(kind, "", number, 0, 0, 40, 20, "x", p1, p2, p3, 0);
    if (kind == 28) gui::CloseGadgetList();  // a new panel's list takes the gadgets that follow
    if (expected[kind] == Kind::kNone) {
      EXPECT_EQ(result, 0) << "kind " << kind;
      EXPECT_EQ(GadgetRegistry.count(RegistryKey(number)), 0u) << "kind " << kind;
      continue;
    }
    ASSERT_NE(result, 0) << "kind " << kind;
    EXPECT_EQ(gui::GadgetKind(number), expected[kind]) << "kind " << kind;
    const GadgetEntry& e = GadgetRegistry.at(RegistryKey(number));
    EXPECT_EQ(e.window, 0) << "kind " << kind;
    if (kind == 9 || kind == 19) {  // both image kinds show a scaled copy of their source
      EXPECT_EQ(e.image, image) << "kind " << kind;
      ASSERT_NE(e.scaledImage, -1) << "kind " << kind;
      EXPECT_EQ(gui::ImageHeight(static_cast<int>(e.scaledImage)), 7) << "kind " << kind;  // nearest(8 x 0.9)
    }
  }
}

TEST_F(Scaling, ImageControlsShowAScaledCopyAndFollowResizes) {
  ASSERT_NE(OpenScaledWindow("", 0, 0, 0, 610, 445, "Player", gui::kWindowNormal | gui::kWindowSizeable, 0), 0);
  ASSERT_NE(gui::CreateImage(0, 100, 100, gui::Rgb(0, 0, 255)), 0);
  // The source is image 0. Its scaled copy is 100 x 90 because only heights are scaled by 0.9.
  ASSERT_NE(CreateScaledGadget(kImageKind, "#SleevePic", 19, 10, 10, 100, 100, "", gui::ImageHandle(0), 0, 0, 0), 0);
  const GadgetEntry& e = GadgetRegistry.at(RegistryKey(19));
  EXPECT_EQ(e.image, 0);
  ASSERT_NE(e.scaledImage, -1);
  EXPECT_EQ(gui::ImageWidth(static_cast<int>(e.scaledImage)), 100);
  EXPECT_EQ(gui::ImageHeight(static_cast<int>(e.scaledImage)), 90);
  const auto firstCopy = e.scaledImage;
  gui::ResizeWindow(0, gui::kIgnore, gui::kIgnore, 1220, 890);
  // Doubling both window sides must give a 200 x 180 copy under a new number in the entry, with
  // the earlier copy freed.
  ResizeRegisteredGadgets(0, 0, 1, 1);
  const GadgetEntry& after = GadgetRegistry.at(RegistryKey(19));
  EXPECT_FALSE(gui::IsImage(static_cast<int>(firstCopy)));  // freed
  EXPECT_EQ(gui::ImageWidth(static_cast<int>(after.scaledImage)), 200);
  EXPECT_EQ(gui::ImageHeight(static_cast<int>(after.scaledImage)), 180);
  // A handle that belongs to no image records -1 and gets no copy.
  ASSERT_NE(CreateScaledGadget(kImageKind, "", 20, 0, 0, 10, 10, "", 12345, 0, 0, 0), 0);
  EXPECT_EQ(GadgetRegistry.at(RegistryKey(20)).image, -1);
  EXPECT_EQ(GadgetRegistry.at(RegistryKey(20)).scaledImage, -1);
  // FindImageByHandle returns -1 for a handle that belongs to no image, and FindWindowByHandle
  // maps window 0's handle back to 0.
  EXPECT_EQ(FindImageByHandle(12345), -1);
  EXPECT_EQ(FindWindowByHandle(gui::WindowHandle(0)), 0);
}

TEST_F(Scaling, AWindowReopenedUnderANewNumberUsesItsOwnEntry) {
  ASSERT_NE(OpenScaledWindow("#Window", 0, 0, 0, 610, 445, "Main", gui::kWindowNormal | gui::kWindowSizeable, 0), 0);
  ASSERT_NE(CreateScaledGadget(kButtonKind, "#Button_Help", 23, 370, 405, 50, 30, "Help", 0, 0, 0, 0), 0);
  // The second window is opened with window 0's handle passed in. It gets a generated number and
  // its own registry entry, and gadget 100 is recorded under that number.
  const auto settings = OpenScaledWindow("", -1, 0, 0, 480, 580, "New mix", gui::kWindowNormal, gui::WindowHandle(0));
  ASSERT_NE(settings, 0);
  ASSERT_NE(CreateScaledGadget(kButtonKind, "", 100, 370, 540, 100, 30, "Apply", 0, 0, 0, 0), 0);
  EXPECT_EQ(GadgetRegistry.at(RegistryKey(100)).window, settings);
  gui::CloseWindow(static_cast<int>(settings));
  // After the second window closes, the gadget list is pointed back at window 0 before it is
  // resized to its design size. Button 23 must then show its registered geometry, untouched by the
  // other window's entry.
  gui::UseGadgetList(gui::WindowHandle(0));
  gui::ResizeWindow(0, gui::kIgnore, gui::kIgnore, 610, 445);
  ResizeRegisteredGadgets(0, 0, 1, 1);
  EXPECT_EQ(Geometry(23), (Rect{370, 405, 50, 27}));
}

}  // namespace
