// The small position callbacks of a transition: pre-roll, break mute, break
// fade, end of the beat filter, jingle start, the two loops and the skip.
// Like every position callback they run at mix time on the thread that
// mixes, hold EngineMutex for their whole run, use only their user value, and
// act on the decks as CurrentDeck and NextDeck stand when they run. Each sets
// BusyFlag on entry and clears it on exit, except OnBreakLoopSync.
#pragma once
#include "platform/audio/audio_api.h"

// OnPrerollSync: starts the incoming song its prestart before its intro
// begin, at the current song's row rate, and plugs it into the mixer.
void OnPrerollSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnBreakMuteSync: silences the current song.
void OnBreakMuteSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnBreakFadeSync: user value = whole seconds; slides the current song's
// volume to the break fade's end level over that time.
void OnBreakFadeSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnBeatFilterEndSync: user value = the beat filter's effect handle; removes
// it from the next stream.
void OnBeatFilterEndSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnJingleStartSync: plugs JingleStream into the mixer with its gain control,
// once: inside a break loop it fires once per pass and does nothing when the
// jingle is already plugged.
void OnJingleStartSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnIntroLoopSync: user value = byte position of the intro loop begin; jumps
// the next stream back there while repeats remain.
void OnIntroLoopSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnBreakLoopSync: user value = byte position of the break loop begin; jumps
// the current stream back there while repeats remain. Leaves BusyFlag alone.
void OnBreakLoopSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// OnSongSkipSync: user value = byte position of the skip end; jumps the
// current stream there.
void OnSongSkipSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// ArmSongSkip: arms OnSongSkipSync (slot 18) at the current song's skip
// begin when its row's Shorten column holds a skip, unless that stream's
// skip is armed already. Reads only the deck record and the playlist table,
// so the song end arms it on the thread that mixes, at the very hand-over:
// a skip that begins at the intro end lies a few milliseconds after it.
// Any thread; like ArmSongSyncs, it calls the audio engine outside
// EngineMutex unless its caller (a callback) holds it.
void ArmSongSkip();
