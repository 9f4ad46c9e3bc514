// The component host adapter: a component library built by the tests asks it
// for pictures of real files (a camera JPEG turned by its EXIF orientation,
// a PNG with transparency, a 16-bit TIFF, a missing file) and reads them
// through IImage, answering as an Image over the same file does; the
// histogram and image views it makes sit in their parent and go with
// ReleaseView.
#include "ProgramPlugIns.h"
#include "ShellTestSupport.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/ComponentManager.h"

#include <cstring>

namespace component_host_adapter_test {

using namespace shelltest;

namespace
{
constexpr GUID kP{0x6a1e0010, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x10}};
const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f6-exif.jpg";
const char* const kTransparentPng = "/usr/share/icons/Adwaita/48x48/places/folder.png";
const char* const kGreyTiff16 = "/usr/share/checkit_tiff/tiffs_should_pass/minimal_valid_16bit.tiff";

// The interface of the test library (tests/components/component_picture.cpp).
class PictureProbe
{
public:
    virtual IImage* Open(IComponentManagerHostAdapter* host, const WCHAR* path, bool load) = 0;
    virtual void Facts(IImage* picture, int* out) = 0;
    virtual void Close(IImage* picture) = 0;
};
constexpr int kFactCount = 11;

// The same facts of an Image, in the library's order.
std::vector<int> FactsOf(Image& image, bool loaded)
{
    return {image.GetPageCount(),     image.GetWidth(-1),      image.GetHeight(-1),       image.GetOriginalWidth(0),
            image.GetOriginalHeight(0), image.GetBitDepth(0),  image.HasExif(),           image.IsHighBitDepth(0),
            loaded,                   image.IsPageDecoded(0),  image.NeedsRotation(0)};
}

bool SamePixels(const CDIBPtr& a, const CDIBPtr& b)
{
    return !a.IsNull() && !b.IsNull() && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetBitCount() == b->GetBitCount() && a->GetImageSize() == b->GetImageSize() &&
           std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
}

class Consumer : public IComponentConsumer
{
};

class AComponentHost : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ScanProgramPlugIns();
        for (const char* file : {kCameraJpeg, kTransparentPng, kGreyTiff16})
            ASSERT_TRUE(fs::exists(file)) << file;
        folder = root + "/lib/Vor Systems/Components";
        fs::create_directories(folder);
        fs::copy_file(std::string(LUMIO_APP_TEST_COMPONENT_DIR) + "/picture.so", folder + "/picture.so");
    }
    std::string folder;
};
} // namespace

TEST_F(AComponentHost, givesAComponentPicturesThatAnswerAsTheImageOverTheSameFile)
{
    CComponentManager manager;
    ComponentManagerHostAdapter host(/*moduleState=*/nullptr);
    manager.SetHost(&host);
    ASSERT_EQ(manager.LoadComponents(W(folder)), 1);
    Consumer consumer;
    auto* probe = static_cast<PictureProbe*>(manager.GetComponentInterface(&consumer, &kP));
    ASSERT_NE(probe, nullptr);
    for (const char* file : {kCameraJpeg, kTransparentPng, kGreyTiff16})
    {
        SCOPED_TRACE(file);
        const std::u16string path = W(file);
        IImage* picture = probe->Open(manager.GetHost(), path.c_str(), /*load=*/true);
        ASSERT_NE(picture, nullptr);
        std::vector<int> facts(kFactCount);
        probe->Facts(picture, facts.data());
        Image direct(path.c_str(), nullptr);
        const bool loaded = direct.Load(ImageLoadOptions{});
        EXPECT_TRUE(loaded);
        EXPECT_EQ(facts, FactsOf(direct, loaded));
        EXPECT_GT(facts[1], 0) << "a width";
        EXPECT_EQ(facts[8], 1) << "loaded by the component";
        EXPECT_TRUE(SamePixels(picture->GetPageDIB(-1), direct.GetPageDIB(-1)));
        EXPECT_EQ(std::u16string(picture->GetFilePath()), path);
        probe->Close(picture);
    }
    // A file that is not there: no pages, its path kept.
    const std::u16string gone = W(root + "/gone.jpg");
    IImage* missing = probe->Open(manager.GetHost(), gone.c_str(), /*load=*/false);
    ASSERT_NE(missing, nullptr);
    std::vector<int> facts(kFactCount);
    probe->Facts(missing, facts.data());
    EXPECT_EQ(facts[0], 0);
    EXPECT_EQ(std::u16string(missing->GetFilePath()), gone);
    probe->Close(missing);
    manager.ReleaseComponentInterface(probe);
}

TEST_F(AComponentHost, makesItsWindowsInTheParentAndLetsThemGo)
{
    ComponentManagerHostAdapter host(/*moduleState=*/nullptr);
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"ComponentHostParent";
    RegisterClassW(&cls);
    HWND parent = ::CreateWindowExW(0, u"ComponentHostParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);

    IHistogramView* histogram = host.CreateHistogramView(0, parent);
    ASSERT_NE(histogram, nullptr);
    const HWND plot = histogram->GetWindowHandle();
    EXPECT_EQ(::GetParent(plot), parent);
    EXPECT_EQ(::GetDlgCtrlID(plot), int(ComponentManagerHostAdapter::kViewId));
    EXPECT_TRUE(::GetWindowLongW(plot, GWL_STYLE) & WS_BORDER);
    RECT place{};
    ::GetWindowRect(plot, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 5);
    EXPECT_EQ(place.top, 5);
    EXPECT_EQ(place.right - place.left, 100);
    EXPECT_EQ(place.bottom - place.top, 100);
    host.ReleaseView(histogram);
    EXPECT_FALSE(::IsWindow(plot));

    ImageView* view = host.CreateImageView(nullptr, parent);
    ASSERT_NE(view, nullptr);
    const HWND shown = view->GetWindow();
    EXPECT_EQ(::GetParent(shown), parent);
    host.ReleaseView(view);
    EXPECT_FALSE(::IsWindow(shown));

    host.ReleaseView(nullptr); // nothing to let go
    EXPECT_EQ(host.CreateImage(nullptr), nullptr);
    ::DestroyWindow(parent);
}
} // namespace component_host_adapter_test
