// The credits window the About box hides: a title band, then the record's
// fixed texts and the shuffled names animated over a gradient, at one tick
// every 15 ms, until a click, Enter or Escape.

#include "Common/ui/AboutBox.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 15;
constexpr int kBand = 50;             // the plain bands at the top and the bottom
constexpr int kTitleLeft = 10;
constexpr int kIconInset = 41;        // from the right edge
constexpr int kIconTop = 9;
constexpr int kTitleSuffixChars = 19;
constexpr int kTitleChars = 79;
constexpr int kFontFaceChars = 31;
constexpr int kAlphaStep = 5;
constexpr int kHoldTicks = 100;
constexpr int kStride = 3;            // pixels per tick of the moving kinds
constexpr int kBandMargin = 47;       // kind 2 starts this far above the bottom edge
constexpr double kBounceGravity = 0.3;
constexpr double kGlideDrag = 0.15;
constexpr int kBoldWeight = 700;
constexpr int kStageNames = 4;

enum Kind
{
    kFade = 1,
    kRise = 2,
    kCross = 3,
    kZigzag = 4,
    kGrow = 5,
    kBounce = 6,
    kGlide = 7,
};
constexpr int kKinds = 7;

int forcedKind = 0;

CreditsWindow* StateOf(HWND hwnd) { return reinterpret_cast<CreditsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

RECT Client(const CreditsWindow& c)
{
    RECT r{};
    GetClientRect(c.window, &r);
    return r;
}

HFONT MakeFont(const CreditsWindow& c, int points)
{
    HDC dc = GetDC(c.window);
    const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(c.window, dc);
    WCHAR face[kFontFaceChars + 1] = {};
    if (c.about->creditsFontFace)
        lstrcpynW(face, c.about->creditsFontFace, kFontFaceChars + 1);
    return CreateFontW(height, 0, 0, 0, kBoldWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

void ReplaceFont(CreditsWindow& c, int points)
{
    if (c.font)
        DeleteObject(c.font);
    c.font = MakeFont(c, points);
}

// The size of the current text in the current font; a missing text is empty.
void Measure(CreditsWindow& c)
{
    c.width = c.height = 0;
    if (!c.text)
        return;
    RECT r{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(c.bufferDC, c.font);
    DrawTextW(c.bufferDC, c.text, -1, &r, DT_CALCRECT | DT_CENTER);
    SelectObject(c.bufferDC, old);
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
}

void SplitNames(CreditsWindow& c)
{
    const LPCWSTR list = c.about->namesList;
    if (!list)
        return;
    const std::u16string all = list;
    std::size_t start = 0;
    while (start <= all.size())
    {
        std::size_t comma = all.find(u',', start);
        if (comma == std::u16string::npos)
            comma = all.size();
        if (comma > start)
        {
            const std::size_t n = comma - start;
            auto* name = new WCHAR[n + 1];
            std::memcpy(name, all.data() + start, n * sizeof(WCHAR));
            name[n] = 0;
            c.names.push_back(name);
        }
        start = comma + 1;
    }
}

// A list of fewer than two names has nothing to shuffle (and n - 1 would be 0).
void Shuffle(CreditsWindow& c)
{
    win32::Srand(GetTickCount());
    const int n = static_cast<int>(c.names.size());
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i)
    {
        (void)win32::Rand();
        const int r = win32::Rand();
        const int j = 1 + r % (n - 1);
        std::swap(c.names[static_cast<std::size_t>(i)], c.names[static_cast<std::size_t>(j)]);
    }
}

void RenderBackground(CreditsWindow& c)
{
    const RECT r = Client(c);
    const int w = r.right, b = r.bottom;
    HDC screen = GetDC(c.window);
    c.background = CreateCompatibleBitmap(screen, w, b);
    c.backgroundDC = CreateCompatibleDC(screen);
    c.buffer = CreateCompatibleBitmap(screen, w, b);
    c.bufferDC = CreateCompatibleDC(screen);
    ReleaseDC(c.window, screen);
    c.oldBackground = SelectObject(c.backgroundDC, c.background);
    c.oldBuffer = SelectObject(c.bufferDC, c.buffer);
    HDC dc = c.backgroundDC;

    HPEN band = CreatePen(PS_SOLID, 1, c.about->bandColor);
    HGDIOBJ oldPen = SelectObject(dc, band);
    for (int y = 0; y < kBand; ++y)
    {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, w, y);
        MoveToEx(dc, 0, b - 1 - y, nullptr);
        LineTo(dc, w, b - 1 - y);
    }
    SelectObject(dc, oldPen);
    DeleteObject(band);

    const int count = b - 2 * kBand;
    const COLORREF top = c.about->gradientTopColor, bottom = c.about->gradientBottomColor;
    for (int i = 0; i < count; ++i)
    {
        const double f = static_cast<double>(i) / count;
        auto mix = [f](int a, int z) { return static_cast<int>(a * (1 - f) + z * f); };
        HPEN row = CreatePen(PS_SOLID, 1,
                             RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                                 mix(GetBValue(top), GetBValue(bottom))));
        HGDIOBJ old = SelectObject(dc, row);
        MoveToEx(dc, 0, kBand + i, nullptr);
        LineTo(dc, w, kBand + i);
        SelectObject(dc, old);
        DeleteObject(row);
    }

    HFONT titleFont = MakeFont(c, c.about->titleSize);
    HGDIOBJ oldFont = SelectObject(dc, titleFont);
    RECT measure{0, 0, 0, 0};
    DrawTextW(dc, c.title, -1, &measure, DT_CALCRECT | DT_CENTER);
    const int tw = measure.right - measure.left, th = measure.bottom - measure.top;
    RECT place{kTitleLeft, (kBand - th) / 2, kTitleLeft + tw, (kBand - th) / 2 + th};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.about->creditsTextColor);
    DrawTextW(dc, c.title, -1, &place, DT_LEFT | DT_TOP);
    SelectObject(dc, oldFont);
    DeleteObject(titleFont);

    if (c.about->iconId)
        if (HICON icon = LoadIconW(c.about->resourceModule, MAKEINTRESOURCEW(c.about->iconId)))
            DrawIcon(dc, w - kIconInset, kIconTop, icon);
}

