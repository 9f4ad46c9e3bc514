// What the player's tests share: the program's texts and plug-ins, real
// pictures from Debian's test data, solid pictures, a device on a window,
// and frames saved as PNG files.
#pragma once

#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/present/tests/PresentTestSupport.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace player_test
{

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }

// Real photographs: a landscape flower (2268 x 1512), a portrait (3120 x
// 4208), a small landscape (640 x 428) and goexif's camera JPEGs.
inline const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
inline const std::string kPortrait = "/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg";
inline const std::string kSmall = "/usr/libexec/installed-tests/gdk-pixbuf/bug725582-testrotate.jpg";
inline const std::string kGoexif = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// The program's texts and the installed plug-ins, once.
inline void LoadProgram()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
    AfxSetResourceHandle(texts);
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    pm.AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_ITEMS_PLUGIN_DIR).c_str());
}

// A device on a window of the screen's size, with the presenter's transforms.
class PlayerFixture : public present_test::DeviceFixture
{
protected:
    static void SetUpTestSuite()
    {
        present_test::DeviceFixture::SetUpTestSuite();
        LoadProgram();
    }

    void MakeScreen(int w = 1024, int h = 768)
    {
        MakeDevice(w, h);
        PresenterTransforms();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_STENCILREF, 1);
    }

    void TearDown() override
    {
        for (CTextureCacheEntry& e : cache)
            if (e.texture)
                e.texture->Release();
        cache.clear();
        present_test::DeviceFixture::TearDown();
    }

    // A picture file decoded as a slide decodes it, fitted to the screen.
    IDirect3DTexture9* PictureTexture(const std::string& path, int effect = kEffectNone)
    {
        CD3DSlideShowItem slide(W(path), 1);
        const CDIBPtr picture = slide.GetPicture(RECT{0, 0, width, height}, effect);
        EXPECT_FALSE(picture.IsNull()) << path;
        return MakeSlideTexture(device, picture);
    }

    void AddEntry(IDirect3DTexture9* texture, int tag, std::u16string header = {}, std::u16string footer = {},
                  std::u16string caption = {})
    {
        cache.push_back({texture, tag, std::move(header), std::move(footer), std::move(caption)});
    }

    // Sets an animation up as the presenter does.
    void Configure(CImageAnimation& animation, double seconds, COLORREF background = RGB(0, 0, 0))
    {
        animation.SetDevice(device);
        animation.SetBackgroundColor(background);
        animation.SetScreenRect(0, 0, width, height);
        animation.SetDuration(seconds);
        animation.SetTextProperties(header, footer, caption);
    }

    present::test::Frame Presented() { return present::test::LastPresented(device); }

    void Save(const present::test::Frame& frame, const std::string& name)
    {
        ASSERT_TRUE(present::test::SavePng(frame, present_test::ArtifactFolder() + "/" + name + ".png")) << name;
    }

    CTextureCache cache;
    CTextProperties header, footer, caption;
};

// A caption style: a DejaVu Sans face of `pixels`, in `text` on `box` when boxed.
inline CTextProperties CaptionStyle(int pixels, COLORREF text, COLORREF box, int alignment, int boxed)
{
    CTextProperties style;
    style.font.lfHeight = -pixels;
    style.font.lfWeight = 700;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), style.font.lfFaceName);
    style.fontColor = text;
    style.backgroundColor = box;
    style.alignment = alignment;
    style.drawBackground = boxed;
    return style;
}

inline int R(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int G(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int B(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

// Videos of a second of ffmpeg's test picture, and where a presenter's
// 200 x 150 window places each: kept at its size and centred when it fits,
// scaled down keeping its shape when it does not, the whole client with
// stretch video.
struct VideoPlacement
{
    const char* file;
    int stretch;
    RECT placed;
};
inline const VideoPlacement kVideoPlacements[] = {
    {"small.wmv", 0, {40, 30, 160, 120}}, // its own size, centred
    {"wide.avi", 0, {0, 25, 200, 125}},   // halved to fit the width
    {"odd.avi", 0, {73, 0, 127, 150}},    // 90 x 250 by 0.6: 54 x 150
    {"half.avi", 0, {0, 24, 200, 125}},   // 800 x 402 by 0.25: 200 x 100.5, the half rounded up to 101
    {"small.wmv", 1, {0, 0, 200, 150}},   // the whole client
};
inline void MakeTestVideos(const std::string& folder)
{
    for (const auto& [name, size] : {std::pair{"small.wmv", "120x90"}, std::pair{"wide.avi", "400x200"},
                                     std::pair{"odd.avi", "90x250"},
                                     std::pair{"half.avi", "800x402"}})
    {
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i 'testsrc=size=" + std::string(size) +
                                    ":rate=25:duration=1' -pix_fmt yuv420p '" + folder + "/" + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
}

} // namespace player_test
