// Tags: written into files of every format the editor imports by TagLib's own
// writers, then read back through the engine's tag calls on a stream.
#include <sndfile.h>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <functional>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

// TagsTest adds nothing to EngineTest; it only groups these tests, which use the EngineTest
// helpers Path, Open, WriteAudio, Tone and MakeMp3.
class TagsTest : public EngineTest {};

// Written holds the values one writer stores and the test expects back: the three texts are UTF-8
// byte strings, and the year is compared as its decimal text.
struct Written {
  const char* artist;
  const char* title;
  unsigned year;
  const char* genre;
};

// SetAll fills any TagLib tag kind with the same four values, reading each char string as UTF-8 so
// that accented letters reach the tag as the same characters; it does not save, and each writer
// saves in its own way.
void SetAll(TagLib::Tag& tag, const Written& w) {
  tag.setArtist(TagLib::String(w.artist, TagLib::String::UTF8));
  tag.setTitle(TagLib::String(w.title, TagLib::String::UTF8));
  tag.setYear(w.year);
  tag.setGenre(TagLib::String(w.genre, TagLib::String::UTF8));
}

// Each writer puts one kind of tag into the file, as other programs would.
bool WriteId3v2(const std::string& p, const Written& w) {
  TagLib::MPEG::File f(p.c_str());
  // The true argument makes TagLib create an ID3v2 tag when the MP3 has none, so SetAll always has
  // a tag to fill.
  SetAll(*f.ID3v2Tag(true), w);
  // Saving only ID3v2 with StripOthers removes every other tag kind from the file, so the engine
  // can find only what this writer put there.
  return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
}
bool WriteId3v1(const std::string& p, const Written& w) {
  TagLib::MPEG::File f(p.c_str());
  // Only the ASCII-only case uses this writer, because an ID3v1 tag cannot hold the accented test
  // strings.
  SetAll(*f.ID3v1Tag(true), w);
  return f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers);
}
bool WriteGeneric(const std::string& p, const Written& w) {  // Vorbis comment (Ogg, FLAC)
  // FileRef picks the file's own tag kind from its format (the Vorbis comment for both Ogg and
  // FLAC); a null FileRef means TagLib could not open the file, and false makes the case's ASSERT
  // fail.
  TagLib::FileRef f(p.c_str());
  if (f.isNull()) return false;
  SetAll(*f.tag(), w);
  return f.save();
}
bool WriteWavInfo(const std::string& p, const Written& w) {
  TagLib::RIFF::WAV::File f(p.c_str());
  // This writes the RIFF INFO chunk of the WAV, while WriteWavId3 puts an ID3v2 chunk in the same
  // kind of file; StripOthers keeps the two cases apart.
  SetAll(*f.InfoTag(), w);
  return f.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
}
bool WriteWavId3(const std::string& p, const Written& w) {
  TagLib::RIFF::WAV::File f(p.c_str());
  SetAll(*f.ID3v2Tag(), w);
  return f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers);
}
bool WriteAiff(const std::string& p, const Written& w) {
  TagLib::RIFF::AIFF::File f(p.c_str());
  SetAll(*f.tag(), w);
  return f.save();
}

// Read passes a format string in which %ARTI, %TITL, %YEAR and %GNRE stand for fields and %%
// stands for one literal percent sign.
std::string Read(HSTREAM s, const char* format) { return ae::TagsRead(s, format); }

