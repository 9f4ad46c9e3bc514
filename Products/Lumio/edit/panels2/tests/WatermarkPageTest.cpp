// The watermark group through the engine: the built-in picture centred at a
// fifth of the picture's shorter side; a PNG with alpha (made by
// ImageMagick) offers its transparency, a camera JPEG does not; a click in
// the preview takes the key colour; the colour edits held to 0-255; the
// eleventh recent file drops the oldest but the built-in marker, and two
// "logo.png" of two folders stay two entries that load their own files; a
// file gone since leaves the page without a watermark and without a
// message; applied, the picture equals pasting the tool's overlay picture
// and mask directly; the XML round trip; the page as a picture.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/tools/WatermarkTool.h"

#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"

#include <filesystem>

namespace watermark_page_test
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

class TheWatermarkPage : public EnginePanelsTest
{
protected:
    static void SetUpTestSuite() { LoadStandardPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }

    void OpenOn(const CDIBPtr& picture)
    {
        Start(picture);
        Open(u"WATERMARK");
        group = dynamic_cast<CWatermarkDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
        ASSERT_NE(page().GetWatermarkTool(), nullptr);
    }
    CWatermarkDlg& page() { return group->GetWatermarkPage(); }
    bool Checked(UINT id) { return ::IsDlgButtonChecked(page().m_hWnd, int(id)) == BST_CHECKED; }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }
    std::string Text(UINT id) { return win32::Utf16ToUtf8(page().GetDlgText(id)); }
    std::string ListText(int index)
    {
        WCHAR text[600] = {};
        page().GetRecentList().GetLBText(index, text);
        return win32::Utf16ToUtf8(text);
    }
    void ChooseRecent(int index)
    {
        page().GetRecentList().SetCurSel(index);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(kWatermarkRecentList, CBN_SELCHANGE),
                           LPARAM(page().GetRecentList().m_hWnd));
        win::test::PumpUntilIdle();
    }
    // A picture file made by ImageMagick.
    // (`arguments` end with the output's format prefix, as "PNG32:")
    std::string Make(const std::string& name, const std::string& arguments)
    {
        const std::string file = Picture(name);
        fs::create_directories(fs::path(file).parent_path());
        EXPECT_EQ(edittest::Run("/usr/bin/convert " + arguments + "'" + file + "'"), 0) << arguments;
        return file;
    }
    void OpenFile(const std::string& file) { page().OpenFiles({win32::Utf8ToUtf16(file)}); }

    CWatermarkDlgParent* group = nullptr;
};

TEST_F(TheWatermarkPage, startsWithTheBuiltInPictureCentredAtAFifthOfTheShorterSide)
{
    OpenOn(Grey(3000, 2000, 90));
    EXPECT_EQ(page().GetFileName(), kBuiltInWatermark);
    const RECT r = page().GetRect();
    EXPECT_EQ(r.left, 1300);
    EXPECT_EQ(r.top, 800);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 400);
    EXPECT_TRUE(Checked(kWatermarkUseAlpha));
    EXPECT_TRUE(Enabled(kWatermarkUseAlpha)) << "the built-in picture has its alpha";
    EXPECT_FALSE(Checked(kWatermarkUseKey));
    EXPECT_FALSE(Enabled(kWatermarkRed));
    EXPECT_EQ(ListText(0), "[Lumio]");
    // The tool has the record: its layer stands on the rectangle.
    win::test::PumpUntilIdle();
    const RECT layer = page().GetWatermarkTool()->GetLayerRect();
    EXPECT_EQ(layer.left, 1300);
    EXPECT_EQ(layer.right, 1700);
}

TEST_F(TheWatermarkPage, keepsTheBuiltInSizeOnASmallPicture)
{
    OpenOn(Grey(300, 200, 90));
    const RECT r = page().GetRect();
    EXPECT_EQ(r.right - r.left, 128);
    EXPECT_EQ(r.left, (300 - 128) / 2 + 0);
    EXPECT_EQ(r.top, (200 - 128) / 2);
}

