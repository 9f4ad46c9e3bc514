// The bitmap slider: mappings between positions and pixels, mouse and keys,
// painting from the channel and thumb bitmaps, and the channel cache.

#include "Common/ui/BitmapSlider.h"

#include "Common/ui/ControlsResources.h"

#include "Common/imaging/Border.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Resample.h"
#include "Common/ui/ColorScheme.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include "BitmapPixels.h"
#include "PicturePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace uipixels;

namespace
{
// Runs a slider drawn from channel and thumb bitmaps and reports its position to the parent. Mouse
// points go through PositionOfPixel and keys through simple sums into SetPos, which clamps and
// asks for a repaint; Notify then posts the result. OnPaint maps the position back with
// PixelOfPosition and draws channel, thumb, focus, frame and caption in that order. The setters
// load bitmaps from resources, for a styled channel by way of a file cache, and swap them in only
// when all have loaded. The sizes they set feed both mappings.
constexpr double kLogSpan = 23.97;
constexpr int kCaptionInset = 2;
constexpr int kCaptionHeight = 20;
constexpr int kDisabledTextLift = 100;
constexpr int kEnlargement = 3;
// Counts the channels built in this process rather than read from the cache.
int g_generatedChannels = 0;

// The channel and thumb pictures are the controls' own resources.
HBITMAP LoadResourceBitmap(UINT id)
{
    return LoadBitmapW(ControlsResources(), MAKEINTRESOURCEW(id));
}

// A copy of a bitmap as a 32-bit section.
HBITMAP CopyOf(HBITMAP bitmap)
{
    Pixels p;
    return ReadPixels(bitmap, p) ? SectionOf(p) : nullptr;
}

// kMaskFromPixel asks for the colour of the pixel at x, y in place of a fixed one. A point outside
// the picture gives null, which the setters take as failure.
HBITMAP MaskFor(HBITMAP bitmap, COLORREF colour, int x, int y)
{
    Pixels p;
    if (!ReadPixels(bitmap, p))
        return nullptr;
    if (colour == kMaskFromPixel)
    {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return nullptr;
        colour = ToColorRef(p.values[static_cast<std::size_t>(y) * p.width + x]);
    }
    return MaskOf(p, colour);
}

// Grey everywhere but where the pixel has the colour to keep.
HBITMAP GreyCopy(HBITMAP bitmap, COLORREF keep)
{
    Pixels p;
    if (!ReadPixels(bitmap, p))
        return nullptr;
    for (DWORD& v : p.values)
        if (ToColorRef(v) != keep)
            v = ToValue(GreyOf(ToColorRef(v)), v & 0xFF000000u);
    return SectionOf(p);
}

// The bitmap `width` wide: its middle taken out, both ends kept as they are.
HBITMAP CutMiddle(HBITMAP bitmap, int width)
{
    Pixels p;
    if (!ReadPixels(bitmap, p) || width <= 0 || width > p.width)
        return nullptr;
    Pixels cut;
    cut.width = width;
    cut.height = p.height;
    cut.values.resize(static_cast<std::size_t>(width) * p.height);
    // From 100 to 60 wide, left is 30 and skip is 40: columns 0 to 29 stay, and columns 30 to 59
    // come from 70 to 99.
    const int left = width / 2, skip = p.width - width;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < width; ++x)
            cut.values[static_cast<std::size_t>(y) * width + x] =
                p.values[static_cast<std::size_t>(y) * p.width + (x < left ? x : x + skip)];
    return SectionOf(cut);
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

// Nulling the handle lets the same member be passed again, as when OnDestroy and later the
// destructor both free the bitmaps.
void Delete(HBITMAP& bitmap)
{
    if (bitmap)
        DeleteObject(bitmap);
    bitmap = nullptr;
}

// Writes a 24-bit picture as a BMP file through a temporary name, so that a
// reader never finds half a file.
bool WriteBmp(const CDIBPtr& picture, const std::string& path)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // BMP rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16. Each scan line
    // of the picture must therefore have that many bytes to read.
    const int stride = ((w * 24 + 31) / 32) * 4;
    const std::uint32_t image = static_cast<std::uint32_t>(stride) * h;
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, image, 2835, 2835, 0, 0};
    const std::uint32_t offset = 14 + sizeof info;
    const std::uint32_t size = offset + image;
    BYTE file[14] = {'B', 'M'};
    std::memcpy(file + 2, &size, 4);
    std::memcpy(file + 10, &offset, 4);
    // The process id keeps two processes that write the same picture from sharing a temporary
    // file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(file), sizeof file);
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
        for (int y = 0; y < h; ++y)
            out.write(reinterpret_cast<const char*>(picture->GetScanLine(y)), stride);
        if (!out)
        {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        std::remove(temporary.c_str());
    return !error;
}

