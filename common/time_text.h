// Marker time texts. Shown form "mm:ss.ffff" (01:05.2500), stored form
// "mm.ss.ffff" (01.05.2500); the fraction is cut, never rounded, to four
// decimals. Both routines keep no state and read no process-wide setting, so
// the GUI and the mixing thread may call them at the same time.
#pragma once
#include <string>
#include <string_view>

// FormatTime: `seconds` in the shown form. The minutes take two digits, or all
// their digits from 100 minutes on (6000 s gives "100:00.0000"), so that a long
// time is never written as a shorter one. A value whose whole seconds round to
// 60 carries into the minutes ("01:00.0000", never "00:60.0000"). Negative and
// non-finite values give "00:00.0000".
std::string FormatTime(double seconds);

// ParseTime: the seconds of a text in the shown or stored form, or of a plain
// number of seconds. Blanks around the text are ignored; the first ':' or '.'
// separates minutes from seconds ("65.25" is 65 minutes 25 seconds, "65" is 65
// seconds). Only decimal numbers are read (no hexadecimal, "inf" or "nan");
// unreadable parts count as 0, so the empty text gives 0. Never fails.
double ParseTime(std::string_view text);
