#include "common/audio_library.h"

#include <atomic>
#include <cassert>
#include <string>

#include "common/gui_thread.h"
#include "common/program_support.h"

#define ORVELLO_AUDIO_ENTRY_DEF(name) AudioEntry<name##_Proc, IsCheckedEntry(#name)> name{};
ORVELLO_AUDIO_CORE_NAMES(ORVELLO_AUDIO_ENTRY_DEF)
ORVELLO_AUDIO_MIXER_NAMES(ORVELLO_AUDIO_ENTRY_DEF)
ORVELLO_AUDIO_ENCODER_NAMES(ORVELLO_AUDIO_ENTRY_DEF)
ORVELLO_AUDIO_EFFECTS_NAMES(ORVELLO_AUDIO_ENTRY_DEF)
ORVELLO_AUDIO_TAGS_NAMES(ORVELLO_AUDIO_ENTRY_DEF)
#undef ORVELLO_AUDIO_ENTRY_DEF

namespace {

enum class Lib { Core, Mixer, Encoder, Effects, Tags };

// SlotOf: the slot number of `lib` in the current program's layout, or -1 when
// that program does not load it (its loader then uses the player's slot).
int SlotOf(Lib lib) {
  switch (CurrentLibraryProgram()) {
    case LibraryProgram::Player:
      break;
    case LibraryProgram::Collection:
      if (lib == Lib::Core) return 0;
      if (lib == Lib::Tags) return 1;
      if (lib == Lib::Effects) return 2;
      break;
    case LibraryProgram::Jingles:
      if (lib == Lib::Core) return 0;
      break;
  }
  switch (lib) {
    case Lib::Encoder: return 0;
    case Lib::Core: return 1;
    case Lib::Mixer: return 2;
    case Lib::Effects: return 3;
    case Lib::Tags: return 1;  // the collection editor's slot; the player does not load it
  }
  return 0;
}

// Fetch: stores the address of `name` in `entry` (nullptr when missing).
template <typename Proc>
void Fetch(const os::SharedLibrary& lib, const char* name, Proc*& entry) {
  entry = reinterpret_cast<Proc*>(lib.Symbol(name));
}
template <typename Proc>
void Fetch(const os::SharedLibrary& lib, const char* name, CheckedEntry<Proc>& entry) {
  entry = reinterpret_cast<Proc*>(lib.Symbol(name));
}

// The core library's answer to OnMixingThread; nullptr until fetched.
using OnMixingThreadProc = BOOL();
std::atomic<OnMixingThreadProc*> g_onMixingThread{nullptr};

// OpenIntoSlot: steps 1 and 2 of every loader. Returns the slot's library when
// it was not open before and the file opened, else nullptr.
os::SharedLibrary* OpenIntoSlot(Lib lib, std::string_view path) {
  assert(OnGuiThread());
  os::SharedLibrary& slot = LibrarySlots.slot[SlotOf(lib)];
  if (slot.IsOpen()) return nullptr;
  if (!slot.Open(path)) return nullptr;
  return &slot;
}

// VersionAccepted: the high 16 bits are 0x0204 and the whole is at least `minimum`.
bool VersionAccepted(DWORD version, DWORD minimum) {
  return (version >> 16) == 0x0204 && version >= minimum;
}

// The fetch of every name of one library, its version function included.
#define ORVELLO_FETCH(name) Fetch(lib, #name, name);
void FetchCoreNames(const os::SharedLibrary& lib) {
  ORVELLO_AUDIO_CORE_NAMES(ORVELLO_FETCH)
  g_onMixingThread = reinterpret_cast<OnMixingThreadProc*>(lib.Symbol("OrvelloAudio_OnMixingThread"));
}
void FetchMixerNames(const os::SharedLibrary& lib) { ORVELLO_AUDIO_MIXER_NAMES(ORVELLO_FETCH) }
void FetchEncoderNames(const os::SharedLibrary& lib) { ORVELLO_AUDIO_ENCODER_NAMES(ORVELLO_FETCH) }
void FetchEffectsNames(const os::SharedLibrary& lib) { ORVELLO_AUDIO_EFFECTS_NAMES(ORVELLO_FETCH) }
void FetchTagsNames(const os::SharedLibrary& lib) { ORVELLO_AUDIO_TAGS_NAMES(ORVELLO_FETCH) }
#undef ORVELLO_FETCH

// LibraryKind: what the loaders differ in. Every version function has the
// same type, so one entry type serves all five.
struct LibraryKind {
  Lib lib;
  const char* versionName;
  BASS_GetVersion_Proc** versionEntry;
  DWORD minimumVersion;  // 0: any version, only the version function must exist
  void (*fetchNames)(const os::SharedLibrary&);
};

constexpr LibraryKind kCoreLibrary{Lib::Core, "BASS_GetVersion", &BASS_GetVersion, 0x02040A00, FetchCoreNames};
constexpr LibraryKind kMixerLibrary{Lib::Mixer, "BASS_Mixer_GetVersion", &BASS_Mixer_GetVersion, 0x02040709,
                                    FetchMixerNames};
constexpr LibraryKind kEncoderLibrary{Lib::Encoder, "BASS_Encode_GetVersion", &BASS_Encode_GetVersion,
                                      0x02040B00, FetchEncoderNames};
constexpr LibraryKind kEffectsLibrary{Lib::Effects, "BASS_FX_GetVersion", &BASS_FX_GetVersion, 0,
                                      FetchEffectsNames};
constexpr LibraryKind kTagsLibrary{Lib::Tags, "TAGS_GetVersion", &TAGS_GetVersion, 0, FetchTagsNames};

// LoadLibraryOfKind: every loader. Opens the file into the library's slot,
// tests its version function (and the version, when it has a minimum) and
// fetches its names; a failed test closes the slot again.
int LoadLibraryOfKind(const LibraryKind& kind, std::string_view path) {
  os::SharedLibrary* lib = OpenIntoSlot(kind.lib, path);
  if (!lib) return 0;
  Fetch(*lib, kind.versionName, *kind.versionEntry);
  BASS_GetVersion_Proc* version = *kind.versionEntry;
  if (!version || (kind.minimumVersion != 0 && !VersionAccepted(version(), kind.minimumVersion))) {
    lib->Close();
    return 0;
  }
  kind.fetchNames(*lib);
  return 1;
}

}  // namespace