CDIBPtr Resampled(const CDIBPtr& picture, int width, int height)
{
    CResampleParams resample;
    resample.newWidth = width;
    resample.newHeight = height;
    return CResample().Run(picture, resample);
}

// The resource bitmap enlarged, bevelled on the colour and reduced again.
CDIBPtr Bevelled(const CDIBPtr& picture, COLORREF colour)
{
    // A step that fails gives a null picture, which LoadChannel turns into a null bitmap. The
    // scale is kEnlargement, so 100 by 20 is bevelled at 300 by 60.
    const int w = picture->GetWidth(), h = picture->GetHeight();
    CDIBPtr large = Resampled(picture, w * kEnlargement, h * kEnlargement);
    if (large.IsNull())
        return CDIBPtr();
    CBorderParams border;
    border.borderMode = 2;
    border.backgroundType = 0;
    border.backgroundColor = static_cast<int>(colour);
    border.edgeType = 0;
    border.marginTop = border.marginBottom = border.marginLeft = border.marginRight = 285;
    border.edgeBlur = 0;
    border.bevelSize = 180;
    border.bevelStrength = 20;
    border.coloredBevel = 1;
    border.angle = 225;
    border.shadowDistance = 0.3;
    border.fullWidth = w;
    border.fullHeight = h;
    CDIBPtr framed = CBorder().Run(large, border);
    if (framed.IsNull())
        return CDIBPtr();
    return Resampled(framed, w, h);
}
} // namespace

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBitmapSlider::CBitmapSlider() = default;

CBitmapSlider::~CBitmapSlider()
{
    DeleteBitmaps();
}

void CBitmapSlider::DeleteBitmaps()
{
    for (HBITMAP* b : {&m_channel, &m_channelMask, &m_channelActiveBitmap, &m_channelActiveMask, &m_thumb,
                       &m_thumbMask, &m_thumbActiveBitmap, &m_thumbActiveMask, &m_thumbBackground, &m_greyChannel})
        Delete(*b);
}

void CBitmapSlider::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // A static control lets mouse input fall through to its parent unless it has SS_NOTIFY, so
    // without this no drag could start.
    ModifyStyle(0, SS_NOTIFY);
}

// ---- range and settings --------------------------------------------------------------------

