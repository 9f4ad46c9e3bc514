/*
 * Animates the change from one picture to the next with Direct3D 9. SetSlides must come first: the
 * base version bakes the first two cache entries, captions included, into window-sized textures,
 * while the pixelating class keeps the source textures and the caption text itself. Each call to
 * Render then draws one frame from that pair, presents it and moves a progress value on by
 * frameTime relative to m_duration, so both must be in the same unit. A transition without its
 * textures or buffers draws nothing but still presents. States changed on the shared device are
 * put back after the frame, because later drawing uses the same device.
 */
#include "Products/Lumio/slideshow/player/ImageTransition.h"

#include "AnimationSupport.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace slideshow;

namespace
{



// Copies the low byte of n into red, green and blue under full alpha; 128 gives 0xFF808080. The
// mask keeps the multiplication from carrying from one channel into the next.
D3DCOLOR Grey(int n) { return 0xFF000000u | static_cast<DWORD>(n & 0xFF) * 0x010101u; }

// Must be called between the sprite's Begin and End. The null rectangle draws the whole texture,
// the null centre and position leave placement to the matrix alone, and white leaves the colours
// unchanged.
void DrawTexture(ID3DXSprite* sprite, IDirect3DTexture9* texture, const D3DXMATRIX& transform)
{
    sprite->SetTransform(&transform);
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
}

} // namespace

namespace
{
std::u16string& CommonFolderOverride()
{
    // A function-local static is built on first use, so the setter may run during the start-up of
    // other globals.
    static std::u16string folder;
    return folder;
}
} // namespace

// A non-empty override wins; otherwise the folder is found relative to the program directory.
// Setting an empty override therefore brings back the default.
std::u16string CommonProgramFilesFolder()
{
    if (!CommonFolderOverride().empty())
        return CommonFolderOverride();
    return win32::Utf8ToUtf16(win32::ProgramDir() + "/../share");
}

void SetCommonProgramFilesFolder(std::u16string folder) { CommonFolderOverride() = std::move(folder); }

// The two parts are joined as they are; no separator is added here.
std::u16string VenetianBlindsMaskFile() { return CommonProgramFilesFolder() + kVenetianBlindsMaskPath; }

// ---- the base ---------------------------------------------------------------------------

CImageTransition::CImageTransition()
{
    // With identity matrices a slide is drawn unscaled from the top left corner if the pan and
    // zoom matrices are switched on before they have been filled in.
    D3DXMatrixIdentity(&m_fromMatrix);
    D3DXMatrixIdentity(&m_toMatrix);
}

// Derived destructors run before this one, so they release only the buffers and textures they
// added themselves.
CImageTransition::~CImageTransition() { ReleaseSlides(); }

void CImageTransition::ReleaseSlides()
{
    ReleaseAndNull(m_slideA);
    ReleaseAndNull(m_slideB);
}

// The arguments run top, left, bottom, right, not left first as in a Win32 RECT. The current
// rectangle starts out equal to the start rectangle.
void CImageTransition::SetPanZoomRects(float startTop, float startLeft, float startBottom, float startRight,
                                       float endTop, float endLeft, float endBottom, float endRight)
{
    m_start = {startTop, startLeft, startBottom, startRight};
    m_current = m_start;
    m_end = {endTop, endLeft, endBottom, endRight};
}

// The caller provides room for four floats, filled in the same top, left, bottom, right order that
// SetPanZoomRects takes.
void CImageTransition::GetCurrentRect(float rect[4]) const
{
    rect[0] = m_current.top;
    rect[1] = m_current.left;
    rect[2] = m_current.bottom;
    rect[3] = m_current.right;
}

