// The layer's object tables and number assignment.
#include <QButtonGroup>

#include "platform/gui/application.h"
#include "platform/gui/internal.h"
#include "platform/gui/window_widget.h"

namespace gui::detail {

// S: created once and never destroyed: the tables must stay valid for widgets that are
// torn down while the process ends.
State& S() {
  static State* state = [] {
    EnsureApplication();
    return new State;
  }();
  return *state;
}

// Assign: a fixed number is used as given; kAny takes the next number of the counter,
// which only grows, so assigned numbers are never reused.
int Assign(int requested, int& next) {
  if (requested != kAny) return requested;
  return next++;
}

GadgetRec* FindGadget(int gadget) {
  auto& g = S().gadgets;
  auto it = g.find(gadget);
  if (it == g.end() || it->second.widget.isNull()) return nullptr;
  return &it->second;
}

WindowWidget* FindWindow(int window) {
  auto& w = S().windows;
  auto it = w.find(window);
  if (it == w.end()) return nullptr;
  return it->second.widget.data();
}

ImageRec* FindImage(int image) {
  auto& m = S().images;
  auto it = m.find(image);
  return it == m.end() ? nullptr : it->second.get();
}

ImageRec* ImageFromHandle(Handle h) {
  if (h == 0) return nullptr;
  for (auto& [n, rec] : S().images)
    if (reinterpret_cast<Handle>(rec.get()) == h) return rec.get();
  return nullptr;
}

FontRec* FontFromHandle(Handle h) {
  if (h == 0) return nullptr;
  for (auto& [n, rec] : S().fonts)
    if (reinterpret_cast<Handle>(rec.get()) == h) return rec.get();
  return nullptr;
}

namespace {
int programChangeDepth = 0;
}

ProgramChange::ProgramChange() { ++programChangeDepth; }
ProgramChange::~ProgramChange() { --programChangeDepth; }
bool InProgramChange() { return programChangeDepth > 0; }

// ShownText: the toolkit breaks lines at LF only.
QString ShownText(std::string_view s) {
  std::string t;
  t.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      t.push_back('\n');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      t.push_back(s[i]);
    }
  }
  return ToQ(t);
}

}  // namespace gui::detail
