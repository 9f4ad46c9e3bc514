// Which back end draws for the devices of this process.
//
// The software rasterizer is always there; LUMIO_PRESENT=none stands for a
// machine where no device can be made (Direct3DCreate9 answers null), as
// the presenter's callers must handle.
#pragma once

namespace present
{

enum class Backend
{
    None,     // no device can be made
    Software, // the reference rasterizer
};

// The back end devices made from now on use (read once from the
// environment, then as a test's SetBackend left it).
Backend ActiveBackend();

} // namespace present
