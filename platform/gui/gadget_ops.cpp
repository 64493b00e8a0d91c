// Reading and changing gadgets: geometry, visibility, text, state, attributes, colours,
// tooltips, fonts and images. Every change is the program's own and raises no event.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTabWidget>
#include <QToolTip>

#include "platform/gui/canvas_widget.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/internal.h"
#include "platform/gui/report_list_view.h"

namespace gui {

using namespace detail;

namespace {
// Returns null both for an unknown number and for a record whose widget pointer is null, so
// callers check only one thing.
QWidget* W(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget.data() : nullptr;
}
}  // namespace

// FreeGadget: deleting the widget runs its destroyed notice, which drops the record.
void FreeGadget(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget.data();
  auto& s = S();
  // A gadget that serves as the current gadget list stops being it before deletion, which leaves
  // no current list.
  if (s.current.parent == w) s.current = {};
  delete w;
  s.gadgets.erase(gadget);
}

bool IsGadget(int gadget) { return FindGadget(gadget) != nullptr; }
// The handle is the widget's address cast to Handle, and GadgetNumberOfHandle maps it back.
Handle GadgetHandle(int gadget) { return reinterpret_cast<Handle>(W(gadget)); }

int GadgetNumberOfHandle(Handle handle) {
  // Handle 0 never matches. Otherwise every record is scanned in turn, skipping records whose
  // widget is already gone.
  if (handle == 0) return -1;
  for (auto& [n, rec] : S().gadgets)
    if (!rec.widget.isNull() && reinterpret_cast<Handle>(rec.widget.data()) == handle) return n;
  return -1;
}

Kind GadgetKind(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->kind : Kind::kNone;
}

int GadgetWindow(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->window : -1;
}

int GadgetX(int gadget) { auto* w = W(gadget); return w ? w->x() : 0; }
int GadgetY(int gadget) { auto* w = W(gadget); return w ? w->y() : 0; }
int GadgetWidth(int gadget) { auto* w = W(gadget); return w ? w->width() : 0; }
int GadgetHeight(int gadget) { auto* w = W(gadget); return w ? w->height() : 0; }

void ResizeGadget(int gadget, int x, int y, int w, int h) {
  QWidget* g = W(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  const QRect r = g->geometry();
  // kIgnore keeps a coordinate and negative sizes become 0. On geometry (3,4,100,20),
  // ResizeGadget(g, kIgnore, 10, -5, kIgnore) gives (3,10,0,20).
  g->setGeometry(x == kIgnore ? r.x() : x, y == kIgnore ? r.y() : y,
                 w == kIgnore ? r.width() : std::max(0, w), h == kIgnore ? r.height() : std::max(0, h));
}

void HideGadget(int gadget, bool hide) {
  if (QWidget* w = W(gadget)) w->setVisible(!hide);
}

void DisableGadget(int gadget, bool disable) {
  if (QWidget* w = W(gadget)) w->setEnabled(!disable);
}

bool IsGadgetHidden(int gadget) {
  QWidget* w = W(gadget);
  // An unknown number counts as hidden.
  return w == nullptr || w->isHidden();
}

bool IsGadgetDisabled(int gadget) {
  QWidget* w = W(gadget);
  // An unknown number counts as disabled. isEnabled is also false when an ancestor widget is
  // disabled.
  return w == nullptr || !w->isEnabled();
}

bool IsTextGadgetMasked(int gadget) {
  auto* e = qobject_cast<QLineEdit*>(W(gadget));
  // Any echo mode other than Normal counts as masked. A gadget that is not a line edit is never
  // masked.
  return e != nullptr && e->echoMode() != QLineEdit::Normal;
}

void SetActiveGadget(int gadget) {
  if (QWidget* w = W(gadget)) {
    ProgramChange guard;
    w->setFocus(Qt::OtherFocusReason);
  }
}

int ActiveGadget() {
  // The focus may rest on a child widget inside a gadget, so ancestors are tried until one is a
  // registered gadget. Each try scans all records.
  QWidget* f = QApplication::focusWidget();
  while (f != nullptr) {
    const int n = GadgetNumberOfHandle(reinterpret_cast<Handle>(f));
    if (n >= 0) return n;
    f = f->parentWidget();
  }
  return -1;
}

void SetGadgetText(int gadget, std::string_view text) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kLabel:
      // Labels and editors keep the exact text in g->text and display ShownText of it.
      // GetGadgetText therefore returns the bytes as set, not what the widget displays.
      g->text = std::string(text);
      static_cast<QLabel*>(w)->setText(ShownText(text));
      break;
    case Kind::kEditor:
      g->text = std::string(text);
      // Clearing userEdited makes the stored text the one that GetGadgetText returns again.
      g->userEdited = false;
      static_cast<QPlainTextEdit*>(w)->setPlainText(ShownText(text));
      break;
    case Kind::kText: {
      auto* e = static_cast<QLineEdit*>(w);
      e->setText(ToQ(text));
      // Moving the cursor to 0 keeps the start of a long text in view.
      e->setCursorPosition(0);
      break;
    }
    case Kind::kCombo: {
      auto* c = static_cast<QComboBox*>(w);
      if (c->isEditable()) {
        c->setEditText(ToQ(text));
      } else {
        // The match must be exact and case-sensitive. Without a match the current selection is
        // left unchanged.
        const int i = c->findText(ToQ(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) c->setCurrentIndex(i);
      }
      break;
    }
    case Kind::kReportList:
      FindList(gadget)->model().SetTitle(0, std::string(text));
      break;
    default:
      // Other kinds are tried as a button, then a label, then a line edit. Any other widget
      // ignores the text.
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(ToQ(text));
      else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(ToQ(text));
      else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQ(text));
      break;
  }
}