// Returns null without a device, with an empty window or when creation fails. The caller owns the
// texture. It lives in the default pool, so it has to be released before the device can be reset.
IDirect3DTexture9* CImageTransition::MakeRenderTarget()
{
    IDirect3DTexture9* texture = nullptr;
    if (!m_device || Width() <= 0 || Height() <= 0 ||
        FAILED(m_device->CreateTexture(static_cast<UINT>(Width()), static_cast<UINT>(Height()), 1,
                                       D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
        return nullptr;
    return texture;
}

// Runs draw with the texture as render target, then restores the old target. The callbacks open
// their own scene, and Direct3D scenes do not nest, so this must not be called between BeginScene
// and EndScene. If the surface can't be obtained, draw is not run.
void CImageTransition::RenderInto(IDirect3DTexture9* texture, const std::function<void()>& draw)
{
    IDirect3DSurface9* previous = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // GetRenderTarget adds a reference to the surface it returns, which the Release at the end
    // gives back.
    if (FAILED(m_device->GetRenderTarget(0, &previous)))
        return;
    if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface)))
    {
        m_device->SetRenderTarget(0, surface);
        draw();
        m_device->SetRenderTarget(0, previous);
        surface->Release();
    }
    previous->Release();
}

// Bakes one cache entry into a new window-sized texture. The old value of destination is
// overwritten without a release, so callers must release it first. An entry whose texture has no
// usable size still yields a cleared picture.
void CImageTransition::RenderSlideToTexture(const CTextureCacheEntry& entry, int which,
                                            IDirect3DTexture9** destination, bool captions)
{
    *destination = MakeRenderTarget();
    // MakeRenderTarget also returns null when there is no device, so past this check RenderInto
    // may use m_device without testing it.
    if (!*destination)
        return;
    RenderInto(*destination, [&] {
        Clear();
        m_device->BeginScene();
        float tw = 0, th = 0;
        if (TextureSize(entry.texture, tw, th))
        {
            Clear();
            ID3DXSprite* sprite = nullptr;
            if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
            {
                sprite->Begin(0);
                // The smaller ratio keeps the whole picture visible in its own proportions: 1600
                // by 1200 in an 800 by 800 window gives min(0.5, 0.67) = 0.5, so 800 by 600.
                const float f = std::min(Width() / tw, Height() / th);
                const D3DXVECTOR2 centre(tw / 2, th / 2);
                const D3DXVECTOR2 scaling = m_fitToScreen ? D3DXVECTOR2(f, f) : D3DXVECTOR2(1, 1);
                const D3DXVECTOR2 offset = CentringOffset(tw, th);
                D3DXMATRIX transform;
                // Scaling about the picture's own centre leaves that centre where it was, so the
                // same offset serves for scaled and unscaled pictures.
                D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, nullptr, 0, &offset);
                // The matrix replaces the whole transform, so fitting and centring no longer
                // apply; it has to contain them itself.
                if (m_usePanZoomMatrices)
                    transform = which == 0 ? m_fromMatrix : m_toMatrix;
                DrawTexture(sprite, entry.texture, transform);
                sprite->End();
                sprite->Release();
            }
            // Captions come after the sprite's End, which flushes the batched picture; drawn
            // earlier, they would be covered by it. Being part of the texture, they move and fade
            // with the slide.
            if (captions && AnyText(entry.header, entry.footer, entry.caption))
                DrawCaptions(entry.header, entry.footer, entry.caption, m_screen);
        }
        m_device->EndScene();
    });
}

// Entry 0 becomes the outgoing slide and entry 1 the incoming one; the index is ignored. With
// fewer than two entries both slides stay released.
void CImageTransition::SetSlides(const CTextureCache& cache, int)
{
    ReleaseSlides();
    if (cache.size() < 2)
        return;
    RenderSlideToTexture(cache[0], 0, &m_slideA, true);
    RenderSlideToTexture(cache[1], 1, &m_slideB, true);
}

// Draws inside a scene the caller has opened. A positive dx moves the picture to the left, as it
// is subtracted from the centring offset.
void CImageTransition::DrawCentred(IDirect3DTexture9* texture, DWORD flags, float dx)
{
    float tw = 0, th = 0;
    if (!TextureSize(texture, tw, th))
        return;
    ID3DXSprite* sprite = nullptr;
    if (FAILED(D3DXCreateSprite(m_device, &sprite)))
        return;
    sprite->Begin(flags);
    D3DXVECTOR2 offset = CentringOffset(tw, th);
    offset.x -= dx;
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, offset.x, offset.y, 0);
    DrawTexture(sprite, texture, transform);
    sprite->End();
    sprite->Release();
}

