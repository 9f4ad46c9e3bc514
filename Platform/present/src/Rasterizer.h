// The software back end's drawing: clears and triangles in screen space,
// banded across the process's workers (each band draws every triangle of
// a call in order, so the result is the same for any number of bands).
#pragma once

#include "Objects.h"

namespace present
{

// A vertex after the transforms: x, y in screen pixels (pixel centres at
// whole numbers), z in 0..1, rhw = 1 / w; colour 0..1; texture coordinates.
struct RasterVertex
{
    float x, y, z, rhw;
    float r, g, b, a;
    float u, v;
};

// What a draw reads of the device.
struct DrawState
{
    DWORD renderStates[kD3DRenderStateCount];
    DWORD samplerStates[kD3DSamplerStateCount];
    Surface* texture = nullptr; // level 0 of stage 0's texture, or null
    Surface* target = nullptr;
    Surface* depthStencil = nullptr;
    D3DVIEWPORT9 viewport{};
};

// A triangle set up for scanning: edge functions w_i(x, y) = a_i x + b_i y + c_i,
// positive inside, and the attributes divided by w at each vertex. The
// OpenGL back end draws by the same set-up.
struct TriangleSetup
{
    double a[3], b[3], c[3];
    bool inclusive[3]; // the edge is a top or left edge: pixels on it are drawn
    double area;
    double rhw[3];
    double z[3];
    float attr[3][6]; // r, g, b, a, u, v, each times rhw
    bool perspective;
    bool flatColour;
    float colour[4];
    int top, bottom, left, right; // pixel bounds, inclusive-exclusive
    bool minifying;
};

// Sets the triangle up; false when it is culled (clockwise on the screen is
// the front), empty or outside the viewport.
bool SetUpTriangle(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, DWORD cull,
                   const D3DVIEWPORT9& viewport, const Surface* texture, TriangleSetup& setup);

// Without perspective: each attribute (r, g, b, a, u, v) as a plane
// pa x + pb y + pc over the screen, and whether the picture lands texel for
// texel (texel x + offsetX on pixel x). Texture size 0: none.
struct AttributePlanes
{
    double pa[6] = {}, pb[6] = {}, pc[6] = {};
    bool texelForTexel = false;
    int offsetX = 0, offsetY = 0;
};
AttributePlanes PlanesOf(const TriangleSetup& setup, int textureWidth, int textureHeight);

// Triangles of `count` / 3 vertices each, culled by D3DRS_CULLMODE
// (clockwise on the screen is the front).
void RasterizeTriangles(const DrawState& state, const RasterVertex* vertices, size_t count);

// Clears the rectangles (all of the viewport when none) of the target, the
// depth and the stencil, as `flags` asks.
void ClearSurfaces(const DrawState& state, DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                   DWORD stencil);

// Writes the store's pending whole-surface clears (PixelStore), banded.
void FillPendingClears(PixelStore& store);

// Copies the store's colour pixels into `to` (width x height words), banded.
void CopyPixels(const PixelStore& store, std::uint32_t* to);

// Bands the rasterizer uses at most (1 draws on the calling thread alone).
void SetRasterBands(int bands);

} // namespace present
