// Loading the audio engine's libraries at start-up and the process-wide
// function entries through which every part of the suite calls the engine.
//
// Each loader opens one library file of the "un4seen" folder, checks its
// version and fetches every function the programs call into the entry of the
// same name (BASS_Init, BASS_Mixer_StreamCreate, ...). Entries are written only
// by the loaders, on the GUI thread before any other thread starts, and are
// never cleared; afterwards every thread reads them without a lock.
#pragma once

#include <string_view>
#include <type_traits>

#include "common/library_slots.h"
#include "platform/audio/audio_api.h"

// The program whose slot layout the loaders use. Each program sets it once,
// before its first loader call; the player's layout is the default.
void SetLibraryProgram(LibraryProgram program);
LibraryProgram CurrentLibraryProgram();

// LibrarySlots: the program's open library files (library_slots.h).
extern LibrarySlotTable& LibrarySlots;

// Loaders: `path` is the full system path of the library file (the program
// folder followed by "un4seen\bass.dll" and so on). Each returns 1 when the
// library is open in its slot with all its entries fetched, else 0:
// - its slot already holds an open library (nothing is changed);
// - the file does not open as a library;
// - it lacks its version function (the slot is closed again);
// - the core, mixer and encoder libraries: the version's high 16 bits are not
//   0x0204 or it is below 0x02040A00 / 0x02040709 / 0x02040B00 (slot closed).
// The effects and tags libraries only need their version function.
// A program must not run on after a 0: every later call of that library goes
// through its entries.
[[nodiscard]] int LoadBassLibrary(std::string_view path);
[[nodiscard]] int LoadBassMixLibrary(std::string_view path);
[[nodiscard]] int LoadBassEncLibrary(std::string_view path);
[[nodiscard]] int LoadBassFxLibrary(std::string_view path);
[[nodiscard]] int LoadTagsLibrary(std::string_view path);

// Closers: close the library of that slot when it is open;
// always return 0. Entries keep their addresses, which must not be called
// afterwards.
int CloseLibrarySlot0();
int CloseLibrarySlot1();
int CloseLibrarySlot2();
int CloseLibrarySlot3();

// OnMixingThread: whether the calling thread is the loaded engine's mixing
// thread (where its position callbacks run for a playing mixer); false while
// no engine is loaded. What may wait on disk or the database asserts the
// opposite.
bool OnMixingThread();

// CheckedEntry: the entry of a call whose failure leaves something unopened,
// unplayed, unplugged or unsent: its result must be used, or cast away with
// the reason why it may be ignored. Otherwise it behaves as the plain pointer.
template <typename Proc>
class CheckedEntry;
template <typename R, typename... A>
class CheckedEntry<R(A...)> {
 public:
  using Pointer = R (*)(A...);
  CheckedEntry& operator=(Pointer fn) {
    fn_ = fn;
    return *this;
  }
  operator Pointer() const { return fn_; }
  [[nodiscard]] R operator()(A... args) const { return fn_(args...); }

 private:
  Pointer fn_ = nullptr;
};

// IsCheckedEntry: the calls that get a CheckedEntry.
constexpr bool IsCheckedEntry(std::string_view name) {
  constexpr std::string_view kChecked[] = {
      "BASS_Init",           "BASS_StreamCreateFile",       "BASS_ChannelPlay",
      "BASS_ChannelSetSync", "BASS_ChannelSetFX",           "BASS_Mixer_StreamCreate",
      "BASS_Mixer_StreamAddChannel", "BASS_Mixer_StreamAddChannelEx", "BASS_Mixer_ChannelSetSync",
      "BASS_Encode_Start",   "BASS_Encode_CastInit",        "BASS_Encode_ServerInit"};
  for (std::string_view checked : kChecked) {
    if (checked == name) return true;
  }
  return false;
}
template <typename Proc, bool kChecked>
using AudioEntry = std::conditional_t<kChecked, CheckedEntry<Proc>, Proc*>;

// ---- Function entries, one per fetched name; nullptr until fetched.
#define ORVELLO_AUDIO_ENTRY(name) extern AudioEntry<name##_Proc, IsCheckedEntry(#name)> name;
#define ORVELLO_AUDIO_CORE_NAMES(X)                                                                   \
  X(BASS_GetVersion) X(BASS_SetConfig) X(BASS_ErrorGetCode) X(BASS_Init) X(BASS_Free) X(BASS_Start)   \
  X(BASS_Stop) X(BASS_Pause) X(BASS_SetVolume) X(BASS_GetVolume) X(BASS_StreamCreateFile)             \
  X(BASS_StreamFree) X(BASS_ChannelBytes2Seconds) X(BASS_ChannelSeconds2Bytes) X(BASS_ChannelIsActive) \
  X(BASS_ChannelGetInfo) X(BASS_ChannelPlay) X(BASS_ChannelStop) X(BASS_ChannelPause)                 \
  X(BASS_ChannelSetAttribute) X(BASS_ChannelSlideAttribute) X(BASS_ChannelIsSliding)                  \
  X(BASS_ChannelGetLength) X(BASS_ChannelSetPosition) X(BASS_ChannelGetPosition) X(BASS_ChannelGetData) \
  X(BASS_ChannelSetSync) X(BASS_ChannelRemoveSync) X(BASS_ChannelSetFX) X(BASS_ChannelRemoveFX)        \
  X(BASS_FXSetParameters) X(BASS_FXGetParameters)
#define ORVELLO_AUDIO_MIXER_NAMES(X)                                                             \
  X(BASS_Mixer_GetVersion) X(BASS_Mixer_StreamCreate) X(BASS_Mixer_StreamAddChannel)             \
  X(BASS_Mixer_StreamAddChannelEx) X(BASS_Mixer_ChannelGetPosition) X(BASS_Mixer_ChannelRemove)  \
  X(BASS_Mixer_ChannelRemoveSync) X(BASS_Mixer_ChannelSetPosition) X(BASS_Mixer_ChannelSetSync)
#define ORVELLO_AUDIO_ENCODER_NAMES(X)                                                         \
  X(BASS_Encode_GetVersion) X(BASS_Encode_IsActive) X(BASS_Encode_Stop) X(BASS_Encode_Write)   \
  X(BASS_Encode_Start) X(BASS_Encode_CastInit) X(BASS_Encode_CastSetTitle)                     \
  X(BASS_Encode_CastSendMeta) X(BASS_Encode_ServerInit) X(BASS_Encode_ServerKick)
#define ORVELLO_AUDIO_EFFECTS_NAMES(X) X(BASS_FX_GetVersion) X(BASS_FX_BPM_DecodeGet)
#define ORVELLO_AUDIO_TAGS_NAMES(X) \
  X(TAGS_GetVersion) X(TAGS_SetUTF8) X(TAGS_Read) X(TAGS_ReadEx) X(TAGS_GetLastErrorDesc)

ORVELLO_AUDIO_CORE_NAMES(ORVELLO_AUDIO_ENTRY)
ORVELLO_AUDIO_MIXER_NAMES(ORVELLO_AUDIO_ENTRY)
ORVELLO_AUDIO_ENCODER_NAMES(ORVELLO_AUDIO_ENTRY)
ORVELLO_AUDIO_EFFECTS_NAMES(ORVELLO_AUDIO_ENTRY)
ORVELLO_AUDIO_TAGS_NAMES(ORVELLO_AUDIO_ENTRY)
#undef ORVELLO_AUDIO_ENTRY
