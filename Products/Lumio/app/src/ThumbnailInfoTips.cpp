/*
 * Draws balloon-shaped info tips for text, a preview, one entry or a group of entries, and shows
 * them in a layered window with per-pixel alpha. Each accepted Show call stores its content in
 * members, makes the window on first use and calls UpdateTip, which works out the size, keeps the
 * tip on the anchor's monitor and calls Render. Render paints on an off-screen Painter canvas and
 * passes the finished pixels to UpdateLayeredWindow, so nothing is drawn in answer to WM_PAINT.
 * The tip owns its bitmaps and deletes them when they are replaced or it is destroyed. GDI+ must
 * be started before a tip is shown.
 */
#include "Products/Lumio/app/ThumbnailInfoTips.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr WCHAR kClassName[] = u"ThumbnailInfoTip";
constexpr int kShadow = 4;          // the shadow's offset; the body ends this far in
constexpr int kMargin = 16;         // text tips: room round the text
constexpr int kTextLeft = 6;
// A group of two is 2 * 106 + 6 = 218 wide, the same as kEntryWidth, so the smallest group tip
// matches an entry tip.
constexpr int kGroupCell = 106;     // a group picture's box and its gap
constexpr int kGroupExtra = 6;
constexpr int kGroupHeight = 140;
constexpr int kEntryWidth = 218;
// Rows of entry and group tips: boxes start at 20 and names at 120. In a tip of 140 the last 4
// pixels are shadow, which leaves a group's names 140 - 4 - 120 = 16 pixels.
constexpr int kBoxTop = 20;
constexpr int kNameTop = 120;
constexpr int kNoPreviewExtraWidth = 40;
constexpr int kNoPreviewMinHeight = 56;
constexpr int kPreviewFit = 320;    // a preview is fitted into this square
constexpr int kIconTextGap = 32;
constexpr BYTE kBodyAlpha = 235;
constexpr BYTE kTextAlpha = 254;
constexpr BYTE kShadowAlpha = 70;
constexpr int kCornerPercent = 5;
constexpr int kBoldWeight = 700;

Gdiplus::Color SchemeColor(COLORREF color, BYTE alpha)
{
    return Gdiplus::Color(alpha, GetRValue(color), GetGValue(color), GetBValue(color));
}

// The body's outline: a rectangle with elliptic corners 5 % of each side.
void BuildBalloonPath(Gdiplus::GraphicsPath& path, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    // cw and ch are the full axes of the corner ellipses, so the curve takes half of each: a body
    // 214 wide gives 214 * 5 / 100 = 10, a curve 5 pixels wide. Sides under 20 pixels would give
    // 0, hence the minimum of 1.
    const float cw = static_cast<float>(std::max(1, w * kCornerPercent / 100));
    const float ch = static_cast<float>(std::max(1, h * kCornerPercent / 100));
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    // The arcs run clockwise from the top right corner. GDI+ joins each arc to the one before with
    // a straight line, which makes the sides, and CloseFigure adds the last one along the top.
    path.AddArc(r - cw, t, cw, ch, 270.0f, 90.0f);
    path.AddArc(r - cw, b - ch, cw, ch, 0.0f, 90.0f);
    path.AddArc(l, b - ch, cw, ch, 90.0f, 90.0f);
    path.AddArc(l, t, cw, ch, 180.0f, 90.0f);
    path.CloseFigure();
}

