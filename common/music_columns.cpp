/*
 * Joins the saved columns' statement names, in kMusicSavedColumns order, with ", ".
 */
#include "common/music_columns.h"

std::string MusicSavedColumnList() {
  std::string list;
  for (MusicColumn column : kMusicSavedColumns) {
    if (!list.empty()) list += ", ";
    list += MusicStatementName(column);
  }
  return list;
}
