// Laying a jingle over the current song's break end.
#pragma once
#include <string>

// JinglesDatabasePath: the program folder's "data\jingles.sqlite".
std::string JinglesDatabasePath();

// PlaceJingle: looks up `jingleId` in the jingles database (its own
// connection), opens the jingle's stream into JingleStream and arms the
// jingle start (slot 14) on the current stream so that the jingle's continue
// point, or its end when it has none, meets the current song's break end in
// the current song's own time. No row, an empty file name or a failed database
// leaves everything as it was. Mix point only (EngineMutex held).
void PlaceJingle(const std::string& jingleId);