// Mixes the texture with what is already on the target by a constant factor instead of by alpha:
// result = texture * n/255 + target * (255 - n)/255. With n = 64 the texture counts for about a
// quarter; inverse swaps the two weights.
void CImageTransition::DrawBlended(IDirect3DTexture9* texture, int n, bool inverse)
{
    float tw = 0, th = 0;
    if (!TextureSize(texture, tw, th))
        return;
    ID3DXSprite* sprite = nullptr;
    if (FAILED(D3DXCreateSprite(m_device, &sprite)))
        return;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // The blend states must follow Begin, which installs its own, and precede End, which draws the
    // batched quad.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_BLENDFACTOR, Grey(n));
    m_device->SetRenderState(D3DRS_SRCBLEND, inverse ? D3DBLEND_INVBLENDFACTOR : D3DBLEND_BLENDFACTOR);
    m_device->SetRenderState(D3DRS_DESTBLEND, inverse ? D3DBLEND_BLENDFACTOR : D3DBLEND_INVBLENDFACTOR);
    const D3DXVECTOR2 offset = CentringOffset(tw, th);
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, offset.x, offset.y, 0);
    DrawTexture(sprite, texture, transform);
    sprite->End();
    sprite->Release();
}

// Must be called after EndScene. The Render methods call it even when they had nothing to draw.
void CImageTransition::Present()
{
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Builds two triangles covering the window, with the origin at one corner, so users shift it by
// half the window before turning it. The caller owns the buffer; null means no device or a failed
// step.
IDirect3DVertexBuffer9* CImageTransition::MakeScreenQuad()
{
    IDirect3DVertexBuffer9* quad = nullptr;
    if (!m_device || FAILED(m_device->CreateVertexBuffer(6 * sizeof(CTexturedVertex), D3DUSAGE_WRITEONLY,
                                                         kTexturedVertexFvf, D3DPOOL_DEFAULT, &quad, nullptr)))
        return nullptr;
    void* data = nullptr;
    if (FAILED(quad->Lock(0, 0, &data, 0)))
    {
        quad->Release();
        return nullptr;
    }
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels; without it the picture blurs. An 800-pixel width runs from -0.5 to 799.5.
    const float c = -0.5f, W = static_cast<float>(Width()), H = static_cast<float>(Height());
    const CTexturedVertex v[6] = {{c, c, 0, 0, 0},         {W + c, c, 0, 1, 0}, {W + c, H + c, 0, 1, 1},
                                  {W + c, H + c, 0, 1, 1}, {c, H + c, 0, 0, 1}, {c, c, 0, 0, 0}};
    std::memcpy(data, v, sizeof v);
    quad->Unlock();
    return quad;
}

// ---- fade ---------------------------------------------------------------------------------------

void CFadeTransition::Render(double frameTime)
{
    if (m_slideA && m_slideB && m_device)
    {
        Clear();
        m_device->BeginScene();
        DrawCentred(m_slideA);
        // Slide B goes over the finished A with the progress as its weight, so the mix is A at 0
        // and B at 255.
        DrawBlended(m_slideB, static_cast<int>(m_progress) & 0xFF);
        m_device->EndScene();
    }
    Present();
    if (m_device)
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // A duration of 2 and a frame time of 0.02 add 2.56 per frame. The cap at 255 matters: 256
    // masked with 0xFF would be 0 and slide A would reappear.
    m_progress = std::min(m_progress + 256.0 / m_duration * frameTime, 255.0);
}

// ---- flip ---------------------------------------------------------------------------------------

CFlipTransition::~CFlipTransition() { ReleaseAndNull(m_quad); }

// The quad takes its size from the window at this moment, so a changed window size needs a new
// call.
void CFlipTransition::SetSlides(const CTextureCache& cache, int index)
{
    ReleaseAndNull(m_quad);
    CImageTransition::SetSlides(cache, index);
    m_quad = MakeScreenQuad();
}

void CFlipTransition::Render(double frameTime)
{
    if (m_slideA && m_slideB && m_device && m_quad)
    {
        Clear();
        m_device->BeginScene();
        // Half a turn is spread over the whole duration, a quarter for each slide. The angle moves
        // only on frames that are drawn.
        m_angle += static_cast<float>(kFloatPi / m_duration * frameTime);
        // The second half climbs from a negative angle and stops at 0, where slide B lies flat.
        if (!m_firstHalf && m_angle > 0)
            m_angle = 0;
        IDirect3DTexture9* shown = m_firstHalf ? m_slideA : m_slideB;
        // Past a quarter turn the quad would show its mirrored back. Taking off half a turn shows
        // B from the front at the matching tilt and keeps the overshoot: 1.60 becomes about -1.54.
        if (m_angle > kFloatHalfPi)
        {
            m_firstHalf = 0;
            m_angle = -(kFloatPi - m_angle);
            shown = m_slideB;
        }
        D3DXMATRIX centre, turn, identity;
        D3DXMatrixTranslation(&centre, -Width() / 2.0f, -Height() / 2.0f, 0);
        if (m_flipVertically)
            D3DXMatrixRotationX(&turn, m_angle);
        else
            D3DXMatrixRotationY(&turn, m_angle);
        // The left matrix applies first, so the quad is centred on the origin before it turns; in
        // the other order it would swing about its corner.
        const D3DXMATRIX world = centre * turn;
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_device->SetTexture(0, shown);
        m_device->SetStreamSource(0, m_quad, 0, sizeof(CTexturedVertex));
        m_device->SetFVF(kTexturedVertexFvf);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        D3DXMatrixIdentity(&identity);
        // Later drawing would inherit the turn if the world matrix were left set. Unbinding the
        // texture also drops the device's reference to it.
        m_device->SetTransform(D3DTS_WORLD, &identity);
        m_device->SetTexture(0, nullptr);
        m_device->EndScene();
    }
    Present();
}

// ---- cube ---------------------------------------------------------------------------------------

CCubeTransition::~CCubeTransition() { ReleaseAndNull(m_box); }

// Builds only the two faces that are ever seen. If the buffer can't be created or locked, m_box
// ends up null and Render skips the drawing.
void CCubeTransition::SetSlides(const CTextureCache& cache, int index)
{
    ReleaseAndNull(m_box);
    CImageTransition::SetSlides(cache, index);
    if (!m_device || FAILED(m_device->CreateVertexBuffer(12 * sizeof(CTexturedVertex), D3DUSAGE_WRITEONLY,
                                                         kTexturedVertexFvf, D3DPOOL_DEFAULT, &m_box, nullptr)))
    {
        m_box = nullptr;
        return;
    }
    void* data = nullptr;
    if (FAILED(m_box->Lock(0, 0, &data, 0)))
    {
        ReleaseAndNull(m_box);
        return;
    }
    const float c = -0.5f, W = static_cast<float>(Width()), H = static_cast<float>(Height());
    // The box is as deep as the window is wide, so a quarter turn puts face B exactly where face A
    // was. Vertices 0 to 5 belong to A and 6 to 11 to B, which the draw calls rely on.
    const CTexturedVertex v[12] = {
        // Face A: the front, at z = c.
        {c, c, c, 0, 0}, {c, H + c, c, 0, 1}, {W + c, H + c, c, 1, 1},
        {W + c, H + c, c, 1, 1}, {W + c, c, c, 1, 0}, {c, c, c, 0, 0},
        // Face B: the right-hand side, from z = c to W + c.
        {W + c, c, c, 0, 0}, {W + c, H + c, c, 0, 1}, {W + c, H + c, W + c, 1, 1},
        {W + c, H + c, W + c, 1, 1}, {W + c, c, W + c, 1, 0}, {W + c, c, c, 0, 0},
    };
    std::memcpy(data, v, sizeof v);
    m_box->Unlock();
}

// Gives the distance that keeps the turning box from coming nearer than its front face was at
// rest. R is half the diagonal of the square base, and the leading edge lies R * cos(angle - 45
// degrees) before the axis. For a width of 800 that is 400 at the start, about 566 halfway and 400
// at the end.
float CCubeTransition::Depth() const
{
    const float W = static_cast<float>(Width());
    const float R = std::sqrt(2 * W * W) / 2;
    return R * std::cos(std::fabs(m_angle - kFloatQuarterPi));
}

void CCubeTransition::Render(double frameTime)
{
    if (m_slideA && m_slideB && m_device && m_box)
    {
        Clear();
        m_device->BeginScene();
        // The box triangles are wound the opposite way from those of MakeScreenQuad, so the
        // culling direction is swapped for them and set back after presenting.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        m_angle = std::min(m_angle + static_cast<float>(kFloatHalfPi / m_duration * frameTime), kFloatHalfPi);
        const float W = static_cast<float>(Width()), H = static_cast<float>(Height());
        D3DXMATRIX centre, turn, push, identity;
        D3DXMatrixTranslation(&centre, -W / 2, -H / 2, -W / 2);
        D3DXMatrixRotationY(&turn, m_angle);
        D3DXMatrixTranslation(&push, 0, 0, Depth());
        // The box is centred on its vertical axis, turned, and only then pushed back; pushing
        // before the turn would make it circle around the viewer's axis.
        const D3DXMATRIX world = centre * turn * push;
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_device->SetStreamSource(0, m_box, 0, sizeof(CTexturedVertex));
        m_device->SetFVF(kTexturedVertexFvf);
        m_device->SetTexture(0, m_slideA);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        m_device->SetTexture(0, m_slideB);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
        D3DXMatrixIdentity(&identity);
        m_device->SetTransform(D3DTS_WORLD, &identity);
        m_device->SetTexture(0, nullptr);
        m_device->EndScene();
    }
    Present();
    if (m_device)
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// ---- rotate and spin ------------------------------------------------------------------------------

void CRotateSpinTransition::Render(double frameTime)
{
    // Each half of the duration covers the full angle and the full change of scale. With a
    // duration of 2, a frame time of 0.05 and a minimum scale of 0.1, the scale changes by 0.05 *
    // 0.9 / 1 = 0.045 per frame.
    const double half = m_duration / 2;
    const double k = m_totalAngle / half * frameTime;
    const double shrink = frameTime * (1 - m_minimumScale) / half;
    if (m_firstHalf)
    {
        m_angle -= k;
        m_scale -= shrink;
        // The angle, not the time, ends the first half, so m_totalAngle must be positive. Angle
        // and scale are snapped to their limits, and slide B unwinds from there to angle 0 and
        // scale 1.
        if (m_angle < -m_totalAngle)
        {
            m_angle = -m_totalAngle;
            m_firstHalf = 0;
            m_scale = m_minimumScale;
        }
    }
    else
    {
        m_angle = std::min(m_angle + k, 0.0);
        m_scale = std::min(m_scale + shrink, 1.0);
    }
    IDirect3DTexture9* picture = m_firstHalf ? m_slideA : m_slideB;
    float tw = 0, th = 0;
    if (m_device && TextureSize(picture, tw, th))
    {
        Clear();
        m_device->BeginScene();
        ID3DXSprite* sprite = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(0);
            const D3DXVECTOR2 centre(std::floor(Width() / 2.0f), std::floor(Height() / 2.0f));
            const D3DXVECTOR2 scaling(static_cast<float>(m_scale), static_cast<float>(m_scale));
            const D3DXVECTOR2 offset = CentringOffset(tw, th);
            D3DXMATRIX transform;
            // Scaling and rotation share the window's middle as their fixed point. Slides are
            // window-sized, so they spin in place.
            D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, &centre, static_cast<float>(m_angle), &offset);
            DrawTexture(sprite, picture, transform);
            sprite->End();
            sprite->Release();
        }
        m_device->EndScene();
    }
    Present();
}

