// The test harness (see TestHarness.h).

#include "Platform/windows/TestHarness.h"

#include "Platform/win32/TimerQueue.h"

#include "GdiObjects.h"
#include "Siblings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <thread>

namespace win::test
{

void InitGui() { EnsureGui(); }

int PumpUntilIdle()
{
    InitGui();
    int dispatched = 0;
    int quietRounds = 0;
    while (quietRounds < 2)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        int round = 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return dispatched;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            ++round;
        }
        dispatched += round;
        quietRounds = round ? 0 : quietRounds + 1;
    }
    return dispatched;
}

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs)
{
    InitGui();
    QElapsedTimer timer;
    timer.start();
    while (!done())
    {
        if (timer.elapsed() > static_cast<qint64>(limitMs))
            return done();
        PumpUntilIdle();
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace
{
MouseButton Map(Button b)
{
    return b == Button::Right ? MouseButton::Right : b == Button::Middle ? MouseButton::Middle : MouseButton::Left;
}
} // namespace

void MouseMove(POINT p) { RouteMouse(p, MouseAction::Move, MouseButton::None, 0); }
void MouseDown(POINT p, Button b) { RouteMouse(p, MouseAction::Press, Map(b), 0); }
void MouseUp(POINT p, Button b) { RouteMouse(p, MouseAction::Release, Map(b), 0); }
void Click(POINT p, Button b)
{
    MouseMove(p);
    MouseDown(p, b);
    MouseUp(p, b);
}
void Wheel(POINT p, int delta) { RouteMouse(p, MouseAction::Wheel, MouseButton::None, delta); }
void KeyDown(int vk) { RouteKey(vk, true, std::u16string(), false); }
void KeyUp(int vk) { RouteKey(vk, false, std::u16string(), false); }

void Type(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        int vk = 0;
        bool shift = false;
        if (c >= u'a' && c <= u'z')
            vk = 'A' + (c - u'a');
        else if (c >= u'A' && c <= u'Z')
        {
            vk = c;
            shift = true;
        }
        else if (c >= u'0' && c <= u'9')
            vk = c;
        else if (c == u' ')
            vk = VK_SPACE;
        else if (c == u'\r' || c == u'\n')
            vk = VK_RETURN;
        else
        {
            // Punctuation and every other character arrive as an input
            // method types them (a surrogate pair together).
            const size_t units = (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
            RouteComposedText(text.substr(i, units));
            i += units - 1;
            continue;
        }
        if (shift)
            KeyDown(VK_SHIFT);
        KeyDown(vk);
        KeyUp(vk);
        if (shift)
            KeyUp(VK_SHIFT);
    }
}

POINT ScreenPoint(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void UseTestClock(std::uint64_t start)
{
    SetTestClock(true, start);
    win32::SetTestTime(true, start);
}
// The timer queues' callbacks due on the way run first, each at its due time.
void AdvanceClock(std::uint64_t ms)
{
    const std::uint64_t target = Now() + ms;
    win32::AdvanceTestTime(target);
    SetTestClock(true, target);
}
void UseRealClock()
{
    SetTestClock(false, 0);
    win32::SetTestTime(false, 0);
}
void SetLogicalDpi(int dpi) { SetLogicalDpiOverride(dpi); }
void SetScreenBitsPerPixel(int bits) { SetScreenBitsOverride(bits); }

COLORREF Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    return FromArgb(argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
}

namespace
{
Image FromQImage(const QImage& in)
{
    QImage img = in.convertToFormat(QImage::Format_ARGB32);
    Image out;
    out.width = img.width();
    out.height = img.height();
    out.argb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)], img.constScanLine(y),
                    static_cast<std::size_t>(out.width) * 4);
    return out;
}

} // namespace

Image RenderWindow(HWND hwnd)
{
    QImage target;
    // Another copy's window is painted and composed by that copy.
    if (auto* other = sibling::Owner(hwnd))
        return other->render && other->render(hwnd, &target) ? FromQImage(target) : Image{};
    return RenderTree(hwnd, &target) ? FromQImage(target) : Image{};
}

Image ReadBitmap(HBITMAP bitmap)
{
    auto bm = FindGdi<Bitmap>(bitmap, GdiKind::Bitmap);
    if (!bm)
        return Image{};
    return FromQImage(bm->surface->Read(bm->surface->Bounds()));
}

bool SavePng(const Image& image, const std::string& path)
{
    QImage img(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            img.setPixel(x, y, 0xFF000000u | image.argb[static_cast<std::size_t>(y * image.width + x)]);
    return img.save(QString::fromStdString(path), "PNG");
}

Image LoadPng(const std::string& path)
{
    QImage img(QString::fromStdString(path));
    return img.isNull() ? Image{} : FromQImage(img);
}

} // namespace win::test
