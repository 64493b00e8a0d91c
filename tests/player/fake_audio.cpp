// The fake audio engine for the player's tests.
#include "fake_audio.h"

#include <algorithm>
#include <cmath>

#include "common/audio_library.h"

namespace {

// One state is shared by every fake function and reset only by InstallFakeAudio. Streams, mixers,
// syncs and effects all take their handles from the same counter, so no two handles are equal.
FakeAudioState g_state;

// Freed entries stay in the map so tests can inspect them, but this lookup treats them like
// unknown handles. Every fake therefore fails on a freed stream.
FakeStream* Find(DWORD h) {
  auto it = g_state.streams.find(h);
  if (it == g_state.streams.end() || it->second.freed) return nullptr;
  return &it->second;
}

// A frame is stereo: 2 floats take 8 bytes, and 2 16-bit samples take 4.
DWORD FrameBytes(const FakeStream& s) {
  return (s.flags & BASS_SAMPLE_FLOAT) != 0 ? 8u : 4u;
}

// The file is never read. Any path containing "missing" fails with 0, which lets a test make a
// song file impossible to open.
HSTREAM StreamCreateFile(BOOL, const void* file, QWORD, QWORD, DWORD flags) {
  std::string path = static_cast<const char*>(file);
  if (path.find("missing") != std::string::npos) return 0;
  FakeStream s;
  s.path = path;
  s.flags = flags;
  HSTREAM h = g_state.nextHandle++;
  g_state.streams[h] = s;
  return h;
}

// The stream is only marked freed, not erased, so LiveFakeStreams and tests can still tell it
// apart.
BOOL StreamFree(HSTREAM h) {
  FakeStream* s = Find(h);
  if (!s) return FALSE;
  s->freed = true;
  return TRUE;
}

// Partial frames are dropped and the rate is always 44100 here. For example, 176400 bytes on a
// 16-bit stream is 44100 frames, or 1.0 s. An unknown stream or a -1 position gives -1.
double Bytes2Seconds(DWORD h, QWORD pos) {
  FakeStream* s = Find(h);
  if (!s || pos == static_cast<QWORD>(-1)) return -1;
  return static_cast<double>(pos / FrameBytes(*s)) / 44100.0;
}

// !(sec > 0) also catches NaN. For example, 1.5 s on a float stream gives floor(66150) frames × 8
// = 529200 bytes.
QWORD Seconds2Bytes(DWORD h, double sec) {
  FakeStream* s = Find(h);
  if (!s) return static_cast<QWORD>(-1);
  // The engine's contract: nothing below 0, at most 2^53 frames.
  if (!(sec > 0)) return 0;
  return static_cast<QWORD>(std::min(std::floor(sec * 44100.0), 9007199254740992.0)) * FrameBytes(*s);
}

// The rate comes from FakeAudio().rates by path, or 44100 by default. There are always 2 channels,
// and the type tells a mixer from a file stream.
BOOL GetInfo(DWORD h, BASS_CHANNELINFO* info) {
  FakeStream* s = Find(h);
  if (!s || !info) return FALSE;
  *info = {};
  auto it = g_state.rates.find(s->path);
  info->freq = it == g_state.rates.end() ? 44100 : it->second;
  info->chans = 2;
  info->flags = s->flags;
  info->ctype = s->isMixer ? kChannelTypeMixer : kChannelTypeStream;
  return TRUE;
}

// Songs without an entry in lengths last 300 s. On a 16-bit stream that is 13230000 frames × 4 =
// 52920000 bytes.
QWORD GetLength(DWORD h, DWORD) {
  FakeStream* s = Find(h);
  if (!s) return static_cast<QWORD>(-1);
  auto it = g_state.lengths.find(s->path);
  double seconds = it == g_state.lengths.end() ? 300.0 : it->second;
  return static_cast<QWORD>(std::floor(seconds * 44100.0)) * FrameBytes(*s);
}

HSTREAM MixerCreate(DWORD, DWORD, DWORD flags) {
  FakeStream s;
  s.isMixer = true;
  s.flags = flags;
  HSTREAM h = g_state.nextHandle++;
  g_state.streams[h] = s;
  return h;
}

// Only the source records the plug; the mixer keeps no list of its sources. Adding to a handle
// that is not a mixer fails.
BOOL AddChannel(HSTREAM mixer, DWORD ch, DWORD flags) {
  FakeStream* m = Find(mixer);
  FakeStream* s = Find(ch);
  if (!m || !s || !m->isMixer) return FALSE;
  s->mixer = mixer;
  s->sourceFlags = flags;
  return TRUE;
}

// A source added with BASS_STREAM_AUTOFREE is freed when it is unplugged. A channel in no mixer
// fails.
BOOL ChannelRemove(DWORD ch) {
  FakeStream* s = Find(ch);
  if (!s || s->mixer == 0) return FALSE;
  s->mixer = 0;
  if ((s->sourceFlags & BASS_STREAM_AUTOFREE) != 0) s->freed = true;
  return TRUE;
}

// This returns -1 for a channel not plugged into a mixer. It shares the position field with the
// plain channel calls.
QWORD MixerChannelGetPosition(DWORD ch, DWORD) {
  FakeStream* s = Find(ch);
  if (!s || s->mixer == 0) return static_cast<QWORD>(-1);
  return s->position;
}

BOOL MixerChannelSetPosition(DWORD ch, QWORD pos, DWORD) {
  FakeStream* s = Find(ch);
  if (!s || s->mixer == 0) return FALSE;
  s->position = pos;
  return TRUE;
}

// Where the stream stands: where it was last set, as nothing is decoded.
QWORD GetPosition(DWORD ch, DWORD) {
  FakeStream* s = Find(ch);
  if (!s) return static_cast<QWORD>(-1);
  return s->position;
}

BOOL SetPosition(DWORD ch, QWORD pos, DWORD) {
  FakeStream* s = Find(ch);
  if (!s) return FALSE;
  s->position = pos;
  return TRUE;
}

// Only frequency and volume are recorded; other attributes are accepted and ignored.
BOOL SetAttribute(DWORD ch, DWORD attrib, float value) {
  FakeStream* s = Find(ch);
  if (!s) return FALSE;
  if (attrib == BASS_ATTRIB_FREQ) s->freq = value;
  if (attrib == BASS_ATTRIB_VOL) s->volume = value;
  return TRUE;
}

// Only restart rewinds the position; playing otherwise keeps it.
BOOL Play(DWORD ch, BOOL restart) {
  FakeStream* s = Find(ch);
  if (!s) return FALSE;
  s->state = BASS_ACTIVE_PLAYING;
  if (restart) s->position = 0;
  return TRUE;
}

BOOL Pause(DWORD ch) {
  FakeStream* s = Find(ch);
  if (!s) return FALSE;
  s->state = BASS_ACTIVE_PAUSED;
  return TRUE;
}

BOOL Stop(DWORD ch) {
  FakeStream* s = Find(ch);
  if (!s) return FALSE;
  s->state = BASS_ACTIVE_STOPPED;
  return TRUE;
}

// A file stream decodes (and counts as playing) until it is freed, as the
// engine's decoding streams do; a mixer has the state it was put in.
DWORD IsActive(DWORD ch) {
  FakeStream* s = Find(ch);
  if (!s) return BASS_ACTIVE_STOPPED;
  return s->isMixer ? s->state : BASS_ACTIVE_PLAYING;
}

BOOL EncodeStop(DWORD) { return TRUE; }

// No encoder program is ever started: a broadcast fails quietly.
HENCODE EncodeStart(DWORD, const char*, DWORD, ENCODEPROC*, void*) { return 0; }
// The encoder always reads as stopped, and casting always fails below.
DWORD EncodeIsActive(DWORD) { return BASS_ACTIVE_STOPPED; }
BOOL EncodeCastInit(HENCODE, const char*, const char*, const char*, const char*, const char*, const char*,
                    const char*, const char*, DWORD, BOOL) {
  return FALSE;
}
BOOL EncodeCastSetTitle(HENCODE, const char*, const char*) { return FALSE; }

// The type, position and callback are ignored, and the callback is never run. The handle is only
// appended to syncs so tests can count the syncs set; tests call sync procedures such as
// OnSongEndSync directly.
HSYNC SetSync(DWORD ch, DWORD, QWORD, SYNCPROC*, void*) {
  if (!Find(ch)) return 0;
  HSYNC h = g_state.nextHandle++;
  g_state.syncs.push_back(h);
  return h;
}

// Removing a sync leaves it in syncs, so that count only grows.
BOOL RemoveSync(DWORD ch, HSYNC) { return Find(ch) ? TRUE : FALSE; }

HFX SetFX(DWORD ch, DWORD, int) { return Find(ch) ? g_state.nextHandle++ : 0; }

BOOL FXSetParameters(HFX, const void*) { return TRUE; }

BOOL RemoveFX(DWORD, HFX) { return TRUE; }

// The slide is accepted but changes no recorded volume.
BOOL SlideAttribute(DWORD ch, DWORD, float, DWORD) { return Find(ch) ? TRUE : FALSE; }

}  // namespace