TEST_F(TheWatermarkPage, offersThePngsTransparencyAndTakesAKeyColourFromThePreview)
{
    OpenOn(Grey(400, 300, 200));
    const std::string png = Make("logo.png", "-size 60x40 xc:none -fill '#ff0000' -draw 'rectangle 10,5 49,34' PNG32:");
    OpenFile(png);
    EXPECT_EQ(page().GetFileName(), win32::Utf8ToUtf16(png));
    ASSERT_FALSE(page().GetPicture().IsNull());
    EXPECT_EQ(page().GetPicture()->GetWidth(), 60);
    EXPECT_FALSE(page().GetAlpha().IsNull());
    EXPECT_TRUE(Enabled(kWatermarkUseAlpha));
    EXPECT_EQ(page().GetRect().left, (400 - 60) / 2);
    // A JPEG has no alpha to offer.
    OpenFile(kCamera);
    EXPECT_TRUE(page().GetAlpha().IsNull());
    EXPECT_FALSE(Enabled(kWatermarkUseAlpha));
    EXPECT_EQ(page().FillParams().applyAlpha, 0);

    // A click in the preview's middle: the key colour of the picture there.
    OpenFile(png);
    ::CheckDlgButton(page().m_hWnd, kWatermarkUseAlpha, BST_CHECKED);
    const HWND preview = page().GetPreviewWindow();
    ASSERT_TRUE(::IsWindowVisible(preview));
    RECT client{};
    ::GetClientRect(preview, &client);
    ::SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
    EXPECT_TRUE(Checked(kWatermarkUseKey));
    EXPECT_FALSE(Checked(kWatermarkUseAlpha));
    EXPECT_TRUE(Enabled(kWatermarkRed));
    EXPECT_EQ(Text(kWatermarkRed) + "," + Text(kWatermarkGreen) + "," + Text(kWatermarkBlue), "255,0,0");
    EXPECT_EQ(page().FillParams().keyColour, 0x0000FF);

    // The edits hold 0 to 255; left empty they read 0.
    struct Typed
    {
        const char16_t* text;
        const char* held;
    } typed[] = {{u"300", "255"}, {u"-5", "0"}, {u"17", "17"}};
    for (const Typed& t : typed)
    {
        ::SetDlgItemTextW(page().m_hWnd, kWatermarkGreen, t.text);
        EXPECT_EQ(Text(kWatermarkGreen), t.held) << win32::Utf16ToUtf8(t.text);
    }
    ::SetDlgItemTextW(page().m_hWnd, kWatermarkBlue, u"");
    page().SendMessage(WM_COMMAND, MAKEWPARAM(kWatermarkBlue, EN_KILLFOCUS), 0);
    EXPECT_EQ(Text(kWatermarkBlue), "0");
}

TEST_F(TheWatermarkPage, keepsTenRecentFilesByTheirWholePaths)
{
    OpenOn(Grey(400, 300, 200));
    // Two files of one name in two folders, of two colours.
    const std::string red = Make("a/logo.png", "-size 20x20 xc:'#ff0000' PNG24:");
    const std::string blue = Make("b/logo.png", "-size 30x10 xc:'#0000ff' PNG24:");
    OpenFile(red);
    OpenFile(blue);
    ASSERT_EQ(page().GetRecentList().GetCount(), 3);
    EXPECT_EQ(ListText(1), "logo.png");
    EXPECT_EQ(ListText(2), "logo.png");
    ChooseRecent(1);
    EXPECT_EQ(page().GetFileName(), win32::Utf8ToUtf16(red));
    EXPECT_EQ(page().GetPicture()->GetWidth(), 20) << "the first folder's file";
    ChooseRecent(2);
    EXPECT_EQ(page().GetFileName(), win32::Utf8ToUtf16(blue));
    EXPECT_EQ(page().GetPicture()->GetWidth(), 30) << "the second folder's file, not the first";
    // Opening the first again selects its own entry, adding none.
    OpenFile(red);
    EXPECT_EQ(page().GetRecentList().GetCount(), 3);
    EXPECT_EQ(page().GetRecentList().GetCurSel(), 1);

    // Up to ten; the eleventh drops the oldest that is not the built-in marker.
    for (int i = 0; i < 7; ++i)
        OpenFile(Make("more/m" + std::to_string(i) + ".png", "-size 8x8 xc:gray PNG24:"));
    ASSERT_EQ(page().GetRecentFiles().size(), 10u);
    EXPECT_EQ(page().GetRecentFiles()[1], win32::Utf8ToUtf16(red));
    OpenFile(Make("more/last.png", "-size 8x8 xc:white PNG24:"));
    ASSERT_EQ(page().GetRecentFiles().size(), 10u);
    EXPECT_EQ(page().GetRecentFiles()[0], kBuiltInWatermark);
    EXPECT_EQ(page().GetRecentFiles()[1], win32::Utf8ToUtf16(blue)) << "the red logo, the oldest file, went";
    EXPECT_EQ(ListText(9), "last.png");
    EXPECT_EQ(page().GetRecentList().GetCount(), 10);

    // Saved as the paths, each ended by a NUL, and one NUL more; read back by a new page.
    page().SaveRecentFiles();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kWatermarkKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, kWatermarksValue, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    size_t expected = sizeof(WCHAR);
    for (const std::u16string& path : page().GetRecentFiles())
        expected += (path.size() + 1) * sizeof(WCHAR);
    EXPECT_EQ(size_t(size), expected);
    const auto saved = page().GetRecentFiles();
    page().LoadRecentFiles();
    EXPECT_EQ(page().GetRecentFiles(), saved);
}

