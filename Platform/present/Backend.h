// Which back end draws for the devices of this process.
//
// The software rasterizer is always there. OpenGL draws where the screen
// offers it (a device falls back to the rasterizer when no context can be
// made); the offscreen platform of tests keeps the rasterizer unless asked.
// LUMIO_PRESENT chooses: "software", "opengl", or "none", a machine where
// no device can be made (Direct3DCreate9 answers null), as the presenter's
// callers must handle.
#pragma once

namespace present
{

enum class Backend
{
    None,     // no device can be made
    Software, // the reference rasterizer
    OpenGL,   // OpenGL through Qt, the rasterizer where it cannot be made
};

// The back end devices made from now on use (read once from the
// environment, then as a test's SetBackend left it).
Backend ActiveBackend();

} // namespace present
