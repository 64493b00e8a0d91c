// Bodies for the routines of transition_hooks.h whose parts are not built yet.
// Each does nothing, which leaves the mix prepared and playable from its first
// song without logs, settings window or render.
#include "player/transition_hooks.h"

void LogPlayedSong(int, uint8_t) {}
void OnNewMixButton() {}
void OnSettingsWindowSize() {}
int SettingsWindowNumber() { return -1; }
void CloseSettingsWindow() {}
void OnSettingsWindowEvent(int) {}
void OnSaveMixButton() {}
void RunRenderBlock() {}
std::string RenderFileName;
