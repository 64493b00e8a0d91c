// Routines of the transition engine, the play log, the status tick, the mix
// settings window and the mix rendering that the player's start-up, window and
// new mix call; each part defines its own in a file of its own.
#pragma once
#include <cstdint>
#include <string>

// Transition engine.
void ArmSongSyncs();
void RemoveAllSyncs();
void ApplyDampEffect(uint32_t channel);

// Play log: deck index, 1 to begin a new log.
void LogPlayedSong(int deck, uint8_t newLog);

// Status tick.
void UpdatePlayerStatus();

// Mix settings window.
void OnNewMixButton();
void OnSettingsWindowSize();
// SettingsWindowNumber: the window number of the settings window, -1 while it
// is not open.
int SettingsWindowNumber();
void CloseSettingsWindow();
void OnSettingsWindowEvent(int event);

// Rendering a mix to a file.
void OnSaveMixButton();
// RunRenderBlock: runs a requested render to its end (main loop, RenderFlag set).
void RunRenderBlock();
// RenderFileName: the file of the render in progress; "" otherwise. GUI thread.
extern std::string& RenderFileName;  // Player.settings (player_state.h)
