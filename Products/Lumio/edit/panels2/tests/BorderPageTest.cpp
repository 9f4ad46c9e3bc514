// The border page through the engine, with the program's own edge and
// texture pictures (the build's "share/Vor Systems/borders"): picture file
// names; the result size (1088 × 888 for margins of 15 on 1000 × 800); the
// margin slider adding its change to all four margins even after they were
// set apart; margins above 100 shown as 100 in the pop-up but rendered as
// stored; the bevel clearing the shadow; the lists in the folders' order and
// the previous and next buttons; the colour picked in the picture; applied,
// the picture is CBorder's result run directly, and undone the photograph;
// the XML round trip; the page as a picture.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/BorderPage.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/ui/ColorPicker.h"

#include <filesystem>

namespace border_page_test
{
namespace
{
using namespace panels2test;
namespace fs = std::filesystem;

const std::string kCamera = kSamples + "has-lens-info.jpg";

CDIBPtr Grey(int width, int height, BYTE value)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        std::memset(picture->GetScanLine(y), value, size_t(width) * 3);
    return picture;
}

class TheBorderPage : public EnginePanelsTest
{
protected:
    static void SetUpTestSuite() { LoadStandardPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }

    void OpenOn(const CDIBPtr& picture)
    {
        Start(picture);
        Open(u"BORDERS", 0);
        group = dynamic_cast<CFramesAndBordersDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    CBorderDlg& page() { return group->GetBorderPage(); }
    void Click(UINT id)
    {
        ::SendMessageW(::GetDlgItem(page().m_hWnd, int(id)), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }
    bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }

    CFramesAndBordersDlgParent* group = nullptr;
};

TEST(ABorderPictureName, holdsOneOfTheSixExtensionsAnywhere)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Sunset.JPG", true}, {u"a.tiff", true},  {u"notes.png.txt", true}, {u"a.jpeg", false},
        {u"edge.bmp", true},   {u"x.emf", true},   {u"readme", false},       {u"photo.gif", true},
    };
    for (const auto& [name, picture] : cases)
        EXPECT_EQ(IsBorderImageFile(name), picture) << win32::Utf16ToUtf8(name);
}

TEST(ABorderResult, growsEachSideByTheMarginsShareOfTheMeanSide)
{
    const SIZE s = BorderResultSize(1000, 800, 15, 15, 15, 15);
    EXPECT_EQ(s.cx, 1088);
    EXPECT_EQ(s.cy, 888);
    const SIZE none = BorderResultSize(1000, 800, 0, 0, 0, 0);
    EXPECT_EQ(none.cx, 1000);
    EXPECT_EQ(none.cy, 800);
}

TEST_F(TheBorderPage, findsItsOwnEdgesAndTexturesInTheSharedFolder)
{
    OpenOn(Grey(1000, 800, 120));
    ASSERT_GE(page().GetEdges().size(), 3u) << win32::Utf16ToUtf8(BorderPicturesFolder());
    ASSERT_GE(page().GetTextures().size(), 3u);
    for (const std::u16string& f : page().GetEdges())
    {
        EXPECT_TRUE(IsBorderImageFile(f));
        // A grey mask another program reads as such.
        EXPECT_EQ(Output("identify -format '%[colorspace]' '" + win32::Utf16ToUtf8(f) + "'"), "Gray")
            << win32::Utf16ToUtf8(f);
    }
    // The result size shows the default margins of 15.
    page().ShowResultSize();
    EXPECT_EQ(win32::Utf16ToUtf8(page().GetDlgText(kBorderResultSize)), "Size: 1088 x 888");
    // Shaped edge: the previous button is off at the first, the next on.
    Click(kBorderShapedEdge);
    EXPECT_TRUE(Shown(kBorderEdgeThumb));
    EXPECT_FALSE(Enabled(kBorderEdgePrevious));
    EXPECT_TRUE(Enabled(kBorderEdgeNext));
    Click(kBorderEdgeNext);
    EXPECT_EQ(page().GetEdgeIndex(), 1);
    EXPECT_TRUE(Enabled(kBorderEdgePrevious));
    for (size_t i = 1; i < page().GetEdges().size(); ++i)
        Click(kBorderEdgeNext);
    EXPECT_EQ(page().GetEdgeIndex(), int(page().GetEdges().size()) - 1);
    EXPECT_FALSE(Enabled(kBorderEdgeNext));
}