void CBitmapSlider::SetRange(int minimum, int maximum, BOOL redraw)
{
    // The position is not clamped to the new range here; the next SetPos does that.
    m_minimum = minimum;
    m_maximum = maximum;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

void CBitmapSlider::SetMinimum(int minimum, BOOL redraw)
{
    SetRange(minimum, m_maximum, redraw);
}

void CBitmapSlider::SetMaximum(int maximum, BOOL redraw)
{
    SetRange(m_minimum, maximum, redraw);
}

void CBitmapSlider::SetPos(int position)
{
    position = std::min(position, m_maximum);
    // The lower limit is applied last, so it wins if the minimum is above the maximum.
    position = std::max(position, m_minimum);
    m_position = position;
    if (m_hWnd)
        Invalidate(TRUE);
}

int CBitmapSlider::SetPageSize(int size)
{
    const int previous = m_pageSize;
    m_pageSize = size;
    return previous;
}

void CBitmapSlider::SetMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

void CBitmapSlider::SetStep(int step, BOOL logarithmic)
{
    // The step rounds positions read from pixels; the arrow keys still move by 1 and the page keys
    // by the page size.
    m_step = step;
    m_logarithmic = logarithmic;
}

void CBitmapSlider::SetFrameLines(BOOL frameLines, BOOL closedFrame)
{
    m_frameLines = frameLines;
    m_closedFrame = closedFrame;
}

void CBitmapSlider::EnableSlider(BOOL enable)
{
    m_enabled = enable;
    if (!enable && m_dragging)
    {
        // OnLButtonUp returns at once on a disabled slider, so a drag in progress has to be ended
        // and its capture released here.
        m_dragging = FALSE;
        ReleaseCapture();
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBitmapSlider::SetFocusRectShown(BOOL shown, BOOL redraw)
{
    m_showFocusRect = shown;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

CString CBitmapSlider::GetCaptionText() const
{
    if (!m_showValue)
        return m_caption;
    CString text;
    // A position of 250 shows as 250 with divisor 1 and as 2.50 with divisor 100. Divisor 0 leaves
    // the text empty, and OnPaint then draws no caption.
    if (m_valueDivisor == 1)
        text.Format(u"%s = %d", m_caption.GetString(), m_position);
    else if (m_valueDivisor != 0)
        text.Format(u"%s = %.02lf", m_caption.GetString(), static_cast<double>(m_position) / m_valueDivisor);
    return text;
}

// ---- mappings --------------------------------------------------------------------------------

int CBitmapSlider::PixelOfPosition(int position, BOOL thumbInside) const
{
    // An empty range puts every position at the start of the track.
    const double span = m_maximum - m_minimum;
    if (m_vertical)
    {
        // The maximum is at the top. With height 120, thumb 20, no margins and a range of 0 to
        // 100, position 75 gives 0.25 * 100 + 10 = 35, the centre of the thumb.
        const double share = span == 0 ? 0.0 : (m_maximum - position) / span;
        return m_marginTop +
               static_cast<int>(share * (m_height - m_marginTop - m_marginBottom - m_thumbHeight)) +
               m_thumbHeight / 2;
    }
    int length = m_width - m_marginLeft - m_marginRight;
    const double t = span == 0 ? 0.0 : (position - m_minimum) / span;
    if (m_logarithmic)
    {
        // The scale spends most of the track on low values: over a length of 200 the minimum falls
        // at 0, the middle of the range at 171 and the maximum at 200.
        const double v = std::log((kLogSpan * t + 0.2) / 7) / -0.2 - 1.8 + 8;
        return length - static_cast<int>(v * length / kLogSpan + 0.5);
    }
    // The track shrinks by one thumb and starts half a thumb in, so that the thumb stays within
    // the margins: with length 200, thumb 20 and no margins the result runs from 10 to 190.
    if (thumbInside)
        length -= m_thumbWidth;
    return m_marginLeft + static_cast<int>(t * length) + (thumbInside ? m_thumbWidth / 2 : 0);
}

// The way back from PixelOfPosition, for vertical, linear and logarithmic tracks. The result is
// not clamped to the range here; SetPos does that. In the vertical example there, pixel 35 gives
// 100 - 25 / 100 * 100 = 75. A track with no length gives the minimum, which avoids dividing by
// zero.
int CBitmapSlider::PositionOfPixel(int pixel) const
{
    const double span = m_maximum - m_minimum;
    int result;
    if (m_vertical)
    {
        const int length = m_height - m_marginBottom - m_marginTop - m_thumbHeight;
        result = length == 0 ? m_minimum
                             : static_cast<int>(m_maximum -
                                                double(pixel - m_thumbHeight / 2 - m_marginTop) / length * span);
    }
    else
    {
        const int length = m_width - m_marginRight - m_marginLeft;
        if (length == 0)
            result = m_minimum;
        else if (m_logarithmic)
            result = m_minimum +
                     static_cast<int>(
                         (7 * std::exp(-0.2 * (double(m_width - m_marginRight - pixel) * 24 / length - 8 + 1.8)) -
                          0.2) *
                             span / kLogSpan +
                         0.5);
        else
            result = static_cast<int>(double(pixel - m_marginLeft) / length * span + m_minimum);
    }
    // Integer division drops the rest towards zero: with step 5, 17 becomes 15 and -17 becomes
    // -15.
    if (m_step > 1)
        result = (result / m_step) * m_step;
    return result;
}

// ---- bitmaps ---------------------------------------------------------------------------------

int CBitmapSlider::GetGeneratedChannelCount()
{
    return g_generatedChannels;
}

CString CBitmapSlider::CachePath(UINT bitmapId, int kind, COLORREF colour)
{
    std::string folder = win32::UserDataDir() + "/Vor Systems/SliderCache";
    for (const char* level : {"", "/Lumio", "/12.0"})
    {
        folder += level;
        win32::MakeFolders(folder);
    }
    // Separators keep the numbers apart: bitmap 3602 kind 1 colour 0 and
    // bitmap 360 kind 2 colour 10 are different files.
    char name[64];
    // Id, kind and colour are the whole key. A change to the way Bevelled draws would leave old
    // files matching, and LoadChannel would go on loading them.
    std::snprintf(name, sizeof name, "/%u_%d_%d.bmp", bitmapId, kind, static_cast<int>(colour));
    return CString(win32::Utf8ToUtf16(folder + name).c_str());
}

// Returns a bitmap the caller must delete, from one of three places: the plain resource without a
// style or with kind 0, the cache file if it loads, or else a picture made now and written to the
// cache for next time.
HBITMAP CBitmapSlider::LoadChannel(UINT id, const SliderCacheStyle* style)
{
    if (!style || style->kind == 0)
        return LoadResourceBitmap(id);
    const CString path = CachePath(id, style->kind, style->colour);
    if (HANDLE cached = LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))
        return static_cast<HBITMAP>(cached);
    HBITMAP resource = LoadResourceBitmap(id);
    CDIBPtr picture = PictureOf(resource);
    if (resource)
        DeleteObject(resource);
    if (!picture.IsNull() && style->kind == 1)
        picture = Bevelled(picture, style->colour);
    if (picture.IsNull())
        return nullptr;
    ++g_generatedChannels;
    if (style->kind == 2)
        m_frameLines = TRUE;
    else if (style->kind == 3)
        m_closedFrame = TRUE;
    // A cache that cannot be written leaves the bitmap in use for this run.
    WriteBmp(picture, win32::Utf16ToUtf8(path.GetString()));
    return SectionOfPicture(picture);
}

// Everything is built in locals first and the members are replaced only once all of it exists, so
// a failed call leaves the old bitmaps in use. Id 0 takes the channel away and counts as success.
BOOL CBitmapSlider::SetChannelBitmaps(UINT channelId, UINT activeId, BOOL transparent, COLORREF maskColour,
                                      int maskX, int maskY, const SliderCacheStyle* cacheStyle)
{
    if (channelId == 0)
    {
        for (HBITMAP* b : {&m_channel, &m_channelMask, &m_channelActiveBitmap, &m_channelActiveMask, &m_greyChannel})
            Delete(*b);
        m_hasChannel = FALSE;
        m_channelActive = FALSE;
        return TRUE;
    }
    HBITMAP channel = LoadChannel(channelId, cacheStyle);
    HBITMAP channelMask = nullptr, active = nullptr, activeMask = nullptr;
    auto fail = [&] {
        for (HBITMAP* b : {&channel, &channelMask, &active, &activeMask})
            Delete(*b);
        return FALSE;
    };
    if (!channel)
        return fail();
    if (transparent && !(channelMask = MaskFor(channel, maskColour, maskX, maskY)))
        return fail();
    if (activeId != 0)
    {
        // An active look with the channel's own id gets its own copy, because both handles are
        // deleted separately.
        active = activeId == channelId ? CopyOf(channel)
                 : cacheStyle          ? LoadChannel(activeId, cacheStyle)
                                       : LoadResourceBitmap(activeId);
        if (!active)
            return fail();
        if (transparent && !(activeMask = MaskFor(active, maskColour, maskX, maskY)))
            return fail();
    }
    // The grey copy was made from the old channel and goes with it; OnPaint makes a new one when
    // it next needs it.
    for (HBITMAP* b : {&m_channel, &m_channelMask, &m_channelActiveBitmap, &m_channelActiveMask, &m_greyChannel})
        Delete(*b);
    m_channel = channel;
    m_channelMask = channelMask;
    m_channelActiveBitmap = active;
    m_channelActiveMask = activeMask;
    m_hasChannel = TRUE;
    m_channelActive = active != nullptr;
    const SIZE size = SizeOf(channel);
    m_width = size.cx;
    m_height = size.cy;
    if (m_hWnd)
    {
        // m_hasChannel is already set, so a WM_SIZE that this causes leaves m_width and m_height
        // at the bitmap's size.
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(&m_clientRect);
    }
    m_transparentChannel = transparent;
    return TRUE;
}

// Cuts the channel and whichever masks and active look exist to the same width, so that they still
// match pixel for pixel. The cuts are all made before a member is replaced, so a failure changes
// nothing.
BOOL CBitmapSlider::NarrowChannel(int width)
{
    if (!m_hasChannel || m_vertical || width <= 0 || width >= m_width)
        return FALSE;
    HBITMAP cut[4] = {};
    HBITMAP* parts[4] = {&m_channel, &m_channelMask, &m_channelActiveBitmap, &m_channelActiveMask};
    for (int i = 0; i < 4; ++i)
        if (*parts[i] && !(cut[i] = CutMiddle(*parts[i], width)))
        {
            for (HBITMAP& b : cut)
                Delete(b);
            return FALSE;
        }
    for (int i = 0; i < 4; ++i)
        if (*parts[i])
        {
            Delete(*parts[i]);
            *parts[i] = cut[i];
        }
    Delete(m_greyChannel);
    m_width = width;
    if (m_hWnd)
    {
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(&m_clientRect);
    }
    return TRUE;
}

BOOL CBitmapSlider::SetThumbBitmaps(UINT thumbId, UINT activeId, BOOL transparent, COLORREF maskColour, int maskX,
                                    int maskY)
{
    if (thumbId == 0)
    {
        for (HBITMAP* b : {&m_thumb, &m_thumbMask, &m_thumbActiveBitmap, &m_thumbActiveMask})
            Delete(*b);
        m_hasThumb = FALSE;
        m_thumbActive = FALSE;
        return TRUE;
    }
    HBITMAP thumb = LoadResourceBitmap(thumbId);
    HBITMAP thumbMask = nullptr, active = nullptr, activeMask = nullptr;
    auto fail = [&] {
        for (HBITMAP* b : {&thumb, &thumbMask, &active, &activeMask})
            Delete(*b);
        return FALSE;
    };
    if (!thumb)
        return fail();
    if (transparent && !(thumbMask = MaskFor(thumb, maskColour, maskX, maskY)))
        return fail();
    if (activeId != 0)
    {
        if (!(active = LoadResourceBitmap(activeId)))
            return fail();
        if (transparent && !(activeMask = MaskFor(active, maskColour, maskX, maskY)))
            return fail();
    }
    for (HBITMAP* b : {&m_thumb, &m_thumbMask, &m_thumbActiveBitmap, &m_thumbActiveMask})
        Delete(*b);
    m_thumb = thumb;
    m_thumbMask = thumbMask;
    m_thumbActiveBitmap = active;
    m_thumbActiveMask = activeMask;
    m_hasThumb = TRUE;
    m_thumbActive = active != nullptr;
    m_transparentThumb = transparent;
    // The active thumb is painted with this size too, so its bitmap has to match the normal one.
    const SIZE size = SizeOf(thumb);
    m_thumbWidth = size.cx;
    m_thumbHeight = size.cy;
    // With no channel to give a size, the client area becomes the track.
    if (!m_hasChannel && m_hWnd)
    {
        GetClientRect(&m_clientRect);
        m_width = m_clientRect.Width();
        m_height = m_clientRect.Height();
    }
    return TRUE;
}

// ---- mouse, keys and focus --------------------------------------------------------------------

void CBitmapSlider::Notify()
{
    // Posted, not sent, so the parent handles it later and gets the position as it was at this
    // moment.
    if (CWnd* parent = GetParent())
        parent->PostMessage(kBitmapSliderMoved, static_cast<WPARAM>(GetDlgCtrlID()), m_position);
}

void CBitmapSlider::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_enabled)
        return;
    SetCapture();
    SetFocus();
    // OnMouseMove ignores the pointer until this is set, and it is called below to move the thumb
    // to the press at once.
    m_dragging = TRUE;
    m_dragOffset = 0;
    if (m_vertical)
    {
        // A press on the thumb keeps its distance from the centre, so the thumb does not jump:
        // with the centre at 35 and a press at 41, the offset is 6 and the position stays. A press
        // elsewhere brings the centre to the pointer.
        const int centre = PixelOfPosition(m_position);
        if (std::abs(point.y - centre) <= m_thumbHeight / 2)
            m_dragOffset = point.y - centre;
    }
    OnMouseMove(nFlags, point);
    Invalidate(TRUE);
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging || !m_enabled)
        return;
    int along;
    // std::clamp needs its lower limit not to exceed the upper one; std::max ensures it when the
    // control is smaller than its thumb and margins.
    if (m_vertical)
        along = std::clamp(point.y - m_dragOffset, m_thumbHeight / 2 + m_marginTop,
                           std::max(m_thumbHeight / 2 + m_marginTop, m_height - m_thumbHeight / 2 - m_marginBottom));
    else
        along = std::clamp(point.x - m_dragOffset, m_marginLeft, std::max(m_marginLeft, m_width - m_marginRight));
    // If the thumb would not move, there is no repaint and no message.
    if (along == PixelOfPosition(m_position))
        return;
    SetPos(PositionOfPixel(along));
    Notify();
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint)
{
    if (!m_enabled)
        return;
    ReleaseCapture();
    m_dragging = FALSE;
    Invalidate(TRUE);
    Notify();
}

