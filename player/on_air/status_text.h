// The texts the status tick publishes for a song: the info text, the cast
// title, the song-update address, the plays text and now_playing.xml.
#pragma once
#include <string>
#include <string_view>

#include "player/songs/song_record.h"

// InfoText: "© " when the year is above 1950 or a label is set, the year,
// ", " before a label, the label with " (" catalogue number ")" (or the
// catalogue number alone without a label), then " / " and the country:
// year 1999, label ACME, catalogue number AC 12, country UK give
// "© 1999, ACME (AC 12) / UK".
std::string InfoText(const SongRecord& song);

// CastTitle: artist " - " title, then " [" + the info text without its "©"
// signs + " ]" when that text is not blank.
std::string CastTitle(const SongRecord& song, std::string_view infoText);

// HasCastTitle: artist followed by title is not blank after trimming.
bool HasCastTitle(const SongRecord& song);

// SongUpdateTitleEncoded: the title's UTF-8 bytes with A-Z a-z 0-9 and
// - . _ ~ ! ' ( ) * / ? @ = $ , : ; kept and every other byte (blank, "&",
// "#", "%", "+", bytes above 127) written as "%" and two upper-case hex digits.
std::string SongUpdateTitleEncoded(std::string_view title);

// SongUpdateAddress: `base` + "&mode=updinfo&song=" + the encoded title.
std::string SongUpdateAddress(std::string_view base, std::string_view castTitle);

// FormatTwoDecimals: `x` with two decimals, "." as the point and "," between
// thousands (1234.5 gives "1,234.50").
std::string FormatTwoDecimals(double x);

// PlaysText: "(Plays at: " mix BPM " BPM | Pitch " pitch text " | " rate in
// kHz " kHz)", numbers with two decimals.
std::string PlaysText(double mixBpm, std::string_view pitchText, double rateHz);

// NowPlayingXml: the 13 lines of now_playing.xml, each ended by CR LF, for
// `song` at the given date ("%yyyy-%dd-%mm") and time ("%hh:%ii:%ss") texts.
// The folder and file name are split at the last "\" or "/" of the path and
// written, like the sleeve path, as native paths. Every value is escaped for
// XML text ("&", "<", ">") and loses its control characters; bytes that are
// not UTF-8 and noncharacters become U+FFFD.
std::string NowPlayingXml(const SongRecord& song, std::string_view date, std::string_view time);

// WriteNowPlaying: writes now_playing.xml for `song` into `folder` (a system
// path ending in a separator) with the local date and time, through a
// temporary file renamed into place; false when it could not be written.
bool WriteNowPlaying(std::string_view folder, const SongRecord& song);
