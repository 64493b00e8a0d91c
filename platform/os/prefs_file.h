// The suite's preferences file (data/settings.txt), shared by all programs.
//
// Format. A file that begins with the UTF-8 byte-order mark is UTF-8; any
// other file is read byte by byte as Latin-1. Lines are separated by CR, LF or
// any run of them; empty lines are dropped, and spaces and tabs at the start of
// a line are skipped. ";" starts a comment (its text follows the ';' and one
// optional space). "[" starts a group header (the name runs to ']' or the end
// of the line; the rest is ignored). Any other line is a key line: the key runs
// to the first '=' without trailing spaces and tabs, the value follows it
// without leading spaces and tabs (a line without '=' has an empty value).
// Keys before the first header belong to no group. Group names and keys
// compare without regard to ASCII letter case.
//
// Rewrite. The file is written again only when it is closed after at least one
// write: UTF-8 with the byte-order mark, then CR LF, then every line in its
// original order ("[" name "]", "; " comment, key " = " value), each followed by
// CR LF. It goes through a temporary file and a rename with owner-only
// permissions (it holds the broadcast password), so no reader ever sees a
// partial file. A file that cannot be written (read-only, or not writable by
// this process) is still read; what is written to it is then dropped, as is a
// rewrite that fails, without a message.
//
// Use. Each thread has at most one open file: Open (or Create), select a group,
// read and write keys, Close. Nothing is locked between programs: every
// rewrite replaces the whole file with the copy its writer read when it opened
// the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// OpenPreferences: reads the file at the system path `path` and makes it this
// thread's open preferences file, with no group selected. A file already open
// on this thread is closed first. Returns false, leaving no file open, when the
// file does not exist or cannot be read; reads then give their defaults and
// writes are dropped.
bool OpenPreferences(std::string_view path);

// CreatePreferences: makes an empty preferences file this thread's open file.
// Closing it writes it (at least the byte-order mark and CR LF) at `path`, but
// only when nothing exists there by then: a file that another program created
// meanwhile is never replaced. A file already open on this thread is closed
// first. Returns true.
bool CreatePreferences(std::string_view path);

// ClosePreferences: writes the open file back when anything was written to it
// (or when it was created), then forgets it. Nothing happens when no file is
// open. Returns false when a write was due and did not reach the file
// (write-protected, or the rewrite failed); true otherwise.
bool ClosePreferences();

// PreferenceGroup: selects the group that the following reads and writes
// address. The empty name selects the keys above the first header.
void PreferenceGroup(std::string_view name);

// ReadPreferenceLong: the key's value as a C integer conversion (an optional
// sign and the leading digits, saturating at the 32-bit range); an empty or
// non-numeric value gives 0. A missing key, group or file gives `default_value`.
std::int32_t ReadPreferenceLong(std::string_view key, std::int32_t default_value);

// ReadPreferenceDouble: the key's value as a C floating conversion with '.' as
// the decimal point whatever the process locale ("2,5" gives 2.0);
// "+Infinity", "-Infinity" and "NaN" in any letter case give those values, a
// non-numeric or empty value gives 0.0. No hexadecimal form is read. A missing
// key, group or file gives `default_value`.
double ReadPreferenceDouble(std::string_view key, double default_value);

// ReadPreferenceString: the key's value (UTF-8) without trailing spaces and
// tabs. A missing key, group or file gives `default_value`.
std::string ReadPreferenceString(std::string_view key, std::string_view default_value);

// WritePreferenceLong: writes `value` in decimal (see WritePreferenceString).
void WritePreferenceLong(std::string_view key, std::int64_t value);

// WritePreferenceFloat: writes `value` with six decimals ("2.000000"), or
// "+Infinity", "-Infinity", "NaN" (see WritePreferenceString).
void WritePreferenceFloat(std::string_view key, double value);

// WritePreferenceString: sets the key in the selected group. An existing key
// keeps its place and takes the writer's spelling; a new key is added at the
// end of its group; a missing group gets its header at the end of the file,
// then the key. A CR or LF inside the key or value is written as a space, so
// a value can never become a second line. Dropped when no file is open.
void WritePreferenceString(std::string_view key, std::string_view value);

}  // namespace os
