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

// Triangles of `count` / 3 vertices each, culled by D3DRS_CULLMODE
// (clockwise on the screen is the front).
void RasterizeTriangles(const DrawState& state, const RasterVertex* vertices, size_t count);

// Clears the rectangles (all of the viewport when none) of the target, the
// depth and the stencil, as `flags` asks.
void ClearSurfaces(const DrawState& state, DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                   DWORD stencil);

// Bands the rasterizer uses at most (1 draws on the calling thread alone).
void SetRasterBands(int bands);

} // namespace present
