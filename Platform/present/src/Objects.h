// The layer's objects behind the Direct3D interfaces: surfaces, textures,
// vertex buffers and the device, all counting their own references.
#pragma once

#include "Platform/present/D3D9.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace present
{

class Device;
class GlDevice;

// The reference count and QueryInterface of one interface chain.
template <typename Interface>
class Counted : public Interface
{
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown)
        {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

// A presented frame's pixels, 0xAARRGGBB rows from the top, never changed;
// its buffer goes back to the device's free list when the last holder lets go.
using FramePixels = std::shared_ptr<const std::vector<std::uint32_t>>;

// Pixels of one surface: rows from the top, 0xAARRGGBB words (B, G, R, A in
// memory), or for a depth-stencil surface z as a float and the stencil byte.
struct PixelStore
{
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    std::vector<std::uint32_t> colour;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;
    // A clear of the whole surface not written yet: the first reader fills
    // it (FillPendingClears), a draw fills its own rows just before drawing
    // on them, while they are in the cache.
    bool colourPending = false, depthPending = false, stencilPending = false;
    // The pixels are those of a frame presented from this surface (its
    // buffer went to the window): copied back by the first reader, unless
    // a clear of the whole surface comes first.
    FramePixels pendingFrame;
    std::uint32_t pendingColour = 0;
    float pendingDepth = 1.0f;
    std::uint8_t pendingStencil = 0;

    bool HasAlpha() const { return format == D3DFMT_A8R8G8B8; }
    std::uint32_t* Row(int y) { return colour.data() + static_cast<size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return colour.data() + static_cast<size_t>(y) * width; }
};

class Surface final : public Counted<IDirect3DSurface9>
{
public:
    Surface(Device* device, int width, int height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
            IUnknown* container);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The pixels, brought back first when the OpenGL back end drew on the
    // surface since (GlBackend.h).
    PixelStore& Store();
    // The pixels as they stand, for the back end that keeps the newer copy.
    PixelStore& RawStore();
    // The pixels with a whole-surface clear perhaps still to fill (the
    // rasterizer fills it band by band as it draws).
    PixelStore& UnfilledStore();
    int Width() const { return m_store->width; }
    int Height() const { return m_store->height; }
    D3DFORMAT Format() const { return m_store->format; }
    DWORD Usage() const { return m_usage; }
    D3DPOOL Pool() const { return m_pool; }
    // Counts changes of the pixels (locks and drawing), so a back end that
    // keeps copies knows when one is stale.
    std::uint64_t Generation() const { return m_generation; }
    void Touch() { ++m_generation; }
    // The OpenGL back end holds a copy newer than the store (`newer`), or
    // one as new; it forgets it when the surface goes.
    void Mirrored(GlDevice* mirror, bool newer)
    {
        m_mirror = mirror;
        m_mirrorNewer = newer;
    }

private:
    ~Surface() override;

    Device* m_device;
    std::unique_ptr<PixelStore> m_store;
    DWORD m_usage;
    D3DPOOL m_pool;
    IUnknown* m_container; // the texture the surface is a level of, or null
    bool m_locked = false;
    std::atomic<std::uint64_t> m_generation{0};
    GlDevice* m_mirror = nullptr;
    std::atomic<bool> m_mirrorNewer{false};
};

class Texture final : public Counted<IDirect3DTexture9>
{
public:
    Texture(Device* device, int width, int height, D3DFORMAT format, DWORD usage, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    Surface* Level0() { return m_level; }

private:
    ~Texture() override;

    Surface* m_level; // owned: its references count into the texture's
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer9>
{
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const std::uint8_t* Data() const { return m_data.data(); }
    UINT Size() const { return static_cast<UINT>(m_data.size()); }

private:
    ~VertexBuffer() override;

    Device* m_device;
    std::vector<std::uint8_t> m_data;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
};

// The layer's object behind a texture pointer handed to SetTexture, or null
// for one this layer did not make.
Texture* TextureOf(IDirect3DBaseTexture9* texture);
Surface* SurfaceOf(IDirect3DSurface9* surface);

} // namespace present
