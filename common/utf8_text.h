// UTF-8 texts that other programs must be able to read: bytes that are not
// UTF-8 and code points that are no characters made visible as U+FFFD.
#pragma once
#include <string>
#include <string_view>

// WithValidUtf8: `text` with every ill-formed UTF-8 sequence (a stray or
// invalid byte, a sequence cut short, an overlong form, a surrogate, a code
// point above U+10FFFF) and every noncharacter (U+FDD0 to U+FDEF, and the
// last two code points of each plane, U+FFFE and U+FFFF among them) replaced
// by U+FFFD. An ill-formed sequence gives one U+FFFD per maximal part of a
// well-formed sequence it starts with, as Unicode recommends. Valid text
// comes back unchanged.
std::string WithValidUtf8(std::string_view text);
