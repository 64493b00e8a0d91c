// Position syncs on streams. Both the core's and the mixer's calls set and
// remove the same syncs: a sync belongs to its stream, wherever it is mixed.
#include <algorithm>

#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"

namespace audio_engine {

HSYNC ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  EngineLock lk(EngineMutex());
  auto s = FindStream(handle);
  if (!s) return 0;
  // Only position syncs exist; they always run at mix time, with or without
  // BASS_SYNC_MIXTIME.
  if ((type & ~BASS_SYNC_MIXTIME) != BASS_SYNC_POS) {
    SetError(BASS_ERROR_ILLTYPE);
    return 0;
  }
  if (!proc) {
    SetError(BASS_ERROR_ILLPARAM);
    return 0;
  }
  Sync y;
  y.handle = NewHandle();
  if (y.handle == 0) {
    SetError(BASS_ERROR_MEM);
    return 0;
  }
  y.frame = std::int64_t(param / QWORD(s->FrameBytes()));
  y.proc = proc;
  y.user = user;
  s->syncs.push_back(y);
  SetError(BASS_OK);
  return y.handle;
}

BOOL ChannelRemoveSync(DWORD handle, HSYNC sync) {
  EngineLock lk(EngineMutex());
  auto s = FindStream(handle);
  if (!s) return FALSE;
  auto it = std::find_if(s->syncs.begin(), s->syncs.end(), [&](const Sync& y) { return y.handle == sync; });
  if (sync == 0 || it == s->syncs.end()) {
    SetError(BASS_ERROR_HANDLE);
    return FALSE;
  }
  s->syncs.erase(it);
  SetError(BASS_OK);
  return TRUE;
}

HSYNC MixerChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  return ChannelSetSync(handle, type, param, proc, user);
}

BOOL MixerChannelRemoveSync(DWORD handle, HSYNC sync) { return ChannelRemoveSync(handle, sync); }

}  // namespace audio_engine