TEST_F(TheBorderPage, movesAllFourMarginsByTheSlidersChangeAndKeepsStoredMarginsAbove100)
{
    OpenOn(Grey(1000, 800, 120));
    page().SetMargin(1, 5);
    page().SetMargin(4, 40);
    page().Slider(kBorderMargin).SetPos(25);
    page().OnMarginSlider();
    EXPECT_EQ(page().GetMargin(1), 15);
    EXPECT_EQ(page().GetMargin(2), 25);
    EXPECT_EQ(page().GetMargin(3), 25);
    EXPECT_EQ(page().GetMargin(4), 50);
    // A margin above 100 from parameters: the pop-up shows 100, the filter gets 150.
    Load(page(), u"<?xml version=\"1.0\"?><command><name>CBorder</name><parameters><int id=\"MarginSizeTop\">150</int>"
                 u"<int id=\"BackgroundColor\">255</int></parameters></command>");
    EXPECT_EQ(page().GetMargin(1), 150);
    page().OpenMarginsPopup();
    ASSERT_NE(page().GetMarginsPopup(), nullptr);
    EXPECT_EQ(page().GetMarginsPopup()->GetSlider(0).GetPos(), 100);
    EXPECT_EQ(page().FillParams(Grey(100, 80, 0), 1, 1).marginTop, 1500);
}

TEST_F(TheBorderPage, checkingTheBevelClearsTheShadowAndTurnsTheAngles)
{
    OpenOn(Grey(400, 300, 120));
    EXPECT_EQ(page().GetMode(), kBorderPlain);
    Click(kBorderShadow);
    EXPECT_EQ(page().GetMode(), kBorderDropShadow);
    EXPECT_TRUE(Shown(kBorderShadowOpacity));
    Click(kBorderBevel);
    EXPECT_FALSE(page().IsChecked(kBorderShadow));
    EXPECT_EQ(page().GetMode(), kBorderBevelled);
    EXPECT_TRUE(Shown(kBorderBevelSize));
    EXPECT_FALSE(Shown(kBorderShadowOpacity));
    EXPECT_FALSE(Shown(kBorderEdgeBlur)) << "no edge blur with the bevel";
    // The control's angle a: b = a - 180 (a - 540 above 360), stored 360 - b.
    page().OnAngle(270);
    EXPECT_EQ(page().GetBevelAngle(), 270);
    page().OnAngle(90);
    EXPECT_EQ(page().GetBevelAngle(), 90);
    EXPECT_EQ(page().FillParams(Grey(100, 80, 0), 1, 1).angle, 270) << "the bevel's angle + 180";
}

TEST_F(TheBorderPage, takesTheColourPickedInThePicture)
{
    OpenOn(Grey(400, 300, 120));
    auto* tool = dynamic_cast<CColorSelectTool*>(page().GetHost()->GetTool());
    ASSERT_NE(tool, nullptr) << "the colour picker on the edit view";
    const BYTE bgr[3] = {30, 60, 200};
    page().OnNotify(kColourPicked, const_cast<BYTE*>(bgr));
    EXPECT_EQ(page().GetBackground(), RGB(200, 60, 30));
    EXPECT_EQ(COLORREF(::SendDlgItemMessageW(page().m_hWnd, kBorderColour, kColorPickerGetColor, 0, 0)),
              RGB(200, 60, 30));
}

