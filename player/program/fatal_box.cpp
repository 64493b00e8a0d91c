// Fatal start-up boxes.
#include "player/program/fatal_box.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gui/dialogs.h"

void EndWithFatalBox(std::string_view text) {
  gui::MessageBox(kFatalBoxTitle, text, gui::kMessageOk | gui::kIconError);
  std::fflush(nullptr);
  // _Exit, not exit: the audio engine's threads may still run, and static
  // destructors must not pull the engine away under them.
  std::_Exit(0);
}
