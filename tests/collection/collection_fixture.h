// A scratch program folder for the collection editor's logic: the
// configuration with its music and sleeves roots, a song database made with
// the suite's own table code, the editor started without its audio engine,
// and the dialogs answered from a script and read back from their log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/os/sqlite_db.h"

// Song: column values of one music row by column name, stored as given
// (texts in their stored form); unnamed columns stay NULL.
using Song = std::map<std::string, std::string>;

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start: the editor's start-up in the folder; false when it did not reach
  // the running state.
  bool Start();
  // StartWithEngine: the start-up as the program makes it, its audio engine
  // loaded from a copy of the built engine libraries in the program folder;
  // the fixture's close then releases the engine too.
  bool StartWithEngine();
  // PutStandInPlayer: an "OrvelloPlayer" in the program folder that records
  // its process id, working folder and arguments and writes far more to its
  // standard output than a pipe holds; PlayerRun: what it recorded, a line
  // each (empty when it did not run), ForgetPlayerRun: the record removed.
  void PutStandInPlayer();
  std::vector<std::string> PlayerRun() const;
  void ForgetPlayerRun() const;
  // AddSongs: creates the database (38 columns) when missing and inserts the
  // rows; numbers are given as texts and stored by the column's affinity.
  void AddSongs(const std::vector<Song>& songs);
  // Answers: the dialog answers, one per dialog, in order.
  void Answers(const std::vector<std::string>& answers);
  // Dialogs: the lines of the dialog log so far ("kind\ttitle\ttext\tanswer").
  std::vector<std::string> Dialogs() const;
  // StoredRow: the stored row of `id`, each column as "type:text" by its name.
  std::map<std::string, std::string> StoredRow(int64_t id) const;
  int64_t CountRows() const;
  // ListRows: the record list's rows as "cell|cell|..." texts.
  std::vector<std::string> ListRows() const;
  // UserSelects: selects a list row as the user does (the change event's handler).
  void UserSelects(int row);

  std::filesystem::path dir_;        // the program folder, native
  std::filesystem::path music_;      // native music root
  std::filesystem::path sleeves_;    // native sleeves root
  std::string app_;                  // the program folder in the system form
  std::string database_;             // native path of data/database.sqlite
  std::string musicRoot_;            // the music root in the system form
  std::string sleevesRoot_;          // the sleeves root in the system form
  bool engineLoaded_ = false;        // StartWithEngine loaded the audio engine
};

// SongOf: a complete song row for the list and form tests.
Song SongOf(const std::string& artist, const std::string& title, const std::string& file);