// Resetting drops every stream and sync from before. This must run before the code under test
// calls any of these engine pointers.
void InstallFakeAudio() {
  g_state = FakeAudioState{};
  BASS_StreamCreateFile = &StreamCreateFile;
  BASS_StreamFree = &StreamFree;
  BASS_ChannelBytes2Seconds = &Bytes2Seconds;
  BASS_ChannelSeconds2Bytes = &Seconds2Bytes;
  BASS_ChannelGetLength = &GetLength;
  BASS_ChannelGetInfo = &GetInfo;
  BASS_Mixer_StreamCreate = &MixerCreate;
  BASS_Mixer_StreamAddChannel = &AddChannel;
  BASS_Mixer_ChannelRemove = &ChannelRemove;
  BASS_Mixer_ChannelGetPosition = &MixerChannelGetPosition;
  BASS_Mixer_ChannelSetPosition = &MixerChannelSetPosition;
  BASS_ChannelSetPosition = &SetPosition;
  BASS_ChannelGetPosition = &GetPosition;
  BASS_ChannelSetAttribute = &SetAttribute;
  BASS_ChannelPlay = &Play;
  BASS_ChannelPause = &Pause;
  BASS_ChannelStop = &Stop;
  BASS_ChannelIsActive = &IsActive;
  BASS_Encode_Stop = &EncodeStop;
  BASS_Encode_Start = &EncodeStart;
  BASS_Encode_IsActive = &EncodeIsActive;
  BASS_Encode_CastInit = &EncodeCastInit;
  BASS_Encode_CastSetTitle = &EncodeCastSetTitle;
  BASS_Mixer_ChannelSetSync = &SetSync;
  // Syncs set on plain channels and on mixer channels land in the same list.
  BASS_ChannelSetSync = &SetSync;
  BASS_Mixer_ChannelRemoveSync = &RemoveSync;
  BASS_ChannelSetFX = &SetFX;
  BASS_FXSetParameters = &FXSetParameters;
  BASS_ChannelRemoveFX = &RemoveFX;
  BASS_ChannelSlideAttribute = &SlideAttribute;
}

// Tests change this state directly, for example by setting BASS_STREAM_DECODE on the mixer's
// flags.
FakeAudioState& FakeAudio() { return g_state; }

// Freed streams and mixers are skipped, so only file streams still open are listed.
std::vector<uint32_t> LiveFakeStreams() {
  std::vector<uint32_t> out;
  for (const auto& [h, s] : g_state.streams) {
    if (!s.freed && !s.isMixer) out.push_back(h);
  }
  return out;
}
