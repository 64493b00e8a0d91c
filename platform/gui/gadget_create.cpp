// Creating gadgets in the current gadget list.
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/gui/canvas_widget.h"
#include "platform/gui/editor_widget.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/internal.h"
#include "platform/gui/report_list_view.h"
#include "platform/gui/window_widget.h"

namespace gui {
namespace detail {

namespace {

// Target: the widget the next gadget goes into, nullptr when there is no gadget list.
QWidget* Target() {
  auto& s = S();
  // Yields nothing both when no parent is set and when the current window number no longer finds a
  // window, so creating into a closed window fails.
  if (s.current.parent.isNull() || FindWindow(s.current.window) == nullptr) return nullptr;
  return s.current.parent.data();
}

// Begin: checks the number and the gadget list and frees a gadget under the same fixed
// number; returns the number to use, or -1 when the creation must fail.
int Begin(int number) {
  // A fixed number already in use frees the old gadget first, so creating gadget 3 twice replaces
  // it; kAny takes its number from Assign with nextGadget.
  if (!ValidNumber(number) || Target() == nullptr) return -1;
  if (number != kAny && FindGadget(number) != nullptr) FreeGadget(number);
  return Assign(number, S().nextGadget);
}

// Finish: puts the widget into the gadget list at its geometry, records it and returns
// the creation result. A gadget other than an option button ends an open option group.
std::int64_t Finish(int requested, int n, Kind kind, QWidget* w, int x, int y, int width,
                    int height) {
  auto& s = S();
  QWidget* parent = Target();
  w->setParent(parent);
  // Negative sizes are clamped to 0, so a width of -5 gives a widget of width 0 at x, y.
  w->setGeometry(x, y, std::max(0, width), std::max(0, height));
  // The default gadget font is applied now and its handle kept in the record, so a later
  // SetDefaultGadgetFont affects only gadgets created after it.
  if (FontRec* f = FontFromHandle(s.defaultFont)) w->setFont(f->font);
  GadgetRec& rec = s.gadgets[n];
  // Resets the record completely; fields set by a caller, such as label text or option group, must
  // be stored after Finish returns.
  rec = GadgetRec{};
  rec.widget = w;
  rec.kind = kind;
  rec.window = s.current.window;
  rec.font = s.defaultFont;
  // On destruction the record is erased only if its widget pointer reads null, so a record that a
  // later gadget of the same number has taken over with a live widget stays.
  QObject::connect(w, &QObject::destroyed, [n] {
    auto& gadgets = S().gadgets;
    auto it = gadgets.find(n);
    if (it != gadgets.end() && it->second.widget.isNull()) gadgets.erase(it);
  });
  // Any other kind ends the current run of option buttons, so the next OptionGadget starts a new
  // exclusive group.
  if (kind != Kind::kOption) s.current.optionGroup = nullptr;
  w->show();
  // kAny gives back the assigned number, a fixed number gives the widget's address as a handle.
  return requested == kAny ? n : static_cast<std::int64_t>(reinterpret_cast<Handle>(w));
}

}  // namespace
}  // namespace detail

using namespace detail;

std::int64_t ButtonGadget(int number, int x, int y, int w, int h, std::string_view text,
                          unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* b = new QPushButton(ToQ(text));
  // Without auto-default a button does not become the default by taking focus; only kButtonDefault
  // makes one.
  b->setAutoDefault(false);
  if (flags & kButtonDefault) b->setDefault(true);
  // A toggle button raises the same kTypeLeftClick event on each click, whichever state it enters.
  if (flags & kButtonToggle) b->setCheckable(true);
  QObject::connect(b, &QPushButton::clicked, [n] { QueueGadgetEvent(n, kTypeLeftClick); });
  return Finish(number, n, Kind::kButton, b, x, y, w, h);
}

std::int64_t TextGadget(int number, int x, int y, int w, int h, std::string_view text,
                        unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* e = new QLineEdit(ToQ(text));
  e->setReadOnly(flags & kTextReadOnly);
  // The pattern admits only digits and the empty string, so "12a" cannot be typed but the field
  // can be cleared.
  if (flags & kTextNumeric)
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  if (flags & kTextPassword) e->setEchoMode(QLineEdit::Password);
  // Shows the start of a long initial text instead of its end.
  e->setCursorPosition(0);
  // textEdited fires only for the user's typing, not for setText, so the program's own changes
  // raise no event.
  QObject::connect(e, &QLineEdit::textEdited, [n] { QueueGadgetEvent(n, kTypeChange); });
  return Finish(number, n, Kind::kText, e, x, y, w, h);
}

std::int64_t LabelGadget(int number, int x, int y, int w, int h, std::string_view text,
                         unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* l = new QLabel(ShownText(text));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  Qt::Alignment a = Qt::AlignTop;
  // Centre wins over right when both flags are set; the text always aligns to the top.
  a |= (flags & kLabelCenter) ? Qt::AlignHCenter : (flags & kLabelRight) ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a);
  if (flags & kLabelBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  const std::int64_t r = Finish(number, n, Kind::kLabel, l, x, y, w, h);
  // Stored after Finish, which resets the record; the record keeps the raw text while the label
  // shows ShownText's form of it.
  S().gadgets[n].text = std::string(text);
  return r;
}

std::int64_t CheckBoxGadget(int number, int x, int y, int w, int h, std::string_view text,
                            unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* c = new QCheckBox(ToQ(text));
  c->setTristate(flags & kCheckBoxThreeState);
  QObject::connect(c, &QCheckBox::clicked, [n] { QueueGadgetEvent(n, kTypeLeftClick); });
  return Finish(number, n, Kind::kCheckBox, c, x, y, w, h);
}

// OptionGadget: the group of a run of option buttons is a child of their parent, so it
// lives as long as they do.
std::int64_t OptionGadget(int number, int x, int y, int w, int h, std::string_view text) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto& s = S();
  auto* o = new QRadioButton(ToQ(text));
  // Exclusivity comes only from the group, so option buttons of different runs under the same
  // parent do not clear each other.
  o->setAutoExclusive(false);
  QButtonGroup* group = s.current.optionGroup.data();
  if (group == nullptr) {
    // The first option of a run makes a group parented to the gadget list's widget; following
    // options join it until a non-option gadget resets optionGroup in Finish.
    group = new QButtonGroup(Target());
    group->setExclusive(true);
  }
  QObject::connect(o, &QRadioButton::clicked, [n] { QueueGadgetEvent(n, kTypeLeftClick); });
  const std::int64_t r = Finish(number, n, Kind::kOption, o, x, y, w, h);
  // The group is joined and recorded after Finish, since Finish clears the record and keeps the
  // run's group only for option kinds.
  group->addButton(o);
  s.current.optionGroup = group;
  s.gadgets[n].optionGroup = group;
  return r;
}

