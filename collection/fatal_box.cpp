#include "collection/fatal_box.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gui/dialogs.h"

namespace collection {

void EndWithFatalBox(std::string_view text) {
  gui::MessageBox(kFatalBoxTitle, text, gui::kMessageOk | gui::kIconError);
  std::fflush(nullptr);
  // _Exit, not exit: static destructors must not pull the audio engine away
  // from under its threads.
  std::_Exit(0);
}

}  // namespace collection
