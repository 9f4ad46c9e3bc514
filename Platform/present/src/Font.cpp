// Fonts: text laid out and drawn by the window layer's DrawTextW into a
// coverage picture, which a sprite then blends in the text colour.
#include "Platform/present/D3DX9.h"
#include "Platform/windows/Window.h"
#include "Objects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A GDI font bound to a device. DrawTextW sets up a memory DC with the font and either measures or
// passes on to Draw, which renders white text into a bitmap, turns its brightness into the alpha
// of a temporary texture and draws that through a sprite.
class Font final : public present::Counted<ID3DXFont>
{
public:
    Font(IDirect3DDevice9* device, const LOGFONTW& logFont, const D3DXFONT_DESCW& desc)
        : m_device(device), m_logFont(logFont), m_desc(desc)
    {
        // The font holds a reference to its device until the destructor, which also runs when
        // creating the GDI font failed and therefore tests m_font.
        m_device->AddRef();
        m_font = CreateFontIndirectW(&m_logFont);
    }

    bool Made() const { return m_font != nullptr; }


    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = m_device;
        m_device->AddRef();
        return D3D_OK;
    }
    HRESULT GetDescW(D3DXFONT_DESCW* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = m_desc;
        return D3D_OK;
    }

    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override
    {
        if (!text || !rect || !m_font)
            return 0;
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return 0;
        HGDIOBJ oldFont = SelectObject(dc, m_font);
        INT height = 0;
        // Measuring draws nothing: the caller's rectangle is resized in place, and neither sprite
        // nor colour matters. Otherwise the rectangle is passed as const and stays as it was.
        if (format & DT_CALCRECT)
            height = ::DrawTextW(dc, text, count, rect, format);
        else
            height = Draw(dc, sprite, text, count, *rect, format, color);
        // The old font goes back before the DC is deleted, so m_font is not selected anywhere when
        // the destructor deletes it.
        SelectObject(dc, oldFont);
        DeleteDC(dc);
        return height;
    }