void Initialise(CreditsWindow& c)
{
    win32::Srand(static_cast<unsigned>(std::time(nullptr)));
    WCHAR suffix[kTitleSuffixChars + 1] = {};
    LoadStringW(c.about->resourceModule, IDS_CREDITS_TITLE, suffix, kTitleSuffixChars + 1);
    const std::u16string title =
        win32::Format(u"%s %s", c.about->productName ? c.about->productName : u"", suffix);
    lstrcpynW(c.title, title.c_str(), kTitleChars + 1);
    SetWindowTextW(c.window, c.title);
    SplitNames(c);
    Shuffle(c);
    RenderBackground(c);
    SetTimer(c.window, kTickTimer, kTickMs, nullptr);
}

// One tick of the running animation; true when it has ended.
bool AnimationStep(CreditsWindow& c, bool start)
{
    const RECT r = Client(c);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int w = c.width, h = c.height;
    c.repaint = true;
    if (start)
    {
        c.alpha = 255;
        c.phase = 1;
        switch (c.kind)
        {
        case kFade:
            c.alpha = 0;
            c.centreX = R / 2;
            c.centreY = B / 2;
            break;
        case kRise:
            c.centreX = R / 2;
            c.centreY = B + h / 2 - kBandMargin;
            break;
        case kZigzag: c.step = win32::Rand() % 5 - 10; [[fallthrough]];
        case kCross:
            c.centreX = L - w / 2;
            c.centreY = B / 2;
            break;
        case kGrow:
            c.centreX = (R - L) / 2;
            c.centreY = (B - T) / 2;
            c.growSize = 0;
            break;
        case kBounce:
            c.speed = c.baseSpeed = 0;
            c.centreX = -(w / 2);
            c.centreY = h / 2 + kBand;
            c.ticks = 0;
            break;
        case kGlide:
        {
            const int centre = (R - L) / 2;
            c.centreX = -(w / 2);
            c.centreY = (B - T) / 2;
            c.baseSpeed = std::sqrt(0.6 * (centre + w / 2)) + 0.2;
            c.exactX = c.centreX;
            c.ticks = 0;
            break;
        }
        default: break;
        }
    }
    switch (c.kind)
    {
    case kFade:
        if (c.phase == 1)
        {
            c.alpha = static_cast<BYTE>(c.alpha + kAlphaStep);
            if (c.alpha == 255)
            {
                c.phase = 2;
                c.hold = kHoldTicks;
            }
            return false;
        }
        if (c.phase == 2)
        {
            c.repaint = false;
            if (--c.hold == 0)
                c.phase = 3;
            return false;
        }
        c.alpha = static_cast<BYTE>(c.alpha - kAlphaStep);
        return c.alpha == 0;
    case kRise:
        c.centreY -= kStride;
        return c.centreY < kBand - h / 2;
    case kCross:
        c.centreX += kStride;
        return c.centreX > R + w / 2;
    case kZigzag:
        if (c.centreY < h / 2 + kBand)
            c.step = -c.step;
        if (c.centreY > B - h / 2 - kBand)
            c.step = -c.step;
        c.centreY += c.step;
        c.centreX += kStride;
        return c.centreX > R + w / 2;
    case kGrow:
        if (c.phase == 1)
        {
            ++c.growSize;
            ReplaceFont(c, c.growSize);
            Measure(c);
            if (c.growSize >= c.about->namesSize)
            {
                c.phase = 2;
                c.hold = kHoldTicks;
            }
            return false;
        }
        c.repaint = false;
        return --c.hold <= 0;
    case kBounce:
        ++c.ticks;
        c.centreX += kStride;
        c.speed = kBounceGravity * c.ticks + c.baseSpeed;
        c.centreY += static_cast<int>(c.speed);
        if (c.centreY > B - h / 2 - kBand)
        {
            c.ticks = 0;
            c.baseSpeed = -c.speed;
        }
        return c.centreX > R + w / 2;
    case kGlide:
    {
        const int centre = (R - L) / 2;
        if (c.phase == 1)
        {
            ++c.ticks;
            c.exactX = -(w / 2) + c.baseSpeed * c.ticks - kGlideDrag * c.ticks * c.ticks;
            c.centreX = static_cast<int>(c.exactX);
            if (c.centreX > centre)
            {
                c.centreX = centre;
                c.phase = 2;
                c.hold = kHoldTicks;
            }
            return false;
        }
        if (c.phase == 2)
        {
            c.repaint = false;
            if (--c.hold == 0)
            {
                c.ticks = 0;
                c.baseSpeed = 0;
                c.phase = 3;
            }
            return false;
        }
        ++c.ticks;
        c.exactX = centre + kGlideDrag * c.ticks * c.ticks;
        c.centreX = static_cast<int>(c.exactX);
        return c.centreX > R + w / 2;
    }
    default: return true;
    }
}

