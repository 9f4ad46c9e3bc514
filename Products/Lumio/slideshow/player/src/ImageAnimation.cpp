/*
 * Draws slides with Direct3D 9 as a single picture, a pan and zoom, two or four pictures side by
 * side, or a collage of rotated framed pictures. The base class holds the screen rectangle, the
 * caption fonts and styles and the drawing helpers the displays share. SetSlides picks textures
 * and texts from the cache, Draw renders one scene from them, and Render calls Draw and presents
 * the result. The screen rectangle must be set before SetSlides for pan and zoom and for the
 * collage, which work out their transforms there. SetTextProperties needs the device, or no
 * captions appear.
 */
#include "Products/Lumio/slideshow/player/ImageAnimation.h"

#include "AnimationSupport.h"

#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace slideshow;

namespace
{

// DrawTextW formats of the captions.
constexpr DWORD kMeasureTop = DT_CALCRECT | DT_NOCLIP | DT_WORDBREAK;          // 0x510
constexpr DWORD kMeasureBottom = DT_CALCRECT | DT_NOCLIP | DT_WORDBREAK | DT_BOTTOM; // 0x518
constexpr DWORD kDrawTop = DT_NOCLIP | DT_WORDBREAK;                           // 0x110
constexpr DWORD kDrawBottom = DT_NOCLIP | DT_WORDBREAK | DT_BOTTOM;            // 0x118
constexpr int kCaptionInset = 8; // pixels between a caption and the edge (or the header)
// DrawCaptionBox divides by 16.0f to stretch this texture, so the two must change together.
constexpr int kBoxTextureSize = 16;

// COLORREF keeps red in the lowest byte and D3DCOLOR keeps blue there, so the channels are swapped
// round and full alpha is added: RGB(255, 128, 0) becomes 0xFFFF8000.
D3DCOLOR Opaque(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }





} // namespace

// ---- the base ---------------------------------------------------------------------

CImageAnimation::~CImageAnimation() { ReleaseFonts(); }

// The base draws nothing and reports 0; the displays return 1 for a scene they have drawn.
int CImageAnimation::Draw(double) { return 0; }

void CImageAnimation::SetScreenRect(int left, int top, int right, int bottom)
{
    // The halves are floats, so an odd width keeps its half pixel: 1365 gives 682.5.
    m_screen = {left, top, right, bottom};
    m_halfWidth = static_cast<float>(right - left) / 2.0f;
    m_halfHeight = static_cast<float>(bottom - top) / 2.0f;
}

// The box texture goes together with the fonts, since SetTextProperties makes them all anew.
void CImageAnimation::ReleaseFonts()
{
    ReleaseAndNull(m_headerFont);
    ReleaseAndNull(m_footerFont);
    ReleaseAndNull(m_captionFont);
    ReleaseAndNull(m_boxTexture);
}

void CImageAnimation::SetTextProperties(const CTextProperties& header, const CTextProperties& footer,
                                        const CTextProperties& caption)
{
    // The old objects must go first, because the calls below overwrite the pointers. Without a
    // device only the styles are stored, and the method has to be called again once there is one.
    ReleaseFonts();
    m_headerStyle = header;
    m_footerStyle = footer;
    m_captionStyle = caption;
    if (!m_device)
        return;
    // A font that cannot be made stays null, and PlaceCaption then leaves out just that caption.
    auto make = [this](const CTextProperties& style, ID3DXFont*& font) {
        const LOGFONTW& f = style.font;
        if (FAILED(D3DXCreateFontW(m_device, f.lfHeight, static_cast<UINT>(f.lfWidth), static_cast<UINT>(f.lfWeight),
                                   /*mipLevels=*/1, f.lfItalic, f.lfCharSet, f.lfOutPrecision, f.lfQuality,
                                   f.lfPitchAndFamily, f.lfFaceName, &font)))
            font = nullptr;
    };
    make(m_headerStyle, m_headerFont);
    make(m_footerStyle, m_footerFont);
    make(m_captionStyle, m_captionFont);
    // A texture in the default pool can be locked only if it is dynamic, and the fill below needs
    // the lock.
    if (FAILED(D3DXCreateTexture(m_device, kBoxTextureSize, kBoxTextureSize, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                 D3DPOOL_DEFAULT, &m_boxTexture)))
    {
        m_boxTexture = nullptr;
        return;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(m_boxTexture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
    {
        for (int y = 0; y < kBoxTextureSize; ++y)
        {
            // Rows are stepped by Pitch, which the driver may make larger than the 64 bytes that
            // 16 pixels take.
            auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            for (int x = 0; x < kBoxTextureSize; ++x)
            {
                // All texels are white because the sprite multiplies them by a colour: white
                // yields exactly that colour, so one texture serves for every box.
                row[x * 4 + 0] = 255; // blue
                row[x * 4 + 1] = 255; // green
                row[x * 4 + 2] = 255; // red
                // The X8 format ignores this byte.
                row[x * 4 + 3] = 0;
            }
        }
        m_boxTexture->UnlockRect(0);
    }
}

D3DCOLOR CImageAnimation::BackgroundColour() const { return Opaque(m_backgroundColor); }

// Does not check m_device; each Draw does so before calling.
void CImageAnimation::Clear()
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, BackgroundColour(), 0.0f, 0);
}

