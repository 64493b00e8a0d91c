// Choosing a jingle's audio file: the replace question, the dialog's start
// folder, the root check at a folder boundary and the format checks, each
// refusal leaving the form and the settings file as they were.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/audio_file_check.h"
#include "jingles/jingle_list.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"

using namespace jingles;

namespace {

class JingleFileTest : public JinglesTest {
 protected:
  std::string Settings() const {
    std::ifstream in(dir_ / "data" / "settings.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(JingleFileTest, AcceptedFileIsRememberedAndLoaded) {
  const std::string file = Wav("Sub/ok.wav", 2.0);
  ASSERT_TRUE(Start());
  NewJingle();
  gui::SetGadgetText(kContinueField, "00:00.5000");
  Answers({os::NativePath(file)});
  ChooseJingleFile();
  EXPECT_EQ(Text(kFileField), file);
  EXPECT_EQ(gui::GetGadgetToolTip(kFileField), file);
  EXPECT_EQ(Text(kContinueField), "");
  EXPECT_EQ(Text(kViewEndLabel), "00:02.0000");
  EXPECT_TRUE(Enabled(kSaveButton));
  EXPECT_TRUE(Enabled(kAddMarkerButton));
  EXPECT_NE(Settings().find("[Jingles]"), std::string::npos) << Settings();
  EXPECT_NE(Settings().find("LastOpenedFile"), std::string::npos) << Settings();
  EXPECT_NE(Settings().find(file), std::string::npos) << Settings();
  // The dialog opened at the root, with its title.
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0], "open\tSelect an audio file\t" + root_ + "\t" + file);
  // The next choice starts at the remembered file once the field is empty.
  NewJingle();
  Answers({"cancel"});
  ChooseJingleFile();
  EXPECT_EQ(Dialogs().back(), "open\tSelect an audio file\t" + file + "\tcancel");
  EXPECT_EQ(Text(kFileField), "");
}

// The player opens its jingles with every run of separators as one, so a
// jingles root configured with doubled ones holds the files the dialog names
// with single ones: they are taken and stored relative to the root as ever.
TEST_F(JingleFileTest, AJinglesRootWithDoubledSeparatorsHoldsTheFilesUnderIt) {
  std::ofstream(dir_ / "data" / "config.txt", std::ios::trunc)
      << "MusicPath: " << dir_.string() << "\r\nJinglesPath: " << dir_.string() << "//jingles//\r\n";
  const std::string file = Wav("Sub/ok.wav", 2.0);
  ASSERT_TRUE(Start());
  NewJingle();
  Answers({os::NativePath(file)});
  ChooseJingleFile();
  ASSERT_EQ(Dialogs().size(), 1u) << "no box after the dialog: " << Dialogs().back();
  EXPECT_EQ(Text(kFileField), file);
  EXPECT_EQ(Text(kViewEndLabel), "00:02.0000");
  SaveJingle();
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"1|Sub\\\\ok.wav|"});
}

struct Refusal {
  const char* name;
  const char* title;
  const char* text;  // after the title; "<root>" stands for the jingles root
};

TEST_F(JingleFileTest, RefusedFilesChangeNothing) {
  const std::string rate48 = Wav("48k.wav", 1.0, 48000);
  const std::string mono = Wav("mono.wav", 1.0, 44100, 1);
  const std::string notAudio = root_ + "notes.wav";
  std::ofstream(jingles_ / "notes.wav") << "no samples here";
  // Outside the root, and a copy of the root's folder below another folder:
  // the stored path would not open below the root.
  std::filesystem::create_directories(dir_ / "elsewhere");
  const std::string outside = os::SystemPath((dir_ / "elsewhere" / "x.wav").string());
  const std::string middle = os::SystemPath((dir_ / "copy").string()) + root_;
  const std::string sibling = root_.substr(0, root_.size() - 1) + "2\\x.wav";
  const struct {
    std::string path;
    std::string title, text;
  } cases[] = {{rate48, "Invalid audio format", "This file is not 44.10 Hz"},
               {mono, "Invalid audio format", "This file is not stereo"},
               {notAudio, "Invalid audio format", "This file cannot be read as audio"},
               {outside, "Jingles path not found", "Please select a file from your jingles root path " + root_},
               {middle + "x.wav", "Jingles path not found", "Please select a file from your jingles root path " + root_},
               {sibling, "Jingles path not found", "Please select a file from your jingles root path " + root_}};
  ASSERT_TRUE(Start());
  NewJingle();
  const std::string settings = Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Answers({os::NativePath(c.path)});
    ChooseJingleFile();
    ASSERT_FALSE(Dialogs().empty());
    EXPECT_EQ(Dialogs().back(), "warning\t" + c.title + "\t" + c.text + "\tcancel");
    EXPECT_EQ(Text(kFileField), "");
    EXPECT_EQ(Settings(), settings);
  }
}

TEST_F(JingleFileTest, ReplacingAStoredJinglesFileIsAskedFirst) {
  AddJingles({{"a.wav", "00.00.5000"}});
  const std::string other = Wav("b.wav", 1.0);
  ASSERT_TRUE(Start());
  const std::string shown = Text(kFileField);
  Answers({"no"});
  ChooseJingleFile();
  EXPECT_EQ(Dialogs().back(),
            "warning-yesno\tWaveform already loaded\tAre you sure you want to replace the current file?\tno");
  EXPECT_EQ(Text(kFileField), shown);
  EXPECT_EQ(Text(kContinueField), "00.00.500");
  Answers({"yes", os::NativePath(other)});
  ChooseJingleFile();
  EXPECT_EQ(Text(kFileField), other);
  EXPECT_EQ(Text(kContinueField), "");
  // The dialog starts at the file the field named.
  EXPECT_EQ(Dialogs().back(), "open\tSelect an audio file\t" + shown + "\t" + other);
}

TEST(AudioFileCheck, BelowRootOnlyAtAFolderBoundary) {
  EXPECT_TRUE(IsBelowRoot("\\j\\", "\\j\\a.wav"));
  EXPECT_TRUE(IsBelowRoot("\\j\\", "\\j\\sub\\a.wav"));
  EXPECT_FALSE(IsBelowRoot("\\j\\", "\\x\\j\\a.wav"));
  EXPECT_FALSE(IsBelowRoot("\\j", "\\j2\\a.wav"));
  EXPECT_FALSE(IsBelowRoot("\\J\\", "\\j\\a.wav"));
  EXPECT_FALSE(IsBelowRoot("", "\\j\\a.wav"));
}

}  // namespace