// Measures with GDI, without drawing, in the given font. DT_NOPREFIX makes an ampersand count as a
// character instead of marking an underlined letter.
SIZE TextSize(HFONT font, const CString& text)
{
    SIZE size{0, 0};
    if (text.IsEmpty())
        return size;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(screen, text.GetString(), text.GetLength(), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The text cut with "..." until it fits `width`.
CString Trimmed(HFONT font, const CString& text, int width)
{
    if (TextSize(font, text).cx <= width)
        return text;
    // Drops one UTF-16 unit at a time and measures again with the ellipsis added. The last
    // candidate is the ellipsis alone; if even that is too wide, or the width is negative, the
    // result is empty.
    std::u16string s = text.GetString();
    while (!s.empty())
    {
        s.pop_back();
        const CString candidate = CString((s + u"\u2026").c_str());
        if (TextSize(font, candidate).cx <= width)
            return candidate;
    }
    return CString();
}

// A bitmap's size, 0 x 0 for none.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return SIZE{0, 0};
    // The height can be reported as negative, so callers get its absolute value.
    return SIZE{info.bmWidth, std::abs(info.bmHeight)};
}

// The bitmap's pixels as an opaque picture: what GDI drew into a bitmap
// leaves its alpha byte unset.
std::unique_ptr<Gdiplus::Bitmap> Opaque(HBITMAP bitmap, SIZE size)
{
    // The new picture starts out fully transparent, and that is what the caller gets if the pixels
    // can't be read.
    auto picture = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(size.cx), static_cast<INT>(size.cy));
    std::vector<DWORD> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size.cx;
    // A negative height asks for the top row first, so the index y * width + x below matches the
    // picture's own coordinates.
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    // GetDIBits requires that the bitmap isn't selected into a device context at this point.
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != size.cy)
        return picture;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
        {
            const DWORD p = pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)];
            // Each 32-bit pixel is laid out as 0x00RRGGBB: 0x00336699 gives red 0x33, green 0x66
            // and blue 0x99. Alpha is forced to 255, since with 0 the picture would be invisible.
            picture->SetPixel(x, y, Gdiplus::Color(255, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    return picture;
}

// A canvas with an alpha channel plus the two fonts, used for one rendering or measurement.
// Balloon goes first, as its fill would cover earlier drawing; Text, Picture and Icon then add
// content, and Pixels reads the result. Coordinates are canvas pixels, with the shadow's 4 pixels
// included in the width and height.
class Painter
{
public:
    Painter(int width, int height, HFONT font, HFONT bold)
        : canvas(width, height), g(&canvas), w(width), h(height), screen(GetDC(nullptr)), normalFont(screen, font),
          boldFont(screen, bold)
    {
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // Whatever the balloon doesn't cover stays at alpha 0, so the window's corners show the
        // desktop behind them.
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
    }
    ~Painter() { ReleaseDC(nullptr, screen); }

    void Balloon()
    {
        Gdiplus::GraphicsPath shadow;
        BuildBalloonPath(shadow, kShadow, kShadow, w, h);
        // The shadow shows only beside and below the body, not through it.
        Gdiplus::SolidBrush dark(Gdiplus::Color(kShadowAlpha, 0, 0, 0));
        // The two strips don't overlap: the right one takes the full height and the lower one
        // stops 4 pixels short of the right edge. An overlap would blend the translucent shadow
        // twice and leave a darker corner.
        const Gdiplus::Rect beside(w - kShadow, 0, kShadow, h);
        const Gdiplus::Rect below(0, h - kShadow, w - kShadow, kShadow);
        for (const Gdiplus::Rect& strip : {beside, below})
        {
            g.SetClip(strip);
            g.FillPath(&dark, &shadow);
        }
        // Without this the body would be clipped to the lower strip.
        g.ResetClip();
        Gdiplus::GraphicsPath body;
        BuildBalloonPath(body, 0, 0, w - kShadow, h - kShadow);
        Gdiplus::LinearGradientBrush fill(Gdiplus::Rect(0, 0, w - kShadow, h - kShadow),
                                          SchemeColor(GetSchemeColor<148>(), kBodyAlpha),
                                          SchemeColor(GetSchemeColor<149>(), kBodyAlpha),
                                          Gdiplus::LinearGradientModeVertical);
        g.FillPath(&fill, &body);
        Gdiplus::Pen outline(SchemeColor(GetSchemeColor<149>(), 255), 2.0f);
        g.DrawPath(&outline, &body);
    }
    // Draws in the scheme's text colour. A width or height of 0 means that of the whole canvas;
    // otherwise the text wraps and is cut within the box. The format flag is the one Bounds uses,
    // so measured and drawn widths agree, trailing spaces included.
    void Text(const CString& text, bool bold, float x, float y, float width = 0, float height = 0, bool centred = false)
    {
        Gdiplus::SolidBrush ink(SchemeColor(GetSchemeColor<150>(), kTextAlpha));
        Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        if (centred)
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
        const Gdiplus::RectF box(x, y, width > 0 ? width : static_cast<float>(w), height > 0 ? height : static_cast<float>(h));
        g.DrawString(text.GetString(), text.GetLength(), bold ? &boldFont : &normalFont, box, &format, &ink);
    }
    // The picture fitted into the box, never enlarged, centred on it.
    void Picture(HBITMAP bitmap, int x, int y, int boxWidth, int boxHeight)
    {
        const SIZE size = BitmapSize(bitmap);
        if (size.cx <= 0 || size.cy <= 0)
            return;
        // A 400 x 200 picture in a 320 x 200 box gets min(1, 0.8, 1) = 0.8, so it is drawn 320 x
        // 160 and 20 pixels below the top of the box.
        const double scale = std::min({1.0, static_cast<double>(boxWidth) / size.cx,
                                       static_cast<double>(boxHeight) / size.cy});
        const int pw = static_cast<int>(std::lround(size.cx * scale));
        const int ph = static_cast<int>(std::lround(size.cy * scale));
        auto picture = Opaque(bitmap, size);
        g.DrawImage(picture.get(), x + (boxWidth - pw) / 2, y + (boxHeight - ph) / 2, pw, ph);
    }
    // An icon-size square of the reversed body gradient with the icon on it.
    void Icon(HICON icon, int x, int y, int size)
    {
        // The gradient spans the whole canvas height, not just the square, so the square's shade
        // depends on where it sits vertically.
        Gdiplus::LinearGradientBrush back(Gdiplus::Rect(x, 0, size, h), SchemeColor(GetSchemeColor<149>(), 255),
                                          SchemeColor(GetSchemeColor<148>(), 255), Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&back, x, y, size, size);
        if (!icon)
            return;
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP square = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(memory, square);
        RECT all{0, 0, size, size};
        // A new compatible bitmap has undefined contents. The white gives the icon's transparent
        // parts a known colour, because Opaque later makes every pixel solid.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // The bitmap has to leave the memory context before Opaque reads it and before it can be
        // deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
        auto picture = Opaque(square, SIZE{size, size});
        g.DrawImage(picture.get(), x, y, size, size);
        DeleteObject(square);
    }
    // The text's bounds as Text draws it, without a layout limit.
    Gdiplus::RectF Bounds(const CString& text, bool bold)
    {
        Gdiplus::RectF bounds;
        const Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        // Measuring from a point instead of a rectangle sets no limit on width, so the text is
        // broken only at its own line breaks.
        g.MeasureString(text.GetString(), text.GetLength(), bold ? &boldFont : &normalFont, Gdiplus::PointF(0, 0),
                        &format, &bounds);
        return bounds;
    }
    float Width(const CString& text, bool bold) { return Bounds(text, bold).Width; }
    // Premultiplied BGRA rows, top first, as UpdateLayeredWindow takes them.
    std::vector<DWORD> Pixels()
    {
        // UpdateLayeredWindow needs each colour already multiplied by its alpha. At alpha 235 a
        // channel of 200 becomes 200 * 235 / 255 = 184; at alpha 0 the whole pixel is 0.
        std::vector<DWORD> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                Gdiplus::Color c;
                canvas.GetPixel(x, y, &c);
                const DWORD a = c.GetA();
                auto pre = [a](BYTE v) { return static_cast<DWORD>(v * a / 255); };
                out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                    (a << 24) | (pre(c.GetR()) << 16) | (pre(c.GetG()) << 8) | pre(c.GetB());
            }
        return out;
    }

private:
    // Order matters: members are built as declared, so the canvas must precede the Graphics that
    // draws on it, and the screen context must precede the fonts made from it.
    Gdiplus::Bitmap canvas;
    Gdiplus::Graphics g;
    int w, h;
    HDC screen;
    Gdiplus::Font normalFont;
    Gdiplus::Font boldFont;
};
} // namespace

