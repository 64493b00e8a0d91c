/*
 * Lower-cases UTF-8 text through a QString: decode, toLower, encode again.
 */
#include "platform/gui/text_case.h"

#include <QString>

namespace gui {

std::string LowerCaseText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

}  // namespace gui
