// The crop group through the engine on goexif's camera photograph (djpeg's
// decode, 205 x 102): a rectangle dragged on the edit view and applied equals
// ImageMagick's -crop of the same decode, byte for byte; a double click
// inside it applies through the panel frame; the units and the resolution
// stamped into the result; the ratio list's built-in rows and a custom ratio
// as sqlite3 reads them from the registry; the page's XML round trip.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"
#include "Products/Lumio/edit/tools/CropTool.h"

#include "Common/imaging/Rotate.h"

namespace crop_page_test
{
namespace
{
using namespace panels2test;

const std::string kCamera = kSamples + "has-lens-info.jpg";

class TheCropPage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        photo = FromPpmCommand("djpeg '" + kCamera + "'");
        ASSERT_FALSE(photo.IsNull());
        ASSERT_EQ(photo->GetWidth(), 205);
        Start(photo);
        Open(u"CROP");
        group = dynamic_cast<CCropDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
        ASSERT_NE(page().GetCropTool(), nullptr);
    }
    CCropDlg& page() { return group->GetCropPage(); }
    CCropTool* tool() { return page().GetCropTool(); }
    std::string Text(UINT id) { return win32::Utf16ToUtf8(page().GetDlgText(id)); }
    void Type(UINT id, const char16_t* text) { ::SetDlgItemTextW(page().m_hWnd, int(id), text); }
    void Choose(CComboBox& list, int index, UINT id)
    {
        list.SetCurSel(index);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list.m_hWnd));
    }
    void Click(UINT id)
    {
        ::SendMessageW(::GetDlgItem(page().m_hWnd, int(id)), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }

    CDIBPtr photo;
    CCropDlgParent* group = nullptr;
};

TEST_F(TheCropPage, appliesADraggedRectangleAsImageMagickCropsDjpegsDecode)
{
    const RECT start = tool()->GetCropRect();
    EXPECT_EQ(start.left, 205 / 4) << "the middle half at the start";
    EXPECT_EQ(start.bottom, 102 / 2 + 102 / 4);
    // A new rectangle drawn from outside the old one.
    Drag(ClientOf(10, 8), ClientOf(150, 95));
    const RECT r = tool()->GetCropRect();
    ASSERT_GT(r.right - r.left, 100);
    ASSERT_GT(r.bottom - r.top, 60);
    EXPECT_EQ(page().GetRectMoved(), 1);
    EXPECT_EQ(Text(kCropWidthEdit), std::to_string(r.right - r.left)) << "the size shown as the tool reports it";
    EXPECT_EQ(Text(kCropHeightEdit), std::to_string(r.bottom - r.top));
    engine.ApplyFilter(FALSE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(viewer.depth, 1);
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld", long(r.right - r.left), long(r.bottom - r.top),
                  long(r.left), long(r.top));
    const CDIBPtr expected =
        FromPpmCommand("djpeg '" + kCamera + "' | /usr/bin/convert ppm:- -crop " + geometry + " +repage ppm:-");
    std::string why;
    EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << geometry << ": " << why;
    // The step undone, the picture as it was.
    viewer.Undo();
    EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << why;
}

