// The audio library files a program keeps open, by slot, and the programs
// whose slot layouts they follow, apart from the loaders so that the support
// state record holds them without the routines that reach it.
#pragma once
#include <array>

#include "platform/os/shared_library.h"

// LibraryProgram: a program, for the slot layout the loaders use
// (SetLibraryProgram, audio_library.h).
enum class LibraryProgram { Player, Collection, Jingles };

// LibrarySlotTable: the program's open library files, one per slot.
//   player:     0 bassenc.dll, 1 bass.dll, 2 bassmix.dll, 3 bass_fx.dll
//   collection: 0 bass.dll,    1 tags.dll, 2 bass_fx.dll
//   jingles:    0 bass.dll
// A slot that never held a library, or whose library was closed, is not open.
// Loading and closing run on the GUI thread only (asserted), the one thread
// that ever reaches the slots, so they are the program's rather than that
// thread's (a member of its support state, common/program_support.h).
struct LibrarySlotTable {
  std::array<os::SharedLibrary, 4> slot;
};
