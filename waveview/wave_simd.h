// The widths of the column loops, apart from the column routines so that the
// view's state record can hold the limit on them.
#pragma once

// WaveSimd: the widest vector loop the columns and block summaries take; each gives the
// same values, bit for bit.
enum class WaveSimd { kScalar, kSse2, kAvx2 };