UINT CBitmapSlider::OnGetDlgCode()
{
    // Without this a dialog would use the arrow keys to move the focus between controls.
    return DLGC_WANTARROWS;
}

void CBitmapSlider::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_enabled)
        return;
    int position;
    switch (nChar)
    {
    case VK_PRIOR: position = m_position + m_pageSize; break;
    case VK_NEXT: position = m_position - m_pageSize; break;
    case VK_END: position = m_maximum; break;
    case VK_HOME: position = m_minimum; break;
    case VK_UP:
    case VK_RIGHT: position = m_position + 1; break;
    case VK_LEFT:
    case VK_DOWN: position = m_position - 1; break;
    default: CStatic::OnKeyDown(nChar, nRepCnt, nFlags); return;
    }
    // The sums above may overshoot the range; SetPos clamps them. The parent is told even when the
    // position was already at its limit.
    SetPos(position);
    Notify();
}

void CBitmapSlider::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Invalidate(TRUE);
}

void CBitmapSlider::OnKillFocus(CWnd*)
{
    m_hasFocus = FALSE;
    Invalidate(TRUE);
}

void CBitmapSlider::OnSize(UINT nType, int cx, int cy)
{
    CStatic::OnSize(nType, cx, cy);
    GetClientRect(&m_clientRect);
    // The channel's bitmap sets the size when there is one, whatever the window's size.
    if (!m_hasChannel)
    {
        m_width = cx;
        m_height = cy;
    }
}

