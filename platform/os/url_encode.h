// Percent-encoding of texts that become part of a URL.
#pragma once
#include <string>
#include <string_view>

namespace os {

// UrlEncode: keeps the unreserved characters A-Z a-z 0-9 - . _ ~ and those
// of `alsoKept`, and writes every other byte (spaces, reserved characters,
// each byte of a UTF-8 sequence) as "%" and two upper-case hex digits. With
// nothing more kept the result is safe as a query value or a path segment.
std::string UrlEncode(std::string_view text, std::string_view alsoKept = {});

}  // namespace os
