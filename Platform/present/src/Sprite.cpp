// Sprites: textured quads at window pixel coordinates, queued between
// Begin and End and drawn with the device's states at End (or Flush).
#include "Platform/present/D3DX9.h"
#include "Objects.h"

#include <vector>

namespace
{

// The states a sprite changes and puts back.
constexpr D3DRENDERSTATETYPE kKeptStates[] = {
    D3DRS_ZENABLE,        D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,       D3DRS_DESTBLEND,
    D3DRS_CULLMODE,       D3DRS_ZFUNC,        D3DRS_ALPHAREF,        D3DRS_ALPHAFUNC,      D3DRS_ALPHABLENDENABLE,
    D3DRS_STENCILENABLE,  D3DRS_STENCILFAIL,  D3DRS_STENCILZFAIL,    D3DRS_STENCILPASS,    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,     D3DRS_STENCILMASK,  D3DRS_STENCILWRITEMASK, D3DRS_LIGHTING,      D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,        D3DRS_BLENDFACTOR,
};
// These belong to sampler 0, the only one a sprite draws with. A sampler state that Begin starts
// to change must be added here too, or End would leave it altered.
constexpr D3DSAMPLERSTATETYPE kKeptSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                                      D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};
// Tells the device how to read SpriteVertex: a position already in screen space, a diffuse colour,
// then one texture coordinate pair. It must change together with the struct.
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The field order is the one the vertex format prescribes, and the size (28 bytes) is the stride
// passed to DrawPrimitiveUP.
struct SpriteVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Used as Begin, any number of Draw and Flush calls, then End. The queue holds entries only
// between Begin and End, and each entry owns a reference to its texture.
class Sprite final : public present::Counted<ID3DXSprite>
{
public:
    // The device reference is held for the sprite's whole life, as each later call, and the
    // destructor, goes through it.
    explicit Sprite(IDirect3DDevice9* device) : m_device(device)
    {
        m_device->AddRef();
        D3DXMatrixIdentity(&m_transform);
    }


    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = m_device;
        // The caller receives a reference of its own and must release it.
        m_device->AddRef();
        return D3D_OK;
    }
    HRESULT GetTransform(D3DXMATRIX* transform) override
    {
        if (!transform)
            return D3DERR_INVALIDCALL;
        *transform = m_transform;
        return D3D_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* transform) override
    {
        if (!transform)
            return D3DERR_INVALIDCALL;
        // Draw applies the matrix as it queues, so a new one affects later Draw calls and leaves
        // the quads already queued where they were.
        m_transform = *transform;
        return D3D_OK;
    }

    HRESULT Begin(DWORD flags) override
    {
        if (m_begun)
            return D3DERR_INVALIDCALL;
        m_begun = true;
        // End reads the flags again to learn whether there are saved states to put back.
        m_flags = flags;
        // Saving has to come before the changes below, or End would restore the sprite's own
        // states.
        if (!(flags & D3DXSPRITE_DONOTSAVESTATE))
            Keep();
        if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE))
        {
            const bool blend = flags & D3DXSPRITE_ALPHABLEND;
            m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
            m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
            // Alpha blending drops the fully transparent texels with an alpha test.
            m_device->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
            // With reference 0, a pixel of alpha 0 is dropped and one of alpha 1/255 still passes.
            m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            m_device->SetRenderState(D3DRS_ALPHAREF, 0);
            // Clamping keeps the linear filter from mixing in texels of the opposite edge at the
            // picture's border.
            m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        return D3D_OK;
    }

    // Nothing is drawn yet: the quad is transformed and queued. A null source means the whole of
    // level 0, a null center or position means zero; the position's z is not used.
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override
    {
        if (!m_begun || !texture)
            return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc{};
        if (FAILED(texture->GetLevelDesc(0, &desc)))
            return D3DERR_INVALIDCALL;
        RECT r{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        if (source)
            r = *source;
        const float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f;
        const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
        const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
        Queued q;
        q.texture = texture;
        // The queue's reference keeps the texture alive if the caller releases it before Flush. It
        // is taken after the checks, so a refused call holds nothing.
        texture->AddRef();
        const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int i = 0; i < 4; ++i)
        {
            // Both offsets come before the matrix, so it scales and turns the position too: with a
            // scale of 2, a position of x = 10 puts the left edge at 20 - 0.5 = 19.5.
            const float x = corners[i][0] - cx + px, y = corners[i][1] - cy + py;
            const D3DXMATRIX& m = m_transform;
            // Texel corners lie half a pixel before the pixel centres.
            q.vertices[i] = {x * m.m[0][0] + y * m.m[1][0] + m.m[3][0] - 0.5f,
                             x * m.m[0][1] + y * m.m[1][1] + m.m[3][1] - 0.5f,
                             0.0f,
                             1.0f,
                             color,
                             (r.left + corners[i][0]) / desc.Width,
                             (r.top + corners[i][1]) / desc.Height};
        }
        m_queue.push_back(q);
        return D3D_OK;
    }

    // Draws the queue in the order of the Draw calls and empties it, but leaves the sprite begun
    // so that more can be queued.
    HRESULT Flush() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        HRESULT result = D3D_OK;
        m_device->SetFVF(kSpriteFvf);
        for (Queued& q : m_queue)
        {
            m_device->SetTexture(0, q.texture);
            // Splits the quad along the diagonal from top left to bottom right; both triangles
            // wind the same way.
            const SpriteVertex list[6] = {q.vertices[0], q.vertices[1], q.vertices[2],
                                          q.vertices[0], q.vertices[2], q.vertices[3]};
            const HRESULT hr = m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(SpriteVertex));
            // A failure does not stop the loop, as the remaining textures must still be released;
            // the last failure is the one returned.
            if (FAILED(hr))
                result = hr;
            q.texture->Release();
        }
        m_queue.clear();
        return result;
    }

    HRESULT End() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        // Flush comes first because it needs the sprite's states on the device and refuses to run
        // once m_begun is false. The states are put back even if a draw failed.
        const HRESULT hr = Flush();
        if (!(m_flags & D3DXSPRITE_DONOTSAVESTATE))
            PutBack();
        m_begun = false;
        return hr;
    }