std::int64_t ComboGadget(int number, int x, int y, int w, int h, unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* c = new QComboBox;
  c->setEditable(flags & kComboEditable);
  // NoInsert keeps text typed into an editable combo from being added as an item.
  c->setInsertPolicy(QComboBox::NoInsert);
  // activated fires on the user's choice, not on program calls that change the index.
  QObject::connect(c, &QComboBox::activated, [n] { QueueGadgetEvent(n, kTypeChange); });
  // Only an editable combo has a line edit; typing in it raises kTypeChange as well.
  if (c->lineEdit() != nullptr)
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [n] { QueueGadgetEvent(n, kTypeChange); });
  return Finish(number, n, Kind::kCombo, c, x, y, w, h);
}

std::int64_t ImageGadget(int number, int x, int y, int w, int h, Handle image, unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* l = new QLabel;
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (flags & kImageBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  const std::int64_t r = Finish(number, n, Kind::kImage, l, x, y, w, h);
  // Called after Finish, when gadget n's record exists.
  SetGadgetImage(n, image);
  return r;
}

std::int64_t ReportListGadget(int number, int x, int y, int w, int h, std::string_view firstTitle,
                              int firstWidth, unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* v = new ListView(n, flags & kListGridLines);
  const std::int64_t r = Finish(number, n, Kind::kReportList, v, x, y, w, h);
  // Row height follows the font Finish applied: a line height plus 4, so a line of 16 pixels gives
  // rows of 20.
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
  // The first column is added through the gadget number, so the record must exist first.
  AddListColumn(n, 0, firstTitle, firstWidth);
  return r;
}

std::int64_t TrackBarGadget(int number, int x, int y, int w, int h, int minimum, int maximum,
                            unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* t = new QSlider((flags & kTrackBarVertical) ? Qt::Vertical : Qt::Horizontal);
  {
    ProgramChange guard;
    // An upper bound below the lower one collapses the range: 10 and 5 give 10..10.
    t->setRange(minimum, std::max(minimum, maximum));
  }
  if (flags & kTrackBarTicks) t->setTickPosition(QSlider::TicksBelow);
  QObject::connect(t, &QSlider::valueChanged, [n] { QueueGadgetEvent(n, kTypeChange); });
  return Finish(number, n, Kind::kTrackBar, t, x, y, w, h);
}

std::int64_t EditorGadget(int number, int x, int y, int w, int h, unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  // The editor's constructor wires its own change event, which skips program changes.
  auto* e = new EditorWidget(n);
  e->setReadOnly(flags & kEditorReadOnly);
  // Without the word-wrap flag lines never wrap and scroll sideways instead.
  e->setLineWrapMode((flags & kEditorWordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  return Finish(number, n, Kind::kEditor, e, x, y, w, h);
}

std::int64_t PanelGadget(int number, int x, int y, int w, int h) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* t = new QTabWidget;
  // currentChanged also fires for program-driven tab changes; QueueGadgetEvent drops those made
  // under a ProgramChange.
  QObject::connect(t, &QTabWidget::currentChanged, [n] { QueueGadgetEvent(n, kTypeChange); });
  return Finish(number, n, Kind::kPanel, t, x, y, w, h);
}

std::int64_t CanvasGadget(int number, int x, int y, int w, int h, unsigned flags) {
  const int n = Begin(number);
  if (n < 0) return 0;
  auto* c = new CanvasWidget(n, flags & kCanvasKeyboard);
  if (flags & kCanvasBorder) c->setContentsMargins(0, 0, 0, 0);
  return Finish(number, n, Kind::kCanvas, c, x, y, w, h);
}

// CreateGadgetOfKind: plain toolkit widgets for the kinds the programs do not use; they
// carry text, state and geometry but no kind-specific routines. Web views and code
// editors have no counterpart in the toolkit and fail.
std::int64_t CreateGadgetOfKind(Kind kind, int number, int x, int y, int w, int h,
                                std::string_view text, std::int64_t p1, std::int64_t p2,
                                std::int64_t p3, unsigned flags) {
  // Kinds with their own creator are delegated first, before any number is taken here.
  switch (kind) {
    case Kind::kButton: return ButtonGadget(number, x, y, w, h, text, flags);
    case Kind::kText: return TextGadget(number, x, y, w, h, text, flags);
    case Kind::kLabel: return LabelGadget(number, x, y, w, h, text, flags);
    case Kind::kCheckBox: return CheckBoxGadget(number, x, y, w, h, text, flags);
    case Kind::kOption: return OptionGadget(number, x, y, w, h, text);
    case Kind::kCombo: return ComboGadget(number, x, y, w, h, flags);
    case Kind::kImage: return ImageGadget(number, x, y, w, h, static_cast<Handle>(p1), flags);
    case Kind::kReportList:
      return ReportListGadget(number, x, y, w, h, text, static_cast<int>(p1), flags);
    case Kind::kTrackBar:
      return TrackBarGadget(number, x, y, w, h, static_cast<int>(p1), static_cast<int>(p2), flags);
    case Kind::kEditor: return EditorGadget(number, x, y, w, h, flags);
    case Kind::kPanel: return PanelGadget(number, x, y, w, h);
    case Kind::kCanvas: return CanvasGadget(number, x, y, w, h, flags);
    default: break;
  }
  QWidget* widget = nullptr;
  const int n = Begin(number);
  if (n < 0) return 0;
  switch (kind) {
    case Kind::kListBox: {
      auto* l = new QListWidget;
      QObject::connect(l, &QListWidget::itemSelectionChanged, [n] { QueueGadgetEvent(n, kTypeChange); });
      widget = l;
      break;
    }
    case Kind::kFrame: widget = new QGroupBox(ToQ(text)); break;
    case Kind::kHyperlink: {
      auto* l = new QLabel(ToQ(text));
      QPalette pal = l->palette();
      // p1 carries the text colour as a Colour, split into red, green and blue for the palette.
      pal.setColor(QPalette::WindowText, QColor(Red(static_cast<Colour>(p1)), Green(static_cast<Colour>(p1)),
                                                Blue(static_cast<Colour>(p1))));
      l->setPalette(pal);
      l->setCursor(Qt::PointingHandCursor);
      widget = l;
      break;
    }
    case Kind::kContainer: widget = new QWidget; break;
    case Kind::kIpAddress: {
      auto* e = new QLineEdit;
      // A Qt input mask of four dotted groups of digits, showing '_' for places not yet filled.
      e->setInputMask("000.000.000.000;_");
      widget = e;
      break;
    }
    case Kind::kProgressBar: {
      auto* p = new QProgressBar;
      // The range runs from p1 to the larger of p1 and p2, compared before narrowing to int: 0 and
      // -1 give 0..0.
      p->setRange(static_cast<int>(p1), static_cast<int>(std::max(p1, p2)));
      widget = p;
      break;
    }
    case Kind::kScrollBar: {
      // Orientation comes from the shape: 200 by 16 is horizontal, 16 by 200 vertical, and a
      // square is horizontal.
      auto* b = new QScrollBar(w >= h ? Qt::Horizontal : Qt::Vertical);
      ProgramChange guard;
      b->setRange(static_cast<int>(p1), static_cast<int>(std::max(p1, p2)));
      // p3 is the page step, raised to at least 1, so 0 gives a step of 1.
      b->setPageStep(static_cast<int>(std::max<std::int64_t>(1, p3)));
      QObject::connect(b, &QScrollBar::valueChanged, [n] { QueueGadgetEvent(n, kTypeChange); });
      widget = b;
      break;
    }
    case Kind::kScrollArea: {
      auto* a = new QScrollArea;
      auto* inner = new QWidget;
      // p1 and p2 give the size of the scrolled content, an empty inner widget.
      inner->resize(static_cast<int>(p1), static_cast<int>(p2));
      a->setWidget(inner);
      widget = a;
      break;
    }
    case Kind::kImageButton: {
      auto* b = new QToolButton;
      // The icon is built from a copy of image p1 taken now, so later drawing on that image does
      // not reach the button.
      b->setIcon(QPixmap::fromImage(ImageCopy(static_cast<Handle>(p1))));
      QObject::connect(b, &QToolButton::clicked, [n] { QueueGadgetEvent(n, kTypeLeftClick); });
      widget = b;
      break;
    }
    case Kind::kCalendar: widget = new QCalendarWidget; break;
    case Kind::kDate: {
      auto* d = new QDateEdit;
      if (!text.empty()) d->setDisplayFormat(ToQ(text));
      widget = d;
      break;
    }
    case Kind::kFileList:
    case Kind::kFileTree:
    case Kind::kFileCombo: {
      // The model is parented to its view or combo so that it goes with that widget; text gives
      // the root path of both the model and the shown root.
      auto* model = new QFileSystemModel;
      model->setRootPath(ToQ(text));
      QAbstractItemView* view = nullptr;
      if (kind == Kind::kFileTree) view = new QTreeView;
      else if (kind == Kind::kFileList) view = new QListView;
      if (view != nullptr) {
        model->setParent(view);
        view->setModel(model);
        view->setRootIndex(model->index(ToQ(text)));
        widget = view;
      } else {
        auto* c = new QComboBox;
        model->setParent(c);
        c->setModel(model);
        c->setRootModelIndex(model->index(ToQ(text)));
        widget = c;
      }
      break;
    }
    case Kind::kSpin: {
      auto* sp = new QSpinBox;
      ProgramChange guard;
      sp->setRange(static_cast<int>(p1), static_cast<int>(std::max(p1, p2)));
      QObject::connect(sp, &QSpinBox::valueChanged, [n] { QueueGadgetEvent(n, kTypeChange); });
      widget = sp;
      break;
    }
    case Kind::kTree: widget = new QTreeWidget; break;
    case Kind::kSplitter: {
      auto* sp = new QSplitter(w >= h ? Qt::Horizontal : Qt::Vertical);
      // p1 and p2 name gadgets moved into the splitter, which reparents them; a number that finds
      // no gadget is skipped.
      for (std::int64_t child : {p1, p2})
        if (GadgetRec* g = FindGadget(static_cast<int>(child))) sp->addWidget(g->widget.data());
      widget = sp;
      break;
    }
    case Kind::kDocumentArea: widget = new QMdiArea; break;
    case Kind::kShortcut: widget = new QKeySequenceEdit; break;
    default: break;  // web view, code editor: nothing to build them from
  }
  if (widget == nullptr) return 0;
  return Finish(number, n, kind, widget, x, y, w, h);
}

}  // namespace gui