TEST_F(TagsTest, TagsWrittenByOtherProgramsReadBackAsUtf8InEveryFormat) {
  struct Case {
    const char* name;
    int format;  // 0: MP3 made by lame from a WAV
    std::function<bool(const std::string&, const Written&)> write;
    bool ascii_only;  // ID3v1 holds Latin-1 only
  };
  // Each case gives the file name, the libsndfile container and encoding to create (0 for the MP3
  // route), the TagLib writer, and whether only ASCII text may be used.
  const Case cases[] = {
      {"id3v2.mp3", 0, WriteId3v2, false},
      {"id3v1.mp3", 0, WriteId3v1, true},
      {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, WriteGeneric, false},
      {"comment.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, WriteGeneric, false},
      {"info.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, WriteWavInfo, false},
      {"id3.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, WriteWavId3, false},
      {"id3.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, WriteAiff, false},
  };
  const Frames tone = Tone(440.0, 44100, 44100, 0.3f);
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case's file name on every failure inside this iteration.
    SCOPED_TRACE(c.name);
    const std::string p = Path(c.name);
    // Format 0 writes a WAV first and has MakeMp3 turn it into p; every other case writes p
    // directly in its sndfile format.
    if (c.format == 0) {
      ASSERT_TRUE(WriteAudio(Path("src.wav"), tone, 44100));
      ASSERT_TRUE(MakeMp3(Path("src.wav"), p));
    } else {
      ASSERT_TRUE(WriteAudio(p, tone, 44100, c.format));
    }
    // The non-ASCII set mixes two-byte letters, three-byte quotes and an en dash, and an
    // ampersand, so any re-encoding on the way back shows up as a byte mismatch.
    const Written w = c.ascii_only ? Written{"Kid Ace", "Night Drive", 1999, "House"}
                                   : Written{"Zoë Ångström", "Déjà “Vu” – mix", 2024, "Drum & Bass"};
    ASSERT_TRUE(c.write(p, w));
    const HSTREAM s = Open(p, BASS_UNICODE);
    // A zero handle means the tag writer left a file the engine can no longer open; the engine's
    // error code is added to the message.
    ASSERT_NE(s, 0u) << "the tagged file no longer decodes: " << ae::ErrorGetCode();
    EXPECT_EQ(Read(s, "%ARTI"), w.artist);
    EXPECT_EQ(Read(s, "%TITL"), w.title);
    EXPECT_EQ(Read(s, "%YEAR"), std::to_string(w.year));
    EXPECT_EQ(Read(s, "%GNRE"), w.genre);
    // Fields are replaced in place and the literal text is kept; for the ASCII case the expected
    // result is "Kid Ace - Night Drive (1999) 100%".
    EXPECT_EQ(Read(s, "%ARTI - %TITL (%YEAR) 100%%"),
              std::string(w.artist) + " - " + w.title + " (" + std::to_string(w.year) + ") 100%");
    // Tags are read from the file: the stream's position is not touched.
    EXPECT_EQ(ae::ChannelGetPosition(s, BASS_POS_BYTE), 0u);
    // Each case frees its own stream before the next one opens a new file.
    ae::StreamFree(s);
  }
}

// A tagless WAV, a FLAC with only an artist, and freed or null inputs must all give empty text,
// and only the failing calls may set an error description.
TEST_F(TagsTest, MissingTagsAndFailedReadsGiveEmptyTexts) {
  // A file without tags, one with only an artist, and no stream at all.
  ASSERT_TRUE(WriteAudio(Path("bare.wav"), Tone(440.0, 44100, 4410, 0.3f), 44100));
  // The FLAC is written without tags, and the block below then adds only an artist through TagLib.
  ASSERT_TRUE(WriteAudio(Path("artist.flac"), Tone(440.0, 44100, 4410, 0.3f), 44100,
                         SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  {
    // The block ends the FileRef before the engine opens the same file.
    TagLib::FileRef f(Path("artist.flac").c_str());
    f.tag()->setArtist("Only Artist");
    ASSERT_TRUE(f.save());
  }
  const HSTREAM bare = Open(Path("bare.wav"), BASS_UNICODE);
  const HSTREAM partial = Open(Path("artist.flac"), BASS_UNICODE);
  ASSERT_NE(bare, 0u);
  ASSERT_NE(partial, 0u);
  // On the bare file every field must be empty; on the partial file every field except the artist
  // must be empty.
  for (const char* f : {"%ARTI", "%TITL", "%YEAR", "%GNRE"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Read(bare, f), "");
    if (std::string(f) != "%ARTI") {
      EXPECT_EQ(Read(partial, f), "");
    }
  }
  EXPECT_EQ(Read(partial, "%ARTI"), "Only Artist");
  // A missing field inside literal text becomes empty while the literal text is kept, so the
  // result is "[]" rather than an empty string.
  EXPECT_EQ(Read(partial, "[%YEAR]"), "[]");
  // Missing tags are not errors: after the reads above, which succeed with empty results, the last
  // error description stays empty.
  EXPECT_EQ(std::string(ae::TagsGetLastErrorDesc()), "");

  ae::StreamFree(bare);
  // Reading from a freed handle gives empty text, and unlike a missing tag it also leaves a
  // non-empty error description.
  EXPECT_EQ(Read(bare, "%ARTI"), "") << "a freed stream";
  EXPECT_NE(std::string(ae::TagsGetLastErrorDesc()), "");
  // A null format string is treated the same way: empty text plus an error description.
  EXPECT_EQ(Read(partial, nullptr), "");
  EXPECT_NE(std::string(ae::TagsGetLastErrorDesc()), "");
  ae::StreamFree(partial);
}

}  // namespace
}  // namespace audio_test
