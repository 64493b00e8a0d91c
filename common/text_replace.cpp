// Replacing every occurrence of one text by another.
#include "common/text_replace.h"

#include <cassert>
#include <utility>

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  assert(!from.empty());
  std::string out;
  std::size_t at = 0;
  // Each search resumes after the previous hit in s, not in out, so replacing "aa" by "a" in
  // "aaaa" gives "aa".
  for (std::size_t hit = s.find(from); hit != std::string::npos; hit = s.find(from, at)) {
    out.append(s, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  out.append(s, at, std::string::npos);
  s = std::move(out);
}
