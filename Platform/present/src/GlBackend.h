// The OpenGL back end: the same triangles and clears as the software
// rasterizer, drawn by OpenGL through Qt. One render thread owns the
// process's context; every call here is queued to it and waited for.
//
// Surfaces keep their pixels in their stores; a surface drawn on here gets
// a copy in OpenGL that is newer than its store until someone reads the
// store (Surface::Store pulls it back), and a store changed since its copy
// was made (its generation moved) is sent again before the next draw.
#pragma once

#include "Rasterizer.h"

#include <memory>

namespace present
{

class GlDevice
{
public:
    // A device's share of the process's context, or null when OpenGL cannot
    // draw here (no context, no shaders). Asked on the GUI thread the first
    // time; elsewhere it answers null until the GUI thread has asked.
    static std::unique_ptr<GlDevice> Make();
    ~GlDevice();

    void Triangles(const DrawState& state, const RasterVertex* vertices, size_t count);
    void Clear(const DrawState& state, DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
               DWORD stencil);

    // Surface's side: its store is brought up to date; its copy goes.
    void Pull(Surface* surface);
    void Forget(Surface* surface);

    struct Copies; // the copies of surfaces, touched only on the render thread

private:
    GlDevice();
    std::unique_ptr<Copies> m_copies;
};

// Whether this process can draw with OpenGL (made on first ask, on the GUI
// thread; false from other threads until then).
bool OpenGlAvailable();

} // namespace present
