// The buffered file the MPEG decoder reads through: the same bytes and
// offsets as the file read straight, for reads of any size and every kind of
// seek, inside the buffered bytes and beyond them.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/mpeg_file_reader.h"
#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

class MpegReaderTest : public EngineTest {};

TEST_F(MpegReaderTest, ReadsAndSeeksAsTheFileItself) {
  // Larger than the buffer several times over, not a whole number of buffers.
  std::string bytes(600000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  const std::string path = Path("bytes.mp3");
  std::ofstream(path, std::ios::binary) << bytes;

  ae::MpegFileReader reader;
  ASSERT_TRUE(reader.Open(path));
  off_t at = 0;  // where the file's own offset would be
  auto expectRead = [&](std::size_t count) {
    SCOPED_TRACE(count);
    std::vector<char> got(count + 1, '#');
    const ssize_t n = reader.Read(got.data(), count);
    const std::size_t want = std::min<std::size_t>(count, bytes.size() - std::size_t(at));
    ASSERT_EQ(n, ssize_t(want));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin() + at));
    EXPECT_EQ(got[std::size_t(n)], '#') << "nothing written past what was read";
    at += n;
  };
  // A frame header and body at a time, as the decoder reads, across buffer ends.
  for (int i = 0; i < 200; ++i) {
    expectRead(4);
    expectRead(1040);
  }
  expectRead(200000);  // more than a buffer at once
  expectRead(1);

  struct SeekCase {
    off_t offset;
    int whence;
  };
  const off_t size = off_t(bytes.size());
  for (const SeekCase& c : {SeekCase{-10, SEEK_CUR},    // back inside the buffer
                            SeekCase{100, SEEK_CUR},    // forward inside it
                            SeekCase{5, SEEK_SET},      // far back
                            SeekCase{-128, SEEK_END},   // where a tag at the file's end would be
                            SeekCase{0, SEEK_CUR},
                            SeekCase{70000, SEEK_SET},  // far forward
                            SeekCase{size, SEEK_SET}}) {
    const off_t want = c.whence == SEEK_SET ? c.offset : c.whence == SEEK_CUR ? at + c.offset : size + c.offset;
    SCOPED_TRACE(want);
    ASSERT_EQ(reader.Seek(c.offset, c.whence), want);
    at = want;
    expectRead(3000);
  }
  EXPECT_EQ(reader.Read(bytes.data(), 10), 0) << "at the end";
  EXPECT_EQ(reader.Seek(-1, SEEK_SET), -1);
  EXPECT_EQ(reader.Seek(0, 99), -1);
  EXPECT_EQ(reader.Seek(-20, SEEK_END), size - 20);
  at = size - 20;
  expectRead(100);
}

TEST_F(MpegReaderTest, AFileThatIsNotThereDoesNotOpen) {
  ae::MpegFileReader reader;
  EXPECT_FALSE(reader.Open(Path("missing.mp3")));
}

}  // namespace
}  // namespace audio_test
