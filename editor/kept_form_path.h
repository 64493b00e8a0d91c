// The path a form's path field shows, apart from the field's routines so that
// the editors' state record can keep one per field.
#pragma once
#include <string>

// KeptFormPath: the path a field shows, kept per field in EditorPieces.formPaths
// (editor_state.h).
struct KeptFormPath {
  std::string path;   // as chosen or stored
  std::string shown;  // the field's text for it
};