// ---- stretch ------------------------------------------------------------------------------------

void CStretchTransition::Render(double frameTime)
{
    float tw = 0, th = 0;
    if (m_slideA && m_device && TextureSize(m_slideB, tw, th))
    {
        Clear();
        m_device->BeginScene();
        ID3DXSprite* sprite = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(0);
            float aw = 0, ah = 0;
            TextureSize(m_slideA, aw, ah);
            const D3DXVECTOR2 offsetA = CentringOffset(aw, ah);
            D3DXMATRIX transform;
            D3DXMatrixTranslation(&transform, offsetA.x, offsetA.y, 0);
            DrawTexture(sprite, m_slideA, transform);
            // Slide B gains its full width over the duration and stops there. This sits inside the
            // sprite block, so a frame that can't be drawn does not advance it.
            m_width = std::min(m_width + tw / m_duration * frameTime, static_cast<double>(tw));
            const D3DXVECTOR2 centre(std::floor(tw / 2), std::floor(th / 2));
            // The width is cut to whole pixels before it becomes a scale: 300.7 of 800 gives 300 /
            // 800 = 0.375. Height stays at full size, so B opens sideways from its middle line
            // over A.
            const D3DXVECTOR2 scaling(std::trunc(static_cast<float>(m_width)) / tw, 1);
            const D3DXVECTOR2 offsetB = CentringOffset(tw, th);
            D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, nullptr, 0, &offsetB);
            DrawTexture(sprite, m_slideB, transform);
            sprite->End();
            sprite->Release();
        }
        m_device->EndScene();
    }
    Present();
}

