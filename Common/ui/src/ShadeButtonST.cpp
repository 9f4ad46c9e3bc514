// The shaded button's generated faces.

#include "Common/ui/ShadeButtonST.h"

#include "Platform/win32/Random.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr int kRandomRange = 32767;
constexpr int kMetalScratches = 200;
constexpr int kMetalShadeRoom = 40;
constexpr int kMaxHardBumpEdge = 16;

int Cube(int t) { return ((t * t * t) / 128) / 128; }

// The grain of the patterns, -g .. g (0 without granularity).
struct Grain
{
    int g;
    int R;
    int Noise() const
    {
        const int n = win32::Rand() / (kRandomRange / R) - g;
        return std::clamp(n, -g, g);
    }
    int Raw() const { return win32::Rand() / (kRandomRange / R); }
};
} // namespace

void CShadeButtonST::SetShade(int shadeType, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color)
{
    CRect window;
    GetWindowRect(&window);
    const int W = window.Width(), H = window.Height();
    if (W <= 0 || H <= 0 || !m_normalFace.Create(static_cast<DWORD>(W), static_cast<DWORD>(H), 8))
        return;

    // The ramp: shadow to face over 0..128, face to highlight over 128..255.
    const COLORREF lo = GetSysColor(COLOR_BTNSHADOW), mid = GetSysColor(COLOR_BTNFACE), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    auto mix = [](COLORREF a, COLORREF b, int wa, int wb) {
        return RGB((GetRValue(a) * wa + GetRValue(b) * wb) / 128, (GetGValue(a) * wa + GetGValue(b) * wb) / 128,
                   (GetBValue(a) * wa + GetBValue(b) * wb) / 128);
    };
    for (int i = 0; i <= 128; ++i)
    {
        const COLORREF c = mix(mid, lo, i, 128 - i);
        m_normalFace.SetPaletteIndex(static_cast<BYTE>(i), GetRValue(c), GetGValue(c), GetBValue(c));
    }
    for (int v = 1; v <= 128; ++v)
    {
        const COLORREF c = mix(hi, mid, v, 128 - v);
        m_normalFace.SetPaletteIndex(static_cast<BYTE>(127 + v), GetRValue(c), GetGValue(c), GetBValue(c));
    }
    m_normalFace.BlendPalette(color, std::min<DWORD>(coloring, 100));

    BYTE* bits = m_normalFace.GetBits();
    const int line = m_normalFace.GetLineWidth();
    // Row i counts from the bottom, as the picture's memory does.
    auto px = [&](int x, int i) -> BYTE& { return bits[static_cast<std::size_t>(i) * line + x]; };
    const int g = granularity;
    const Grain grain{g, g ? 2 * g : 1};
    const int F = 255 - 2 * g, D = 128 - g, T = 255 - g;

    if (W < 2 || H < 2)
        m_normalFace.Clear(128); // too small for a pattern: a plain face
    else
        switch (shadeType)
        {
        case kShadeDiagonal:
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>((F / 2) * (W - x) / W + ((F / 2) * i) / H + g + grain.Noise());
            break;
        case kShadeHorizontal:
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>((F * i) / H + g + grain.Noise());
            break;
        case kShadeVertical:
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>((F * (W - x)) / W + g + grain.Noise());
            break;
        case kShadeHorizontalBump:
            for (int i = 0; i < H; ++i)
            {
                const int s = (255 * i) / H - 127;
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>((Cube(s) * D) / 128 + 128 + grain.Noise());
            }
            break;
        case kShadeVerticalBump:
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                {
                    const int t = (255 * (W - x)) / W - 127;
                    px(x, i) = static_cast<BYTE>((Cube(t) * D) / 128 + 128 + grain.Noise());
                }
            break;
        case kShadeSoftBump:
            for (int i = 0; i < H; ++i)
            {
                const int s = (255 * i) / H - 127;
                for (int x = 0; x < W; ++x)
                {
                    const int t = (255 * (W - x)) / W - 127;
                    const int v = std::clamp(((Cube(t) + Cube(s)) * D) / 128 + 128, g, T);
                    px(x, i) = static_cast<BYTE>(v + grain.Noise());
                }
            }
            break;
        case kShadeHardBump:
        {
            for (int i = 0; i < H; ++i)
            {
                const int s = (255 * i) / H - 127;
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>((Cube(s) * (64 - g) * 2) / 128 + 128 + grain.Noise());
            }
            // The raised edges; a button narrower than 6 pixels has none (the
            // edge width would be 0).
            const int e = std::min(W / 6, kMaxHardBumpEdge);
            const int Q = (H * H) / 4;
            for (int i = 0; i < H; ++i)
            {
                const int a = i - H / 2;
                const int k = e ? (a * e * a) / Q + W / 2 - e : 0;
                for (int x = 0; x < W; ++x)
                {
                    const int j = x - W / 2;
                    int v = px(x, i);
                    if (e && k < j)
                        v = (128 * (W - x)) / e + g;
                    if (e && j + k < 0)
                        v = T - (128 * x) / e;
                    px(x, i) = static_cast<BYTE>(v + grain.Noise());
                }
            }
            break;
        }
        case kShadeMetal:
        {
            m_normalFace.Clear(0);
            const int side = std::min(W, H);
            for (int scratch = 0; scratch < kMetalScratches; ++scratch)
            {
                const int x0 = win32::Rand() / (kRandomRange / W);
                const int y0 = win32::Rand() / (kRandomRange / H);
                const int len = (win32::Rand() / (kRandomRange / side)) / 2;
                const BYTE c = static_cast<BYTE>(win32::Rand() / 819);
                for (int t = 0; t < len; ++t)
                {
                    // Points outside the picture are passed over.
                    if (x0 - t > 0 && y0 + t < H)
                        m_normalFace.SetPixelIndex(static_cast<DWORD>(x0 - t), static_cast<DWORD>(y0 + t), c);
                    if (x0 + t < W && y0 - t > 0)
                        m_normalFace.SetPixelIndex(static_cast<DWORD>(W - x0 + t), static_cast<DWORD>(y0 - t), c);
                }
            }
            const int u = (T - g - kMetalShadeRoom) / 2;
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>(px(x, i) + (u * (W - x)) / W + (u * i) / H + grain.Raw());
            break;
        }
        default:
            for (int i = 0; i < H; ++i)
                for (int x = 0; x < W; ++x)
                    px(x, i) = static_cast<BYTE>(128 + grain.Noise());
            break;
        }

    m_hoverFace.Clone(&m_normalFace);
    m_hoverFace.BlendPalette(GetSysColor(COLOR_HIGHLIGHT), highlight);
}

DWORD CShadeButtonST::DrawBackground(CDC* pDC, CRect*)
{
    if (!m_mouseOver)
        m_normalFace.Draw(pDC->m_hDC, 0, 0);
    else if (m_pressed)
        m_hoverFace.Draw(pDC->m_hDC, 1, 1);
    else
        m_hoverFace.Draw(pDC->m_hDC, 0, 0);
    return kButtonStOk;
}

DWORD CShadeButtonST::DrawBorder(CDC* pDC, CRect* rect) { return CButtonST::DrawBorder(pDC, rect); }