std::string GetGadgetText(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return {};
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kLabel: return g->text;
    case Kind::kEditor:
      // The widget is read only once userEdited is set. Until then the stored bytes are returned.
      return g->userEdited ? FromQ(static_cast<QPlainTextEdit*>(w)->toPlainText()) : g->text;
    case Kind::kText: return FromQ(static_cast<QLineEdit*>(w)->text());
    case Kind::kCombo: return FromQ(static_cast<QComboBox*>(w)->currentText());
    case Kind::kReportList: return FindList(gadget)->model().Title(0);
    case Kind::kPanel: {
      auto* t = static_cast<QTabWidget*>(w);
      return FromQ(t->tabText(t->currentIndex()));
    }
    default:
      if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQ(b->text());
      if (auto* l = qobject_cast<QLabel*>(w)) return FromQ(l->text());
      if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQ(e->text());
      return {};
  }
}

// SetGadgetState: an option button of an exclusive group can only be switched off with
// the group's exclusivity suspended.
void SetGadgetState(int gadget, std::int64_t state) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  // The 64-bit state is narrowed to int for every widget call.
  const int v = static_cast<int>(state);
  switch (g->kind) {
    case Kind::kCheckBox: {
      auto* c = static_cast<QCheckBox*>(w);
      // 0 unchecks and 1 checks. Any other value gives the partial state on a tristate box and
      // checked otherwise, so -1 reads back as -1 only when the box is tristate.
      c->setCheckState(v == 0 ? Qt::Unchecked : (v == 1 || !c->isTristate()) ? Qt::Checked : Qt::PartiallyChecked);
      break;
    }
    case Kind::kOption: {
      auto* o = static_cast<QAbstractButton*>(w);
      if (v == 0 && g->optionGroup != nullptr && o->isChecked()) {
        g->optionGroup->setExclusive(false);
        o->setChecked(false);
        // Exclusivity is restored right after, which leaves the group with no button on.
        g->optionGroup->setExclusive(true);
      } else {
        o->setChecked(v != 0);
      }
      break;
    }
    // Any negative value becomes -1, which clears the selection.
    case Kind::kCombo: static_cast<QComboBox*>(w)->setCurrentIndex(v < 0 ? -1 : v); break;
    case Kind::kReportList: FindList(gadget)->SelectRow(v); break;
    case Kind::kTrackBar: static_cast<QSlider*>(w)->setValue(v); break;
    case Kind::kPanel: static_cast<QTabWidget*>(w)->setCurrentIndex(v); break;
    default:
      // Other kinds take the state as a checked flag when they are buttons, or as a value when
      // they are sliders.
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(v != 0);
      else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) sl->setValue(v);
      break;
  }
}

std::int64_t GetGadgetState(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCheckBox: {
      const auto s = static_cast<QCheckBox*>(w)->checkState();
      // Partially checked reads as -1, the value that SetGadgetState maps back to that state.
      return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? -1 : 0;
    }
    case Kind::kCombo: return static_cast<QComboBox*>(w)->currentIndex();
    case Kind::kReportList: return FindList(gadget)->SelectedRow();
    case Kind::kTrackBar: return static_cast<QSlider*>(w)->value();
    case Kind::kPanel: return static_cast<QTabWidget*>(w)->currentIndex();
    default:
      if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
      if (auto* sl = qobject_cast<QAbstractSlider*>(w)) return sl->value();
      return 0;
  }
}

