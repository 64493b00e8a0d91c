// Shared helpers of the GUI layer tests: a fixture that leaves no window, event or
// binding behind, and a drain that fetches every pending event.
#pragma once
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gui/gui.h"

namespace guitest {

struct Fetched {
  int kind;
  int window;
  int gadget;
  int type;
};

// Drain: lets the toolkit deliver everything pending and fetches all queued events.
inline std::vector<Fetched> Drain() {
  std::vector<Fetched> out;
  for (int i = 0; i < 3; ++i) {
    while (int kind = gui::PollEvent())
      out.push_back({kind, gui::EventWindow(), gui::EventGadget(), gui::EventType()});
  }
  return out;
}

// CountGadgetEvents: how many of the events are the gadget's (of that type, or any).
inline int CountGadgetEvents(const std::vector<Fetched>& events, int gadget, int type = -1) {
  int n = 0;
  for (const auto& e : events)
    if (e.kind == gui::kEventGadget && e.gadget == gadget && (type < 0 || e.type == type)) ++n;
  return n;
}

template <class T = QWidget>
T* Widget(int gadget) {
  return reinterpret_cast<T*>(gui::GadgetHandle(gadget));
}

inline QWidget* WindowWidget(int window) { return reinterpret_cast<QWidget*>(gui::WindowHandle(window)); }

// ScratchDir: an empty folder of this test alone (tests run in parallel processes).
inline std::filesystem::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string("gui_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(static_cast<long>(getpid()));
  const auto dir = std::filesystem::path(ORVELLO_TEST_TMP) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::EnsureApplication();
    Drain();
  }
  void TearDown() override {
    for (int id : bindings) gui::UnbindEvent(id);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
    Drain();
    gui::DiscardQueuedEvents();
  }
  std::vector<int> bindings;
};

}  // namespace guitest
