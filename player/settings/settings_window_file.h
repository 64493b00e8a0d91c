// The settings file the "New mix" window reads and its Apply writes (the
// program's data/settings.txt unless a test chose another). GUI thread only.
#pragma once
#include <string>

// SetSettingsWindowFile: the settings file the window reads and Apply
// writes; "" (the default) is SettingsFilePath(). Tests only.
void SetSettingsWindowFile(std::string path);
// SettingsWindowFile: the file in use.
std::string SettingsWindowFile();