private:
    // Corners run top left, top right, bottom right, bottom left, already transformed to the
    // screen.
    struct Queued
    {
        IDirect3DTexture9* texture;
        SpriteVertex vertices[4];
    };

    void Keep()
    {
        for (size_t i = 0; i < std::size(kKeptStates); ++i)
            m_device->GetRenderState(kKeptStates[i], &m_states[i]);
        for (size_t i = 0; i < std::size(kKeptSamplerStates); ++i)
            m_device->GetSamplerState(0, kKeptSamplerStates[i], &m_samplerStates[i]);
        // GetTexture hands over a reference, which PutBack releases.
        m_device->GetTexture(0, &m_texture);
        m_device->GetFVF(&m_fvf);
    }

    void PutBack()
    {
        for (size_t i = 0; i < std::size(kKeptStates); ++i)
            m_device->SetRenderState(kKeptStates[i], m_states[i]);
        for (size_t i = 0; i < std::size(kKeptSamplerStates); ++i)
            m_device->SetSamplerState(0, kKeptSamplerStates[i], m_samplerStates[i]);
        // Our reference is dropped only after the device has the texture again, so it cannot be
        // destroyed in between.
        m_device->SetTexture(0, m_texture);
        if (m_texture)
        {
            m_texture->Release();
            m_texture = nullptr;
        }
        m_device->SetFVF(m_fvf);
    }

    ~Sprite() override
    {
        // A sprite released between Begin and End still draws its queue, releases the textures and
        // restores the states, all of which needs the device reference dropped below.
        if (m_begun)
            End();
        m_device->Release();
    }

    IDirect3DDevice9* m_device;
    D3DXMATRIX m_transform;
    bool m_begun = false;
    DWORD m_flags = 0;
    std::vector<Queued> m_queue;
    // Entry i belongs to kKeptStates[i]; the size follows the list, so adding a state there is
    // enough.
    DWORD m_states[std::size(kKeptStates)]{};
    DWORD m_samplerStates[std::size(kKeptSamplerStates)]{};
    IDirect3DBaseTexture9* m_texture = nullptr;
    DWORD m_fvf = 0;
};

} // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    // The constructor calls the device without a check of its own, so null has to be stopped here.
    if (!device || !sprite)
        return D3DERR_INVALIDCALL;
    *sprite = new Sprite(device);
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    // More than one mip level is cut to one, so a request for 5 creates 1, while 0 and 1 are
    // passed on unchanged. An unknown format becomes 32-bit colour with alpha.
    return device->CreateTexture(width, height, mipLevels > 1 ? 1 : mipLevels, usage,
                                 format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : format, pool, texture, nullptr);
}
