// The editor with its audio engine loaded from a copied program folder:
// adding an audio file to the form (the format checks and their boxes, the
// remembered file, the emptied markers, tags written by TagLib and the
// detected tempo), and a playing preview when "Test transitions" runs.
#include <sndfile.h>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "collection/audio_import.h"
#include "collection/collection_startup.h"
#include "collection/collection_waveview.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/record_saving.h"
#include "collection/test_transitions.h"
#include "collection_fixture.h"
#include "common/audio_library.h"
#include "common/app_folder.h"
#include "common/number_text.h"
#include "platform/gui/gui.h"
#include "platform/os/process.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

// Sample rate of every generated song unless a test asks for another; the import refuses other
// rates, as the 48000 Hz case below shows.
constexpr int kRate = 44100;

// Tempo: `bpm` from `from` seconds on.
struct Tempo {
  // Start of this tempo in seconds; it lasts until the next Tempo's `from`, or to the song's end
  // for the last one.
  double from;
  // Beats per minute, giving a beat period of 60 / bpm seconds, e.g. 128 gives 0.46875 s.
  double bpm;
};

// KickSong: a kick on every beat and an off-beat hat, the tempo changing at
// the given times (each new tempo starts with a beat).
std::vector<float> KickSong(double seconds, const std::vector<Tempo>& tempi) {
  // Length in samples, truncated: 40 s give 1,764,000.
  const auto n = std::size_t(seconds * kRate);
  std::vector<float> mono(n, 0.0f);
  // Noise state seeded with 1, so every call makes the same hats; it is shared by all tempi, so
  // the noise runs on instead of restarting at a tempo change.
  uint32_t noise = 1;
  for (std::size_t k = 0; k < tempi.size(); ++k) {
    // The last tempo runs to the song's end; each other one runs to the next tempo's start.
    const double end = k + 1 < tempi.size() ? tempi[k + 1].from : seconds;
    const double period = 60.0 / tempi[k].bpm;
    // The first beat falls exactly on `from`, which makes each tempo change start with a beat.
    for (double t = tempi[k].from; t < end; t += period) {
      // Beat time rounded to the nearest sample, e.g. 0.1 s gives sample 4410.
      const auto at = std::size_t(std::llround(t * kRate));
      double phase = 0;
      // A kick of up to 5000 samples, cut at `n` so a beat near the end writes nothing past the
      // buffer.
      for (std::size_t i = 0; i < 5000 && at + i < n; ++i) {
        const double s = double(i) / kRate;
        // The phase sums a frequency that starts at 140 Hz (50 + 90) and falls toward 50 Hz as
        // exp(-40 s) decays, which gives a falling pitch.
        phase += 2 * M_PI * (50 + 90 * std::exp(-s * 40)) / kRate;
        // Adds instead of assigning, so a kick that overlaps a hat or the kick before it mixes
        // with it.
        mono[at + i] += float(0.7 * std::exp(-s * 12) * std::sin(phase));
      }
      // The hat sits half a period after its beat, e.g. 0.234375 s after it at 128 BPM.
      const auto off = std::size_t(std::llround((t + period / 2) * kRate));
      // Up to 1200 samples of hat, cut at `n` like the kick.
      for (std::size_t i = 0; i < 1200 && off + i < n; ++i) {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits (0 to 16777215) divided by 8388608 give 0 to just under 2, and
        // subtracting 1 gives -1 to just under 1; this is scaled to 0.15 and decays with a time
        // constant of 250 samples.
        mono[off + i] += 0.15f * float(std::exp(-double(i) / 250)) * (float(noise >> 8) / 8388608.0f - 1.0f);
      }
    }
  }
  return mono;
}

// Writes `mono` with every sample copied into each channel. Returns false when the file can't be
// opened, when fewer frames than samples are written, or when closing fails.
bool WriteSound(const fs::path& path, const std::vector<float>& mono, int rate, int channels, int format) {
  // Zeroed first, so the fields that aren't set below are zero when the file is opened for
  // writing.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> frames;
  for (float v : mono)
    for (int c = 0; c < channels; ++c) frames.push_back(v);
  // The write counts frames, not samples, so it is compared with the number of mono samples.
  const bool ok = sf_writef_float(f, frames.data(), sf_count_t(mono.size())) == sf_count_t(mono.size());
  // The file is closed even when the write fell short, and both steps must succeed.
  return sf_close(f) == 0 && ok;
}

