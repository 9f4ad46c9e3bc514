// The D3DX 9 utilities the slide show draws with: matrices (row vectors,
// v' = v x M), sprites, fonts, textures made or loaded from DDS files.
//
// Sprites: Begin keeps the device's states and sets its own (culling and
// lighting off, z off, clamped linear sampling, and with
// D3DXSPRITE_ALPHABLEND source-alpha blending plus an alpha test that drops
// alpha 0); states the caller sets after Begin apply to the sprites drawn
// until End, which draws them and puts the kept states back. A sprite is a
// texture's w x h texels drawn at window pixel coordinates through the
// sprite transform (texel (0, 0)'s corner at the transform of (0, 0)).
//
// Fonts draw through the window layer's text drawing (DrawTextW formats)
// into coverage, blended in the text colour where it falls.
//
//     ID3DXSprite* sprite = nullptr;
//     D3DXCreateSprite(device, &sprite);
//     sprite->Begin(0);
//     D3DXMATRIX at;
//     D3DXMatrixTranslation(&at, 10.0f, 20.0f, 0.0f);
//     sprite->SetTransform(&at);
//     sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
//     sprite->End();
//     sprite->Release();
#pragma once

#include "Platform/present/D3D9.h"
#include "Platform/windows/Gdi.h"

#include <cstdint>
#include <string>

struct D3DXVECTOR2
{
    D3DXVECTOR2() = default;
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
    float x = 0;
    float y = 0;
};

struct D3DXVECTOR3
{
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    float x = 0;
    float y = 0;
    float z = 0;
};

struct D3DXMATRIX : D3DMATRIX
{
    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
    D3DXMATRIX operator*(const D3DXMATRIX& other) const;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
// Scaling about `scalingCenter` (its axes turned by `scalingRotation`),
// then rotation by `rotation` radians about `rotationCenter`, then the
// translation; null arguments leave their step out.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCenter, float rotation,
                                       const D3DXVECTOR2* translation);
// The point (x, y, z, 1) through the matrix, divided by w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Sprite flags.
#define D3DXSPRITE_DONOTSAVESTATE 0x0001u
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE 0x0002u
#define D3DXSPRITE_OBJECTSPACE 0x0004u
#define D3DXSPRITE_ALPHABLEND 0x0010u

struct ID3DXSprite : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    // `source` null: the whole texture; `center` null: (0, 0); `position`
    // null: (0, 0) (both in texels, before the transform).
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;

protected:
    ~ID3DXSprite() = default;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

struct D3DXFONT_DESCW
{
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    WCHAR FaceName[LF_FACESIZE];
};

struct ID3DXFont : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDescW(D3DXFONT_DESCW* desc) = 0;
    // As DrawTextW of a DC: `count` -1 for a terminated text; with
    // DT_CALCRECT the rectangle is measured (its right and bottom moved),
    // nothing drawn. Answers the height of the text, 0 on failure. A sprite
    // is not needed (null draws at once).
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, LPRECT rect, DWORD format,
                          D3DCOLOR color) = 0;

protected:
    ~ID3DXFont() = default;
};

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCWSTR faceName, ID3DXFont** font);

// A texture as the device makes it (levels 0 or 1: one level).
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

enum D3DXIMAGE_FILEFORMAT : DWORD
{
    D3DXIFF_BMP = 0,
    D3DXIFF_DDS = 4,
};

// DDS files of uncompressed 32-bit pixels (A8R8G8B8 or X8R8G8B8, the
// first level taken); D3DERR_INVALIDCALL for a missing file, a damaged
// header or a size that does not fit the file.
HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR path, IDirect3DTexture9** texture);
// Writes level 0 as a DDS file (only D3DXIFF_DDS).
HRESULT D3DXSaveTextureToFileW(LPCWSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                               const void* palette);

namespace present
{
// Writes `width` x `height` pixels (0xAARRGGBB rows from the top) as an
// uncompressed 32-bit DDS file, with its alpha when `alpha` is set; false
// when the file could not be written. (D3DXSaveTextureToFileW writes
// through it; so do build steps that make textures without a device.)
bool WriteDdsFile(const std::string& path, int width, int height, const std::uint32_t* argb, bool alpha);
} // namespace present
