// A scratch program folder for the jingles editor's logic: the configuration
// with its jingles root, a jingles database made with the suite's own table
// code, the audio engine's core library on the dummy output, the editor
// started, and the dialogs answered from a script and read back from their log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Jingle: a row's stored filename and continue texts.
using Jingle = std::pair<std::string, std::string>;

class JinglesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start: the editor's start-up in the folder; false when it did not reach
  // the running state.
  bool Start();
  // AddJingles: creates the database when missing and inserts the rows (ids
  // 1, 2, ... in order); each named file is made below the jingles root as
  // a 44.1 kHz stereo WAV of one second.
  void AddJingles(const std::vector<Jingle>& rows);
  // Wav: a WAV file at `rel` below the jingles root (native folders by '/'),
  // of `seconds`, at `rate` with `channels`; returns its system path.
  std::string Wav(const std::string& rel, double seconds, int rate = 44100, int channels = 2);
  void Answers(const std::vector<std::string>& answers);
  // Dialogs: the dialog log's lines ("kind\ttitle\ttext\tanswer").
  std::vector<std::string> Dialogs() const;
  // StoredRows: every row as "id|filename|continue", ordered by id.
  std::vector<std::string> StoredRows() const;
  // ListRows: the list's rows as "id|name".
  std::vector<std::string> ListRows() const;
  void UserSelects(int row);
  std::string Text(int gadget) const;
  bool Enabled(int gadget) const;

  std::filesystem::path dir_;      // the program folder, native
  std::filesystem::path jingles_;  // native jingles root
  std::string app_;                // the program folder, system form
  std::string root_;               // the jingles root, system form
  std::string database_;           // native path of data/jingles.sqlite
};
