// Shared set-up of the image view tests: the standard decoder over real
// photographs (libjxl-testdata's flower, 2268 x 1512, baseline and
// progressive JPEG), a host window that records what the view tells it, and
// pixel comparisons between rendered windows and pictures.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{
inline const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
inline const char* const kFlowerProgressive = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420_progr.jpg";
constexpr int kFlowerWidth = 2268, kFlowerHeight = 1512;

inline std::u16string Wide(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

// What a host window was told, in order.
struct HostLog
{
    std::vector<UINT> messages;
    std::vector<int> notifyCodes;
    std::vector<WPARAM> decodeEnds; // wParam of each forwarded decode notification
};

constexpr UINT kDecodeNotification = WM_APP + 7;

inline HostLog& Log()
{
    static HostLog log;
    return log;
}

inline LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NOTIFY:
        Log().messages.push_back(msg);
        Log().notifyCodes.push_back(static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code));
        return 0;
    case WM_CONTEXTMENU: Log().messages.push_back(msg); return 0;
    case kDecodeNotification: Log().decodeEnds.push_back(wParam); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

inline const WCHAR* HostClass()
{
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5 + 1));
        wc.lpszClassName = u"ImageViewTestHost";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return u"ImageViewTestHost";
}

// The standard decoder as the images' decoder, a GUI and a host window.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        CreateDIBFactory();
        GetPlugInHostBlock().handleExceptions = 0;
        const std::u16string file = Wide(LUMIO_VORSTD_FILE);
        std::copy(file.begin(), file.end(), vorstd.path);
        vorstd.path[file.size()] = 0;
        lookup = std::make_unique<DecoderListLookup>(std::vector<ID_PlugIn*>{&vorstd});
        SetImageDecoderLookup(lookup.get());
        ASSERT_TRUE(std::filesystem::exists(kFlower)) << "libjxl-testdata";
        Log() = HostLog{};
        host = CreateWindowExW(0, HostClass(), u"host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, hostWidth, hostHeight,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        ImageView::SetDecodeSliceHookForTests(nullptr);
        if (view)
            view->DeleteThis();
        view = nullptr;
        DestroyWindow(host);
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        SetImageDecoderLookup(nullptr);
    }

    // A view over the host showing a whole decode of the file.
    Image* Decoded(const char* file, int maxWidth = 0, int maxHeight = 0)
    {
        auto* image = new Image(Wide(file).c_str(), nullptr);
        ImageLoadOptions options;
        options.maxWidth = maxWidth;
        options.maxHeight = maxHeight;
        EXPECT_TRUE(image->Load(options));
        return image;
    }
    void MakeView()
    {
        view = new ImageView(nullptr, host);
        ASSERT_NE(view->GetWindow(), nullptr);
    }

    int hostWidth = 800, hostHeight = 600;
    ID_PlugIn vorstd;
    std::unique_ptr<DecoderListLookup> lookup;
    HWND host = nullptr;
    ImageView* view = nullptr;
};

// The colour of a picture's pixel (x, y from the top) as a COLORREF.
inline COLORREF PictureColour(const CDIB& p, int x, int y)
{
    BYTE bgr[3];
    p.GetPixelColor(x, y, bgr);
    return RGB(bgr[2], bgr[1], bgr[0]);
}

// The first rendered pixel of the rectangle that differs from `expected(x, y)`, as a message.
template <class F> std::string FirstDifference(const win::test::Image& shot, int width, int height, F expected)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shot.At(x, y) != expected(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

inline std::string ArtifactFolder()
{
    const char* dir = std::getenv("LUMIO_TEST_ARTIFACTS");
    const std::string folder = dir ? dir : LUMIO_BINARY_DIR "/test-artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace viewtest
