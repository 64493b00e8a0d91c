#include "editor/form_path.h"

#include <map>

#include "platform/gui/gui.h"
#include "platform/os/files.h"

namespace {

struct KeptPath {
  std::string path;   // as chosen or stored
  std::string shown;  // the field's text for it
};

// The kept path of each field, GUI thread only.
std::map<int, KeptPath>& KeptPaths() {
  static std::map<int, KeptPath> kept;
  return kept;
}

}  // namespace

void ShowFormPath(int gadget, std::string_view path) {
  gui::SetGadgetText(gadget, path);
  gui::SetGadgetToolTip(gadget, path);
  KeptPaths()[gadget] = {std::string(path), gui::GetGadgetText(gadget)};
}

std::string FormPath(int gadget) {
  std::string text = gui::GetGadgetText(gadget);
  const auto kept = KeptPaths().find(gadget);
  if (kept != KeptPaths().end() && kept->second.shown == text) return kept->second.path;
  return text;
}

bool LostFileName(std::string_view path) {
  static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
  return path.find(kReplacementCharacter) != std::string_view::npos && !os::Exists(path);
}
