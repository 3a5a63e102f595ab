// The headers by their short names, as code written before <bigfp/...>
// includes them; both forms in one program name the same declarations.
#include "FP.h"
#include "Int.h"

#include <string>

std::string short_names() { return to_string(BigFP(16, 1) / BigFP(16, 8)) + ' ' + to_string(BigInt(4, -7)); }
