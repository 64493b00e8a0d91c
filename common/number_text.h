// Number texts that never depend on the process locale: the decimal point is
// always '.', whatever LC_NUMERIC or std::locale::global say.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// FormatNumber: `x` in fixed-point notation with exactly ten decimals, then
// trailing zeros removed and a trailing decimal point removed: 65.1234 gives
// "65.1234", 65.0 gives "65", 0.00000000004 gives "0". A result that would read
// "-0" is written "0". Non-finite values give "inf", "-inf" or "nan".
std::string FormatNumber(double x);

// FormatFixed: `x` in fixed-point notation with exactly `decimals` decimals
// (0 to 17), no trimming: FormatFixed(2.0, 6) is "2.000000". Non-finite values
// give "inf", "-inf" or "nan".
std::string FormatFixed(double x, int decimals);

// ParseDecimalPrefix: reads the decimal number at the start of `text`, after
// any white space (space, TAB, LF, VT, FF, CR): an optional sign, digits with
// an optional '.' (at least one digit in all), then an optional exponent
// ('e' or 'E', optional sign, digits). Hexadecimal forms, "inf" and "nan" are
// not numbers here. Returns the number of characters consumed (white space
// included) and stores the value in `value`; returns 0 and stores 0.0 when no
// number starts the text. A magnitude beyond the double range gives +-HUGE_VAL
// (infinity); one below it gives a signed zero, as the C conversion does.
std::size_t ParseDecimalPrefix(std::string_view text, double& value);

// ParseDecimal: ParseDecimalPrefix's value, 0.0 when the text does not start
// with a number. "2,5" gives 2.0, " 1e3x" gives 1000.0.
double ParseDecimal(std::string_view text);

// ParseIntegerPrefix: the C integer conversion: after any white space an
// optional sign and the leading decimal digits. The value saturates at the
// int64 range instead of overflowing. Returns the characters consumed (0 and
// value 0 when no digit follows).
std::size_t ParseIntegerPrefix(std::string_view text, std::int64_t& value);

// ParseInteger: ParseIntegerPrefix's value, 0 when no digit starts the text.
std::int64_t ParseInteger(std::string_view text);

// SaturateToInt32: `v` clamped to the range of a signed 32-bit integer.
std::int32_t SaturateToInt32(std::int64_t v);
