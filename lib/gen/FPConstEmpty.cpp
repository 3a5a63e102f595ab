// FPConstEmpty.cpp: the empty table of the build that writes the table
// (see detail/FPConst.h): every constant comes from its steps.

#include "detail/FPConst.h"

const bigfp::detail::WidthConstants* bigfp::detail::width_constants(int) { return nullptr; }