// ---- slide --------------------------------------------------------------------------------------

void CSlideTransition::Render(double frameTime)
{
    float tw = 0, th = 0;
    const bool ready = m_slideA && m_slideB && m_device && TextureSize(m_slideA, tw, th);
    if (ready)
    {
        Clear();
        m_device->BeginScene();
        ID3DXSprite* sprite = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(0);
            float bw = 0, bh = 0;
            TextureSize(m_slideB, bw, bh);
            const D3DXVECTOR2 offsetB = CentringOffset(bw, bh);
            D3DXMATRIX transform;
            D3DXMatrixTranslation(&transform, offsetB.x, offsetB.y, 0);
            // B is drawn first and stays still; A goes on top and uncovers it as it moves left.
            DrawTexture(sprite, m_slideB, transform);
            const D3DXVECTOR2 offsetA = CentringOffset(tw, th);
            D3DXMatrixTranslation(&transform, offsetA.x - std::trunc(static_cast<float>(m_offset)), offsetA.y, 0);
            DrawTexture(sprite, m_slideA, transform);
            sprite->End();
            sprite->Release();
        }
        m_device->EndScene();
    }
    Present();
    // The offset grows by one picture width over the duration: 800 pixels, a duration of 2 and a
    // frame time of 0.05 give 20 pixels. When nothing could be drawn the width counts as 0, which
    // also caps the offset at 0, so the movement starts again.
    m_offset = std::min(m_offset + (ready ? tw : 0.0f) / m_duration * frameTime, static_cast<double>(ready ? tw : 0.0f));
}