// The window class is registered once per module and shared by later tips, so it is looked up
// first. Its procedure is plain DefWindowProcW; the tip's own handling sits in the WindowProc
// override.
CThumbnailInfoTips::CThumbnailInfoTips(HINSTANCE instance, IInfoTipPictures* pictures)
    : m_instance(instance), m_pictures(pictures), m_iconSize(GetSystemMetrics(SM_CXICON))
{
    WNDCLASSW existing{};
    if (!GetClassInfoW(instance, kClassName, &existing))
    {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    }
}

CThumbnailInfoTips::~CThumbnailInfoTips()
{
    if (m_hWnd)
        DestroyWindow();
    ClearPictures();
    if (m_preview)
        DeleteObject(m_preview);
    if (m_font)
        DeleteObject(m_font);
    if (m_boldFont)
        DeleteObject(m_boldFont);
}

// Makes the fonts and the hidden window once. Later calls return at once, so only the owner given
// at creation counts.
bool CThumbnailInfoTips::EnsureWindow(HWND owner)
{
    if (m_hWnd)
        return true;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    // Tips use the user's menu font. If the system metrics can't be read, the stock GUI font fills
    // the same structure, which then also serves for the bold variant.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMenuFont;
    else
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    m_font = CreateFontIndirectW(&font);
    font.lfWeight = kBoldWeight;
    m_boldFont = CreateFontIndirectW(&font);
    // WS_EX_LAYERED is what allows UpdateLayeredWindow in Render. The size of 1000 x 1000 is a
    // placeholder that UpdateTip replaces before the tip is shown.
    return CreateEx(WS_EX_LAYERED, kClassName, u"", 0, 0, 0, 1000, 1000, owner, nullptr) != FALSE;
}

