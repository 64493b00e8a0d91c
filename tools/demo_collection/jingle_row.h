// A demo jingle as the jingles editor would save it.
#pragma once
#include <string>

namespace demo {

// JingleInsertSql: the jingles editor's INSERT for a new jingle: the file
// (a full system path below `jingles_root`) root-relative, trimmed, quoted and
// escaped; the continue point (shown or stored form, or "" for none) in the
// stored form, likewise quoted.
std::string JingleInsertSql(const std::string& jingles_root, const std::string& file,
                            const std::string& continue_point);

}  // namespace demo