D3DXVECTOR2 CImageAnimation::CentringOffset(float tw, float th) const
{
    // Gives the top left corner that centres an unscaled texture, rounded down to whole pixels: a
    // texture 501 wide on a screen 1920 wide gives 960 - 250.5 = 709.5, so 709.
    return D3DXVECTOR2(std::floor(std::fabs(Width() / 2.0f - tw / 2.0f)),
                       std::floor(std::fabs(Height() / 2.0f - th / 2.0f)));
}

void CImageAnimation::PlacePicture(IDirect3DTexture9* texture)
{
    float tw = 0, th = 0;
    if (!TextureSize(texture, tw, th))
        return;
    // Scaling about the texture's own centre leaves that centre in place, so the offset for the
    // unscaled size also suits the scaled one.
    const D3DXVECTOR2 centre(tw / 2, th / 2);
    // The smaller ratio keeps the whole picture visible. A picture of 800 by 600 on 1920 by 1080
    // has the ratios 2.4 and 1.8, so it is shown at 1440 by 1080 with bars at the sides.
    const float f = std::min(Width() / tw, Height() / th);
    const D3DXVECTOR2 scaling = m_fitToScreen ? D3DXVECTOR2(f, f) : D3DXVECTOR2(1, 1);
    const D3DXVECTOR2 offset = CentringOffset(tw, th);
    D3DXMATRIX transform;
    D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, nullptr, 0, &offset);
    DrawWithSprite(m_device, texture, transform);
}

void CImageAnimation::DrawCaptionBox(const RECT& r, D3DCOLOR border, D3DCOLOR fill)
{
    if (!m_boxTexture)
        return;
    ID3DXSprite* sprite = nullptr;
    if (FAILED(D3DXCreateSprite(m_device, &sprite)))
        return;
    sprite->Begin(0);
    struct Layer
    {
        float x, y, w, h;
        D3DCOLOR colour;
    };
    // The border is drawn first and the fill covers all but one pixel of it on each side. For a
    // rectangle from (100, 50) to (200, 70) the border starts at (98, 48) and measures 105 by 24,
    // the fill starts at (99, 49) and measures 103 by 22. Dividing by 16 turns these sizes into
    // scale factors for the texture.
    const Layer layers[2] = {
        {static_cast<float>(r.left - 2), static_cast<float>(r.top - 2), (r.right - r.left + 5) / 16.0f,
         (r.bottom - r.top + 4) / 16.0f, border},
        {static_cast<float>(r.left - 1), static_cast<float>(r.top - 1), (r.right - r.left + 3) / 16.0f,
         (r.bottom - r.top + 2) / 16.0f, fill},
    };
    for (const Layer& layer : layers)
    {
        const D3DXVECTOR2 scaling(layer.w, layer.h), translation(layer.x, layer.y);
        D3DXMATRIX transform;
        D3DXMatrixTransformation2D(&transform, nullptr, 0, &scaling, nullptr, 0, &translation);
        sprite->SetTransform(&transform);
        sprite->Draw(m_boxTexture, nullptr, nullptr, nullptr, layer.colour);
        // Each layer is drawn before the next goes over it.
        sprite->Flush();
    }
    sprite->End();
    sprite->Release();
}

