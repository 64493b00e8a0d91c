// Numbered gadgets (controls) in the current gadget list (UseGadgetList, or the window
// opened last, or the panel tab opened with OpenGadgetList).
//
// Every creation routine takes a fixed number or kAny and returns 0 on failure (no
// current gadget list, bad number); otherwise the assigned number for kAny, or the
// gadget's handle for a fixed number. A gadget under the same fixed number is freed
// first.
//
// Events: a gadget raises kEventGadget only for the user's actions (click, typing,
// choosing, dragging). Every setter below changes the gadget silently.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/types.h"

namespace gui {

std::int64_t ButtonGadget(int number, int x, int y, int w, int h, std::string_view text,
                          unsigned flags = 0);
std::int64_t TextGadget(int number, int x, int y, int w, int h, std::string_view text,
                        unsigned flags = 0);   // one-line text field
std::int64_t LabelGadget(int number, int x, int y, int w, int h, std::string_view text,
                         unsigned flags = 0);
std::int64_t CheckBoxGadget(int number, int x, int y, int w, int h, std::string_view text,
                            unsigned flags = 0);
// OptionGadget: option buttons created one after another in the same gadget list form
// one group (one of them on at a time); any other gadget ends the group.
std::int64_t OptionGadget(int number, int x, int y, int w, int h, std::string_view text);
std::int64_t ComboGadget(int number, int x, int y, int w, int h, unsigned flags = 0);
// ImageGadget: shows a copy of the image with that handle (0: empty).
std::int64_t ImageGadget(int number, int x, int y, int w, int h, Handle image,
                         unsigned flags = 0);
// ReportListGadget: a list with columns, single full-row selection that stays visible
// without the focus; see report_list.h for its items.
std::int64_t ReportListGadget(int number, int x, int y, int w, int h,
                              std::string_view firstTitle, int firstWidth, unsigned flags = 0);
std::int64_t TrackBarGadget(int number, int x, int y, int w, int h, int minimum, int maximum,
                            unsigned flags = 0);
// EditorGadget: multi-line text; GetGadgetText returns what SetGadgetText stored byte for
// byte (CR, LF and CR LF kept) until the user edits it.
std::int64_t EditorGadget(int number, int x, int y, int w, int h, unsigned flags = 0);
// PanelGadget: tabs added with AddGadgetItem(panel, -1, title); each new tab's gadget
// list becomes current until CloseGadgetList.
std::int64_t PanelGadget(int number, int x, int y, int w, int h);
std::int64_t CanvasGadget(int number, int x, int y, int w, int h, unsigned flags = 0);

// CreateGadgetOfKind: the kinds without a routine of their own above, with their kind
// parameters; returns 0 for a kind the toolkit cannot offer.
std::int64_t CreateGadgetOfKind(Kind kind, int number, int x, int y, int w, int h,
                                std::string_view text, std::int64_t p1, std::int64_t p2,
                                std::int64_t p3, unsigned flags);

// OpenGadgetList: makes tab `item` of a panel the current gadget list. CloseGadgetList:
// returns to the gadget list that was current before the last panel tab was opened.
bool OpenGadgetList(int panel, int item);
void CloseGadgetList();

void FreeGadget(int gadget);
bool IsGadget(int gadget);
Handle GadgetHandle(int gadget);                // 0 for an unknown number
int GadgetNumberOfHandle(Handle handle);        // -1 when no live gadget has it
Kind GadgetKind(int gadget);                    // Kind::kNone for an unknown number
int GadgetWindow(int gadget);                   // number of the owning window, -1

// Geometry relative to the parent (window inner area or panel tab).
int GadgetX(int gadget);
int GadgetY(int gadget);
int GadgetWidth(int gadget);
int GadgetHeight(int gadget);
// ResizeGadget: kIgnore keeps a coordinate.
void ResizeGadget(int gadget, int x, int y, int w, int h);

void HideGadget(int gadget, bool hide);
void DisableGadget(int gadget, bool disable);
bool IsGadgetHidden(int gadget);
bool IsGadgetDisabled(int gadget);
// IsTextGadgetMasked: a text field created with kTextPassword shows no characters.
bool IsTextGadgetMasked(int gadget);
void SetActiveGadget(int gadget);               // keyboard focus
int ActiveGadget();                             // gadget with the focus, -1

// Text: button/label/check/option caption, field text, editor text, the combo box's shown
// text (on a non-editable combo SetGadgetText selects the item with exactly that text and
// does nothing when there is none), the report list's header title of column 0.
void SetGadgetText(int gadget, std::string_view text);
std::string GetGadgetText(int gadget);

// State: check box / option / toggle button 0 or 1; combo and report list selected index
// (-1 none); track bar value; panel current tab.
void SetGadgetState(int gadget, std::int64_t state);
std::int64_t GetGadgetState(int gadget);

// Attributes.
enum class Attribute : int {
  kMinimum,        // track bar
  kMaximum,        // track bar
  kPanelItemWidth, // panel: inner width of a tab page
  kPanelItemHeight,// panel: inner height of a tab page
  kMaxLength,      // text field
};
void SetGadgetAttribute(int gadget, Attribute attribute, std::int64_t value);
std::int64_t GetGadgetAttribute(int gadget, Attribute attribute);

enum class ColourRole : int { kText, kBackground };
void SetGadgetColour(int gadget, ColourRole role, Colour colour);

void SetGadgetToolTip(int gadget, std::string_view text);
std::string GetGadgetToolTip(int gadget);

// Fonts: handle from fonts.h; 0 returns the gadget to the default font.
void SetGadgetFont(int gadget, Handle font);
Handle GetGadgetFont(int gadget);

// SetGadgetImage: an image gadget shows a copy of the image with that handle (0 clears).
void SetGadgetImage(int gadget, Handle image);

// Items: combo box items, panel tabs, report list rows (see report_list.h).
// position -1 appends. For a report list the text holds the cells separated by "\n", and
// GetGadgetItemText of item -1 (as the selected row reads when none is selected) gives the
// column's title.
void AddGadgetItem(int gadget, int position, std::string_view text);
void RemoveGadgetItem(int gadget, int position);
void ClearGadgetItems(int gadget);
int CountGadgetItems(int gadget);
std::string GetGadgetItemText(int gadget, int item, int column = 0);
void SetGadgetItemText(int gadget, int item, std::string_view text, int column = 0);

// SetGadgetTextFromAnyThread: the one routine that other threads may call. It hands the
// text to the GUI thread, which sets it the next time it handles events; texts sent in a
// burst collapse to the last one. Safe while the gadget is being freed (then dropped).
void SetGadgetTextFromAnyThread(int gadget, std::string text);

}  // namespace gui