private:
    ~Font() override
    {
        if (m_font)
            DeleteObject(m_font);
        m_device->Release();
    }

    INT Draw(HDC dc, ID3DXSprite* sprite, LPCWSTR text, INT count, const RECT& rect, DWORD format, D3DCOLOR color)
    {
        // Where the text falls: the rectangle, grown by what a measure says
        // spills past it (DT_NOCLIP lets it).
        RECT measured = rect;
        const INT height = ::DrawTextW(dc, text, count, &measured, format | DT_CALCRECT);
        if (height <= 0)
            return height;
        // Grows the area to the right and downwards only. With top 10, bottom 20 and a text height
        // of 30, the bottom becomes 40.
        RECT area = rect;
        area.right = std::max(area.right, measured.right);
        area.bottom = std::max(area.bottom, rect.top + height);
        // Bottom-aligned text spills upwards instead. With top 90, bottom 100 and a height of 30,
        // the top becomes 70.
        if (format & DT_BOTTOM)
            area.top = std::min(area.top, rect.bottom - height);
        // Only what lies on the render target.
        IDirect3DSurface9* target = nullptr;
        D3DSURFACE_DESC desc{};
        if (FAILED(m_device->GetRenderTarget(0, &target)))
            return 0;
        target->GetDesc(&desc);
        target->Release();
        // Clipping to the render target also bounds the bitmap and texture made below, however
        // large the caller's rectangle is.
        RECT drawn{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                   std::min<LONG>(area.right, static_cast<LONG>(desc.Width)),
                   std::min<LONG>(area.bottom, static_cast<LONG>(desc.Height))};
        const int w = drawn.right - drawn.left, h = drawn.bottom - drawn.top;
        // Text wholly outside the target is no failure: the height is returned as if it had been
        // drawn.
        if (w <= 0 || h <= 0)
            return height;

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap)
            return 0;
        // Zero is black, which counts as no coverage further down; the text is drawn in white on
        // top with a transparent background.
        std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        // Moves the text from target to bitmap coordinates. If rect.left is 40, drawn.left is 40
        // too and the text starts at 0; if it is -15, drawn.left is 0 and the text starts at -15,
        // so its cut-off part falls outside the bitmap.
        RECT local = rect;
        OffsetRect(&local, -drawn.left, -drawn.top);
        ::DrawTextW(dc, text, count, &local, format & ~DT_CALCRECT);
        // GDI may batch its drawing, so it must be flushed before the pixels are read directly
        // through bits. That memory lives until the bitmap is deleted at the end.
        GdiFlush();
        SelectObject(dc, oldBitmap);

        // The coverage as alpha, in the text colour.
        IDirect3DTexture9* texture = nullptr;
        if (SUCCEEDED(m_device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, &texture, nullptr)))
        {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
            {
                const unsigned alpha = color >> 24;
                for (int y = 0; y < h; ++y)
                {
                    // At 32 bits per pixel the bitmap rows have no padding, so a row is exactly w
                    // pixels. The texture's rows are stepped by its Pitch, which is in bytes and
                    // may be larger.
                    const auto* from = static_cast<const std::uint32_t*>(bits) + static_cast<size_t>(y) * w;
                    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                                static_cast<size_t>(y) * locked.Pitch);
                    for (int x = 0; x < w; ++x)
                    {
                        const std::uint32_t p = from[x];
                        // Averages the three channels, rounded to nearest, since antialiasing may
                        // give them different values. White gives (765 + 1) / 3 = 255.
                        const unsigned coverage = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) + 1) / 3;
                        // Scales the coverage by the alpha of the text colour, rounded: coverage
                        // 128 with alpha 128 gives (16384 + 127) / 255 = 64. The colour channels
                        // are not multiplied by alpha.
                        to[x] = (((coverage * alpha + 127) / 255) << 24) | (color & 0x00FFFFFFu);
                    }
                }
                texture->UnlockRect(0);
                ID3DXSprite* own = nullptr;
                ID3DXSprite* use = sprite;
                // Without a caller's sprite, a temporary one is made, with its own Begin and End
                // around the draw. A sprite passed in gets neither here, so its Begin and End are
                // left to the caller.
                if (!use && SUCCEEDED(D3DXCreateSprite(m_device, &own)))
                {
                    use = own;
                    own->Begin(D3DXSPRITE_ALPHABLEND);
                }
                if (use)
                {
                    D3DXMATRIX kept, at;
                    // The sprite's transform is replaced, not combined, so the text lands at the
                    // rectangle's place on the target whatever the caller had set. It is put back
                    // afterwards for the caller's further draws.
                    use->GetTransform(&kept);
                    D3DXMatrixTranslation(&at, static_cast<float>(drawn.left), static_cast<float>(drawn.top), 0);
                    use->SetTransform(&at);
                    use->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
                    use->SetTransform(&kept);
                }
                if (own)
                {
                    own->End();
                    own->Release();
                }
            }
            texture->Release();
        }
        DeleteObject(bitmap);
        return height;
    }

    IDirect3DDevice9* m_device;
    LOGFONTW m_logFont;
    D3DXFONT_DESCW m_desc;
    HFONT m_font = nullptr;
};

} // namespace

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCWSTR faceName, ID3DXFont** font)
{
    if (!device || !font)
        return D3DERR_INVALIDCALL;
    *font = nullptr;
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = static_cast<LONG>(width);
    lf.lfWeight = static_cast<LONG>(weight);
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outputPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
    {
        size_t i = 0;
        // Copies at most LF_FACESIZE - 1 characters, leaving room for the terminating zero; longer
        // names are cut. With a null faceName the name stays empty.
        for (; i + 1 < LF_FACESIZE && faceName[i]; ++i)
            lf.lfFaceName[i] = faceName[i];
        lf.lfFaceName[i] = 0;
    }
    D3DXFONT_DESCW desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    // The description takes these values from lf, so it reports them as narrowed to a byte, just
    // as the GDI font was asked for.
    desc.CharSet = lf.lfCharSet;
    desc.OutputPrecision = lf.lfOutPrecision;
    desc.Quality = lf.lfQuality;
    desc.PitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(desc.FaceName, lf.lfFaceName, sizeof desc.FaceName);
    auto* made = new Font(device, lf, desc);
    if (!made->Made())
    {
        // Release also gives back the device reference taken in the constructor; the caller's
        // pointer stays null.
        made->Release();
        return D3DERR_INVALIDCALL;
    }
    *font = made;
    return D3D_OK;
}