// Measures the text, works out its rectangle from the placement and alignment, then draws the
// optional box and the text over it. Returns the rectangle used, which is empty if there is no
// font or no text, so that DrawCaptions can keep the next text clear of it.
RECT CImageAnimation::PlaceCaption(ID3DXFont* font, const CTextProperties& style, const std::u16string& text,
                                   const RECT& placement, bool footer, const RECT* above)
{
    RECT target{0, 0, 0, 0};
    if (!font || text.empty())
        return target;
    // The alignment serves twice: its bits go to DrawTextW as format flags, and the switch below
    // uses it to place the rectangle.
    const DWORD alignment = static_cast<DWORD>(style.alignment);
    const int inset = footer ? 5 : 10;
    RECT measured{m_screen.left + inset, m_screen.top + (footer ? 5 : 0), m_screen.right - inset,
                  m_screen.bottom - (footer ? 5 : 0)};
    // With DT_CALCRECT nothing is drawn; the call only fits the rectangle to the wrapped text, and
    // just its width and height are used afterwards.
    font->DrawTextW(nullptr, text.c_str(), -1, &measured, (footer ? kMeasureBottom : kMeasureTop) | alignment, 0);
    const LONG w = measured.right - measured.left, h = measured.bottom - measured.top;
    const LONG L = placement.left, T = placement.top, R = placement.right, B = placement.bottom;
    if (footer)
    {
        // A footer grows upwards from the bottom edge: with a bottom of 1080 and a height of 40 it
        // covers 1032 to 1072. Headers and captions grow downwards from the top, here from 8 to
        // 48.
        target.bottom = B - kCaptionInset;
        target.top = B - kCaptionInset - h;
    }
    else
    {
        target.top = T + kCaptionInset;
        target.bottom = T + kCaptionInset + h;
    }
    switch (style.alignment)
    {
    case kCaptionLeft:
        target.left = L + kCaptionInset;
        target.right = L + kCaptionInset + w;
        break;
    case kCaptionCentred:
        target.left = L + (R - L) / 2 - w / 2;
        target.right = target.left + w;
        break;
    case kCaptionRight:
        target.left = R - w - kCaptionInset;
        target.right = R - kCaptionInset;
        break;
    default:
        // Any other alignment value takes the full screen width instead of the placement's.
        target.left = m_screen.left;
        target.right = m_screen.right;
        break;
    }
    if (above && !IsRectEmpty(above))
    {
        RECT overlap{};
        // Only a real overlap moves the text down, so a header on the left and a caption on the
        // right can share a line. Under a header that ends at 48, a caption of height 40 moves to
        // 56 to 96.
        if (IntersectRect(&overlap, above, &target))
        {
            target.top = above->bottom + kCaptionInset;
            target.bottom = target.top + h;
        }
    }
    const D3DCOLOR textColour = Opaque(style.fontColor);
    // The box has to be drawn before the text, which would otherwise be covered. Its border takes
    // the text colour.
    if (style.drawBackground)
        DrawCaptionBox(target, textColour, Opaque(style.backgroundColor));
    // DrawTextW gets a copy, so the rectangle returned is the one worked out above.
    RECT drawn = target;
    font->DrawTextW(nullptr, text.c_str(), -1, &drawn, (footer ? kDrawBottom : kDrawTop) | alignment, textColour);
    return target;
}

void CImageAnimation::DrawCaptions(const std::u16string& header, const std::u16string& footer,
                                   const std::u16string& caption, const RECT& placement)
{
    // The header must be placed first because the caption gives way to its rectangle. The footer
    // is not compared with either.
    const RECT headerArea = PlaceCaption(m_headerFont, m_headerStyle, header, placement, false, nullptr);
    PlaceCaption(m_captionFont, m_captionStyle, caption, placement, false, &headerArea);
    PlaceCaption(m_footerFont, m_footerStyle, footer, placement, true, nullptr);
}

// ---- one picture ------------------------------------------------------------------------

