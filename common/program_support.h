// The state of the support every program carries: its root folders and
// configuration, its open audio library files, and the UI scaling layer's
// factors, registries and fonts. One record, ProgramSupportState, and one
// instance of it per process, ProgramSupport.
//
// Owner: the program's GUI thread. It sets all of it at start-up, before any
// other thread starts, and alone changes it afterwards (the scaling layer's
// registries grow with every window and control; libraries are closed at the
// end). Other threads only read PathConfig, which stays as start-up left it.
//
// Outside it stay the engine's function entries (audio_library.h): process-wide
// by nature, written by the loaders before any other thread starts and read by
// every thread afterwards.
//
// The routines reach each part under the name it has always had (PathConfig,
// LibrarySlots, ScaleFactors, WindowRegistry, GadgetRegistry, ScaledFonts):
// references to the members, declared beside the routines that use them.
#pragma once
#include <array>
#include <atomic>
#include <map>
#include <string>

#include "common/config_file.h"
#include "common/library_slots.h"
#include "common/ui_scaling.h"

struct ProgramSupportState {
  // The root folders of the run (config_file.h): start-up values from
  // ResetPathConfig, then what ReadOrCreateConfig reads.
  PathConfigRecord PathConfig;
  // The open library files (library_slots.h), opened and closed by the
  // loaders and closers of audio_library.h on the GUI thread.
  LibrarySlotTable LibrarySlots;
  // The program whose slot layout the loaders use (SetLibraryProgram).
  std::atomic<LibraryProgram> libraryProgram{LibraryProgram::Player};
  // The UI scaling layer (ui_scaling.h).
  ScaleFactorSet ScaleFactors;
  std::map<std::string, WindowEntry> WindowRegistry;
  std::map<std::string, GadgetEntry> GadgetRegistry;
  std::array<gui::Handle, kScaledFontMax + 1> ScaledFonts{};
};

extern ProgramSupportState ProgramSupport;