namespace {
// PanelPageSize: lays the panel out first, so that the page size is right also before
// its window was ever shown.
QSize PanelPageSize(QTabWidget* t) {
  // The event carries the unchanged size. Sending it synchronously runs the tab widget's resize
  // handling, which lays out its pages.
  QResizeEvent e(t->size(), t->size());
  QApplication::sendEvent(t, &e);
  if (QWidget* page = t->currentWidget()) return page->size();
  if (t->count() > 0) return t->widget(0)->size();
  // With no tabs, the page size is estimated as the whole panel minus the tab bar's preferred
  // height.
  return {t->width(), t->height() - t->tabBar()->sizeHint().height()};
}
}  // namespace

void SetGadgetAttribute(int gadget, Attribute attribute, std::int64_t value) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  const int v = static_cast<int>(value);
  // Sliders accept only minimum and maximum, and line edits only the maximum length. Other kinds
  // and attributes are ignored.
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
    if (attribute == Attribute::kMinimum) sl->setMinimum(v);
    if (attribute == Attribute::kMaximum) sl->setMaximum(v);
  } else if (auto* e = qobject_cast<QLineEdit*>(w); e && attribute == Attribute::kMaxLength) {
    // Zero or negative lengths fall back to 32767, the usual default of a line edit.
    e->setMaxLength(v > 0 ? v : 32767);
  }
}

std::int64_t GetGadgetAttribute(int gadget, Attribute attribute) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget.data();
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
    if (attribute == Attribute::kMinimum) return sl->minimum();
    if (attribute == Attribute::kMaximum) return sl->maximum();
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    // Each query lays the panel out again through PanelPageSize before reading the size.
    if (attribute == Attribute::kPanelItemWidth) return PanelPageSize(t).width();
    if (attribute == Attribute::kPanelItemHeight) return PanelPageSize(t).height();
  }
  if (auto* e = qobject_cast<QLineEdit*>(w); e && attribute == Attribute::kMaxLength)
    return e->maxLength();
  // An unknown number, an unsupported kind or an unsupported attribute all give 0.
  return 0;
}

void SetGadgetColour(int gadget, ColourRole role, Colour colour) {
  QWidget* w = W(gadget);
  if (w == nullptr) return;
  // Only the red, green and blue channels are taken, so the QColor is opaque.
  const QColor c(static_cast<int>(Red(colour)), static_cast<int>(Green(colour)), static_cast<int>(Blue(colour)));
  QPalette pal = w->palette();
  if (role == ColourRole::kText) {
    // Three roles are set because labels paint WindowText, inputs paint Text and buttons paint
    // ButtonText.
    for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(r, c);
  } else {
    for (auto r : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(r, c);
    // Without automatic fill, a plain widget does not paint its Window colour, so the background
    // would not show.
    w->setAutoFillBackground(true);
  }
  w->setPalette(pal);
}

// SetGadgetToolTip: a tooltip on show follows the new text at once.
void SetGadgetToolTip(int gadget, std::string_view text) {
  QWidget* w = W(gadget);
  if (w == nullptr) return;
  w->setToolTip(ToQ(text));
  // Only a tooltip that is already showing over this widget is replaced.
  if (QToolTip::isVisible() && w->underMouse())
    QToolTip::showText(QCursor::pos(), ToQ(text), w);
}

std::string GetGadgetToolTip(int gadget) {
  QWidget* w = W(gadget);
  return w ? FromQ(w->toolTip()) : std::string();
}

void SetGadgetFont(int gadget, Handle font) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  FontRec* f = FontFromHandle(font);
  // An unknown font handle is stored as 0 and the widget falls back to the application font, so
  // GetGadgetFont then returns 0.
  g->font = f ? font : 0;
  // For a list, rows then get the font height plus 4: a 16-pixel font gives 20-pixel rows.
  // FindList yields nullptr for gadgets that are not lists, so they skip this step.
  g->widget->setFont(f ? f->font : QApplication::font());
  // A list's rows are as high as its font needs.
  if (ListView* v = FindList(gadget)) v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
}

Handle GetGadgetFont(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->font : 0;
}

void SetGadgetImage(int gadget, Handle image) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  // The gadget gets a copy, so later changes to the image with that handle do not reach it.
  const QImage img = ImageCopy(image);
  if (auto* l = qobject_cast<QLabel*>(g->widget.data())) {
    // A null image empties a label.
    if (img.isNull()) l->clear();
    else l->setPixmap(QPixmap::fromImage(img));
  } else if (auto* b = qobject_cast<QAbstractButton*>(g->widget.data())) {
    // A button takes the image as its icon, at the image's own size.
    b->setIcon(QPixmap::fromImage(img));
    b->setIconSize(img.size());
  }
}

}  // namespace gui
