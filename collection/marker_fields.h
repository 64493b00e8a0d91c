// Reading the marker fields: below Add and Delete, so that the rules, drawing and BPM read them.
//
// While a record is edited the song's markers are held in one hidden field per
// single-valued marker and two beat list editors; the fields are the one owner
// of the values. GUI thread only.
#pragma once
#include <string>
#include <string_view>

namespace collection {

// FieldText / FieldIsSet: a field's text; set means not the empty text
// (compared exactly, blanks count).
std::string FieldText(int gadget);
bool FieldIsSet(int gadget);
// FieldTime: ParseTime of the field's text (0 for an empty field).
double FieldTime(int gadget);

// ParseTimeOrFar: 10000 s for a text that is empty or blank (an unset marker
// lies after every song's end), else ParseTime.
double ParseTimeOrFar(std::string_view text);

}  // namespace collection
