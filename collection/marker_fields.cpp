/*
 * Reads marker values from their form gadgets at each call; nothing is cached.
 */
#include "collection/marker_fields.h"

#include "common/time_text.h"
#include "platform/gui/gui.h"

namespace collection {

std::string FieldText(int gadget) { return gui::GetGadgetText(gadget); }
bool FieldIsSet(int gadget) { return !FieldText(gadget).empty(); }
double FieldTime(int gadget) { return ParseTime(FieldText(gadget)); }

double ParseTimeOrFar(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // Blanks are trimmed only to test for emptiness; a text with anything else in it goes to
  // ParseTime as it stands, blanks included.
  return t.empty() ? 10000.0 : ParseTime(text);
}

}  // namespace collection
