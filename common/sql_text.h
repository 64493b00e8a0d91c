// Text values in SQL statements, and the root-relative paths the tables store.
//
// The escaped form of a text: a single quote doubled; a backslash, a double
// quote and BEL, BS, TAB, LF, VT, FF, CR written as a backslash followed by
// one of \ " a b t n v f r. The database undoes only the quote doubling, so a
// stored value keeps the backslash sequences (a path below the music root is
// stored as "House\\a.mp3"). Texts are UTF-8; every byte the escape touches is
// ASCII, so multi-byte characters pass through untouched.
#pragma once
#include <string>
#include <string_view>

// EscapeSqlText: the backslash step of the escaped form (everything but the
// quote doubling). Single quotes are left alone. The empty text gives "".
std::string EscapeSqlText(std::string_view text);

// UnescapeSqlText: the exact inverse of EscapeSqlText, so that a stored value
// shown in a form and saved again stores the same bytes:
// EscapeSqlText(UnescapeSqlText(s)) == s for every s that EscapeSqlText can
// produce, and UnescapeSqlText(EscapeSqlText(t)) == t for every t. A backslash
// not followed by one of \ " a b t n v f r (a value that was never escaped)
// is kept as it is.
std::string UnescapeSqlText(std::string_view text);

// SqlQuote: the text as it goes between single quotes in a statement. With
// `trim` set, spaces (only the space character) are first removed at both
// ends; then every single quote is doubled and EscapeSqlText applied.
std::string SqlQuote(std::string_view text, bool trim);

// StripRootPath: `path` without its leading `root`, the root-relative form the
// tables store. The root is removed only when `path` begins with it
// (case-sensitively, every run of separators '\' or '/' in either matching
// any run in the other, as the files open) and it ends there at a folder
// boundary: the root ends with a separator (the run that follows it in `path`
// goes with it), or `path` ends or continues with one right after it. Any
// other path comes back unchanged, as does every path when `root` is empty.
// ("C:\Music\", "C:\Music\House\a.mp3") gives "House\a.mp3", and so does
// ("C:\\Music\\", "C:\Music\House\a.mp3").
std::string StripRootPath(std::string_view root, std::string_view path);