// Returns the file's whole content as bytes; a file that can't be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Helpers for starting the editor with its engine, writing songs into music_'s House folder,
// pressing the import button with scripted dialog answers, and reading back the settings file and
// the form fields.
class ImportTest : public CollectionTest {
 protected:
  // StartWithAudio: the editor started as the program starts, with a stored
  // song shown unless `empty`.
  void StartWithAudio(bool empty = false) {
    // With `empty` no song is stored, so the editor starts without a stored record.
    if (!empty) AddSongs({SongOf("Stored Artist", "Stored Title", "House\\\\stored.wav")});
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(StartWithEngine());
  }
  // Song: a file of `seconds` at `tempi`, 44.1 kHz stereo unless told.
  fs::path Song(const std::string& name, double seconds, const std::vector<Tempo>& tempi, int rate = kRate,
                int channels = 2, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    // Every song goes under music_/House, so it lies under the music root and passes the root
    // check.
    const fs::path p = music_ / "House" / name;
    // EXPECT rather than ASSERT because the helper returns a value; a failed write is reported and
    // the path is still returned.
    EXPECT_TRUE(WriteSound(p, KickSong(seconds, tempi), rate, channels, format));
    return p;
  }
  // Import: "..." pressed with the dialogs answered in order.
  void Import(const std::vector<std::string>& answers) {
    // Queued before the press; each dialog takes the next answer, e.g. the yes/no box first and
    // then the open dialog.
    Answers(answers);
    ChooseAudioFile(0);
  }
  // The path with backslashes, as the open dialog, the file field and the settings show it.
  std::string Sys(const fs::path& p) const { return ToBackslashes(p.string()); }
  // Read again on every call, so a comparison sees whatever the import has written.
  std::string Settings() const { return ReadFile(dir_ / "data" / "settings.txt"); }
  std::string Field(int g) const { return gui::GetGadgetText(g); }
};

TEST(ImportFold, DetectedTempiAreHalvedOrDoubledOnceIntoTheEditorsRange) {
  // The cases fit a range of 80 to 160 with both ends kept: above it a tempo is halved once and
  // below it doubled once, so 400 stays at 200 and 20 reaches only 40.
  const struct {
    float detected, shown;
  } cases[] = {{170, 85}, {400, 200}, {40, 80}, {160, 160}, {80, 80}, {160.5f, 80.25f}, {79.5f, 159}, {20, 40}};
  for (const auto& c : cases) EXPECT_EQ(FoldDetectedBpm(c.detected), c.shown) << c.detected;
}

