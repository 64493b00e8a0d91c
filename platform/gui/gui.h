// The whole GUI layer: numbered windows, gadgets, images and fonts over the toolkit,
// with one event queue and modal dialogs.
//
// A program's loop, in short:
//   gui::OpenWindow(0, 0, 0, 610, 445, "Title", gui::kWindowNormal | gui::kWindowInvisible);
//   gui::ButtonGadget(21, 490, 405, 50, 27, "Play");          // into window 0's list
//   gui::BindGadgetEvent(21, OnPlayPauseButton);                // runs inside the fetch
//   gui::AddWindowTimer(0, 4, 500);
//   gui::HideWindow(0, false);
//   for (;;) {
//     switch (gui::WaitEvent()) {
//       case gui::kEventCloseWindow: ...                        // the window is still open
//       case gui::kEventTimer: if (gui::EventTimer() == 4) ...
//       case gui::kEventGadget: if (gui::EventGadget() == 25 && gui::EventType() == gui::kTypeChange) ...
//     }
//   }
#pragma once
#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/images.h"
#include "platform/gui/report_list.h"
#include "platform/gui/types.h"
#include "platform/gui/windows.h"