void Advance(CreditsWindow& c)
{
    if (c.stage < kStageNames)
        ++c.stage;
    c.phase = 0;
}

void Tick(CreditsWindow& c)
{
    if (c.stage == 0)
        Advance(c);
    else if (c.stage < kStageNames)
    {
        const AboutBoxParams& p = *c.about;
        const LPCWSTR texts[] = {p.firstCreditsText, p.secondCreditsText, p.thirdCreditsText};
        const int sizes[] = {p.firstTextSize, p.secondTextSize, p.thirdTextSize};
        const LPCWSTR text = texts[c.stage - 1];
        if (!text)
            Advance(c);
        else
        {
            bool start = c.phase == 0;
            if (start)
            {
                ReplaceFont(c, sizes[c.stage - 1]);
                c.text = text;
                c.kind = kFade;
                Measure(c);
            }
            if (AnimationStep(c, start))
                Advance(c);
        }
    }
    else
    {
        if (c.phase == 0)
        {
            ReplaceFont(c, c.about->namesSize);
            const int r = win32::Rand();
            c.kind = forcedKind ? forcedKind : 1 + static_cast<int>(static_cast<long long>(kKinds) * r / 32768);
            const int n = static_cast<int>(c.names.size());
            c.text = c.nextName >= 0 && c.nextName < n ? c.names[static_cast<std::size_t>(c.nextName)] : nullptr;
            c.nextName = c.nextName + 1 >= n ? 0 : c.nextName + 1;
            Measure(c);
            if (AnimationStep(c, true))
                c.phase = 0;
        }
        else if (AnimationStep(c, false))
            c.phase = 0;
    }
    if (c.repaint)
    {
        InvalidateRect(c.window, nullptr, TRUE);
        UpdateWindow(c.window);
    }
}