// ---- Venetian blinds ---------------------------------------------------------------------------------

CVenetianBlindsTransition::~CVenetianBlindsTransition()
{
    ReleaseAndNull(m_mask);
    ReleaseAndNull(m_quad);
}

void CVenetianBlindsTransition::SetSlides(const CTextureCache& cache, int index)
{
    ReleaseAndNull(m_mask);
    ReleaseAndNull(m_quad);
    CImageTransition::SetSlides(cache, index);
    if (!m_device)
        return;
    // A mask file set on the object takes precedence over the shared default. If loading fails,
    // the quad is not built and Render only presents.
    const std::u16string path = m_maskFile.empty() ? VenetianBlindsMaskFile() : m_maskFile;
    if (FAILED(D3DXCreateTextureFromFileW(m_device, path.c_str(), &m_mask)))
    {
        m_mask = nullptr;
        return;
    }
    m_quad = MakeScreenQuad();
}

void CVenetianBlindsTransition::Render(double frameTime)
{
    if (m_slideA && m_slideB && m_device && m_mask && m_quad)
    {
        Clear();
        m_device->BeginScene();
        DrawCentred(m_slideA);
        // The mask pass writes only the stencil: 1 where the mask's alpha is below p.
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        // The threshold rises with the progress, so the opening grows from the lowest mask alphas
        // upwards: at 64 the alphas 0 to 63 pass. It stops at 255 and the test is "less", so mask
        // pixels with alpha 255 stay on A.
        m_device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(m_progress));
        m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Source times zero plus target times one leaves the colours of slide A untouched while
        // the mask is drawn.
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        // Incrementing gives 1 only if the stencil held 0, so this pass depends on a cleared
        // stencil in every frame. Pixels that fail the alpha test never reach the stencil.
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        m_device->SetRenderState(D3DRS_STENCILREF, 1);
        D3DXMATRIX world, identity;
        D3DXMatrixTranslation(&world, -std::floor(Width() / 2.0f), -std::floor(Height() / 2.0f), 0);
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_device->SetTexture(0, m_mask);
        m_device->SetStreamSource(0, m_quad, 0, sizeof(CTexturedVertex));
        m_device->SetFVF(kTexturedVertexFvf);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        D3DXMatrixIdentity(&identity);
        m_device->SetTransform(D3DTS_WORLD, &identity);
        m_device->SetTexture(0, nullptr);
        // The picture pass: B only where the stencil is 1.
        ID3DXSprite* sprite = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            // These states are set after Begin, which installs its own blending, and before End,
            // when the batched slide is really drawn.
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
            m_device->SetRenderState(D3DRS_STENCILREF, 1);
            m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
            m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
            m_device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            D3DXMATRIX transform;
            // Slide B is already a window-sized picture, so it needs no shift.
            D3DXMatrixIdentity(&transform);
            DrawTexture(sprite, m_slideB, transform);
            sprite->End();
            sprite->Release();
        }
        m_device->EndScene();
    }
    Present();
    if (m_device)
    {
        // Resetting happens outside the drawing check, so the device leaves here in the same state
        // whether or not a frame was drawn.
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        // Back to the presenter's stencil states.
        m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_STENCILREF, 1);
    }
    m_progress = std::min(m_progress + 256.0 / m_duration * frameTime, 255.0);
}