TEST_F(TheWatermarkPage, leavesAGoneFileWithoutAWatermarkAndDropsAnUnreadableRecentEntry)
{
    OpenOn(Grey(400, 300, 200));
    const std::string gone = Picture("gone.png");
    Load(page(), u"<command><name>WaterMark</name><parameters><string id=\"Filename\">" + win32::Utf8ToUtf16(gone) +
                     u"</string></parameters></command>");
    EXPECT_TRUE(page().GetPicture().IsNull());
    EXPECT_FALSE(::IsWindowVisible(page().GetPreviewWindow()));
    EXPECT_TRUE(boxes.empty()) << "no message";
    CDIBPtr out;
    EXPECT_FALSE(page().RenderFilteredImage(Grey(400, 300, 200), &out, RECT{0, 0, 400, 300}, 1, 1, nullptr, nullptr,
                                            RenderOptions{}));

    // A recent entry whose file is not a picture: the message, the entry gone, the built-in picture.
    const std::string fine = Make("fine.png", "-size 10x10 xc:gray PNG24:");
    OpenFile(fine);
    const int count = page().GetRecentList().GetCount();
    ASSERT_EQ(page().GetRecentFiles().back(), win32::Utf8ToUtf16(fine));
    fs::remove(fine);
    std::ofstream(fine) << "not a picture any more";
    ChooseRecent(count - 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(page().GetRecentList().GetCount(), count - 1);
    EXPECT_EQ(page().GetFileName(), kBuiltInWatermark);
    EXPECT_FALSE(page().GetPicture().IsNull());
}

TEST_F(TheWatermarkPage, appliesAsPastingTheToolsPictureAndMaskDirectly)
{
    const CDIBPtr photo = FromPpmCommand("djpeg '" + kCamera + "'");
    ASSERT_FALSE(photo.IsNull());
    OpenOn(photo);
    const std::string png = Make("logo.png", "-size 60x40 xc:none -fill '#20a0ff80' -draw 'circle 30,20 30,2' PNG32:");
    OpenFile(png);
    page().SetOpacity(70);
    page().GetBlendList().SetCurSel(2);
    page().HandOver();
    win::test::PumpUntilIdle();
    CWatermarkTool* tool = page().GetWatermarkTool();
    ASSERT_NE(tool, nullptr);
    const CDIBPtr image = tool->GetWatermarkImage().GetImage(), mask = tool->GetWatermarkImage().GetMask();
    ASSERT_FALSE(image.IsNull());
    ASSERT_FALSE(mask.IsNull());
    const RECT r = tool->GetLayerRect();
    CDIBFactoryLock factory;
    CDIBPtr expected = factory->DuplicateDIB(photo);
    IP_PasteParams paste;
    paste.x = r.left;
    paste.y = r.top;
    paste.mode = 2;
    paste.opacity = 70;
    ASSERT_TRUE(IP_PasteDIB(expected, CDIBPtr(), image, mask, paste));
    engine.ApplyFilter(FALSE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(viewer.depth, 1);
    std::string why;
    EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << why;
    EXPECT_FALSE(SamePixels(viewer.Current(), photo, &why));
    viewer.Undo();
    EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << "undone: " << why;
}

TEST_F(TheWatermarkPage, roundTripsItsParameters)
{
    OpenOn(Grey(400, 300, 200));
    const std::string png = Make("logo.png", "-size 60x40 xc:none -fill '#ff0000' -draw 'rectangle 10,5 49,34' PNG32:");
    OpenFile(png);
    page().SetOpacity(55);
    page().GetBlendList().SetCurSel(6);
    ::CheckDlgButton(page().m_hWnd, kWatermarkKeepAspect, BST_CHECKED);
    page().HandOver();
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_NE(xml.find(u"<string id=\"Rect\">170,130,230,170</string>"), std::u16string::npos)
        << win32::Utf16ToUtf8(xml);
    page().Reset();
    Load(page(), xml);
    page().HandOver();
    EXPECT_EQ(Xml(page()), xml);
    EXPECT_EQ(page().GetOpacity(), 55);
}

TEST_F(TheWatermarkPage, rendersThePageToAPicture)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-watermark.png"));
}
} // namespace
} // namespace watermark_page_test