void Paint(CreditsWindow& c)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.window, &ps);
    const RECT r = Client(c);
    BitBlt(c.bufferDC, 0, 0, r.right, r.bottom, c.backgroundDC, 0, 0, SRCCOPY);
    if (c.text)
    {
        const int saved = SaveDC(c.bufferDC);
        IntersectClipRect(c.bufferDC, r.left, r.top + kBand, r.right, r.bottom - kBand);
        SetTextColor(c.bufferDC, c.about->creditsTextColor);
        SetBkMode(c.bufferDC, TRANSPARENT);
        RECT place{c.centreX - c.width / 2, c.centreY - c.height / 2, 0, 0};
        place.right = place.left + c.width;
        place.bottom = place.top + c.height;
        DrawTextBlended(c.bufferDC, c.font, c.text, &place, DT_CENTER | DT_VCENTER, c.alpha);
        RestoreDC(c.bufferDC, saved);
    }
    BitBlt(dc, 0, 0, r.right, r.bottom, c.bufferDC, 0, 0, SRCCOPY);
    c.repaint = false;
    EndPaint(c.window, &ps);
}

void CleanUp(CreditsWindow* c)
{
    SelectObject(c->backgroundDC, c->oldBackground);
    SelectObject(c->bufferDC, c->oldBuffer);
    DeleteObject(c->background);
    DeleteObject(c->buffer);
    DeleteDC(c->backgroundDC);
    DeleteDC(c->bufferDC);
    KillTimer(c->window, kTickTimer);
    if (c->font)
        DeleteObject(c->font);
    for (LPWSTR name : c->names)
        delete[] name;
    delete c;
}
} // namespace

void DrawTextBlended(HDC dc, HFONT font, LPCWSTR text, RECT* rect, UINT format, BYTE alpha)
{
    if (alpha == 0)
        return;
    if (alpha == 255)
    {
        HGDIOBJ old = SelectObject(dc, font);
        DrawTextW(dc, text, -1, rect, format);
        SelectObject(dc, old);
        return;
    }
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h; // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* firstBits = nullptr;
    void* secondBits = nullptr;
    HBITMAP first = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &firstBits, nullptr, 0);
    HBITMAP second = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &secondBits, nullptr, 0);
    HDC mem = CreateCompatibleDC(dc);
    if (!first || !second || !mem)
    {
        if (first)
            DeleteObject(first);
        if (second)
            DeleteObject(second);
        if (mem)
            DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, first);
    BitBlt(mem, 0, 0, w, h, dc, rect->left, rect->top, SRCCOPY);
    SelectObject(mem, second);
    BitBlt(mem, 0, 0, w, h, dc, rect->left, rect->top, SRCCOPY);
    SetBkMode(mem, GetBkMode(dc));
    SetTextColor(mem, GetTextColor(dc));
    HGDIOBJ oldFont = SelectObject(mem, font);
    RECT inside{0, 0, w, h};
    DrawTextW(mem, text, -1, &inside, format);
    SelectObject(mem, oldFont);
    GdiFlush();
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~static_cast<std::size_t>(3);
    auto* a = static_cast<BYTE*>(firstBits);
    const auto* z = static_cast<const BYTE*>(secondBits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
            a[at] = static_cast<BYTE>(a[at] + (((z[at] - a[at]) * alpha) >> 8));
        }
    SelectObject(mem, first);
    BitBlt(dc, rect->left, rect->top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    DeleteObject(first);
    DeleteObject(second);
}

INT_PTR CreditsDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        auto* c = new CreditsWindow;
        c->window = hwnd;
        c->about = reinterpret_cast<const AboutBoxParams*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        Initialise(*c);
        return TRUE;
    }
    case WM_TIMER:
        if (CreditsWindow* c = StateOf(hwnd))
            Tick(*c);
        return TRUE;
    case WM_PAINT:
        if (CreditsWindow* c = StateOf(hwnd))
            Paint(*c);
        return TRUE;
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN: EndDialog(hwnd, 0); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(hwnd, 0);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (CreditsWindow* c = StateOf(hwnd))
        {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            CleanUp(c);
        }
        return FALSE;
    default: return FALSE;
    }
}

void SetCreditsKindForTests(int kind) { forcedKind = kind >= 1 && kind <= kKinds ? kind : 0; }
