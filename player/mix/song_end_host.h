// What the song end needs of the layer above it. Every hand-over ends by
// posting the loading of the following song to the deck preparation
// (deck_preparation.h), which starts songs through the song end's own
// routines and arms the transition engine, whose mix point arms the song
// end. So the song end reaches the preparation only through this host
// record, which the preparation fills in as the player's state record is
// built, before any song can end.
#pragma once

struct SongEndHost {
  // postPreparation(currentPlayedOut): PostDeckPreparation, with EngineMutex
  // held, after the decks were swapped; `currentPlayedOut`: the new current
  // song is past its own song end.
  void (*postPreparation)(bool currentPlayedOut) = nullptr;
};
