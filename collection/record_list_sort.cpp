#include "collection/record_list_sort.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace collection {

namespace {

// Rank: the place of a storage class in the order.
int Rank(os::ColumnStorage type) {
  switch (type) {
    case os::ColumnStorage::kNull: return 0;
    case os::ColumnStorage::kInteger:
    case os::ColumnStorage::kReal: return 1;
    case os::ColumnStorage::kText: return 2;
    case os::ColumnStorage::kBlob: return 3;
  }
  return 0;
}

template <typename T>
int Order(T a, T b) {
  return (a > b) - (a < b);
}

// CompareIntegerReal: an integer against a real by their exact values, as
// SQLite does (a double above 2^53 cannot hold every integer).
int CompareIntegerReal(int64_t i, double r) {
  if (r < -9223372036854775808.0) return 1;
  if (r >= 9223372036854775808.0) return -1;
  const auto whole = static_cast<int64_t>(r);
  if (i != whole) return Order(i, whole);
  return Order(static_cast<double>(i), r);
}

int CompareNumbers(const ListValue& a, const ListValue& b) {
  const bool ai = a.type == os::ColumnStorage::kInteger, bi = b.type == os::ColumnStorage::kInteger;
  if (ai && bi) return Order(a.integer, b.integer);
  if (ai) return CompareIntegerReal(a.integer, b.real);
  if (bi) return -CompareIntegerReal(b.integer, a.real);
  return Order(a.real, b.real);
}

std::string_view Bytes(const RecordRow& row, int column) {
  const ListValue& value = row.stored[static_cast<size_t>(column)];
  if (value.text >= 0) return row.texts[static_cast<size_t>(value.text)];
  return row.cells[static_cast<size_t>(column)];
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? Order(c, 0) : Order(a.size(), b.size());
}

// SortEntry: a row's place in a sort by one column, with what orders most
// pairs without reaching into the rows: the storage class, a 128-bit key that
// never contradicts the full order (the first sixteen bytes of a text, a
// number's value as ordered bits), the bytes of a text or blob copied into one
// block beside the entries, and the id. Equal texts of up to sixteen bytes
// (the genres, countries, labels of a whole collection) are told equal by the
// key and their lengths alone.
struct SortEntry {
  uint64_t key, key2;
  int64_t id;
  uint32_t offset, length;  // of the bytes in the block
  uint32_t row;
  uint8_t rank;
  bool exactKey;  // equal keys mean equal values (no integer beyond 2^53)
  bool integerId;
};

constexpr uint32_t kKeyBytes = 16;
// How many rows ahead of the one whose entry is made its memory is fetched.
constexpr size_t kPrefetchAhead = 12;

// OrderedBits: a double's bits as an unsigned number in the double's order
// (-0 as +0, since the two are equal values).
uint64_t OrderedBits(double d) {
  if (d == 0) d = 0;
  const auto bits = std::bit_cast<uint64_t>(d);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// PrefixKey: the first sixteen bytes, padded with zero bytes, as two
// big-endian numbers, so that they compare as memcmp compares the bytes.
void PrefixKey(std::string_view bytes, uint64_t& key, uint64_t& key2) {
  unsigned char padded[kKeyBytes] = {};
  std::memcpy(padded, bytes.data(), std::min<size_t>(bytes.size(), kKeyBytes));
  auto bigEndian = [](const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
  };
  key = bigEndian(padded);
  key2 = bigEndian(padded + 8);
}

SortEntry EntryOf(const RecordRow& row, int column, uint32_t index, std::string& block) {
  const ListValue& value = row.stored[static_cast<size_t>(column)];
  const ListValue& id = row.stored[kIdColumn];
  SortEntry e{0, 0, id.integer, 0, 0, index, static_cast<uint8_t>(Rank(value.type)), true,
              id.type == os::ColumnStorage::kInteger};
  constexpr int64_t kExact = int64_t{1} << 53;
  switch (value.type) {
    case os::ColumnStorage::kNull: break;
    // Rounding to a double keeps the integers' order (never reverses it).
    case os::ColumnStorage::kInteger:
      e.key = OrderedBits(static_cast<double>(value.integer));
      e.exactKey = value.integer >= -kExact && value.integer <= kExact;
      break;
    case os::ColumnStorage::kReal: e.key = OrderedBits(value.real); break;
    case os::ColumnStorage::kText:
    case os::ColumnStorage::kBlob: {
      const std::string_view bytes = Bytes(row, column);
      PrefixKey(bytes, e.key, e.key2);
      e.length = static_cast<uint32_t>(bytes.size());
      // Only the bytes past the key are ever compared from the block.
      if (bytes.size() > kKeyBytes) {
        e.offset = static_cast<uint32_t>(block.size());
        block.append(bytes.substr(kKeyBytes));
      }
      break;
    }
  }
  return e;
}

// OrderOfEqualKeys: how two entries of equal rank and key order by their
// values: texts and blobs by their bytes past the key, then their lengths (a
// text of at most sixteen bytes whose key equals another's is its beginning);
// numbers whose keys cannot hold them exactly by their stored values.
int OrderOfEqualKeys(const SortEntry& a, const SortEntry& b, const char* bytes, const RecordRowList& rows,
                     int column) {
  if (a.rank >= 2) {
    if (a.length > kKeyBytes && b.length > kKeyBytes) {
      const int c = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length) - kKeyBytes);
      if (c != 0) return c;
    }
    return Order(a.length, b.length);
  }
  if (!a.exactKey || !b.exactKey) return CompareStored(*rows[a.row], *rows[b.row], column);
  return 0;
}

}  // namespace

