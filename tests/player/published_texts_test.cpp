// What the player writes for other programs about the playing song, on the
// real audio engine over a generated collection whose first song another
// program gave hostile names: now_playing.xml stays well-formed XML, and the
// play log and its track list keep one line per song.
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "platform/os/native_path.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/on_air/play_log.h"
#include "player/on_air/status_tick.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_database.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadFile;

// XmlValues: the elements of now_playing.xml by name, read by an XML parser
// (the file has no root element, so its lines are read inside one); the
// parser's error text under "error" when it is not well-formed.
std::map<std::string, std::string> XmlValues(const std::string& xml) {
  const size_t declarationEnd = xml.find("?>");
  const std::string body = "<r>" + xml.substr(declarationEnd == std::string::npos ? 0 : declarationEnd + 2) + "</r>";
  QXmlStreamReader reader(QByteArray::fromStdString(body));
  std::map<std::string, std::string> values;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() != QStringLiteral("r")) {
      const std::string name = reader.name().toString().toStdString();
      values[name] = reader.readElementText().toStdString();
    }
  }
  if (reader.hasError()) values["error"] = reader.errorString().toStdString();
  return values;
}

// OnlyFileIn: the one file under `folder` whose name ends in `suffix`.
fs::path OnlyFileIn(const fs::path& folder, const std::string& suffix, bool trackList) {
  fs::path found;
  int count = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || !name.ends_with(suffix)) continue;
    if (name.ends_with("_mixcloud.txt") != trackList) continue;
    found = e.path();
    ++count;
  }
  EXPECT_EQ(count, 1) << folder;
  return found;
}

TEST(PublishedTexts, HostileNamesKeepTheFilesWellFormed) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path dir = LiveTestFolder("published");
  demo::DemoCollection collection;
  ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir.string(), 2, 9, collection));
  ResetPlayerFor(collection);
  fs::create_directories(dir / "www");
  PathConfig.WwwPath = os::SystemPath((dir / "www").string()) + "\\";
  MixSettings.MixSequence = "1,2";
  MixSettings.SavePlaylist = 1;
  ASSERT_TRUE(OpenSongDatabase(collection.data_folder + "database.sqlite"));
  ReadDbBpmBounds();
  ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  OpenMainWindowWithNewMix();

  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  const struct Case {
    const char* what;
    std::string artist, title;
    std::string xmlArtist, xmlTitle;  // as an XML reader gets them
    std::string logged;               // artist - title in the play log
    std::string tracked;              // the same in the track list
  } cases[] = {
      {"Latin-1 byte", "ARTIST", "CAF\xE9 NOIR", "ARTIST", "CAF" + R + " NOIR", "ARTIST - CAF\xE9 NOIR",
       "artist - caf\xE9 noir"},
      {"noncharacter U+FFFE", "A\xEF\xBF\xBE" "B", "TITLE", "A" + R + "B", "TITLE", "A\xEF\xBF\xBE" "B - TITLE",
       "a\xEF\xBF\xBE" "b - title"},
      {"surrogate and cut sequence", "\xED\xA0\x80X", "Y\xE2\x82", R + R + R + "X", "Y" + R,
       "\xED\xA0\x80X - Y\xE2\x82", "\xED\xA0\x80x - y\xE2\x82"},
      {"CR LF in the title", "ARTIST", "FIRST LINE\r\nSECOND", "ARTIST", "FIRST LINESECOND",
       "ARTIST - FIRST LINE SECOND", "artist - first line second"},
      {"LF in the artist, CR in the title", "A\nB", "X\rY", "AB", "XY", "A B - X Y", "a b - x y"},
      {"markup", "A & B", "<NEXT>", "A & B", "<NEXT>", "A & B - <NEXT>", "a & b - <next>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      os::SqliteDb db;
      ASSERT_TRUE(db.Open(collection.data_folder + "database.sqlite", os::DbOpenMode::kReadWrite));
      os::SqliteStatement update;
      ASSERT_TRUE(update.Prepare(db, "UPDATE music SET artist = ?1, title = ?2 WHERE id = 1"));
      update.BindText(1, c.artist);
      update.BindText(2, c.title);
      ASSERT_EQ(update.Step(), os::StepResult::kDone);
    }
    ResetPlayLogs();
    fs::remove_all(dir / "playlists");
    SetPlayLogFolder(os::SystemPath(dir.string() + "/"));
    StartNewMix();
    UpdatePlayerStatus();
    FlushPlayLogs();

    const std::map<std::string, std::string> xml = XmlValues(ReadFile(dir / "www" / "now_playing.xml"));
    EXPECT_EQ(xml.count("error"), 0u) << xml.at("error");
    EXPECT_EQ(xml.count("artist") ? xml.at("artist") : "(none)", c.xmlArtist);
    EXPECT_EQ(xml.count("title") ? xml.at("title") : "(none)", c.xmlTitle);

    const std::string log = ReadFile(OnlyFileIn(dir / "playlists", ".txt", false));
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;  // one line
    EXPECT_TRUE(log.ends_with(" BPM    " + c.logged + "\r\n")) << log;
    const std::string tracks = ReadFile(OnlyFileIn(dir / "playlists", ".txt", true));
    EXPECT_EQ(tracks.find("\r\n"), tracks.size() - 2) << tracks;
    EXPECT_TRUE(tracks.starts_with(c.tracked + "\t")) << tracks;
  }

  StopDeckPreparation();
  FlushPlayLogs();
  SetPlayLogFolder("");
  ResetPlayLogs();
  gui::CloseWindow(kMainWindow);
  CloseSongDatabase();
  BASS_StreamFree(LiveMixer());
  BASS_Free();
  fs::remove_all(dir);
}

}  // namespace