void CDisplayImage::Render(double frameTime)
{
    // Draw only fills the back buffer; Present brings it to the screen, and is called even when
    // Draw had nothing to draw.
    Draw(frameTime);
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CDisplayImage::SetSlides(const CTextureCache& cache, int index)
{
    // An index outside the cache keeps the slide that was set before.
    if (index >= 0 && static_cast<size_t>(index) < cache.size())
    {
        m_texture = cache[index].texture;
        m_header = cache[index].header;
        m_footer = cache[index].footer;
        m_caption = cache[index].caption;
    }
}

int CDisplayImage::Draw(double)
{
    // Returns before Clear, so without a texture the back buffer is left as it was.
    if (!m_texture || !m_device)
        return 0;
    Clear();
    m_device->BeginScene();
    PlacePicture(m_texture);
    if (AnyText(m_header, m_footer, m_caption))
        DrawCaptions(m_header, m_footer, m_caption, m_screen);
    m_device->EndScene();
    return 1;
}

// ---- pan and zoom ---------------------------------------------------------------------------

CPanAndZoomDisplay::CPanAndZoomDisplay()
{
    // D3DXMATRIX does not initialise itself, and Draw multiplies by the base transform even if
    // SetSlides never computed one.
    D3DXMatrixIdentity(&m_currentTransform);
    D3DXMatrixIdentity(&m_baseTransform);
}

void CPanAndZoomDisplay::Render(double frameTime)
{
    Draw(frameTime);
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CPanAndZoomDisplay::SetPanZoomRects(float startTop, float startLeft, float startBottom, float startRight,
                                         float endTop, float endLeft, float endBottom, float endRight)
{
    // The arguments run top, left, bottom, right, unlike those of SetScreenRect, which begin with
    // left. Resetting m_current starts the movement again.
    m_start = {startTop, startLeft, startBottom, startRight};
    m_current = m_start;
    m_end = {endTop, endLeft, endBottom, endRight};
}

void CPanAndZoomDisplay::SetSlides(const CTextureCache& cache, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < cache.size())
    {
        m_texture = cache[index].texture;
        m_header = cache[index].header;
        m_footer = cache[index].footer;
        m_caption = cache[index].caption;
    }
    float tw = 0, th = 0;
    if (TextureSize(m_texture, tw, th))
    {
        // The picture's height fills the screen.
        const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(Height() / th, Height() / th);
        // Worked out from the screen size of this moment, so a change of screen rectangle needs
        // another SetSlides.
        const D3DXVECTOR2 offset = CentringOffset(tw, th);
        D3DXMatrixTransformation2D(&m_baseTransform, &centre, 0, &scaling, nullptr, 0, &offset);
    }
}

int CPanAndZoomDisplay::Draw(double frameTime)
{
    if (!m_texture || !m_device)
        return 0;
    Clear();
    m_device->BeginScene();
    // frameTime is the time since the last call, not since the start, as each call adds its share
    // to m_current. With a duration of 4 and steps of 0.04, k is 0.01 and the end is reached after
    // 100 calls. m_duration must not be zero, and the caller has to end the slide on time, since
    // m_current is not held at m_end.
    const float k = static_cast<float>(frameTime / m_duration);
    m_current.top += (m_end.top - m_start.top) * k;
    m_current.left += (m_end.left - m_start.left) * k;
    m_current.bottom += (m_end.bottom - m_start.bottom) * k;
    m_current.right += (m_end.right - m_start.right) * k;
    // The larger ratio makes the scaled rectangle at least as large as the screen in both
    // directions: 960 by 600 on 1920 by 1080 gives 2.0 and 1.8, so s is 2 and the rectangle grows
    // to 1920 by 1200.
    const float s = std::max(Width() / (m_current.right - m_current.left),
                             Height() / (m_current.bottom - m_current.top));
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, s, s, 0);
    D3DXMatrixTranslation(&move, -m_current.left, -m_current.top, 0);
    // D3DX matrices apply from left to right: first the base transform, then the zoom, then the
    // shift, which is therefore not enlarged by s.
    m_currentTransform = m_baseTransform * (scale * move);
    DrawWithSprite(m_device, m_texture, m_currentTransform);
    if (AnyText(m_header, m_footer, m_caption))
        DrawCaptions(m_header, m_footer, m_caption, m_screen);
    m_device->EndScene();
    return 1;
}

// ---- two and four pictures ------------------------------------------------------------------