TEST_F(TheCropPage, appliesOnADoubleClickInsideTheRectangle)
{
    win::test::UseTestClock();
    const RECT r = tool()->GetCropRect();
    // The middle of the frame as the tool draws it.
    const RECT zone = tool()->ZoneRect(kCropInside);
    const POINT inside{(zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2};
    ASSERT_EQ(tool()->HitTest(inside.x, inside.y), kCropInside);
    // Two clicks of the mouse in quick succession, as a person double-clicks.
    POINT screen = inside;
    ::ClientToScreen(view.m_hWnd, &screen);
    win::test::MouseMove(screen);
    win::test::PumpUntilIdle();
    for (int i = 0; i < 2; ++i)
    {
        win::test::MouseDown(screen);
        win::test::MouseUp(screen);
    }
    win::test::PumpUntilIdle();
    for (int i = 0; i < 50 && viewer.depth == 0; ++i)
    {
        win::test::AdvanceClock(20);
        win::test::PumpUntilIdle();
    }
    ASSERT_EQ(viewer.depth, 1) << "the frame applied the crop";
    EXPECT_EQ(viewer.Current()->GetWidth(), r.right - r.left);
    EXPECT_EQ(viewer.Current()->GetHeight(), r.bottom - r.top);
}

TEST_F(TheCropPage, showsMillimetresAndStampsTheResolutionIntoItsRender)
{
    // 300 pixels at 300 pixels per inch: 25.38 mm.
    double w = 300, h = 150;
    ConvertUnits(&w, &h, kUnitPixels, kUnitMillimetres, 300);
    EXPECT_EQ(FormatLength(w, kUnitMillimetres), u"25.38");
    EXPECT_EQ(FormatLength(h, kUnitMillimetres), u"12.69");
    // Centimetres to millimetres is not exactly ten times.
    double a = 1.0, b = 1.0;
    ConvertUnits(&a, &b, kUnitCentimetres, kUnitMillimetres, 300);
    EXPECT_DOUBLE_EQ(a, 0.3937 * 25.38071065989848);
    struct Case
    {
        int resolution;
        LONG perMetre;
    };
    for (const Case& c : {Case{300, 11811}, Case{72, 2834}, Case{96, 3779}})
    {
        EXPECT_EQ(PixelsPerMetre(c.resolution), c.perMetre) << c.resolution;
        Choose(page().GetUnitList(), kUnitMillimetres, kCropUnitList);
        Type(kCropResolutionEdit, win32::Utf8ToUtf16(std::to_string(c.resolution)).c_str());
        CDIBPtr out;
        ASSERT_TRUE(page().RenderFilteredImage(photo, &out, RECT{0, 0, 205, 102}, 1, 1, nullptr, nullptr, {}));
        EXPECT_EQ(out->GetInfoHeader()->biXPelsPerMeter, c.perMetre) << c.resolution;
        EXPECT_EQ(out->GetInfoHeader()->biYPelsPerMeter, c.perMetre) << c.resolution;
    }
    // The width shown in millimetres at 300 pixels per inch.
    Type(kCropResolutionEdit, u"300");
    Choose(page().GetUnitList(), kUnitPixels, kCropUnitList);
    const SIZE size = tool()->GetCropSize();
    Choose(page().GetUnitList(), kUnitMillimetres, kCropUnitList);
    EXPECT_EQ(Text(kCropWidthEdit), win32::Utf16ToUtf8(FormatLength(size.cx / 300.0 * 25.38071065989848, kUnitMillimetres)));
    // In pixels nothing is stamped.
    Choose(page().GetUnitList(), kUnitPixels, kCropUnitList);
    CDIBPtr plain;
    ASSERT_TRUE(page().RenderFilteredImage(photo, &plain, RECT{0, 0, 205, 102}, 1, 1, nullptr, nullptr, {}));
    EXPECT_EQ(plain->GetInfoHeader()->biXPelsPerMeter, photo->GetInfoHeader()->biXPelsPerMeter);
}

TEST_F(TheCropPage, typedSizesAreHeldToThePictureAndTypedResolutionKeepsThePrintedSize)
{
    Type(kCropWidthEdit, u"900");
    EXPECT_EQ(Text(kCropWidthEdit), "205") << "the largest width";
    EXPECT_EQ(tool()->GetCropSize().cx, 205);
    Type(kCropWidthEdit, u"-20");
    EXPECT_EQ(Text(kCropWidthEdit), "0");
    Type(kCropWidthEdit, u"100");
    EXPECT_EQ(tool()->GetCropSize().cx, 100);
    // Typed a character at a time, as a person types.
    for (const char16_t* text : {u"10", u"1", u"", u"5", u"56"})
        Type(kCropWidthEdit, text);
    EXPECT_EQ(tool()->GetCropSize().cx, 56);
    EXPECT_EQ(Text(kCropWidthEdit), "56");
    Type(kCropWidthEdit, u"100");
    // In inches, a new resolution keeps the printed size and changes the pixels.
    Choose(page().GetUnitList(), kUnitInches, kCropUnitList);
    const std::string inches = Text(kCropWidthEdit);
    EXPECT_EQ(inches, "0.33");
    Type(kCropResolutionEdit, u"150");
    EXPECT_EQ(Text(kCropWidthEdit), inches);
    EXPECT_EQ(tool()->GetCropSize().cx, int(0.33 * 150 + 0.5));
}

TEST_F(TheCropPage, writesTheBuiltInRatiosOnceAndSavesACustomRatioBeforeTheLastSavedOne)
{
    const std::string key = "Software\\Vor Systems\\Pixmend\\Version 1.0\\Crop\\Crop Ratios";
    // Each ratio a sub-key with two values: 22 value rows.
    const std::string rows = lumiotest::PeerOutput("sqlite3 '" + registryDir +
                                                   "/registry.db' \"select count(*) from registry where key like '" +
                                                   key + "\\%'\"");
    EXPECT_EQ(rows, "22\n");
    EXPECT_EQ(Stored(key + "\\16 x 9"), "Width|REG_DWORD|9\nHeight|REG_DWORD|16\n");
    CComboBox& list = page().GetRatioList();
    ASSERT_EQ(list.GetCount(), 13) << "the picture's own, eleven saved, custom";
    CString first, last;
    list.GetLBText(0, first);
    list.GetLBText(12, last);
    EXPECT_EQ(std::u16string(first.GetString()), panelcolors::LoadPanelText(kTextRatioOfPicture));
    EXPECT_EQ(std::u16string(last.GetString()), panelcolors::LoadPanelText(kTextRatioCustom));

    // "16 x 9" landscape: height / width 9 / 16; portrait 16 / 9.
    int sixteen = -1;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString text;
        list.GetLBText(i, text);
        if (std::u16string(text.GetString()) == u"16 x 9")
            sixteen = i;
    }
    ASSERT_GT(sixteen, 0);
    ::CheckDlgButton(page().m_hWnd, kCropLandscapeBox, BST_CHECKED);
    Choose(list, sixteen, kCropRatioList);
    EXPECT_DOUBLE_EQ(page().GetProportion(), 9.0 / 16.0);
    SIZE size = tool()->GetCropSize();
    EXPECT_NEAR(double(size.cy) / size.cx, 9.0 / 16.0, 0.02);
    ::CheckDlgButton(page().m_hWnd, kCropLandscapeBox, BST_UNCHECKED);
    Choose(list, sixteen, kCropRatioList);
    EXPECT_DOUBLE_EQ(page().GetProportion(), 16.0 / 9.0);

    // The picture's own proportion on a landscape picture, landscape box off: turned upright.
    Choose(list, 0, kCropRatioList);
    EXPECT_DOUBLE_EQ(page().GetProportion(), 205.0 / 102.0);

    // The custom entry: 3 : 2, typed into the dialog.
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        HWND dialog = FindWindowW(nullptr, u"Custom Ratio");
        ::SetDlgItemTextW(dialog, CResizeCustomRatioDlg::kWidthEdit, u"3");
        ::SetDlgItemTextW(dialog, CResizeCustomRatioDlg::kHeightEdit, u"2");
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Choose(list, list.GetCount() - 1, kCropRatioList);
    EXPECT_EQ(Stored(key + "\\3 x 2"), "Width|REG_DWORD|3\nHeight|REG_DWORD|2\n");
    ASSERT_EQ(list.GetCount(), 14);
    CString chosen;
    list.GetLBText(list.GetCurSel(), chosen);
    EXPECT_EQ(std::u16string(chosen.GetString()), u"3 x 2");
    EXPECT_EQ(list.GetCurSel(), 11) << "ahead of the last saved ratio";
    EXPECT_EQ(::IsDlgButtonChecked(page().m_hWnd, kCropLandscapeBox), BST_CHECKED);
    EXPECT_DOUBLE_EQ(page().GetProportion(), 2.0 / 3.0);

    // Cancelled, the crop is left unconstrained.
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        ::SendMessageW(FindWindowW(nullptr, u"Custom Ratio"), WM_COMMAND, IDCANCEL, 0);
    });
    Choose(list, list.GetCount() - 1, kCropRatioList);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(::IsDlgButtonChecked(page().m_hWnd, kCropConstrainBox), BST_UNCHECKED);
    EXPECT_EQ(tool()->GetRatio(), 0.0);

    // Deleting "3 x 2" after a Yes.
    Choose(list, 11, kCropRatioList);
    Click(kCropDeleteRatio);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"3 x 2"), std::u16string::npos);
    EXPECT_EQ(Stored(key + "\\3 x 2"), "");
    EXPECT_EQ(list.GetCount(), 13);
}