TEST_F(TheBorderPage, appliesAsCBorderRunDirectlyWithItsTextureAndEdgeAndUndoesToThePhotograph)
{
    const CDIBPtr photo = FromPpmCommand("djpeg '" + kCamera + "'");
    ASSERT_FALSE(photo.IsNull());
    OpenOn(photo);
    Click(kBorderTextureBackground);
    Click(kBorderShapedEdge);
    Click(kBorderEdgeNext);
    Click(kBorderShadow);
    CBorderParams params = page().FillParams(photo, 1, 1);
    ASSERT_FALSE(params.texturePicture.IsNull());
    ASSERT_FALSE(params.edgePicture.IsNull());
    EXPECT_EQ(params.edgePicture->GetPixelFormat(), PF_GREY8);
    const CDIBPtr expected = CBorder().Run(photo, params);
    ASSERT_FALSE(expected.IsNull());
    engine.ApplyFilter(FALSE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(viewer.depth, 1);
    const SIZE size = BorderResultSize(photo->GetWidth(), photo->GetHeight(), 15, 15, 15, 15);
    EXPECT_EQ(viewer.Current()->GetWidth(), size.cx);
    EXPECT_EQ(viewer.Current()->GetHeight(), size.cy);
    std::string why;
    EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << why;
    viewer.Undo();
    EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << "undone: " << why;
}

TEST_F(TheBorderPage, roundTripsItsParameters)
{
    OpenOn(Grey(400, 300, 120));
    Click(kBorderTextureBackground);
    Click(kBorderTextureNext);
    Click(kBorderBevel);
    page().OnAngle(300);
    page().Slider(kBorderBevelSize).SetPos(40);
    page().SetMargin(3, 22);
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_NE(xml.find(u"<int id=\"TextureNum\">1</int>"), std::u16string::npos) << win32::Utf16ToUtf8(xml);
    EXPECT_NE(xml.find(u"<int id=\"BorderMode\">2</int>"), std::u16string::npos);
    page().Reset();
    EXPECT_NE(Xml(page()), xml);
    Load(page(), xml);
    EXPECT_EQ(Xml(page()), xml);
}

TEST_F(TheBorderPage, picksEdgesAndTexturesFromTheThumbnailPopupOverThePanelAndEscapeGivesBackTheFirst)
{
    OpenOn(Grey(1000, 800, 120));
    Click(kBorderShapedEdge);
    Click(kBorderEdgeNext);
    ASSERT_EQ(page().GetEdgeIndex(), 1);
    Click(kBorderEdgeBrowse);
    CThumbnailPopupWnd* popup = page().GetThumbnailPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetKind(), kThumbnailEdges);
    // It covers the panel, the window two parents above the page.
    RECT panel{}, over{};
    ::GetWindowRect(::GetParent(::GetParent(page().m_hWnd)), &panel);
    popup->GetWindowRect(&over);
    EXPECT_TRUE(EqualRect(&panel, &over));
    EXPECT_TRUE(popup->GetStyle() & WS_POPUP);
    // The page's edges, the current one selected.
    ASSERT_EQ(popup->GetFiles().size(), page().GetEdges().size());
    EXPECT_EQ(popup->GetList().GetNextItem(-1, LVNI_SELECTED), 1);
    if (HANDLE worker = popup->GetWorkerHandle())
        ASSERT_EQ(::WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(popup->m_hWnd), dir + "/panels2-border-edges.png"));

    // A pick is the page's edge at once.
    popup->GetList().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    win::test::PumpUntilIdle();
    EXPECT_EQ(page().GetEdgeIndex(), 2);
    // The panel moved: the pop-up follows it.
    const HWND frameWindow = ::GetParent(::GetParent(page().m_hWnd));
    ::SetWindowPos(frameWindow, nullptr, 310, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    win::test::PumpUntilIdle();
    ::GetWindowRect(frameWindow, &panel);
    popup->GetWindowRect(&over);
    EXPECT_TRUE(EqualRect(&panel, &over));
    // Escape (as the host passes it on) restores the edge it opened with.
    EXPECT_TRUE(page().HandlePopupKey(VK_ESCAPE));
    win::test::PumpUntilIdle();
    EXPECT_EQ(page().GetThumbnailPopup(), nullptr);
    EXPECT_EQ(page().GetEdgeIndex(), 1);
    EXPECT_FALSE(page().HandlePopupKey(VK_ESCAPE)); // none open

    // Textures: Enter keeps the pick.
    Click(kBorderTextureBackground);
    Click(kBorderTextureBrowse);
    popup = page().GetThumbnailPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetKind(), kThumbnailTextures);
    EXPECT_EQ(popup->GetList().GetNextItem(-1, LVNI_SELECTED), 0);
    popup->GetList().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(page().HandlePopupKey(VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(page().GetThumbnailPopup(), nullptr);
    EXPECT_EQ(page().GetTextureIndex(), 1);

    // The group closed while a pop-up is open: the pop-up goes with it, its worker stopped.
    Click(kBorderEdgeBrowse);
    ASSERT_NE(page().GetThumbnailPopup(), nullptr);
    const HWND open = page().GetThumbnailPopup()->m_hWnd;
    engine.Close(false);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(open));
}

TEST_F(TheBorderPage, rendersThePageToAPicture)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    Click(kBorderTextureBackground);
    Click(kBorderShapedEdge);
    Click(kBorderShadow);
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-border.png"));
}
} // namespace
} // namespace border_page_test
