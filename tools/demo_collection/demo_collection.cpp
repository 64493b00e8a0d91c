/*
 * Builds a complete demo collection below an output folder. It resolves that folder to a system
 * path, rejects or deletes any existing databases, and plans songs and jingles from the seed. It
 * then renders and writes their audio and sleeves, sending MP3 targets through one encoder that
 * runs up to three lame processes. Only after every encoder has finished does it fill the song and
 * jingle databases and write config.txt. Every helper reports through the shared error string and
 * stops at the first failure, and each failure after a database exists removes the databases
 * already made.
 */
#include "tools/demo_collection/demo_collection.h"

#include "collection/music_table.h"
#include "jingles/jingles_table.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/program_location.h"
#include "platform/os/sqlite_db.h"
#include "tools/demo_collection/jingle_row.h"
#include "tools/demo_collection/mp3_encoder.h"
#include "tools/demo_collection/music_row.h"
#include "tools/demo_collection/sleeve_jpeg.h"
#include "tools/demo_collection/song_audio.h"
#include "tools/demo_collection/wav_file.h"

namespace demo {

namespace {

// SystemFolder: `folder` as an absolute system path ending in '\'.
std::string SystemFolder(const std::string& folder) {
  std::string native = os::NativePath(folder);
  // A relative native path is made absolute by prefixing the current folder, so "out" becomes
  // CurrentFolder() + "/out"; an empty path resolves to the current folder itself.
  if (native.empty() || native[0] != '/') native = os::CurrentFolder() + "/" + native;
  std::string system = os::SystemPath(native);
  // The trailing backslash lets callers append names directly, as in out + "data\\".
  if (system.empty() || system.back() != '\\') system += '\\';
  return system;
}

// WriteAudio: writes `audio` to `path` as WAV, or, for an MP3 target, to a
// temporary WAV beside it and hands that to the encoder.
bool WriteAudio(const StereoBuffer& audio, const std::string& path, bool mp3, const Mp3Tags& tags,
                Mp3Encoder& encoder, std::string& error) {
  // The temporary WAV carries the same tags except the comment, which only the MP3 gets.
  const WavTags wav_tags{tags.artist, tags.title, tags.year, tags.genre};
  // For an MP3 target the WAV goes beside it, so song.mp3 is first written as
  // song.mp3.encoding.wav; the encoder deletes that file once lame ends.
  const std::string wav_path = mp3 ? path + ".encoding.wav" : path;
  if (!os::WriteFileAtomic(wav_path, EncodeWav16(audio, wav_tags))) {
    error = "could not write " + wav_path;
    return false;
  }
  // Start may block here until the oldest running lame exits; if lame cannot be started, Start has
  // already removed the temporary WAV.
  if (mp3 && !encoder.Start(wav_path, path, tags)) {
    error = "lame could not be started for " + path;
    return false;
  }
  return true;
}

// WriteSongs: every song's audio file (MP3s handed to the encoder) and sleeve.
bool WriteSongs(const DemoCollection& c, int sleeve_size, Mp3Encoder& encoder, std::string& error) {
  // The MP3 songs first, so that lame encodes them while the WAV songs render.
  std::vector<const SongPlan*> order;
  for (const SongPlan& s : c.songs) {
    if (s.mp3) order.push_back(&s);
  }
  for (const SongPlan& s : c.songs) {
    if (!s.mp3) order.push_back(&s);
  }
  for (const SongPlan* song : order) {
    const SongPlan& s = *song;
    if (!os::CreateFolder(c.roots.music + s.folder)) {
      error = "could not create " + c.roots.music + s.folder;
      return false;
    }
    // The year becomes text, and the comment joins label and catalogue number with one space, e.g.
    // label "X" and catno "12" give "X 12".
    const Mp3Tags tags{s.tags.artist, s.tags.title, std::to_string(s.tags.year), s.tags.genre,
                       s.tags.label + " " + s.tags.catno};
    // Each song is rendered only when its turn comes; the temporary buffer is destroyed at the end
    // of this statement, before the next song renders.
    if (!WriteAudio(RenderSong(s), c.roots.music + s.folder + "\\" + s.FileName(), s.mp3, tags, encoder, error)) {
      return false;
    }
    if (s.sleeve) {
      const std::string folder = c.roots.sleeves + s.folder;
      const std::string jpeg = MakeSleeveJpeg(s.audio_seed, sleeve_size);
      // An empty image, a folder failure and a write failure all produce the same sleeve message.
      if (jpeg.empty() || !os::CreateFolder(folder) || !os::WriteFileAtomic(folder + "\\" + s.SleeveName(), jpeg)) {
        error = "could not write the sleeve of " + s.file_stem;
        return false;
      }
    }
  }
  return true;
}

// JingleFile: the full system path of a jingle's audio file.
std::string JingleFile(const DemoCollection& c, const JinglePlan& j) {
  // A jingle in the root has an empty folder, so no separator is inserted: root + "Station ID.wav"
  // versus root + "Idents\\Night Shift.wav".
  return c.roots.jingles + (j.folder.empty() ? "" : j.folder + "\\") + j.FileName();
}

// WriteJingles: every jingle's audio file (MP3s handed to the encoder).
bool WriteJingles(const DemoCollection& c, Mp3Encoder& encoder, std::string& error) {
  for (const JinglePlan& j : c.jingles) {
    // With an empty folder this call targets the jingles root itself.
    if (!os::CreateFolder(c.roots.jingles + j.folder)) {
      error = "could not create " + c.roots.jingles + j.folder;
      return false;
    }
    // Every jingle gets the same fixed artist and genre and its file stem as title; the empty year
    // and comment are left off lame's command line.
    const Mp3Tags tags{"Orvello Radio", j.file_stem, "", "Jingle", ""};
    if (!WriteAudio(RenderJingle(j), JingleFile(c, j), j.mp3, tags, encoder, error)) return false;
  }
  return true;
}

// RunInTransaction: runs every statement in one transaction; all or nothing.
bool RunInTransaction(os::SqliteDb& db, const std::vector<std::string>& statements, std::string& error) {
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so a lock conflict fails here rather than
  // partway through the inserts.
  if (!db.Exec("BEGIN IMMEDIATE")) {
    error = db.ErrorText();
    return false;
  }
  for (const std::string& sql : statements) {
    if (!db.Exec(sql)) {
      // The failing statement is appended to the message, and the rollback undoes the inserts
      // already run; the rollback's own result is ignored.
      error = db.ErrorText() + " in: " + sql;
      db.Exec("ROLLBACK");
      return false;
    }
  }
  if (!db.Exec("COMMIT")) {
    error = db.ErrorText();
    // A failed COMMIT can leave the transaction open, so it is rolled back explicitly.
    db.Exec("ROLLBACK");
    return false;
  }
  return true;
}

// FillDatabase: creates the song (`music`) or jingle database at `path` with
// the suite's own table code and runs the INSERTs; on failure no file is left.
bool FillDatabase(const std::string& path, bool music, const std::vector<std::string>& rows, std::string& error) {
  if (!(music ? CreateMusicDatabase(path) : CreateJinglesDatabase(path))) {
    error = "could not create " + path;
    return false;
  }
  os::SqliteDb db;
  // ok carries the result past Close, so the database is closed before a failed file is removed.
  bool ok = db.Open(path, os::DbOpenMode::kReadWrite);
  if (!ok) error = "could not open " + path + ": " + db.ErrorText();
  if (ok) {
    ok = RunInTransaction(db, rows, error);
    // The path is prefixed so the caller's message names which database failed.
    if (!ok) error = path + ": " + error;
  }
  db.Close();
  if (!ok) os::RemoveFile(path);
  return ok;
}

}  // namespace

bool GenerateDemoCollection(const DemoOptions& options, DemoCollection& c, std::string& error) {
  error.clear();
  // Resetting the result first means a failed run never returns plans or paths from an earlier
  // call.
  c = DemoCollection{};
  if (options.out_folder.empty()) {
    error = "no output folder given";
    return false;
  }
  const std::string out = SystemFolder(options.out_folder);
  c.data_folder = out + "data\\";
  const std::string demo = out + "demo\\";
  c.roots = {demo + "music\\", demo + "sleeves\\", demo + "jingles\\", demo + "www\\"};
  const std::string music_db = c.data_folder + "database.sqlite";
  const std::string jingles_db = c.data_folder + "jingles.sqlite";

  // Without replace, the first existing database stops the run before anything is deleted; with
  // replace, each existing one is deleted now, so FillDatabase always starts a fresh file.
  for (const std::string& db : {music_db, jingles_db}) {
    if (!os::Exists(db)) continue;
    if (!options.replace) {
      error = os::NativePath(db) + " exists already; give --replace to overwrite the collection";
      return false;
    }
    if (!os::RemoveFile(db)) {
      error = "could not remove " + os::NativePath(db);
      return false;
    }
  }

  PlanOptions plan;
  plan.seed = options.seed;
  plan.song_count = options.songs;
  plan.body_beats = options.body_beats;
  plan.mp3 = options.mp3;
  c.songs = PlanSongs(plan);
  c.jingles = PlanJingles(options.seed, options.jingles, options.mp3);

  bool any_mp3 = false;
  for (const SongPlan& s : c.songs) any_mp3 = any_mp3 || s.mp3;
  for (const JinglePlan& j : c.jingles) any_mp3 = any_mp3 || j.mp3;
  // lame is required only when the plan actually holds an MP3: with mp3 on, two jingles and no
  // songs, no file is MP3 and lame is not checked.
  if (any_mp3 && !Mp3Encoder::Available()) {
    error = "the lame program is not installed; install it or give --no-mp3";
    return false;
  }
  // The data folder and every media root are created before any file is written.
  for (const std::string& folder : {c.data_folder, c.roots.music, c.roots.sleeves, c.roots.jingles, c.roots.www}) {
    if (!os::CreateFolder(folder)) {
      error = "could not create the folder " + os::NativePath(folder);
      return false;
    }
  }

  {
    // The block ends the encoder's lifetime, with every lame process waited for, before the
    // databases are filled.
    Mp3Encoder encoder(3);
    // On a write failure the encoder is still drained, with its own error discarded, so no lame
    // process is left running and the reported error stays the write error.
    if (!WriteJingles(c, encoder, error) || !WriteSongs(c, options.sleeve_size, encoder, error)) {
      std::string ignored;
      encoder.Finish(ignored);
      return false;
    }
    // Finish fails when any lame exited nonzero or left no MP3, and names the first such file.
    if (!encoder.Finish(error)) return false;
  }

  std::vector<std::string> rows;
  for (const SongPlan& s : c.songs) {
    // The form holds full system paths; MusicInsertSql stores them relative to the roots.
    rows.push_back(MusicInsertSql(SongForm(s, c.roots.music, c.roots.sleeves), c.roots.music, c.roots.sleeves));
  }
  if (!FillDatabase(music_db, true, rows, error)) return false;
  rows.clear();
  for (const JinglePlan& j : c.jingles) {
    // Only jingles with has_continue get a continue point, at the final hit in shown form;
    // JingleInsertSql converts it to stored form.
    const std::string point = j.has_continue ? ShownTime(j.hit_ticks) : "";
    rows.push_back(JingleInsertSql(c.roots.jingles, JingleFile(c, j), point));
  }
  if (!FillDatabase(jingles_db, false, rows, error)) {
    // The song database is already complete here; it is removed so this failure leaves neither
    // database.
    os::RemoveFile(music_db);
    return false;
  }
  if (!os::WriteFileAtomic(c.data_folder + "config.txt", DemoConfigText(c.roots))) {
    error = "could not write " + os::NativePath(c.data_folder + "config.txt");
    // config.txt comes last, and its failure removes both finished databases as well.
    os::RemoveFile(music_db);
    os::RemoveFile(jingles_db);
    return false;
  }
  return true;
}

}  // namespace demo