// Deletes the group's bitmaps but only forgets the icon handles. Nulling each slot keeps a later
// call or the destructor from deleting a bitmap twice.
void CThumbnailInfoTips::ClearPictures()
{
    for (HBITMAP& picture : m_groupPictures)
    {
        if (picture)
            DeleteObject(picture);
        picture = nullptr;
    }
    m_groupIcons.fill(nullptr);
}

// Gets the entry's picture, or its icon when there is none, so at most one of the two results is
// set. Both are overwritten without being released, so callers must free the old bitmap first. The
// new bitmap becomes the tip's to delete. A null entry gives neither.
void CThumbnailInfoTips::FetchPicture(const DirEntryRefCountPtr& entry, HBITMAP& picture, HICON& icon)
{
    picture = nullptr;
    icon = nullptr;
    if (!entry)
        return;
    if (m_pictures)
        picture = m_pictures->GetPicture(entry, SIZE{kBox, kBox});
    if (!picture)
        icon = entry->GetIcon(/*large=*/TRUE, /*skipShortcut=*/FALSE);
}

// Shows a text tip or a preview tip. The call takes over the preview bitmap whatever it returns:
// it is deleted when there is nothing to show and otherwise kept in m_preview, even if the window
// can't be made.
BOOL CThumbnailInfoTips::ShowTip(const CString& text, DirEntryRefCountPtr entry, POINT anchor, BOOL autoHide,
                                 BOOL withPreview, BOOL showText, BOOL animate, HWND owner, HBITMAP preview)
{
    const bool textShown = showText && !text.IsEmpty();
    if (!textShown && !withPreview)
    {
        if (preview)
            DeleteObject(preview);
        return FALSE;
    }
    m_kind = withPreview ? kPreviewTip : kTextTip;
    m_text = text;
    m_entry = std::move(entry);
    m_anchor = anchor;
    m_autoHide = autoHide;
    m_showText = showText;
    m_animate = animate;
    // Passing the bitmap that is already held must not delete it, hence the comparison.
    if (m_preview && m_preview != preview)
        DeleteObject(m_preview);
    m_preview = preview;
    m_icon = nullptr;
    if (!EnsureWindow(owner))
        return FALSE;
    UpdateTip();
    return TRUE;
}