void CBitmapSlider::OnDestroy()
{
    DeleteBitmaps();
    CStatic::OnDestroy();
}

// ---- painting --------------------------------------------------------------------------------

BOOL CBitmapSlider::OnEraseBkgnd(CDC*)
{
    // Nothing is erased, so OnPaint itself has to take back the old focus rectangle and the old
    // thumb.
    return TRUE;
}

// The rectangle gives the place in both the bitmap and the control. With a mask, SRCAND keeps the
// target where the mask is white and blackens the rest, then SRCPAINT combines the bitmap with it;
// the transparent colour has to be black, or it would show in the background.
void CBitmapSlider::DrawPart(CDC& dc, HBITMAP bitmap, HBITMAP mask, const CRect& part, BOOL transparent)
{
    if (part.IsRectEmpty())
        return;
    CDC source;
    source.CreateCompatibleDC(&dc);
    if (transparent && mask)
    {
        HGDIOBJ old = ::SelectObject(source.m_hDC, mask);
        dc.BitBlt(part.left, part.top, part.Width(), part.Height(), &source, part.left, part.top, SRCAND);
        ::SelectObject(source.m_hDC, bitmap);
        dc.BitBlt(part.left, part.top, part.Width(), part.Height(), &source, part.left, part.top, SRCPAINT);
        ::SelectObject(source.m_hDC, old);
        return;
    }
    HGDIOBJ old = ::SelectObject(source.m_hDC, bitmap);
    dc.BitBlt(part.left, part.top, part.Width(), part.Height(), &source, part.left, part.top, SRCCOPY);
    ::SelectObject(source.m_hDC, old);
}

