// The read-only path fields of the editors' forms (an audio file, a sleeve
// picture). A field shows text, and a file name need not be UTF-8 text: the
// path itself is kept here, byte for byte as chosen or stored, and the field
// only shows it, so a save writes back exactly the path that opens the file.
#pragma once
#include <string>
#include <string_view>

// ShowFormPath: field `gadget` shows `path` (its text and its tooltip), and
// the path is kept for FormPath.
void ShowFormPath(int gadget, std::string_view path);

// FormPath: the path field `gadget` shows: the kept bytes while the field
// still shows them, else the field's own text.
std::string FormPath(int gadget);

// LostFileName: whether `path`, as a file dialog gave it, names nothing
// because the dialog put U+FFFD in place of bytes of a name that are not
// UTF-8 text; such a name cannot be kept.
bool LostFileName(std::string_view path);
inline constexpr std::string_view kLostFileNameText =
    "The name of this file is not UTF-8 text: the file cannot be opened by the name the dialog gave. "
    "Rename the file to use it.";
