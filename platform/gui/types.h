// Shared vocabulary of the GUI layer: object numbers, handles, colours, flags and the
// event and gadget constants that every other header of the layer uses.
//
// Windows, gadgets (controls), images and fonts are numbered objects. A caller creates
// one under a fixed number (0 .. kMaxFixedNumber) or passes kAny and gets a number the
// layer assigns; assigned numbers start above kMaxFixedNumber, grow monotonically and
// are never reused within a process, so they never collide with fixed numbers.
// Every routine of the layer must be called on the GUI thread unless its comment says
// otherwise.
#pragma once
#include <cstdint>

namespace gui {

// An opaque system handle of a live window, gadget, image or font; never 0 when valid.
using Handle = std::uintptr_t;

inline constexpr int kAny = -1;                  // "choose a number for me"
inline constexpr int kAll = -1;                  // wildcard in bindings
inline constexpr int kIgnore = -65535;           // geometry value left to the system / unchanged
inline constexpr int kMaxFixedNumber = 0x00FFFFFF;
inline constexpr int kFirstAssignedNumber = 0x01000000;

// Colours are 0x00BBGGRR: red in the low byte.
using Colour = std::uint32_t;
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned Red(Colour c) { return c & 0xFFu; }
constexpr unsigned Green(Colour c) { return (c >> 8) & 0xFFu; }
constexpr unsigned Blue(Colour c) { return (c >> 16) & 0xFFu; }

// Window flags (OpenWindow).
enum WindowFlags : unsigned {
  kWindowSystemMenu = 1u << 0,
  kWindowMinimizeBox = 1u << 1,
  kWindowMaximizeBox = 1u << 2,
  kWindowSizeable = 1u << 3,
  kWindowScreenCentered = 1u << 4,
  kWindowParentCentered = 1u << 5,
  kWindowInvisible = 1u << 6,
  kWindowTitleBar = 1u << 7,
  kWindowBorderless = 1u << 8,
  kWindowNormal = kWindowSystemMenu | kWindowTitleBar,
};

// Gadget flags; each kind reads only those that apply to it.
enum GadgetFlags : unsigned {
  kTextReadOnly = 1u << 0,      // text field
  kTextNumeric = 1u << 1,       // text field: digits only
  kTextPassword = 1u << 2,      // text field: masked
  kLabelCenter = 1u << 3,       // label
  kLabelRight = 1u << 4,        // label
  kLabelBorder = 1u << 5,       // label
  kButtonDefault = 1u << 6,     // button drawn as the default button
  kButtonToggle = 1u << 7,      // button that stays down
  kComboEditable = 1u << 8,     // combo box with an editable text
  kListGridLines = 1u << 9,     // report list
  kListCheckBoxes = 1u << 10,   // report list (accepted, not shown)
  kCanvasKeyboard = 1u << 11,   // canvas takes the keyboard focus and receives keys
  kCanvasBorder = 1u << 12,     // canvas
  kTrackBarTicks = 1u << 13,    // track bar
  kTrackBarVertical = 1u << 14, // track bar
  kEditorReadOnly = 1u << 15,   // multi-line editor
  kEditorWordWrap = 1u << 16,   // multi-line editor
  kImageBorder = 1u << 17,      // image
  kCheckBoxThreeState = 1u << 18,
};

// Gadget kinds as GadgetKind() reports them.
enum class Kind : int {
  kNone = 0,
  kButton,
  kText,
  kLabel,
  kCheckBox,
  kOption,
  kListBox,
  kFrame,
  kCombo,
  kImage,
  kHyperlink,
  kContainer,
  kReportList,
  kIpAddress,
  kProgressBar,
  kScrollBar,
  kScrollArea,
  kTrackBar,
  kImageButton,
  kCalendar,
  kDate,
  kEditor,
  kFileList,
  kFileTree,
  kFileCombo,
  kSpin,
  kTree,
  kPanel,
  kSplitter,
  kDocumentArea,
  kShortcut,
  kCanvas,
};

// Event kinds returned by WaitEvent / PollEvent.
inline constexpr int kEventNone = 0;
inline constexpr int kEventGadget = 1;          // a gadget's event (see EventType)
inline constexpr int kEventMenu = 2;
inline constexpr int kEventCloseWindow = 3;     // the user asked to close; the window stays open
inline constexpr int kEventSizeWindow = 4;
inline constexpr int kEventMoveWindow = 5;
inline constexpr int kEventTimer = 6;           // EventTimer() names the timer
inline constexpr int kEventActivateWindow = 7;
inline constexpr int kEventDeactivateWindow = 8;
inline constexpr int kEventLeftClick = 9;       // in the window, outside any gadget
inline constexpr int kEventRightClick = 10;
inline constexpr int kEventLeftDoubleClick = 11;
inline constexpr int kEventRightDoubleClick = 12;
inline constexpr int kEventFirstCustom = 0x10000;  // PostEvent kinds start here

// Gadget event types (EventType() of a kEventGadget event).
inline constexpr int kTypeNone = 0;
inline constexpr int kTypeChange = 1;            // the user changed the value, text or selection
inline constexpr int kTypeLeftClick = 2;         // buttons, check boxes, option buttons
inline constexpr int kTypeLeftDoubleClick = 3;   // report list row, canvas
inline constexpr int kTypeRightClick = 4;        // canvas: right button released over it
inline constexpr int kTypeRightDoubleClick = 5;  // canvas
inline constexpr int kTypeMouseMove = 6;         // canvas
inline constexpr int kTypeLeftButtonDown = 7;    // canvas
inline constexpr int kTypeLeftButtonUp = 8;      // canvas
inline constexpr int kTypeMouseWheel = 9;        // canvas: CanvasWheelDelta() whole notches
inline constexpr int kTypeKeyDown = 10;          // canvas: CanvasKey() code
inline constexpr int kTypeFocus = 11;
inline constexpr int kTypeLostFocus = 12;

}  // namespace gui