void CBitmapSlider::OnPaint()
{
    CPaintDC paint(this);
    GetClientRect(&m_clientRect);
    CMemDC2 dc(&paint, &m_clientRect, m_transparentChannel);

    // 1. The focus rectangle of the last paint, unless an opaque channel covers it.
    if (m_focusRectDrawn && !(m_hasChannel && !m_transparentChannel))
        dc.DrawFocusRect(&m_clientRect);
    // DrawFocusRect inverts, so the second drawing above removed the old rectangle; step 5 sets
    // the flag again if it draws a new one.
    m_focusRectDrawn = FALSE;

    // 2. The channel, split at the thumb when it has an active look.
    const int pixel = PixelOfPosition(m_position);
    if (m_hasChannel)
    {
        // Made at the first disabled paint and kept until the channel changes.
        if (!m_enabled && !m_greyChannel)
            m_greyChannel = GreyCopy(m_channel, RGB(0, 0, 0));
        HBITMAP channel = m_enabled ? m_channel : m_greyChannel;
        const CRect whole(0, 0, m_width, m_height);
        if (!m_channelActive || !m_enabled)
            DrawPart(dc, channel, m_channelMask, whole, m_transparentChannel);
        else if (m_vertical)
        {
            DrawPart(dc, channel, m_channelMask, CRect(0, pixel, m_width, m_height), m_transparentChannel);
            DrawPart(dc, m_channelActiveBitmap, m_channelActiveMask, CRect(0, 0, m_width, pixel), m_transparentChannel);
        }
        else
        {
            DrawPart(dc, channel, m_channelMask, CRect(pixel, 0, m_width, m_height), m_transparentChannel);
            DrawPart(dc, m_channelActiveBitmap, m_channelActiveMask, CRect(0, 0, pixel, m_height), m_transparentChannel);
        }
    }

    // 3. What the last thumb covered.
    if (m_thumbBackgroundX != -1 && m_thumbBackground)
    {
        // This has to come before step 4, which stores the background of the new thumb in the same
        // members.
        CDC saved;
        saved.CreateCompatibleDC(&dc);
        HGDIOBJ old = ::SelectObject(saved.m_hDC, m_thumbBackground);
        dc.BitBlt(m_thumbBackgroundX, m_thumbBackgroundY, m_thumbWidth, m_thumbHeight, &saved, 0, 0, SRCCOPY);
        ::SelectObject(saved.m_hDC, old);
        Delete(m_thumbBackground);
        m_thumbBackgroundX = m_thumbBackgroundY = -1;
    }

    // 4. The thumb.
    if (m_hasThumb && m_enabled)
    {
        const int x = m_vertical ? m_marginLeft : pixel - m_thumbWidth / 2;
        const int y = m_vertical ? pixel - m_thumbHeight / 2 : m_marginTop;
        CDC source;
        source.CreateCompatibleDC(&dc);
        // An opaque channel paints over the old thumb by itself; in the other cases the pixels
        // below are saved for step 3 of the next paint.
        if (m_transparentChannel || !m_hasChannel)
        {
            CBitmap under;
            under.CreateCompatibleBitmap(&dc, m_thumbWidth, m_thumbHeight);
            HGDIOBJ old = ::SelectObject(source.m_hDC, under.m_hObject);
            source.BitBlt(0, 0, m_thumbWidth, m_thumbHeight, &dc, x, y, SRCCOPY);
            ::SelectObject(source.m_hDC, old);
            // Detach hands the bitmap over to the member, so the destructor of the local does not
            // delete it.
            m_thumbBackground = static_cast<HBITMAP>(under.Detach());
            m_thumbBackgroundX = x;
            m_thumbBackgroundY = y;
        }
        const bool active = m_dragging && m_thumbActive;
        HBITMAP thumb = active ? m_thumbActiveBitmap : m_thumb;
        HBITMAP mask = active ? m_thumbActiveMask : m_thumbMask;
        if (m_transparentThumb && mask)
        {
            HGDIOBJ old = ::SelectObject(source.m_hDC, mask);
            dc.BitBlt(x, y, m_thumbWidth, m_thumbHeight, &source, 0, 0, SRCAND);
            ::SelectObject(source.m_hDC, thumb);
            dc.BitBlt(x, y, m_thumbWidth, m_thumbHeight, &source, 0, 0, SRCPAINT);
            ::SelectObject(source.m_hDC, old);
        }
        else
        {
            HGDIOBJ old = ::SelectObject(source.m_hDC, thumb);
            dc.BitBlt(x, y, m_thumbWidth, m_thumbHeight, &source, 0, 0, SRCCOPY);
            ::SelectObject(source.m_hDC, old);
        }
    }

    // 5. Focus.
    if (m_showFocusRect && m_hasFocus && m_enabled)
    {
        dc.DrawFocusRect(&m_clientRect);
        m_focusRectDrawn = TRUE;
    }

    // 6. Frame lines.
    if (m_frameLines)
    {
        const CRect& r = m_clientRect;
        // LineTo leaves out its end point. The open frame therefore runs to r.right to fill the
        // last bottom pixel and has no right side; the closed one turns up at the corner and ends
        // at the pixel where it began.
        dc.MoveTo(r.right - 1, r.top);
        dc.LineTo(r.left, r.top);
        dc.LineTo(r.left, r.bottom - 1);
        if (m_closedFrame)
        {
            dc.LineTo(r.right - 1, r.bottom - 1);
            dc.LineTo(r.right - 1, r.top);
        }
        else
            dc.LineTo(r.right, r.bottom - 1);
    }

    // 7. The caption.
    const CString text = GetCaptionText();
    if (!text.IsEmpty())
    {
        CRect line(m_clientRect.left + kCaptionInset, m_clientRect.top + kCaptionInset,
                   m_clientRect.right + kCaptionInset, m_clientRect.top + kCaptionHeight);
        // The stock font needs no deleting; the old font is selected back below, along with the
        // old mode and colour.
        CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF colour = dc.GetTextColor();
        const COLORREF oldColour =
            dc.SetTextColor(m_enabled ? colour : AdjustColorBrightness(colour, kDisabledTextLift));
        dc.DrawText(text, &line, DT_SINGLELINE);
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
        dc.SelectObject(oldFont);
    }
}
