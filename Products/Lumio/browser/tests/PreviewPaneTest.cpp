// The browser's preview pane in this process, in a frame made offscreen on
// a registry of its own: how it lays out its picture and its information
// (by "PreviewShowInfoImage", "PreviewInfoPosition" and feature 29), its
// context menu by feature 29 and the information lines of a camera JPEG.
#include "FrameTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataTypes.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/browse/PreviewCtrl.h"
#include "Products/Lumio/browser/PreviewPane.h"

#include <algorithm>

namespace preview_pane_test
{
using namespace shelltest;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr int kInfoFeature = CBrowserOptions::kShowInfoImageFeature;

class PreviewPane : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InstallPreviewPane();
        SetFeatureAvailable(kInfoFeature, 1);
    }
    void TearDown() override
    {
        SetFeatureAvailable(kInfoFeature, 1);
        SetBrowserPaneMaker(CPreviewBar::kPaneId, nullptr);
        dm.reset();
        FrameTest::TearDown();
    }
    // The frame's preview pane, shown (its contents made).
    CPreviewBar* Pane(CBrowserFrame& frame)
    {
        auto* pane = dynamic_cast<CPreviewBar*>(frame.GetPane(CPreviewBar::kPaneId));
        if (!pane)
            return nullptr;
        pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/FALSE);
        win::test::PumpUntilIdle();
        return pane->GetControl() ? pane : nullptr;
    }
    static RECT RectIn(HWND parent, HWND child)
    {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // An entry of the test's own data manager (the frame has no catalog),
    // its file's metadata read as the folder's scan reads it.
    DirEntryRefCountPtr Entry(const std::string& path)
    {
        if (!dm)
        {
            dm = std::make_unique<CDataManager>(u"", 0);
            dm->Initialize();
        }
        const DirEntryRefCountPtr entry = dm->GetDirEntry(win32::Utf8ToUtf16(path).c_str());
        if (!entry.IsNull() && entry->GetAsset())
            for (const int tag : {TagExifMake, TagExifModel, TagExposureTime, TagFNumber, TagIsoSpeed, TagAperture,
                                  TagExposureBias})
                entry->GetAsset()->ScanEmbeddedField(tag);
        return entry;
    }
    std::unique_ptr<CDataManager> dm;
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
};

// Picture and information by the layout mode and the position, as a
// table: the strip 100 high below, the column 300 wide at the right, the
// picture none when the pane is no larger than those; feature 29 off
// leaves the picture alone whatever the registry holds.
TEST_F(PreviewPane, laysOutItsPictureAndInformationByModeAndPosition)
{
    struct Case
    {
        bool feature;
        int mode, position, width, height;
        RECT picture;
        RECT information; // empty: hidden
    };
    const Case cases[] = {
        {true, 2, 1, 220, 300, {0, 0, 220, 200}, {0, 200, 220, 300}},
        {true, 2, 1, 220, 90, {0, 0, 220, 0}, {0, 0, 220, 90}},
        {true, 2, 0, 500, 200, {0, 0, 200, 200}, {200, 0, 500, 200}},
        {true, 2, 0, 280, 200, {0, 0, 0, 200}, {0, 0, 280, 200}},
        {true, 1, 1, 220, 300, {0, 0, 0, 0}, {0, 0, 220, 300}},
        {true, 0, 1, 220, 300, {0, 0, 220, 300}, {}},
        {false, 2, 1, 220, 300, {0, 0, 220, 300}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.feature) + " mode " + std::to_string(c.mode) + " position " +
                     std::to_string(c.position) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        SetFeatureAvailable(kInfoFeature, c.feature);
        {
            auto held = store.GetBrowserOptions().Lock();
            held->previewShowInfoImage = c.mode;
            held->previewInfoPosition = c.position;
        }
        auto frame = Make();
        CPreviewBar* pane = Pane(*frame);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetLayoutMode(), c.feature ? c.mode : CPreviewBar::kPictureOnly);
        // The pane's client area at the case's size, laid out again.
        RECT client{}, outer{};
        ::GetClientRect(pane->GetSafeHwnd(), &client);
        ::GetWindowRect(pane->GetSafeHwnd(), &outer);
        const int frameWidth = (outer.right - outer.left) - client.right, frameHeight = (outer.bottom - outer.top) - client.bottom;
        ::SetWindowPos(pane->GetSafeHwnd(), nullptr, 0, 0, c.width + frameWidth, c.height + frameHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(pane->GetSafeHwnd(), &client);
        ASSERT_EQ(client.right, c.width);
        ASSERT_EQ(client.bottom, c.height);
        pane->LayoutChildren();
        const RECT picture = RectIn(pane->GetSafeHwnd(), pane->GetControl()->GetSafeHwnd());
        EXPECT_EQ(picture.left, c.picture.left);
        EXPECT_EQ(picture.top, c.picture.top);
        EXPECT_EQ(picture.right - picture.left, c.picture.right - c.picture.left);
        EXPECT_EQ(picture.bottom - picture.top, c.picture.bottom - c.picture.top);
        const bool informationShown = pane->GetInfo() && ::IsWindowVisible(pane->GetInfo()->GetSafeHwnd());
        EXPECT_EQ(informationShown, !::IsRectEmpty(&c.information));
        if (informationShown)
        {
            const RECT information = RectIn(pane->GetSafeHwnd(), pane->GetInfo()->GetSafeHwnd());
            EXPECT_EQ(information.left, c.information.left);
            EXPECT_EQ(information.top, c.information.top);
            EXPECT_EQ(information.right, c.information.right);
            EXPECT_EQ(information.bottom, c.information.bottom);
            EXPECT_EQ(pane->GetInfo()->IsStripLayout(), c.position == 1);
        }
        SIZE least{};
        pane->GetMinSize(least);
        const SIZE expected = c.feature && c.mode != 0 ? (c.position == 0 ? SIZE{330, 160} : SIZE{190, 160}) : SIZE{110, 110};
        EXPECT_EQ(least.cx, expected.cx);
        EXPECT_EQ(least.cy, expected.cy);
    }
}

