// OrvelloJingles: the editor in which the radio's jingles and their continue
// points are kept.
#include "jingles/jingles_startup.h"

int main() { return jingles::JinglesMain(); }
