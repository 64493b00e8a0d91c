// The whole GUI layer: numbered windows, gadgets, images and fonts over the toolkit,
// with one event queue and modal dialogs.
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
