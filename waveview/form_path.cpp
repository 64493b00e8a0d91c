/*
 * Shows a path in a gadget and its tooltip, and remembers the path beside the text the gadget
 * reads back. FormPath returns that remembered path until the user changes the text. LostFileName
 * flags missing files whose path contains the replacement character.
 */
#include "waveview/form_path.h"

#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "waveview/wave_view_state.h"

void ShowFormPath(int gadget, std::string_view path) {
  gui::SetGadgetText(gadget, path);
  gui::SetGadgetToolTip(gadget, path);
  SharedEditor.formPaths[gadget] = {std::string(path), gui::GetGadgetText(gadget)};
}

std::string FormPath(int gadget) {
  std::string text = gui::GetGadgetText(gadget);
  const auto& kept = SharedEditor.formPaths;
  const auto it = kept.find(gadget);
  // The remembered path is used only while the gadget text still matches what was read back after
  // ShowFormPath.
  if (it != kept.end() && it->second.shown == text) return it->second.path;
  return text;
}

bool LostFileName(std::string_view path) {
  static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
  return path.find(kReplacementCharacter) != std::string_view::npos && !os::Exists(path);
}
