// A jingle's row as the transition reads it, and the replaceable lookup that
// reads it, apart from the jingle's routines so that the player's state
// record can hold the lookup.
#pragma once
#include <functional>
#include <string>

// JingleRow: a jingle's file name (relative to JinglesPath) and continue text.
struct JingleRow {
  std::string filename;
  std::string continueText;
};

// JingleRowReader: looks up one jingle id; two empty texts when there is no
// such row or the lookup fails.
using JingleRowReader = std::function<JingleRow(const std::string& jingleId)>;