TEST_F(TheCropPage, roundTripsItsParametersAndResetsARectangleOfOnePixel)
{
    Drag(ClientOf(20, 10), ClientOf(120, 70));
    std::u16string xml;
    page().GetXMLParameterString(xml);
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_NE(xml.find(u"RectLeft"), std::u16string::npos);
    // Into the page again after a change: the same text.
    const RECT before = tool()->GetCropRect();
    tool()->SetCropRect(0, 0, 50, 50);
    const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
    page().SetParameters(&entry, 0);
    const RECT after = tool()->GetCropRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    std::u16string again;
    page().GetXMLParameterString(again);
    EXPECT_EQ(again, xml);

    struct Case
    {
        const char* what;
        RECT r;
        bool kept;
    };
    for (const Case& c : {Case{"one pixel wide", {10, 10, 11, 60}, false}, Case{"past the picture", {10, 10, 300, 60}, false},
                          Case{"the whole picture", {0, 0, 205, 102}, true}})
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"Crop");
        doc.SetInt(u"CropPortion", 1);
        doc.SetInt(u"RectLeft", c.r.left);
        doc.SetInt(u"RectTop", c.r.top);
        doc.SetInt(u"RectRight", c.r.right);
        doc.SetInt(u"RectBottom", c.r.bottom);
        CWideString text;
        doc.GetXML(text, nullptr);
        const CPreset p(CWideString(u"p"), text);
        page().SetParameters(&p, 0);
        const RECT now = tool()->GetCropRect();
        const RECT expected = c.kept ? c.r : RECT{205 / 4, 102 / 4, 102 + 51, 51 + 25};
        EXPECT_EQ(now.left, expected.left) << c.what;
        EXPECT_EQ(now.top, expected.top) << c.what;
        EXPECT_EQ(now.right, expected.right) << c.what;
        EXPECT_EQ(now.bottom, expected.bottom) << c.what;
        EXPECT_EQ(::IsDlgButtonChecked(page().m_hWnd, kCropConstrainBox) == BST_CHECKED, c.kept) << c.what;
    }
}

