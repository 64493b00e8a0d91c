// The event queue: waiting and polling, posted events from other threads, window timers,
// refused closes, size events and texts handed over by other threads.
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <atomic>
#include <string>
#include <thread>

#include "gui_test_util.h"

namespace {

using namespace guitest;

// Window and label numbers shared by every Queue test, including the one in the second namespace.
constexpr int kWin = 1;
constexpr int kLabel = 13;

// Each Queue test starts with a sizeable 200x100 window holding a label, with setup events
// drained.
class Queue : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 200, 100, "Queue", gui::kWindowNormal | gui::kWindowSizeable), 0);
    ASSERT_NE(gui::LabelGadget(kLabel, 0, 0, 200, 30, "start"), 0);
    Drain();
  }
};

// WaitEvent's argument is a limit in milliseconds; with nothing queued it returns kEventNone once
// the limit passes.
TEST_F(Queue, PollReturnsNothingAndWaitTimesOutWhenEmpty) {
  EXPECT_EQ(gui::PollEvent(), gui::kEventNone);
  EXPECT_EQ(gui::WaitEvent(20), gui::kEventNone);
}

// PostEvent takes kind, window, gadget, type and data; events come out in posting order, and the
// fields of the current event are read until the next fetch.
TEST_F(Queue, PostedEventsArriveInOrderWithTheirFields) {
  gui::PostEvent(gui::kEventFirstCustom, kWin, 0, 7, 42);
  gui::PostEvent(gui::kEventFirstCustom + 1, kWin, 5);
  EXPECT_EQ(gui::WaitEvent(1000), gui::kEventFirstCustom);
  EXPECT_EQ(gui::EventWindow(), kWin);
  EXPECT_EQ(gui::EventGadget(), 0);
  EXPECT_EQ(gui::EventType(), 7);
  EXPECT_EQ(gui::EventData(), 42);
  EXPECT_EQ(gui::WaitEvent(1000), gui::kEventFirstCustom + 1);
  EXPECT_EQ(gui::EventGadget(), 5);
}

// The poster sleeps 30 ms so that the main thread is most likely already blocked; the 60000 ms
// limit only bounds a hang.
TEST_F(Queue, EventPostedFromAnotherThreadWakesABlockedWait) {
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gui::PostEvent(gui::kEventFirstCustom, kWin, 0);
  });
  const int kind = gui::WaitEvent(60000);
  poster.join();
  EXPECT_EQ(kind, gui::kEventFirstCustom);
}

// 1001 texts are written from another thread before one poll; only the last, with i = 1000 giving
// 100, must be visible, so earlier texts may be merged or overwritten.
TEST_F(Queue, LabelTextsFromAnotherThreadReachTheGuiThread) {
  std::thread writer([] {
    for (int i = 0; i <= 1000; ++i) gui::SetGadgetTextFromAnyThread(kLabel, "Saving (" + std::to_string(i / 10) + "%)");
  });
  writer.join();
  gui::PollEvent();
  EXPECT_EQ(gui::GetGadgetText(kLabel), "Saving (100%)");
  // A text for a gadget that is gone is dropped.
  gui::SetGadgetTextFromAnyThread(12345, "nobody");
  gui::PollEvent();
  EXPECT_FALSE(gui::IsGadget(12345));
}

TEST_F(Queue, CloseIsAskedNotDoneAndTheProgramMayRefuse) {
  // Closing the Qt widget acts as the user's close: it queues a CloseWindow event, but the window
  // stays and stays visible until the program acts.
  WindowWidget(kWin)->close();
  EXPECT_EQ(gui::WaitEvent(1000), gui::kEventCloseWindow);
  EXPECT_EQ(gui::EventWindow(), kWin);
  EXPECT_TRUE(gui::IsWindow(kWin));
  EXPECT_FALSE(gui::IsWindowHidden(kWin));
}

TEST_F(Queue, TimerTicksMergeIntoOneWaitingEvent) {
  gui::AddWindowTimer(kWin, 4, 5);
  // Ticks pass while nobody fetches: the first (a minute at most, which only
  // keeps a timer that never ticks from hanging the suite), then more.
  QElapsedTimer waited;
  waited.start();
  while (gui::CountQueuedEvents(gui::kEventTimer) == 0 && waited.elapsed() < 60000) QTest::qWait(5);
  QTest::qWait(80);
  // Several 5 ms periods pass during the 80 ms wait, yet only one timer event is queued.
  EXPECT_EQ(gui::CountQueuedEvents(gui::kEventTimer), 1);
  gui::RemoveWindowTimer(kWin, 4);  // also drops the waiting tick
  EXPECT_EQ(gui::CountQueuedEvents(gui::kEventTimer), 0);
  QTest::qWait(20);
  for (const auto& e : Drain()) EXPECT_NE(e.kind, gui::kEventTimer);
}

TEST_F(Queue, TimerEventNamesItsTimer) {
  // The timer number, not the window, is what EventTimer reports.
  gui::AddWindowTimer(kWin, 999, 1);
  ASSERT_EQ(gui::WaitEvent(60000), gui::kEventTimer);
  EXPECT_EQ(gui::EventTimer(), 999);
  gui::RemoveWindowTimer(kWin, 999);
}

