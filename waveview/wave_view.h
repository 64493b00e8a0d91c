// The waveform view both editors embed: include this one header.
#pragma once
#include "waveview/default_wave_scale.h"
#include "waveview/view_columns.h"
#include "waveview/wave_attach.h"
#include "waveview/wave_columns.h"
#include "waveview/wave_cursor.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_loading.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_resize.h"
#include "waveview/wave_scale.h"
#include "waveview/wave_view_state.h"
#include "waveview/wave_zoom.h"
