/*
 * Builds the table of files that an editor's import must refuse, each paired with the dialog-log
 * line of the box that refuses it. Each entry's make lambda creates its file inside a given folder
 * only when the test calls it. SoundFile writes the ordinary tone that the sound-format cases
 * start from. The named-pipe entry also fills the caller's rescue pointer, so that a reader stuck
 * on the pipe is freed later.
 */
#include "tests/support/hostile_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <random>

#include "tests/audio/audio_fixtures.h"

namespace fs = std::filesystem;

namespace test_support {

fs::path SoundFile(const fs::path& file, int rate, int channels) {
  EXPECT_TRUE(audio_test::WriteAudio(file.string(), audio_test::Tone(440, rate, rate * 2, 0.5f), rate, 0, channels));
  return file;
}

// The pipe lambda captures rescue by reference, so the caller's unique_ptr must outlive every call
// of the returned makes. A second call replaces the earlier PipeRescue, which runs its destructor.
std::vector<HostileImport> HostileImports(const std::string& root, const std::string& rootName,
                                          std::unique_ptr<PipeRescue>& rescue) {
  std::string title = rootName;
  // Upper-cases the first letter by ASCII offset, so rootName must be non-empty and start with a
  // lowercase letter: music becomes Music.
  title[0] = static_cast<char>(title[0] - 'a' + 'A');
  const std::string notRegular = "warning\tInvalid audio file\tThis is not a regular file\tok";
  const std::string notAudio = "warning\tInvalid audio format\tThis file cannot be read as audio\tok";
  return {
      {"named pipe",
       [&rescue](const fs::path& in) {
         const fs::path pipe = in / "pipe.wav";
         EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         rescue = std::make_unique<PipeRescue>(pipe, kPipeRescueAfter);
         return pipe;
       },
       notRegular},
      {"folder",
       [](const fs::path& in) {
         fs::create_directories(in / "folder.wav");
         return in / "folder.wav";
       },
       notRegular},
      {"link loop",
       [](const fs::path& in) {
         // Each link names the other, so resolving a.wav never reaches a file.
         fs::create_symlink(in / "b.wav", in / "a.wav");
         fs::create_symlink(in / "a.wav", in / "b.wav");
         return in / "a.wav";
       },
       notRegular},
      {"missing file", [](const fs::path& in) { return in / "missing.wav"; },
       "warning\tInvalid audio file\tThis file does not exist\tok"},
      {"empty file",
       [](const fs::path& in) {
         std::ofstream(in / "empty.wav").close();
         return in / "empty.wav";
       },
       notAudio},
      {"random bytes",
       [](const fs::path& in) {
         // The fixed seed makes the 65536 bytes the same on every run.
         std::mt19937 random(7);
         std::ofstream out(in / "random.mp3", std::ios::binary);
         for (int i = 0; i < 65536; ++i) out.put(static_cast<char>(random()));
         return in / "random.mp3";
       },
       notAudio},
      {"ID3 tag longer than the file",
       [](const fs::path& in) {
         const fs::path mp3 = in / "tagged.mp3";
         EXPECT_TRUE(audio_test::MakeMp3(SoundFile(in / "tagged.wav").string(), mp3.string()));
         std::ifstream read(mp3, std::ios::binary);
         // The whole encoded file is read before the same path is truncated. The header string
         // below is built with an explicit length of 10 because it holds zero bytes, which would
         // end a plain C string early.
         const std::string frames((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
         // An ID3v2 header whose size (syncsafe, 256 MiB) reaches past the end.
         std::ofstream(mp3, std::ios::binary | std::ios::trunc) << std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10)
                                                                << frames;
         return mp3;
       },
       notAudio},
      {"backslash in the name", [](const fs::path& in) { return SoundFile(in / "a\\b.wav"); },
       "warning\t" + title + " path not found\tPlease select a file from your " + rootName + " root path " + root +
           "\\rFile and folder names that hold \"\\\" cannot be used.\tok"},
      {"name too long", [](const fs::path& in) { return in / (std::string(300, 'n') + ".wav"); },
       "warning\tInvalid audio file\tThe path of this file is too long\tok"},
      {"48 kHz", [](const fs::path& in) { return SoundFile(in / "fast.wav", 48000); },
       "warning\tInvalid audio format\tThis file is not 44.10 Hz\tok"},
      {"mono", [](const fs::path& in) { return SoundFile(in / "mono.wav", 44100, 1); },
       "warning\tInvalid audio format\tThis file is not stereo\tok"},
  };
}

}  // namespace test_support
