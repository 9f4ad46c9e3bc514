// The engine context the colour layer makes its profiles and transforms in:
// it carries the fast paths for 8-bit and 16-bit RGB transforms between
// matrix-shaper profiles (MatrixShaper.cpp).
#pragma once

#include <lcms2.h>

namespace icm::detail
{
cmsContext EngineContext();
} // namespace icm::detail
