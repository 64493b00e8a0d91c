// Letter case of UTF-8 texts by the toolkit's Unicode tables, for searches
// that ignore case beyond ASCII. Any thread.
#pragma once
#include <string>
#include <string_view>

namespace gui {

// LowerCaseText: `text` with every letter in lower case ("ÉTÉ" gives "été").
std::string LowerCaseText(std::string_view text);

}  // namespace gui
