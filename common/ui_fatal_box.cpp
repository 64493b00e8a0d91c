#include "common/ui_fatal_box.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gui/dialogs.h"

void EndWithFatalBox(std::string_view title, std::string_view text) {
  gui::MessageBox(title, text, gui::kMessageOk | gui::kIconError);
  std::fflush(nullptr);
  // _Exit, not exit: static destructors must not pull the audio engine away
  // from under its threads.
  std::_Exit(0);
}
