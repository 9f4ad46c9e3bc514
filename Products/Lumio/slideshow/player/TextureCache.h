// The presenter's texture cache: the pictures of the slides on show and
// the next ones, each with the slot of the display it fills and its
// captions. Animations read it and never add a reference to a texture;
// the presenter releases each texture once, when its entry leaves.
#pragma once

#include "Platform/present/D3D9.h"

#include <string>
#include <vector>

struct CTextureCacheEntry
{
    IDirect3DTexture9* texture = nullptr; // null: a video or an unreadable picture
    int tag = 0;                          // the display's picture slot, 1..n
    std::u16string header;
    std::u16string footer;
    std::u16string caption;
};

using CTextureCache = std::vector<CTextureCacheEntry>;