// ---- pixelate -----------------------------------------------------------------------------------------

CPixelateTransition::~CPixelateTransition() { ReleasePixelated(); }

void CPixelateTransition::ReleasePixelated()
{
    ReleaseAndNull(m_pixelatedA);
    ReleaseAndNull(m_pixelatedB);
}

// Unlike the base version, this normally keeps the cache's own textures. No reference is added
// here, so they must stay alive as long as Render may draw them. The caption text comes from entry
// 0 alone.
void CPixelateTransition::SetSlides(const CTextureCache& cache, int)
{
    ReleaseSlides();
    ReleasePixelated();
    if (cache.size() < 2)
        return;
    m_sourceA = cache[0].texture;
    m_sourceB = cache[1].texture;
    m_header = cache[0].header;
    m_footer = cache[0].footer;
    m_caption = cache[0].caption;
    if (m_usePanZoomMatrices)
    {
        // A block size of 1 bakes the pan and zoom position at full size. Render then pixelates
        // the baked slides and must not apply the matrices a second time.
        RenderPixelated(m_sourceA, &m_slideA, 0, 1, true);
        RenderPixelated(m_sourceB, &m_slideB, 1, 1, true);
    }
}

// Draws the source reduced by the block size, so that enlarging it again in Render turns each
// remaining pixel into a square. With a block of 8, an 800 by 600 picture shrinks to 100 by 75.
// The block must be at least 1, because its whole part is used as a divisor.
void CPixelateTransition::RenderPixelated(IDirect3DTexture9* source, IDirect3DTexture9** destination, int which,
                                          float block, bool matrices)
{
    *destination = MakeRenderTarget();
    if (!*destination)
        return;
    RenderInto(*destination, [&] {
        Clear();
        m_device->BeginScene();
        float tw = 0, th = 0;
        ID3DXSprite* sprite = nullptr;
        if (TextureSize(source, tw, th) && SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(0);
            m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
            m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_NONE);
            const float k = std::trunc(block);
            float scale = 1.0f / k;
            if (m_fitToScreen)
                scale *= std::min(Width() / tw, Height() / th);
            const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(scale, scale);
            const D3DXVECTOR2 translation(std::fabs(Width() / 2.0f - tw / 2), std::fabs(Height() / 2.0f - th / 2));
            D3DXMATRIX transform;
            D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, nullptr, 0, &translation);
            // The matrix replaces the reduction too, so block has no effect when it is used.
            if (matrices && m_usePanZoomMatrices)
                transform = which == 0 ? m_fromMatrix : m_toMatrix;
            DrawTexture(sprite, source, transform);
            sprite->End();
            sprite->Release();
        }
        m_device->EndScene();
    });
}

