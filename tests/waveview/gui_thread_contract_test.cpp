// The editors' shared pieces open their streams and their database on the GUI
// thread only: the engine's thread, where the preview's skip callback runs,
// must never reach them.
#include <gtest/gtest.h>

#include "platform/os/sqlite_db.h"
#include "tests/support/editor_fixture.h"
#include "waveview/audio_stream.h"
#include "waveview/editor_database.h"

namespace {

TEST(EditorContracts, StreamsAndTheDatabaseOpenOnTheGuiThreadOnly) {
  test_support::ExpectGuiThreadOnly({
      {"file stream", [] { (void)OpenFileStream("song.wav", 0); }},
      {"memory stream", [] { (void)OpenMemoryStream(nullptr, 0, 0); }},
      {"database", [] {
         os::SqliteDb db;
         (void)editor::OpenEditorDatabase(db, "database.sqlite");
       }},
  });
}

}  // namespace