// The context menu (404) ticks the zoom of "PreviewMode"; without feature
// 29 it lacks what the information area needs (10731, 10660, 21994) and
// keeps no separator twice or at an end.
TEST_F(PreviewPane, offersItsMenuByTheZoomAndFeature29)
{
    struct Case
    {
        bool feature;
        int mode;
        UINT checked;
    };
    for (const Case& c : {Case{true, 4, 2120u}, Case{true, 1, 2122u}, Case{false, 0, 2121u}, Case{false, 3, 2124u}})
    {
        SCOPED_TRACE(std::to_string(c.feature) + " mode " + std::to_string(c.mode));
        SetFeatureAvailable(kInfoFeature, c.feature);
        store.GetBrowserOptions().Lock()->previewMode = c.mode;
        auto frame = Make();
        CPreviewBar* pane = Pane(*frame);
        ASSERT_NE(pane, nullptr);
        UINT checked = 0;
        const std::vector<UINT> items = pane->ContextMenuItems(&checked);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(items.front(), 2120u);
        EXPECT_EQ(std::count(items.begin(), items.end(), 10660u), c.feature ? 1 : 0);
        for (size_t i = 0; i + 1 < items.size(); ++i)
            EXPECT_FALSE(items[i] == 0 && items[i + 1] == 0) << "two separators at " << i;
        EXPECT_NE(items.back(), 0u);
        EXPECT_EQ(std::count(items.begin(), items.end(), 2006u), 1);
    }
}

// The lines of a camera JPEG by the tags asked for, in their order: a tag
// the file has no value of takes no line, and no more lines than the limit.
TEST_F(PreviewPane, writesTheInformationLinesOfTheTagsThatHaveValues)
{
    const std::string photo = Path("camera.jpg");
    fs::create_directories(Path(""));
    fs::copy_file(kFlower, photo);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -ExposureTime=1/250 -FNumber=5.6 -Make=Lumio -Model=Test '" +
                           photo + "'")
                              .c_str()),
              0);
    auto frame = Make();
    const DirEntryRefCountPtr entry = Entry(photo);
    ASSERT_FALSE(entry.IsNull());
    struct Case
    {
        std::vector<int> tags;
        size_t limit;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {{TagExifModel, TagIsoSpeed, TagExifMake}, 6, {u"Test", u"Lumio"}},
        {{TagIsoSpeed, TagCaption}, 6, {}},
        {{TagExifMake, TagExifModel, TagExifMake}, 2, {u"Lumio", u"Test"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPreviewInfoCtrl::LinesOf(entry, c.tags, c.limit), c.lines);
    // The exposure's lines are there, in its display form.
    const std::vector<std::u16string> exposure = CPreviewInfoCtrl::LinesOf(entry, {TagExposureTime, TagFNumber}, 6);
    ASSERT_EQ(exposure.size(), 2u);
    EXPECT_NE(exposure[0].find(u"250"), std::u16string::npos) << win32::Utf16ToUtf8(exposure[0]);
    EXPECT_NE(exposure[1].find(u"5.6"), std::u16string::npos) << win32::Utf16ToUtf8(exposure[1]);
}

} // namespace preview_pane_test
