// Small helpers the animations and presenters share.
#pragma once

#include "Platform/mfc/WinApp.h"
#include "Platform/present/D3DX9.h"
#include "Platform/windows/Resource.h"

#include <string>

namespace slideshow
{

// A text of the program's resources by id (empty when missing).
inline std::u16string PlayerText(UINT id)
{
    WCHAR buffer[256] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
    return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

template <typename T>
void ReleaseAndNull(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}

// The texture's level-0 size; false without a texture.
inline bool TextureSize(IDirect3DTexture9* texture, float& tw, float& th)
{
    D3DSURFACE_DESC desc{};
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
        return false;
    tw = static_cast<float>(desc.Width);
    th = static_cast<float>(desc.Height);
    return true;
}

// A texture drawn white through the transform by a sprite of its own.
inline void DrawWithSprite(IDirect3DDevice9* device, IDirect3DTexture9* texture, const D3DXMATRIX& transform,
                           DWORD flags = 0)
{
    ID3DXSprite* sprite = nullptr;
    if (FAILED(D3DXCreateSprite(device, &sprite)))
        return;
    sprite->Begin(flags);
    sprite->SetTransform(&transform);
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->End();
    sprite->Release();
}

} // namespace slideshow
