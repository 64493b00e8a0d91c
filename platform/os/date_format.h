// Local date and time texts in the suite's patterns, e.g. "%yyyy-%mm-%dd_%hh-%ii-%ss".
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace os {

// FormatDate: `pattern` with its tokens replaced from `tm`:
//   %yyyy four-digit year   %yy last two digits of the year
//   %mm month 01-12   %dd day 01-31   %hh hour 00-23   %ii minute 00-59   %ss second 00-60
// Tokens are matched longest first, so "%yyyy" is never read as "%yy" + "yy".
// Any other text, a lone "%" included, is copied as it is. Digits never depend
// on the process locale.
std::string FormatDate(std::string_view pattern, const std::tm& tm);

// FormatLocalDate: FormatDate of `when` in the local time zone.
std::string FormatLocalDate(std::string_view pattern, std::time_t when);

// FormatLocalDateNow: FormatLocalDate of the current time.
std::string FormatLocalDateNow(std::string_view pattern);

}  // namespace os
