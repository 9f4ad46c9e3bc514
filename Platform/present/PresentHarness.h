// Test hooks of the presenting layer: the back end and the device states a
// test sets, and the frames a device handed to its window.
#pragma once

#include "Platform/present/Backend.h"
#include "Platform/present/D3D9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace present::test
{

// The back end of devices made from now on (a device keeps its own).
void SetBackend(Backend backend);

// While set, CreateDevice fails with D3DERR_NOTAVAILABLE (a machine whose
// driver refuses a device).
void RefuseDeviceCreation(bool refuse);

// What TestCooperativeLevel answers from now on: D3D_OK,
// D3DERR_DEVICELOST (Reset fails too) or D3DERR_DEVICENOTRESET (a
// successful Reset brings D3D_OK back).
void SetDeviceState(IDirect3DDevice9* device, HRESULT state);

// The last frame Present handed to the window: 0xAARRGGBB rows from the
// top; `count` frames so far (0: none, and the picture is empty).
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    unsigned long long count = 0;
    std::uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};
Frame LastPresented(IDirect3DDevice9* device);

// The pixels of a surface (a render target, a texture's level) as they stand.
Frame ReadSurface(IDirect3DSurface9* surface);

bool SavePng(const Frame& frame, const std::string& path);

// Bands the software rasterizer splits a draw into at most (0: one per
// processor, 1: the calling thread alone).
void SetRasterBands(int bands);

// Whether a device draws with OpenGL (false: the software rasterizer).
bool DrawsWithOpenGl(IDirect3DDevice9* device);

} // namespace present::test