BOOL CThumbnailInfoTips::ShowGroupTip(const CString& title, const CString& second, const CDirRefTable& entries,
                                      POINT anchor, BOOL autoHide, BOOL animate, HWND owner)
{
    if (!EnsureWindow(owner))
        return FALSE;
    m_kind = kGroupTip;
    // The added space separates the title from the second text, which Render places straight after
    // the measured title.
    m_title = title + u" ";
    m_second = second;
    m_anchor = anchor;
    m_autoHide = autoHide;
    m_animate = animate;
    m_groupEntries = entries;
    // Pictures are fetched for kMaxGroupPictures entries at most, the size of the fixed arrays,
    // while UpdateTip takes the width from the full count.
    m_pictureCount = std::min(entries.GetCount(), kMaxGroupPictures);
    // Must come before the loop, because FetchPicture overwrites the slots without freeing them.
    ClearPictures();
    for (int i = 0; i < m_pictureCount; ++i)
        FetchPicture(entries.GetAt(i), m_groupPictures[static_cast<size_t>(i)], m_groupIcons[static_cast<size_t>(i)]);
    UpdateTip();
    return TRUE;
}

BOOL CThumbnailInfoTips::ShowEntryTip(const CString& title, DirEntryRefCountPtr entry, POINT anchor, BOOL autoHide,
                                      BOOL animate, HWND owner)
{
    if (!EnsureWindow(owner))
        return FALSE;
    m_kind = kEntryTip;
    m_title = title;
    m_entry = std::move(entry);
    m_anchor = anchor;
    m_autoHide = autoHide;
    m_animate = animate;
    // The old bitmap goes first, since FetchPicture overwrites m_preview without freeing it. An
    // entry tip keeps its one picture in the same member as a preview tip.
    if (m_preview)
        DeleteObject(m_preview);
    m_preview = nullptr;
    m_icon = nullptr;
    m_pictureCount = m_entry ? 1 : 0;
    FetchPicture(m_entry, m_preview, m_icon);
    UpdateTip();
    return TRUE;
}

// Hides the window but keeps it, its fonts and its pictures for the next tip. It runs from the
// timer or from a caller; stopping the timer first keeps it from firing again later.
void CThumbnailInfoTips::HideTip()
{
    if (!m_hWnd)
        return;
    KillTimer(kHideTimer);
    if (m_animate)
        AnimateWindow(m_hWnd, kAnimationMs, AW_HIDE | AW_CENTER);
    else
        ShowWindow(SW_HIDE);
}

// Moves a tip that crosses the monitor's bottom or right edge, keeping its size. On a 1920 x 1080
// monitor with the anchor at y 1000, a tip 140 high moves above it, to 860..1000. One 1050 high
// would start at -50, so it is set against the bottom edge instead, from 30 to 1080. A tip larger
// than the monitor starts at its top or left edge and runs over the opposite one.
RECT CThumbnailInfoTips::FitToMonitor(RECT r, POINT anchor, const RECT& monitor)
{
    const int height = r.bottom - r.top;
    const int width = r.right - r.left;
    if (r.bottom > monitor.bottom)
    {
        if (anchor.y - height >= monitor.top)
        {
            r.bottom = anchor.y;
            r.top = anchor.y - height;
        }
        else
        {
            r.top = std::max<LONG>(monitor.top, monitor.bottom - height);
            r.bottom = r.top + height;
        }
    }
    if (r.right > monitor.right)
    {
        r.left = std::max<LONG>(monitor.left, monitor.right - width);
        r.right = r.left + width;
    }
    return r;
}

