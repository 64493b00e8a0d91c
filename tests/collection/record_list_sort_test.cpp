// The record list's in-memory sort against SQLite's own ORDER BY on the music
// table: the same order of ids for every column of the Order combo, over
// values of every storage class the table's column affinities let through
// (NULL, integers, reals, texts, blobs), and the year cells a sort shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collection/collection_window.h"
#include "collection/music_table.h"
#include "collection/record_list.h"
#include "collection/record_list_sort.h"
#include "common/number_text.h"
#include "common/stored_song_limits.h"
#include "platform/os/sqlite_db.h"
#include "tests/support/editor_fixture.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

// Values as SQL literals, so that a blob and a real keep their storage class
// until the column's affinity decides.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::string RealLiteral(double d) {
  if (std::isinf(d)) return d > 0 ? "9e999" : "-9e999";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  std::string text = buffer;
  // A real stays a real only with a point or an exponent.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Values of one column, as drawn for the random table: few distinct values of
// each class, so that equal values (and the id order among them) are common.
class ValueDraw {
 public:
  explicit ValueDraw(uint32_t seed) : random_(seed) {}

  std::string Next() {
    switch (Pick(5)) {
      case 0: return "NULL";
      case 1: return Integer();
      case 2: return RealLiteral(Real());
      case 3: {
        // A statement's text ends at a zero byte: such a text goes in as a blob.
        const std::string text = Text();
        return text.find('\0') == std::string::npos ? Quoted(text) : "x'" + Hex(text) + "'";
      }
      default: return "x'" + Hex(Text()) + "'";
    }
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  std::string Integer() {
    static const int64_t special[] = {0, 1, -1, 1950, 1951, 2001, (int64_t{1} << 53), (int64_t{1} << 53) + 1,
                                      -(int64_t{1} << 53) - 1, std::numeric_limits<int64_t>::max(),
                                      std::numeric_limits<int64_t>::min(), 128, 127};
    return std::to_string(special[Pick(std::size(special))]);
  }

  double Real() {
    static const double special[] = {0.0,  -0.0, 0.5,   127.5,   128.0,  1950.0,   1999.5, -3.25,
                                     9007199254740992.0, 9223372036854775807.0, -9223372036854775808.0,
                                     1e300, -1e300, std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), 127.65000152587891};
    return special[Pick(std::size(special))];
  }

  // Texts: numbers written as text (which numeric columns turn into
  // numbers), escape sequences as the editor stores them, characters beyond
  // ASCII, blanks, a zero byte for the blobs, and long texts that agree in
  // their first 512 bytes and more.
  std::string Text() {
    static const std::string special[] = {"",
                                          " ",
                                          "a",
                                          "A",
                                          "ab",
                                          "a b",
                                          "abc",
                                          "12",
                                          "1999",
                                          "1999abc",
                                          "0128.50",
                                          "House\\\\Deep",
                                          "it\\\"s",
                                          "tab\\there",
                                          "\xC3\xA9t\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xFF\xFE",
                                          std::string("z\0z", 3),
                                          std::string("ab\0", 3),
                                          // Around the sixteen bytes a sort key holds.
                                          "Progressive Hou",
                                          "Progressive Hous",
                                          "Progressive House",
                                          "Progressive Housf",
                                          std::string("Progressive Hous\0", 17),
                                          std::string("Progressive Hous\0a", 18),
                                          std::string(600, 'm'),
                                          std::string(600, 'm') + "a",
                                          std::string(600, 'm') + "b",
                                          std::string(511, 'm') + "\xC3\xA9"};
    return special[Pick(std::size(special))];
  }

  std::mt19937 random_;
};

class RecordListSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::TestFolder("collection");
    fs::create_directories(dir_);
    const std::string path = (dir_ / "database.sqlite").string();
    ASSERT_TRUE(CreateMusicDatabase(path));
    ASSERT_TRUE(db_.Open(path, os::DbOpenMode::kReadWrite));
  }

  // Insert: one row with these SQL texts for the eight sortable columns after
  // the id and a file name.
  void Insert(int64_t id, const std::vector<std::string>& values, const std::string& file) {
    std::string sql = "INSERT INTO music (id, artist, title, label, catno, country, year, genre, bpm, filename) VALUES (" +
                      std::to_string(id);
    for (const std::string& v : values) sql += ", " + v;
    sql += ", " + Quoted(file) + ")";
    ASSERT_TRUE(db_.Exec(sql)) << sql << ": " << db_.ErrorText();
  }

  std::vector<std::string> SqlOrder(int column) const {
    std::vector<std::string> ids;
    os::SqliteStatement st;
    EXPECT_TRUE(st.Prepare(db_, std::string("SELECT id FROM music ORDER BY ") + kSortColumns[column] + ", id"));
    while (st.Step() == os::StepResult::kRow) ids.push_back(st.ColumnText(0));
    return ids;
  }

  std::string StoredYearText(const std::string& id) const {
    os::SqliteStatement st;
    st.Prepare(db_, "SELECT year FROM music WHERE id=" + id);
    return st.Step() == os::StepResult::kRow ? st.ColumnText(0) : std::string("<none>");
  }

  // ExpectSameOrderAsSql: the list of every row, sorted in memory by each
  // column in turn, orders as ORDER BY does and shows the year as a sort
  // shows it.
  void ExpectSameOrderAsSql() {
    auto rows = LoadRecordRows(db_, "id");
    ASSERT_TRUE(rows);
    for (int column = 0; column < kListColumns; ++column) {
      SCOPED_TRACE(kSortColumns[column]);
      SortRecordRows(*rows, column);
      std::vector<std::string> ids;
      for (const auto& row : *rows) ids.push_back(row->cells[kIdColumn]);
      ASSERT_EQ(ids, SqlOrder(column));
      for (const auto& row : *rows) {
        const std::string year = StoredYearText(row->cells[kIdColumn]);
        EXPECT_EQ(row->cells[kYearColumn], ParseInteger(year) > 1950 ? CutSongText(year) : "") << row->cells[0];
      }
    }
  }

  fs::path dir_;
  os::SqliteDb db_;
};

TEST_F(RecordListSortTest, EveryColumnOrdersAsOrderByOverMixedValues) {
  ValueDraw draw(20240611);
  ASSERT_TRUE(db_.Exec("BEGIN"));
  for (int64_t id = 1; id <= 1500; ++id) {
    std::vector<std::string> values;
    for (int c = 1; c < kListColumns; ++c) values.push_back(draw.Next());
    // Ids out of insertion order, negative and large ones among them.
    const int64_t rowId = id % 7 == 0 ? -id : id % 11 == 0 ? id * 1000000000000000LL : id;
    Insert(rowId, values, "House\\\\" + std::to_string(id) + ".mp3");
  }
  ASSERT_TRUE(db_.Exec("COMMIT"));
  ExpectSameOrderAsSql();
}

TEST_F(RecordListSortTest, CellsThatDifferFromTheStoredTextsOrderByWhatIsStored) {
  // Each pair orders one way by its stored texts and the other way by what
  // its cells show: an escape undone, a text cut to 512 bytes, an artist
  // shown by its file name, a real year shown as an integer.
  const std::string longA = std::string(600, 'm') + "b", longB = std::string(600, 'm') + "a";
  const std::vector<std::vector<std::string>> rows = {
      {Quoted("a\\\"z"), Quoted("T"), "NULL", "NULL", "NULL", "1999.5", "NULL", "128.5"},
      {Quoted("a#"), Quoted("T"), "NULL", "NULL", "NULL", "1999", "NULL", "'128.5'"},
      {Quoted(longA), Quoted(longA), Quoted(longA), Quoted(longA), Quoted(longA), "'1999x'", Quoted(longA), "128"},
      {Quoted(longB), Quoted(longB), Quoted(longB), Quoted(longB), Quoted(longB), "'1999'", Quoted(longB), "x'80'"},
      {Quoted(""), Quoted(""), Quoted(""), "NULL", "NULL", "-0.0", "NULL", "0.0"},
      {Quoted(" "), Quoted(""), Quoted(""), "NULL", "NULL", "0", "NULL", "-0.0"},
  };
  for (size_t r = 0; r < rows.size(); ++r)
    Insert(static_cast<int64_t>(r) + 1, rows[r], "House\\\\" + std::string(1, char('z' - r)) + ".mp3");
  auto listed = LoadRecordRows(db_, "id");
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)[0]->cells[1], "a\"z");
  EXPECT_EQ((*listed)[2]->cells[2].size(), kMaxSongTextBytes);
  EXPECT_EQ((*listed)[4]->cells[1], "v") << "listed by its file name";
  ExpectSameOrderAsSql();
}

}  // namespace
