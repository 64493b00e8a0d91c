// The song-update request: an HTTP GET of the configured address with the
// cast title, sent by a worker thread so that neither the GUI thread nor the
// mix ever waits for the server. One request is in flight at a time; a newer
// title replaces one still waiting. The answer is not read. The address may
// hold credentials: it is never logged or shown.
#pragma once
#include <string>

// The User-Agent the request announces.
inline constexpr const char* kSongUpdateUserAgent = "Mozilla/5.0 Gecko/41.0 Firefox/41.0";

// RequestSongUpdate: queues the GET of `address` (http or https only, also
// on redirects, at most 5; 10 s to connect and 10 s in all). Never blocks.
void RequestSongUpdate(std::string address);

// SongUpdatesSettled: true when no request is waiting or in flight (tests).
bool SongUpdatesSettled();