// Works out the size for the kind of tip, places it below the anchor, renders it and shows it. The
// members set by the Show methods are its only input, so they must be complete before the call.
void CThumbnailInfoTips::UpdateTip()
{
    m_textPresent = FALSE;
    int width = 0, height = 0;
    switch (m_kind)
    {
    case kGroupTip:
        // One entry still gets room for two cells: 2 * 106 + 6 = 218. Three entries give 324.
        width = std::max(m_groupEntries.GetCount(), 2) * kGroupCell + kGroupExtra;
        height = kGroupHeight;
        break;
    case kEntryTip:
        width = kEntryWidth;
        height = kGroupHeight;
        break;
    default:
    {
        if (m_text.IsEmpty() && !m_preview && !m_icon)
            return;
        width = height = kMargin;
        if (m_showText && !m_text.IsEmpty())
        {
            // Measured as it is drawn (GDI+), so the tip holds its last letters.
            m_textPresent = TRUE;
            // A 1 x 1 canvas is enough here, as Bounds only measures and doesn't depend on the
            // canvas size.
            const Gdiplus::RectF bounds = Painter(1, 1, m_font, m_boldFont).Bounds(m_text, false);
            m_textBounds[0] = bounds.X, m_textBounds[1] = bounds.Y;
            m_textBounds[2] = bounds.Width, m_textBounds[3] = bounds.Height;
            width = static_cast<int>(bounds.Width) + kMargin;
            height = static_cast<int>(bounds.Height) + kMargin;
        }
        if (m_kind == kPreviewTip)
        {
            const SIZE picture = BitmapSize(m_preview);
            if (!m_preview)
            {
                // Text 100 x 13 without a preview gives 100 + 16 + 40 = 156 wide and, by the
                // minimum, 56 high.
                width += kNoPreviewExtraWidth;
                height = std::max(height, kNoPreviewMinHeight);
            }
            else
            {
                // The preview sits to the left of the text, so widths add up while the taller of
                // the two sets the height. Text 100 x 13 with a 200 x 150 preview gives 316 x 166.
                height = std::max<int>(height, picture.cy + kMargin);
                width += picture.cx;
            }
        }
        break;
    }
    }
    RECT r{m_anchor.x, m_anchor.y + kVerticalOffset, m_anchor.x + width, m_anchor.y + kVerticalOffset + height};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(m_anchor, MONITOR_DEFAULTTONEAREST), &info))
        r = FitToMonitor(r, m_anchor, info.rcMonitor);
    // Render passes this corner to UpdateLayeredWindow, so it has to be set first. With animation
    // on, the window is only sized and moved below and stays hidden until AnimateWindow.
    m_rect = r;
    ::SetWindowPos(m_hWnd, HWND_TOP, r.left, r.top, width, height,
                   SWP_NOACTIVATE | (m_animate ? 0 : SWP_SHOWWINDOW));
    // The pixels go in before the animation, which then reveals the finished picture.
    Render(width, height);
    if (m_animate)
        AnimateWindow(m_hWnd, kAnimationMs, AW_CENTER);
    // Setting a timer whose id is already running restarts it, so a new tip gets its full time.
    if (m_autoHide)
        SetTimer(kHideTimer, kAutoHideMs, nullptr);
}

