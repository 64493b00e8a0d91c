#include "common/gui_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// The test program's main thread stands for a program's GUI thread; a thread
// started beside it, as the audio engine starts its own, is not one.
TEST(GuiThread, OnlyTheMainThreadIsTheGuiThread) {
  EXPECT_TRUE(OnGuiThread());
  bool onStarted = true;
  std::thread([&] { onStarted = OnGuiThread(); }).join();
  EXPECT_FALSE(onStarted);
  EXPECT_FALSE(std::async(std::launch::async, [] { return OnGuiThread(); }).get());
  EXPECT_TRUE(OnGuiThread()) << "the main thread stays the GUI thread";
}

}  // namespace