TEST_F(ImportTest, RefusedFilesShowTheirBoxAndChangeNeitherTheFormNorTheSettings) {
  StartWithAudio(true);
  NewRecord();
  gui::SetGadgetText(kArtistField, "typed artist");
  gui::SetGadgetText(kIntroStartField, "00:01.0000");
  fs::create_directories(dir_ / "elsewhere");
  // The folder for the nested case: the music root's whole path repeated under "nest".
  fs::create_directories(dir_ / "nest" / music_.relative_path() / "House");
  const fs::path fast = Song("fast.wav", 5, {{0, 128}}, 48000);
  const fs::path mono = Song("mono.wav", 5, {{0, 128}}, kRate, 1);
  const fs::path text = music_ / "House" / "notes.mp3";
  std::ofstream(text) << "not audio at all\n";
  const fs::path outside = dir_ / "elsewhere" / "a.wav";
  ASSERT_TRUE(WriteSound(outside, KickSong(5, {{0, 128}}), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  // The music root's whole path inside another folder: the name saving
  // stores would not lead back to it.
  const fs::path nested = dir_ / "nest" / music_.relative_path() / "House" / "a.wav";
  ASSERT_TRUE(WriteSound(nested, KickSong(5, {{0, 128}}), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const struct {
    fs::path file;
    std::string box;
  } cases[] = {
      {fast, "warning\tInvalid audio format\tThis file is not 44.10 Hz\tok"},
      {mono, "warning\tInvalid audio format\tThis file is not stereo\tok"},
      {text, "warning\tInvalid audio format\tThis file cannot be read as audio\tok"},
      {music_ / "House" / "missing.wav", "warning\tInvalid audio file\tThis file does not exist\tok"},
      {outside, "warning\tMusic path not found\tPlease select a file from your music root path " + musicRoot_ + "\tok"},
      {nested, "warning\tMusic path not found\tPlease select a file from your music root path " + musicRoot_ + "\tok"},
  };
  // Taken once, before any import, so every case is compared with the same starting state.
  const std::string snapshot = RecordSnapshot();
  const std::string settings = Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The log length before this case, so its two entries (the open dialog with its answer, then
    // the box) are found right after it.
    const size_t before = Dialogs().size();
    Import({Sys(c.file), "ok"});
    const auto log = Dialogs();
    ASSERT_EQ(log.size(), before + 2);
    // No file is ever accepted here, so the dialog starts at the music root each time.
    EXPECT_EQ(log[before], "open\tSelect an audio file\t" + musicRoot_ + "\t" + Sys(c.file));
    EXPECT_EQ(log[before + 1], c.box);
    EXPECT_EQ(RecordSnapshot(), snapshot);
    // The typed intro start outlives the refusal, whereas a good file empties the markers.
    EXPECT_EQ(Field(kIntroStartField), "00:01.0000");
    EXPECT_EQ(Settings(), settings);
  }
  // Cancelling the dialog changes nothing either.
  Import({"cancel"});
  EXPECT_EQ(RecordSnapshot(), snapshot);
  EXPECT_EQ(Settings(), settings);
}

TEST_F(ImportTest, AGoodFileFillsTheFormFromItsTagsAndTempo) {
  StartWithAudio(true);
  const fs::path wav = Song("src.wav", 40, {{0.1, 128}});
  const fs::path mp3 = music_ / "House" / "id3.mp3";
  // Encodes the WAV as a 320 kbps constant-rate MP3; the test fails unless lame can be started and
  // exits with 0.
  const auto lame = os::RunProcess({"lame", "--quiet", "-b", "320", "--cbr", wav.string(), mp3.string()});
  ASSERT_TRUE(lame.started && lame.exit_code == 0);
  {
    // Scoped so that the MPEG file object is destroyed before the import reads the file.
    TagLib::MPEG::File f(mp3.c_str());
    // Passing true creates the ID3v2 tag when the file has none.
    TagLib::Tag* t = f.ID3v2Tag(true);
    // Marked as UTF-8, because a plain char string is taken as Latin-1 by TagLib::String.
    t->setArtist(TagLib::String("Zoë Keys", TagLib::String::UTF8));
    t->setTitle("Night Drive");
    t->setYear(2019);
    t->setGenre("Deep House");
    // StripOthers removes the other tag types, so the values exist only in the ID3v2 tag.
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
  }
  // Detected at 170 BPM, which is halved into the range to 85.
  const fs::path ogg = Song("comment.ogg", 40, {{0, 170}}, kRate, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  // 97.5 BPM lies in the range and stays as it is; the first beat is at 0.3 s.
  const fs::path flac = Song("comment.flac", 40, {{0.3, 97.5}}, kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  for (const auto& [p, artist] : {std::pair{ogg, "Ogg Artist"}, std::pair{flac, "Flac Artist"}}) {
    // FileRef chooses the tag by file type, so the same calls tag both the Ogg and the FLAC file.
    TagLib::FileRef f(p.c_str());
    f.tag()->setArtist(artist);
    f.tag()->setTitle(TagLib::String("Café Ünïcode", TagLib::String::UTF8));
    f.tag()->setYear(1998);
    f.tag()->setGenre("Techno");
    ASSERT_TRUE(f.save());
  }
  const struct {
    fs::path file;
    std::string artist, title, year, genre;
    double bpm;
  } cases[] = {
      {mp3, "Zoë Keys", "Night Drive", "2019", "Deep House", 128.0},
      {ogg, "Ogg Artist", "Café Ünïcode", "1998", "Techno", 85.0},  // 170 halved
      {flac, "Flac Artist", "Café Ünïcode", "1998", "Techno", 97.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    NewRecord();
    // Whatever the form held of another file's markers goes; the rest stays.
    for (int g : {kIntroStartField, kBreakEndField, kSkipStartField, kIntroLoopRepeatField, kIntroBeatListEditor})
      gui::SetGadgetText(g, "7");
    // The label, the selection end and the marker kind are given values that differ from what the
    // import leaves, so the test can tell which of them it resets.
    gui::SetGadgetText(kRecordLabelField, "Kept Label");
    gui::SetGadgetText(kSelectionEndLabel, "01:00.0000");
    gui::SetGadgetText(kMarkerKindCombo, "Break end");
    const size_t before = Dialogs().size();
    Import({Sys(c.file)});
    // Only the open dialog is logged, so no box followed it.
    ASSERT_EQ(Dialogs().size(), before + 1) << "no box after the dialog";
    EXPECT_EQ(Field(kFileField), Sys(c.file));
    EXPECT_EQ(gui::GetGadgetToolTip(kFileField), Sys(c.file));
    EXPECT_EQ(Field(kArtistField), c.artist);
    EXPECT_EQ(Field(kTitleField), c.title);
    EXPECT_EQ(Field(kYearField), c.year);
    EXPECT_EQ(Field(kGenreField), c.genre);
    EXPECT_NEAR(RecordBpm, c.bpm, 0.05);
    // The field shows RecordBpm with two decimals.
    EXPECT_EQ(Field(kBpmField), FormatFixed(RecordBpm, 2));
    for (int g : {kIntroStartField, kBreakEndField, kSkipStartField, kIntroLoopRepeatField, kIntroBeatListEditor})
      EXPECT_EQ(Field(g), "") << g;
    EXPECT_EQ(Field(kSelectionEndLabel), "00:00.0000");
    EXPECT_EQ(Field(kViewEndLabel), "00:40.0000") << "the waveform view shows the whole file";
    EXPECT_EQ(Field(kMarkerKindCombo), "Intro begin");
    EXPECT_EQ(Field(kRecordLabelField), "Kept Label");
    // Still a new record, since nothing has been saved.
    EXPECT_TRUE(NewRecordMode);
    // The settings store the file as "key = value" with a CRLF line end.
    EXPECT_NE(Settings().find("LastOpenedFile = " + Sys(c.file) + "\r\n"), std::string::npos) << Settings();
  }
  // The last case, FLAC at 97.5, is still on the form after the loop.
  EXPECT_EQ(Field(kBpmField), "97.50");
}

// The player opens its files with every run of separators as one, so a music
// root configured with doubled ones (in the middle, at the end) holds the
// files the dialog names with single ones: they are taken, stored relative
// to the root as ever, and shown and loaded again at the next start.
TEST_F(ImportTest, AMusicRootWithDoubledSeparatorsHoldsTheFilesUnderIt) {
  // Replaces the config with a music path that has doubled slashes in the middle and at the end;
  // the sleeves path is kept.
  std::ofstream(dir_ / "data" / "config.txt", std::ios::trunc)
      << "MusicPath: " << dir_.string() << "//music//\r\nSleevesPath: " << sleeves_.string() << "\r\n";
  StartWithAudio(true);
  const fs::path wav = Song("a.wav", 5, {{0, 128}});
  NewRecord();
  const size_t before = Dialogs().size();
  Import({Sys(wav)});
  // On failure the message shows the last dialog entry, i.e. the box text.
  ASSERT_EQ(Dialogs().size(), before + 1) << "no box after the dialog: " << Dialogs().back();
  EXPECT_EQ(Field(kFileField), Sys(wav));
  // Sets the intro and break markers in increasing time order before the save.
  for (auto [g, t] : {std::pair{kIntroStartField, "00:00.1000"}, {kIntroEndField, "00:00.2000"},
                      {kBreakStartField, "00:00.5000"}, {kBreakEndField, "00:00.6000"}})
    gui::SetGadgetText(g, t);
  SaveRecord();
  ASSERT_FALSE(NewRecordMode) << "saved";
  // The stored name is relative to the root, in the same form as the other stored rows.
  EXPECT_EQ(StoredRow(1).at("filename"), "text:House\\\\a.wav");
  // Closes the collection and starts it again, so the file field is read back from the stored row.
  collection::CloseCollection(collection::AudioStart::kSkip);
  ASSERT_TRUE(Start());
  // Only the end is compared, because the start of the shown path depends on how the root was
  // configured.
  EXPECT_TRUE(Field(kFileField).ends_with("House\\a.wav")) << Field(kFileField);
  EXPECT_EQ(Field(kViewEndLabel), "00:05.0000") << "the stored file loads again";
}

TEST_F(ImportTest, TheTempoIsTakenFromTheHalfMinuteBeforeTheMiddle) {
  StartWithAudio(true);
  // Each file holds 128 BPM only where the analysis should look, 100 BPM
  // (which no fold turns into 128) everywhere else.
  const struct {
    const char* name;
    double seconds;
    std::vector<Tempo> tempi;
  } cases[] = {
      {"forty.wav", 40, {{0, 128}, {20, 100}}},                 // 0 to 20 s
      {"hundred.wav", 100, {{0, 100}, {20, 128}, {50, 100}}},   // 20 to 50 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewRecord();
    // Forty seconds have their middle at 20 s; half a minute before it would start at -10 s, so
    // the window runs from the start to 20 s. A hundred seconds have their middle at 50 s, giving
    // 20 to 50 s. Each file holds 128 BPM exactly there.
    Import({Sys(Song(c.name, c.seconds, c.tempi))});
    EXPECT_NEAR(RecordBpm, 128.0, 0.05);
  }
}

TEST_F(ImportTest, AFileWithoutABeatLeavesTheBpmEmpty) {
  StartWithAudio(true);
  NewRecord();
  // The field and RecordBpm both hold an old tempo, to show that the import clears both instead of
  // keeping it.
  gui::SetGadgetText(kBpmField, "124.00");
  RecordBpm = 124;
  const fs::path silent = music_ / "House" / "silent.wav";
  // Thirty seconds of zeros: 1,323,000 stereo frames.
  ASSERT_TRUE(WriteSound(silent, std::vector<float>(kRate * 30, 0.0f), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  Import({Sys(silent)});
  EXPECT_EQ(Field(kFileField), Sys(silent));
  EXPECT_EQ(Field(kBpmField), "");
  EXPECT_EQ(RecordBpm, 0.0f);
  // libsndfile wrote no tags, so the tag fields stay empty.
  EXPECT_EQ(Field(kArtistField), "") << "no tags: empty fields";
}

TEST_F(ImportTest, AStoredRecordsFileIsReplacedOnlyAfterYes) {
  StartWithAudio();
  ASSERT_FALSE(NewRecordMode);
  const fs::path song = Song("song.wav", 20, {{0, 128}});
  // The stored record's file as the form shows it.
  const std::string file = Field(kFileField);
  // After "no" no open dialog appears, so the last entry is the box itself.
  Import({"no"});
  EXPECT_EQ(Dialogs().back(),
            "warning-yesno\tWaveform already loaded\tAre you sure you want to replace the current file?\tno");
  EXPECT_EQ(Field(kFileField), file);
  // Yes: the dialog starts at the file the form holds.
  Import({"yes", Sys(song)});
  EXPECT_EQ(Dialogs().back(), "open\tSelect an audio file\t" + file + "\t" + Sys(song));
  EXPECT_EQ(Field(kFileField), Sys(song));
  // The file is replaced on the existing record, and the editor stays out of new-record mode.
  EXPECT_FALSE(NewRecordMode) << "the record is still the stored one, to be updated";
}

TEST_F(ImportTest, TheDialogStartsAtTheRememberedFileOnlyWhileItIsUnderTheRoot) {
  StartWithAudio(true);
  const fs::path kept = Song("kept.wav", 5, {{0, 128}});
  const fs::path outside = dir_ / "out.wav";
  ASSERT_TRUE(WriteSound(outside, KickSong(5, {{0, 128}}), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const struct {
    std::string remembered;
    std::string start;
  } cases[] = {
      {Sys(kept), Sys(kept)},
      {Sys(music_ / "House" / "gone.wav"), musicRoot_},
      {Sys(outside), musicRoot_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remembered);
    NewRecord();
    // Each case replaces the settings with only a [Collection] section and its remembered file.
    std::ofstream(dir_ / "data" / "settings.txt", std::ios::trunc)
        << "[Collection]\r\nLastOpenedFile = " << c.remembered << "\r\n";
    // Cancelling imports nothing, so the remembered file set above stays in place for this case.
    Import({"cancel"});
    EXPECT_EQ(Dialogs().back(), "open\tSelect an audio file\t" + c.start + "\tcancel");
  }
  // Without a settings file there is nothing remembered, and the dialog starts at the root.
  fs::remove(dir_ / "data" / "settings.txt");
  Import({"cancel"});
  EXPECT_EQ(Dialogs().back(), "open\tSelect an audio file\t" + musicRoot_ + "\tcancel") << "no settings file";
}

// The editor with its audio engine, as ImportTest starts it, for the preview.
class TransitionsWithPreview : public ImportTest {};

// A preview that plays when "Test transitions" runs stops first, also when a
// check then ends the test.
TEST_F(TransitionsWithPreview, APlayingPreviewStopsBeforeThePlayerCheck) {
  // Both songs below point at this one file under the music root.
  ASSERT_TRUE(WriteSound(music_ / "House" / "a.wav", KickSong(20, {{0, 128}}), kRate, 2,
                         SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  ::Song a = SongOf("A", "A", "House\\\\a.wav");
  a["bpm"] = "128";
  ::Song b = SongOf("B", "B", "House\\\\a.wav");
  b["bpm"] = "129";
  AddSongs({a, b});
  ASSERT_TRUE(StartWithEngine());
  // Selects the first row and presses play, which starts the preview.
  UserSelects(0);
  OnPlayButton(0);
  ASSERT_EQ(Field(kPlayButton), "Stop") << "the preview plays";
  // One answer, for the error box.
  Answers({"ok"});
  TestTransitions();  // no player in this program folder
  // The error names the player that is missing from the program folder.
  EXPECT_EQ(Dialogs().back(), "error\tWarning\t" + app_ + "OrvelloPlayer not found\tok");
  // Back at "Play": the preview stopped although the missing player ended the test.
  EXPECT_EQ(Field(kPlayButton), "Play");
}

}  // namespace