void CMultiImageDisplay::Render(double frameTime)
{
    Draw(frameTime);
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CMultiImageDisplay::SetSlides(const CTextureCache& cache, int index)
{
    // Cleared first, so that the early returns below leave no picture of the previous set behind.
    for (CTextureCacheEntry& cell : m_cells)
        cell = CTextureCacheEntry{};
    if (cache.empty())
        return;
    const int n = static_cast<int>(cache.size());
    const int a = std::max(index, 0);
    if (m_cellCount == 2)
    {
        // A position past the end becomes 0: with five entries and index 4, the pair is 4 and 0.
        // The tag of the first entry, counted from 1, says which half it belongs in, and its
        // partner takes the other. Any other tag leaves both cells empty.
        const int i = a > n - 1 ? 0 : a;
        const int j = a + 1 > n - 1 ? 0 : a + 1;
        if (cache[i].tag == 1)
        {
            m_cells[0] = cache[i];
            m_cells[1] = cache[j];
        }
        else if (cache[i].tag == 2)
        {
            m_cells[1] = cache[i];
            m_cells[0] = cache[j];
        }
        return;
    }
    if (m_cellCount != 4)
        return;
    // Four positions from a on; the first past the end becomes 0, and so does every later one.
    int indices[4];
    // With five entries and a = 3 the positions are 3, 4, 0, 0.
    bool wrapped = false;
    for (int k = 0; k < 4; ++k)
    {
        int at = a + k;
        if (wrapped || at > n - 1)
        {
            at = 0;
            wrapped = true;
        }
        indices[k] = at;
    }
    const int t = cache[indices[0]].tag;
    if (t < 1 || t > 4)
        return;
    // The first entry goes to the cell its tag names and the others follow round the grid: with
    // tag 3 the four entries fill cells 2, 3, 0 and 1 of the array.
    for (int k = 0; k < 4; ++k)
        m_cells[(t - 1 + k) % 4] = cache[indices[k]];
}

// Other cell counts draw nothing, just as SetSlides leaves their cells empty.
int CMultiImageDisplay::Draw(double)
{
    if (m_cellCount == 4)
        return DrawGrid();
    if (m_cellCount == 2)
        return DrawSideBySide();
    return 0;
}

void CMultiImageDisplay::DrawCell(const CTextureCacheEntry& cell, const D3DXMATRIX& transform, const RECT& captions)
{
    DrawWithSprite(m_device, cell.texture, transform);
    if (AnyText(cell.header, cell.footer, cell.caption))
        DrawCaptions(cell.header, cell.footer, cell.caption, captions);
}

int CMultiImageDisplay::DrawSideBySide()
{
    if (!m_device)
        return 1;
    Clear();
    m_device->BeginScene();
    const float m = Margin(), g = Gap(), hw = m_halfWidth, hh = m_halfHeight;
    const float W = static_cast<float>(Width()), H = static_cast<float>(Height());
    const LONG hwi = static_cast<LONG>(hw);
    for (int c = 1; c <= 2; ++c)
    {
        const CTextureCacheEntry& cell = m_cells[c - 1];
        // The pictures can appear one after the other: the left one from a count of 1, the right
        // one only at exactly 2.
        const bool shown = c == 1 ? m_shownCount > 0 : m_shownCount == 2;
        float tw = 0, th = 0;
        if (!shown || !TextureSize(cell.texture, tw, th))
            continue;
        // Each picture has to fit half the width less the gap, and the full height less both
        // margins.
        const float s = std::min((hw - g) / tw, (H - 2 * m) / th);
        // With a margin of 20, a gap of 30 and a width of 1920, each cell is 930 wide and the
        // centres lie at 485 and 1435.
        const float cx = c == 1 ? m + (hw - g) / 2 : hw + m / 2 + (hw - g) / 2;
        const float y = c == 1 ? std::floor(std::fabs(hh - th * s / 2)) : hh - th * s / 2;
        // No scaling centre is given below, so the picture grows from its top left corner and the
        // translation has to subtract half the scaled size, unlike in PlacePicture.
        const D3DXVECTOR2 scaling(s, s), translation(cx - tw * s / 2, y);
        D3DXMATRIX transform;
        D3DXMatrixTransformation2D(&transform, nullptr, 0, &scaling, nullptr, 0, &translation);
        // Captions are laid out in the whole half of the screen, without margin or gap.
        const RECT captions = c == 1 ? RECT{0, 0, hwi, static_cast<LONG>(H)}
                                     : RECT{hwi, 0, static_cast<LONG>(W), static_cast<LONG>(H)};
        DrawCell(cell, transform, captions);
    }
    m_device->EndScene();
    return 1;
}

int CMultiImageDisplay::DrawGrid()
{
    if (!m_device)
        return 1;
    Clear();
    m_device->BeginScene();
    const float m = Margin(), g = Gap(), hw = m_halfWidth, hh = m_halfHeight;
    const LONG W = Width(), H = Height(), hwi = static_cast<LONG>(hw), hhi = static_cast<LONG>(hh);
    for (int c = 1; c <= 4; ++c)
    {
        const CTextureCacheEntry& cell = m_cells[c - 1];
        float tw = 0, th = 0;
        // Cells fill in the order top left, top right, bottom left, bottom right as m_shownCount
        // rises.
        if (m_shownCount < c || !TextureSize(cell.texture, tw, th))
            continue;
        const bool left = c == 1 || c == 3, top = c <= 2;
        const float cx = left ? m + (hw - g) / 2 : hw + m / 2 + (hw - g) / 2;
        // With a height of 1080, a margin of 20 and a gap of 30, the rows are 510 high and centred
        // at 275 and 805.
        const float cy = top ? m + (hh - g) / 2 : hh + m / 2 + (hh - g) / 2;
        const float s = std::min((hw - g) / tw, (hh - g) / th);
        const D3DXVECTOR2 scaling(s, s), translation(cx - tw * s / 2, cy - th * s / 2);
        D3DXMATRIX transform;
        D3DXMatrixTransformation2D(&transform, nullptr, 0, &scaling, nullptr, 0, &translation);
        // Each cell's captions get its full quarter of the screen: on 1920 by 1080, cell 4 has
        // 960, 540, 1920, 1080.
        const RECT captions{left ? 0 : hwi, top ? 0 : hhi, left ? hwi : W, top ? hhi : H};
        DrawCell(cell, transform, captions);
    }
    m_device->EndScene();
    return 1;
}

// ---- collage ------------------------------------------------------------------------------------

CCollageDisplay::CCollageDisplay()
{
    // The matrices start as identity because SetSlides fills them only for pictures that have
    // parameters and a size.
    D3DXMatrixIdentity(&m_identity);
    for (int i = 0; i < 4; ++i)
    {
        D3DXMatrixIdentity(&m_pictureTransforms[i]);
        D3DXMatrixIdentity(&m_frameTransforms[i]);
    }
}

// Only the frame quad is released here; the texture pointers are borrowed from the cache.
CCollageDisplay::~CCollageDisplay() { ReleaseAndNull(m_frameQuad); }

void CCollageDisplay::Render(double frameTime)
{
    Draw(frameTime);
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Computes two matching transforms, one for the picture as a sprite and one for the frame quad
// behind it. Both turn by the same angle about the same point, so the frame stays aligned with its
// picture. The picture's position counts from the top left of the screen, the frame's from the
// middle, hence the extra half width and height in its translation.
void CCollageDisplay::CellTransforms(int cell, float tw, float th, float size, float angle, float width, float height,
                                     D3DXMATRIX* picture, D3DXMATRIX* frame)
{
    // The size is a share of the screen, and the smaller ratio keeps the picture within it: 0.5 on
    // 1920 by 1080 with a texture of 800 by 600 gives 0.9 and 1.2, so the picture measures 720 by
    // 540.
    const float s = std::min(height * size / th, width * size / tw);
    // The frame is larger than the picture by this much in total: 28.8 at a width of 1920, so 14.4
    // shows on each side.
    const float e = width * 0.015f;
    const float hw = width / 2, hh = height / 2;
    const float cx = cell % 2 == 0 ? hw / 2 : hw + hw / 2;
    const float cy = cell < 2 ? hh / 2 : hh + hh / 2;
    const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(s, s), translation(cx - tw / 2, cy - th / 2);
    D3DXMatrixTransformation2D(picture, &centre, 0, &scaling, &centre, angle, &translation);
    // 128 and 64 are the side and the middle of the quad built by MakeFrameQuad and must change
    // with it.
    const D3DXVECTOR2 frameCentre(64, 64), frameScaling((tw * s + e) / 128, (th * s + e) / 128),
        frameTranslation(cx - 64 - width / 2, cy - 64 - height / 2);
    D3DXMatrixTransformation2D(frame, &frameCentre, 0, &frameScaling, &frameCentre, angle, &frameTranslation);
}

// Builds a square from two triangles. The caller owns the buffer returned; null means that there
// is no device or that a step failed. The half pixel taken off each corner matches Direct3D 9,
// where pixel centres lie on whole coordinates.
IDirect3DVertexBuffer9* CCollageDisplay::MakeFrameQuad(IDirect3DDevice9* device, COLORREF background)
{
    IDirect3DVertexBuffer9* quad = nullptr;
    if (!device || FAILED(device->CreateVertexBuffer(6 * sizeof(CFrameVertex), D3DUSAGE_WRITEONLY, kFrameVertexFvf,
                                                     D3DPOOL_DEFAULT, &quad, nullptr)))
        return nullptr;
    void* data = nullptr;
    if (FAILED(quad->Lock(0, 0, &data, 0)))
    {
        quad->Release();
        return nullptr;
    }
    // The frame is black on a pure white background, where a white one would not show, and white
    // on any other.
    const D3DCOLOR c = background == RGB(255, 255, 255) ? 0xFF000000u : 0xFFFFFFFFu;
    const CFrameVertex v[6] = {{-0.5f, -0.5f, -0.5f, c, 0, 0},   {-0.5f, 127.5f, -0.5f, c, 0, 1},
                               {127.5f, 127.5f, -0.5f, c, 1, 1}, {127.5f, 127.5f, -0.5f, c, 1, 1},
                               {127.5f, -0.5f, -0.5f, c, 1, 0},  {-0.5f, -0.5f, -0.5f, c, 0, 0}};
    std::memcpy(data, v, sizeof v);
    quad->Unlock();
    return quad;
}

void CCollageDisplay::SetSlides(const CTextureCache& cache, int)
{
    // Made anew on each call, since its colour depends on the background. The index is not used:
    // the collage always starts at the first cache entry.
    ReleaseAndNull(m_frameQuad);
    for (auto*& t : m_textures)
        t = nullptr;
    const int n = static_cast<int>(cache.size());
    if (n > 0)
    {
        bool wrapped = false;
        for (int j = 0; j < 4; ++j)
        {
            // Once past the end, this and all later places take entry 0: two entries give 0, 1, 0,
            // 0.
            int at = j;
            if (wrapped || at > n - 1)
            {
                at = 0;
                wrapped = true;
            }
            m_textures[j] = cache[at].texture;
            float tw = 0, th = 0;
            // Uses the end size and angle, so the pictures are drawn at rest in their final
            // places.
            if (m_parameters && TextureSize(m_textures[j], tw, th))
                CellTransforms(j, tw, th, m_parameters[j].endSize, m_parameters[j].endAngle,
                               static_cast<float>(Width()), static_cast<float>(Height()), &m_pictureTransforms[j],
                               &m_frameTransforms[j]);
            // The texts shown belong to the picture placed last: with a count of 3, the third.
            if (j + 1 == m_placedCount)
            {
                m_header = cache[at].header;
                m_footer = cache[at].footer;
                m_caption = cache[at].caption;
            }
        }
    }
    m_frameQuad = MakeFrameQuad(m_device, m_backgroundColor);
}

int CCollageDisplay::Draw(double)
{
    if (!m_device || !m_frameQuad)
        return 0;
    Clear();
    m_device->BeginScene();
    // Seen with y running down, the quad's corners go counter-clockwise, which the default mode
    // D3DCULL_CCW would discard. The default is restored at the end.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // The frames show in their vertex colour.
    m_device->SetTexture(0, nullptr);
    // Each frame is followed at once by its picture, so later pairs lie over earlier ones.
    for (int i = 0; i < 4 && i < m_placedCount; ++i)
    {
        if (!m_textures[i])
            continue;
        m_device->SetTransform(D3DTS_WORLD, &m_frameTransforms[i]);
        // Set for each frame again, so the loop does not depend on what DrawWithSprite leaves in
        // the device.
        m_device->SetStreamSource(0, m_frameQuad, 0, sizeof(CFrameVertex));
        m_device->SetFVF(kFrameVertexFvf);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        // Keeps the frame's placement from acting on what is drawn next.
        m_device->SetTransform(D3DTS_WORLD, &m_identity);
        DrawWithSprite(m_device, m_textures[i], m_pictureTransforms[i]);
    }
    if (AnyText(m_header, m_footer, m_caption))
        DrawCaptions(m_header, m_footer, m_caption, m_screen);
    m_device->EndScene();
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    return 1;
}
