// Texts of the editors' record lists and forms: blank trimming, the file name
// a list shows, record ids as they reach a statement, and stored marker times
// as a form shows them. Both editors use them alike.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// TrimBlanks: `text` without blanks (the space character only) at both ends,
// the trimming of the forms' fields and of the search text.
std::string TrimBlanks(std::string_view text);
// TrimBlanksView: the same trimming as a view into `text`.
std::string_view TrimBlanksView(std::string_view text);

// FileNamePart: the file name of a path (after its last '\' or '/') without
// its extension (from its last '.').
std::string FileNamePart(std::string_view path);

// RecordIdValue: `id` as a record id when it is the decimal text of a 64-bit
// integer as the table gives it (negative ones and those of 19 digits too),
// else none (the "ID" of no selection): only such a value ever reaches a
// statement.
std::optional<int64_t> RecordIdValue(std::string_view id);

// PadTime: a marker text with ':' turned into '.', padded on the left with
// '0' to nine characters or cut to its first nine; an empty text stays empty
// unless `padEmpty`.
std::string PadTime(std::string_view stored, bool padEmpty);