TEST_F(TheCropPage, rendersThePageAndTheFrameToAPicture)
{
    Drag(ClientOf(10, 8), ClientOf(150, 95));
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-crop.png"));
}
// The page is taller than the frame's place for it: the frame grows its
// content (the buttons below move down) and scrolls, so the lower controls
// (the file-size button) are inside the page and can be scrolled to.
TEST_F(TheCropPage, keepsItsLowerControlsWhereTheFrameScrollsTo)
{
    RECT button{}, pageRect{}, sheet{}, apply{};
    ASSERT_TRUE(::GetWindowRect(::GetDlgItem(page().m_hWnd, kCropEstimateButton), &button));
    ::GetWindowRect(page().m_hWnd, &pageRect);
    ::GetWindowRect(group->m_hWnd, &sheet);
    ::GetWindowRect(::GetDlgItem(frame.m_hWnd, kFrameApply), &apply);
    POINT origin{0, 0};
    ::ClientToScreen(frame.m_hWnd, &origin);
    EXPECT_LE(button.bottom, pageRect.bottom) << "the file-size button inside its page";
    EXPECT_LE(pageRect.bottom, sheet.bottom);
    EXPECT_GE(apply.top, sheet.bottom) << "the frame's buttons below the group";
    EXPECT_LE(apply.bottom - origin.y, frame.GetContentHeight()) << "and inside what the frame scrolls over";
}

} // namespace
} // namespace crop_page_test
