// The collection editor with a song loaded into its waveform view: the audio
// engine in process on the dummy output, a silent WAV of a chosen length under
// the music root, and helpers to set markers, the cursor and the combo.
#pragma once
#include <string>

#include "collection_fixture.h"

class MarkerTest : public CollectionTest {
 protected:
  // StartWithSong: a record whose file is a silent WAV of `seconds`, shown
  // with its waveform loaded and every marker field emptied.
  void StartWithSong(double seconds = 300.0);
  // ClearMarkers: every marker, beat list and repeat field empty.
  void ClearMarkers();
  // Kind: the marker combo shows `kind`.
  void Kind(const std::string& kind);
  // Cursor: the cursor label holds `time` (a time text).
  void Cursor(const std::string& time);
  void Set(int gadget, const std::string& text);
  std::string Text(int gadget) const;
  bool Enabled(int gadget) const;
  // AddAt / DeleteNow: the Add / Delete button's handler for the combo's kind.
  void AddAt(const std::string& kind, const std::string& time);
  void DeleteNow(const std::string& kind);
};

// SilentWav: the system path of a silent 16-bit stereo 44.1 kHz WAV of
// `seconds`, made once per test program.
std::string SilentWav(double seconds);