// The second resize asks for the size the window already has, so its binding must not run again.
TEST_F(Queue, SizeEventRunsItsBindingOnlyForRealChanges) {
  int calls = 0;
  bindings.push_back(gui::BindEvent(gui::kEventSizeWindow, [&] { ++calls; }, kWin));
  gui::ResizeWindow(kWin, gui::kIgnore, gui::kIgnore, 300, 150);
  Drain();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gui::WindowWidth(kWin), 300);
  gui::ResizeWindow(kWin, gui::kIgnore, gui::kIgnore, 300, 150);
  Drain();
  EXPECT_EQ(calls, 1);
}

TEST_F(Queue, UnboundCallbacksStopAndCallbacksMayPost) {
  int calls = 0;
  // The callback posts once from inside itself; that event is handled in the same Drain, so calls
  // ends at 2, because only the first call posts.
  const int id = gui::BindEvent(gui::kEventFirstCustom, [&] {
    ++calls;
    if (calls == 1) gui::PostEvent(gui::kEventFirstCustom, kWin);
  });
  bindings.push_back(id);
  gui::PostEvent(gui::kEventFirstCustom, kWin);
  Drain();
  EXPECT_EQ(calls, 2);
  // After unbinding, the posted event is still fetched by Drain, but the callback no longer runs.
  gui::UnbindEvent(id);
  gui::PostEvent(gui::kEventFirstCustom, kWin);
  Drain();
  EXPECT_EQ(calls, 2);
}

// The window and gadget bindings are not added to the fixture's list, since closing the window is
// expected to drop them; only the binding for any window is.
TEST_F(Queue, BindingsOfAClosedWindowDoNotReachItsSuccessor) {
  int windowCalls = 0, gadgetCalls = 0, anyWindowCalls = 0;
  gui::BindEvent(gui::kEventFirstCustom, [&] { ++windowCalls; }, kWin);
  gui::BindGadgetEvent(kLabel, [&] { ++gadgetCalls; });
  bindings.push_back(gui::BindEvent(gui::kEventFirstCustom, [&] { ++anyWindowCalls; }));
  gui::CloseWindow(kWin);
  // The same numbers again, as a program's next start or the next test opens them.
  ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 200, 100, "Again", gui::kWindowNormal), 0);
  ASSERT_NE(gui::LabelGadget(kLabel, 0, 0, 200, 30, "again"), 0);
  gui::PostEvent(gui::kEventFirstCustom, kWin);
  gui::PostEvent(gui::kEventGadget, kWin, kLabel, gui::kTypeLeftClick);
  Drain();
  EXPECT_EQ(windowCalls, 0);
  EXPECT_EQ(gadgetCalls, 0);
  EXPECT_EQ(anyWindowCalls, 1) << "a binding to no one window outlives it";
}

TEST_F(Queue, WindowNumbersAndHandlesMatch) {
  // kAny picks an automatic number above kMaxFixedNumber; its handle maps back to it, an unknown
  // handle maps to -1, and a fixed number above the maximum is refused with 0.
  const auto n = gui::OpenWindow(gui::kAny, gui::kIgnore, gui::kIgnore, 100, 100, "Auto", gui::kWindowInvisible);
  ASSERT_GT(n, gui::kMaxFixedNumber);
  EXPECT_TRUE(gui::IsWindowHidden(static_cast<int>(n)));
  EXPECT_EQ(gui::WindowNumberOfHandle(gui::WindowHandle(static_cast<int>(n))), n);
  EXPECT_EQ(gui::WindowNumberOfHandle(12345), -1);
  EXPECT_EQ(gui::OpenWindow(gui::kMaxFixedNumber + 1, 0, 0, 10, 10, "Out of range"), 0);
  // Bounds fix the window at 610 by 445, so a 900x900 resize still leaves it 610 wide.
  gui::WindowBounds(kWin, 610, 445, 610, 445);
  gui::ResizeWindow(kWin, gui::kIgnore, gui::kIgnore, 900, 900);
  EXPECT_EQ(gui::WindowWidth(kWin), 610);
}

}  // namespace

namespace {

// A window opened with kWin's handle as owner, and its button 100, stay enabled while kWin and its
// label are disabled, also after kWin is disabled a second time; the owned window is closed before
// kWin is enabled again.
TEST_F(Queue, AnOwnedWindowStaysUsableWhileItsOwnerIsDisabled) {
  gui::DisableWindow(kWin, true);
  const auto settings = gui::OpenWindow(gui::kAny, 0, 0, 200, 100, "New mix", gui::kWindowNormal, gui::WindowHandle(kWin));
  ASSERT_NE(settings, 0);
  ASSERT_NE(gui::ButtonGadget(100, 10, 10, 80, 27, "Apply"), 0);
  EXPECT_TRUE(gui::IsWindowDisabled(kWin));
  EXPECT_FALSE(gui::IsWindowDisabled(static_cast<int>(settings)));
  EXPECT_TRUE(Widget(100)->isEnabled());
  EXPECT_FALSE(Widget(kLabel)->isEnabled());
  gui::DisableWindow(kWin, false);
  gui::DisableWindow(kWin, true);  // disabling again leaves the owned window alone too
  EXPECT_TRUE(Widget(100)->isEnabled());
  gui::CloseWindow(static_cast<int>(settings));
  gui::DisableWindow(kWin, false);
  EXPECT_TRUE(Widget(kLabel)->isEnabled());
}

}  // namespace