void CPixelateTransition::Render(double frameTime)
{
    // The block size changes from frame to frame, so both reduced pictures are made anew. This
    // must happen before BeginScene below, as RenderPixelated opens scenes of its own.
    ReleasePixelated();
    if (m_slideA && m_slideB)
    {
        RenderPixelated(m_slideA, &m_pixelatedA, 0, m_blockSize, false);
        RenderPixelated(m_slideB, &m_pixelatedB, 1, m_blockSize, false);
    }
    else
    {
        RenderPixelated(m_sourceA, &m_pixelatedA, 0, m_blockSize, true);
        RenderPixelated(m_sourceB, &m_pixelatedB, 1, m_blockSize, true);
    }
    if (m_device && m_pixelatedA && m_pixelatedB)
    {
        Clear();
        m_device->BeginScene();
        float tw = 0, th = 0;
        TextureSize(m_pixelatedA, tw, th);
        // Cut to a whole number exactly as in RenderPixelated, so that the enlargement cancels the
        // reduction.
        const float k = std::trunc(m_blockSize);
        const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(k, k);
        D3DXMATRIX enlarge;
        D3DXMatrixTransformation2D(&enlarge, &centre, 0, &scaling, nullptr, 0, nullptr);
        ID3DXSprite* sprite = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(m_device, &sprite)))
        {
            sprite->Begin(0);
            m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
            m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_NONE);
            DrawTexture(sprite, m_pixelatedA, enlarge);
            sprite->End();
            int n = 0;
            // Above 12 the counter sets the weight of B out of 80: 40 gives 255 * 0.5, cut to 127.
            // Up to 12 the direction decides: only A while the blocks grow, only B while they
            // shrink.
            if (m_blendCounter > 12)
                n = static_cast<int>(255 * (1 - (80 - m_blendCounter) / 80.0));
            else
                n = m_growing ? 0 : 255;
            // A separate Begin and End pair keeps the blending off A, which the previous End has
            // already drawn.
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            m_device->SetRenderState(D3DRS_BLENDFACTOR, Grey(n));
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR);
            m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
            m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_NONE);
            float bw = 0, bh = 0;
            TextureSize(m_pixelatedB, bw, bh);
            const D3DXVECTOR2 offset = CentringOffset(bw, bh);
            D3DXMATRIX atB;
            D3DXMatrixTransformation2D(&atB, &centre, 0, &scaling, nullptr, 0, &offset);
            DrawTexture(sprite, m_pixelatedB, atB);
            sprite->End();
            sprite->Release();
        }
        // The text is drawn last, over the enlarged pictures, so it stays sharp instead of being
        // pixelated.
        if (AnyText(m_header, m_footer, m_caption))
            DrawCaptions(m_header, m_footer, m_caption, m_screen);
        m_device->EndScene();
    }
    Present();
    if (m_device)
    {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    // The block size covers 32 in half the duration, up in the first half and down in the second.
    // A duration of 2 and a frame time of 0.05 give a step of 1.6.
    const float step = static_cast<float>(32 / (m_duration * 0.5) * frameTime);
    m_blockSize += m_growing ? step : -step;
    if (m_blockSize > 32)
    {
        m_blockSize = 32;
        m_growing = 0;
    }
    // The lower limit protects the division by the block size in the next frame.
    if (m_blockSize < 1)
        m_blockSize = 1;
    // 0.625 is the share of the duration spent above 12: 20 of 32 steps on the way up and 20 on
    // the way down make 1.25 halves.
    if (m_blockSize > 12)
        m_blendCounter = static_cast<int>(m_blendCounter + frameTime * 80 / (m_duration * 0.625));
}

// The caller owns the new object and must give it slides before rendering. An unknown identifier
// gives null, so the result has to be checked.
CImageTransition* CreateTransition(int identifier)
{
    switch (identifier)
    {
    case kTransitionFade: return new CFadeTransition();
    case kTransitionVenetianBlinds: return new CVenetianBlindsTransition();
    case kTransitionPixelate: return new CPixelateTransition();
    case kTransitionSlide: return new CSlideTransition();
    case kTransitionStretch: return new CStretchTransition();
    // Both flips share one class and differ only in the axis: the vertical one turns about X, the
    // horizontal one about Y.
    case kTransitionFlipVertical:
    case kTransitionFlipHorizontal:
    {
        auto* flip = new CFlipTransition();
        flip->SetFlipVertically(identifier == kTransitionFlipVertical ? 1 : 0);
        return flip;
    }
    case kTransitionRotateSpin: return new CRotateSpinTransition();
    case kTransitionCube: return new CCubeTransition();
    default: return nullptr;
    }
}
