// What the in-process editor and waveform tests share: a scratch folder per
// test, the audio engine's core library on the dummy output, and the dialog
// hook (answers from a script file, the dialogs shown written to a log).
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/audio_library.h"

namespace test_support {

// CoreEngineReady: the engine's core library loaded for `program` and
// started on the dummy output, once per process (later calls report the
// first one's outcome).
bool CoreEngineReady(LibraryProgram program);

// TestFolder: ORVELLO_TEST_TMP/<area>/<suite>.<test>.<pid> for the running
// test ('/' of parameterised names as '_'), removed with everything in it.
std::filesystem::path TestFolder(const std::string& area);

// LogDialogsTo: the dialogs shown from now on are written to `log`.
void LogDialogsTo(const std::filesystem::path& log);

// AnswerDialogs: the next dialogs take `answers`, one a dialog in order,
// through the script file `script` (written anew).
void AnswerDialogs(const std::filesystem::path& script, const std::vector<std::string>& answers);

// DialogLogLines: the lines of the dialog log `log` ("kind\ttitle\ttext\tanswer").
std::vector<std::string> DialogLogLines(const std::filesystem::path& log);

// CloseWindowsAndDialogHook: every window closed, the queued events dropped,
// and neither a dialog log nor a dialog script any more.
void CloseWindowsAndDialogHook();

// OffThreadCall: a routine that only the GUI thread may run, named for the
// failure message.
struct OffThreadCall {
  const char* name;
  std::function<void()> call;
};

// ExpectGuiThreadOnly: each call, run on a thread of its own as the audio
// engine's thread would run it, stops the program at its GUI-thread assert.
// A build that compiles its asserts out skips the test.
void ExpectGuiThreadOnly(const std::vector<OffThreadCall>& calls);

// NativeRelative: a stored root-relative file name (folders split by
// backslashes, doubled as the tables store them) with '/' between folders.
std::string NativeRelative(const std::string& stored);

}  // namespace test_support