bool OnMixingThread() {
  OnMixingThreadProc* const onMixingThread = g_onMixingThread.load();
  return onMixingThread != nullptr && onMixingThread() != FALSE;
}

LibrarySlotTable& LibrarySlots = ProgramSupport.LibrarySlots;

void SetLibraryProgram(LibraryProgram program) { ProgramSupport.libraryProgram.store(program); }
LibraryProgram CurrentLibraryProgram() { return ProgramSupport.libraryProgram.load(); }

int LoadBassLibrary(std::string_view path) { return LoadLibraryOfKind(kCoreLibrary, path); }
int LoadBassMixLibrary(std::string_view path) { return LoadLibraryOfKind(kMixerLibrary, path); }
int LoadBassEncLibrary(std::string_view path) { return LoadLibraryOfKind(kEncoderLibrary, path); }
int LoadBassFxLibrary(std::string_view path) { return LoadLibraryOfKind(kEffectsLibrary, path); }
int LoadTagsLibrary(std::string_view path) { return LoadLibraryOfKind(kTagsLibrary, path); }

namespace {

int CloseSlot(std::size_t slot) {
  assert(OnGuiThread());
  LibrarySlots.slot[slot].Close();
  return 0;
}

}  // namespace

int CloseLibrarySlot0() { return CloseSlot(0); }
int CloseLibrarySlot1() { return CloseSlot(1); }
int CloseLibrarySlot2() { return CloseSlot(2); }
int CloseLibrarySlot3() { return CloseSlot(3); }