// Paints the balloon and the content for the current kind, then hands the pixels to the window.
// Width and height must be those UpdateTip computed, because the text position and the gaps
// between boxes are derived from them.
void CThumbnailInfoTips::Render(int width, int height)
{
    Painter paint(width, height, m_font, m_boldFont);
    paint.Balloon();
    const int bodyHeight = height - kShadow;
    if (m_kind == kTextTip || m_kind == kPreviewTip)
    {
        float start = kTextLeft;
        if (m_preview)
        {
            const SIZE picture = BitmapSize(m_preview);
            // Centred on the body without the shadow: in a tip 166 high, a preview of 150 starts
            // at (162 - 150) / 2 = 6.
            const int top = static_cast<int>(std::lround((bodyHeight - picture.cy) / 2.0));
            paint.Picture(m_preview, kTextLeft, top, std::min<int>(picture.cx, kPreviewFit),
                          std::min<int>(picture.cy, kPreviewFit));
            // The text starts 8 pixels past the preview's width, at 208 for a preview 200 wide.
            start = static_cast<float>(picture.cx + 8);
        }
        else if (m_icon)
        {
            const int x = m_textPresent ? 2 : (width - kShadow - m_iconSize) / 2;
            paint.Icon(m_icon, x, bodyHeight / 2 - m_iconSize / 2, m_iconSize);
            start = static_cast<float>(x + kIconTextGap);
        }
        if (m_textPresent)
            paint.Text(m_text, false, m_textBounds[0] + start,
                       m_textBounds[1] + (height - static_cast<int>(m_textBounds[3])) / 2.0f);
    }
    else
    {
        const int n = m_kind == kGroupTip ? m_pictureCount : 1;
        float titleWidth = paint.Width(m_title, true) + 6;
        CString title = m_title;
        if (m_kind == kGroupTip)
        {
            const float second = paint.Width(m_second, false);
            if (titleWidth + second - 12 > width - kShadow)
            {
                // The second text keeps its full width and the title takes what is left: in a tip
                // of 218 with a second text of 60, that is 218 - 4 - 60 - 12 = 142.
                titleWidth = width - kShadow - second - 12;
                title = Trimmed(m_boldFont, m_title, static_cast<int>(titleWidth));
            }
        }
        paint.Text(title, true, 6, 6, titleWidth, 16);
        if (m_kind == kGroupTip)
            paint.Text(m_second, false, 6 + titleWidth, 6);
        // The n boxes share the body with n + 1 equal gaps, one before each box and one after the
        // last. With no pictures the loop below doesn't run.
        const int gap = n > 0 ? (width - kShadow - kBox * n) / (n + 1) : 0;
        for (int k = 0; k < n; ++k)
        {
            const int x = gap + k * (kBox + gap);
            HBITMAP picture = m_kind == kGroupTip ? m_groupPictures[static_cast<size_t>(k)] : m_preview;
            HICON icon = m_kind == kGroupTip ? m_groupIcons[static_cast<size_t>(k)] : m_icon;
            // A null entry has neither picture nor icon, so Icon leaves a plain gradient square in
            // its place, and the name is skipped further down.
            if (picture)
                paint.Picture(picture, x, kBoxTop, kBox, kBox);
            else
                paint.Icon(icon, x + kBox / 2 - m_iconSize / 2, kBoxTop + kBox / 2 - m_iconSize / 2, m_iconSize);
            DirEntryRefCountPtr entry = m_kind == kGroupTip ? m_groupEntries.GetAt(k) : m_entry;
            if (!entry)
                continue;
            // Cut to the box width, so a name can't run under its neighbour's picture.
            const CString name = Trimmed(m_font, CString(entry->GetDisplayName().GetText()), kBox);
            if (m_kind == kGroupTip)
                paint.Text(name, false, static_cast<float>(x), kNameTop, kBox,
                           static_cast<float>(bodyHeight - kNameTop), true);
            else
                paint.Text(name, false, 6, kNameTop, titleWidth + 26, static_cast<float>(height), true);
        }
    }
    // The pixels into a 32-bit section, shown with per-pixel alpha.
    const std::vector<DWORD> pixels = paint.Pixels();
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // Negative for rows from the top, the order in which Pixels returns them. At 32 bits a row has
    // no padding, so the plain copy below fits exactly.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits)
    {
        std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, section);
        POINT at{m_rect.left, m_rect.top};
        SIZE size{width, height};
        POINT from{0, 0};
        // The constant alpha of 255 adds no fading; transparency comes from the pixels alone, and
        // AC_SRC_ALPHA expects them premultiplied.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(m_hWnd, screen, &at, &size, memory, &from, 0, &blend, ULW_ALPHA);
        // The section must be out of the memory context before it can be deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (section)
        DeleteObject(section);
    ::ReleaseDC(nullptr, screen);
}

// The timer ends the tip: HideTip kills it, so it fires once per showing. Answering 1 to
// WM_ERASEBKGND says that the background is done, which keeps the default handling from painting
// over the tip.
LRESULT CThumbnailInfoTips::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kHideTimer)
            HideTip();
        break;
    case WM_ERASEBKGND:
        return 1;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