int CompareStored(const RecordRow& a, const RecordRow& b, int column) {
  const ListValue& va = a.stored[static_cast<size_t>(column)];
  const ListValue& vb = b.stored[static_cast<size_t>(column)];
  const int ra = Rank(va.type), rb = Rank(vb.type);
  if (ra != rb) return Order(ra, rb);
  switch (ra) {
    case 0: return 0;
    case 1: return CompareNumbers(va, vb);
    default: return CompareBytes(Bytes(a, column), Bytes(b, column));
  }
}

void SortRecordRows(RecordRowList& rows, int column) {
  assert(column >= 0 && column < kListColumns);
  assert(rows.size() <= UINT32_MAX);
  // One pass over the rows: their entries, and the year cells of rows that
  // do not have the form a sort shows yet (the first sort, new rows).
  std::vector<SortEntry> entries;
  entries.reserve(rows.size());
  std::string block;
  for (size_t r = 0; r < rows.size(); ++r) {
    // The rows lie apart in memory: the lines read of a row some way ahead are
    // asked for now, so their misses overlap instead of following each other.
    if (r + kPrefetchAhead < rows.size()) {
      const RecordRow* ahead = rows[r + kPrefetchAhead].get();
      __builtin_prefetch(&ahead->stored[static_cast<size_t>(column)]);
      __builtin_prefetch(&ahead->stored[kIdColumn]);
      __builtin_prefetch(&ahead->cells[static_cast<size_t>(column)]);
      __builtin_prefetch(&ahead->sortedYearCell);
    }
    RecordRow& row = *rows[r];
    ShowSortedYearCell(row);
    entries.push_back(EntryOf(row, column, static_cast<uint32_t>(r), block));
  }
  assert(block.size() <= UINT32_MAX);
  const char* bytes = block.data();
  std::sort(entries.begin(), entries.end(), [&rows, column, bytes](const SortEntry& a, const SortEntry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.key != b.key) return a.key < b.key;
    if (a.key2 != b.key2) return a.key2 < b.key2;
    int c = OrderOfEqualKeys(a, b, bytes, rows, column);
    if (c != 0) return c < 0;
    if (a.integerId && b.integerId) return a.id != b.id ? a.id < b.id : a.row < b.row;
    c = CompareStored(*rows[a.row], *rows[b.row], kIdColumn);
    return c != 0 ? c < 0 : a.row < b.row;
  });
  RecordRowList sorted;
  sorted.reserve(rows.size());
  for (const SortEntry& e : entries) sorted.push_back(std::move(rows[e.row]));
  rows = std::move(sorted);
}

}  // namespace collection
