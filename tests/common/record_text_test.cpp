/*
 * Tests RecordIdValue, which accepts only the plain decimal form of a 64-bit id. Leading zeros, a
 * plus sign, "-0", spaces, line ends, decimals and trailing letters give no value, and so does any
 * number beyond 64 bits.
 */
#include "common/record_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(RecordIdValue, TakesEveryIdTheTableCanHoldAndNoOtherSpelling) {
  const struct {
    std::string text;
    std::optional<int64_t> id;
  } cases[] = {
      {"1", 1},
      {"0", 0},
      {"999999999999999999", 999999999999999999},
      {"1000000000000000000", 1000000000000000000},   // 10^18: 19 digits
      {"9223372036854775807", INT64_MAX},
      {"-1", -1},
      {"-42", -42},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},           // beyond 64 bits
      {"-9223372036854775809", std::nullopt},
      {"ID", std::nullopt},                            // no row selected
      {"", std::nullopt},
      {"007", std::nullopt},                           // would name record 7 too
      {"+7", std::nullopt},
      {"-0", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"7\n", std::nullopt},
      {"1.5", std::nullopt},
      {"12abc", std::nullopt},
  };
  // Prints the failing text next to the mismatch.
  for (const auto& c : cases) EXPECT_EQ(RecordIdValue(c.text), c.id) << c.text;
}
