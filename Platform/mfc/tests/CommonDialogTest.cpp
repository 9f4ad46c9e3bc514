// CFileDialog, CColorDialog and CFontDialog over the window layer's common dialogs,
// answered by the test answerer.

#include "Platform/mfc/ColorDialog.h"
#include "Platform/mfc/FileDialog.h"
#include "Platform/mfc/FontDialog.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common_dialog_test {

namespace
{
class CommonDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr));
        ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame.m_hWnd, nullptr));
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    // Answers with the paths (or a colour), remembering the request.
    void Answer(std::vector<std::u16string> paths, bool ok = true, COLORREF color = 0)
    {
        win::SetCommonDialogAnswerer([this, paths, ok, color](const win::CommonDialogRequest& r,
                                                              win::CommonDialogAnswer& a) {
            seen = r;
            ++asked;
            a.paths = paths;
            a.color = color;
            return ok;
        });
    }
    std::vector<CString> AllPaths(const CFileDialog& dlg)
    {
        std::vector<CString> out;
        for (POSITION pos = dlg.GetStartPosition(); pos;)
            out.push_back(dlg.GetNextPathName(pos));
        return out;
    }
    CWnd frame, child;
    win::CommonDialogRequest seen{};
    int asked = 0;
};
} // namespace

TEST_F(CommonDialogs, anOpenDialogReturnsSeveralFilesInTheMultiSelectForm)
{
    CFileDialog dlg(TRUE, u"jpg", u"", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                    u"Pictures (*.jpg;*.png)|*.jpg;*.png|All files (*.*)|*.*||", &child);
    WCHAR names[1024] = u"";
    dlg.m_ofn.lpstrFile = names;
    dlg.m_ofn.nMaxFile = 1024;
    dlg.m_ofn.lpstrInitialDir = u"/home/ann/Pictures";
    Answer({u"/home/ann/Pictures/beach 1.jpg", u"/home/ann/Pictures/\u00e9t\u00e9.png", u"/home/ann/Pictures/c.jpg"});

    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Open);
    EXPECT_EQ(seen.owner, frame.m_hWnd); // the top-level window of the parent
    EXPECT_EQ(seen.initialFolder, u"/home/ann/Pictures");
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(seen.filters[0].first, u"Pictures (*.jpg;*.png)");
    EXPECT_EQ(seen.filters[0].second, u"*.jpg;*.png");
    EXPECT_EQ(seen.filters[1].second, u"*.*");
    EXPECT_TRUE(seen.flags & OFN_EXPLORER);
    EXPECT_TRUE(seen.flags & OFN_ALLOWMULTISELECT);

    // The buffer: folder, then each name, NUL after each, a NUL at the end.
    std::u16string expected = u"/home/ann/Pictures";
    expected.resize(expected.size() + 1);
    for (const char16_t* name : {u"beach 1.jpg", u"\u00e9t\u00e9.png", u"c.jpg"})
    {
        expected += name;
        expected.push_back(0);
    }
    expected.push_back(0);
    EXPECT_EQ(std::u16string(names, expected.size()), expected);
    EXPECT_EQ(dlg.GetPathName(), CString(u"/home/ann/Pictures"));
    EXPECT_EQ(dlg.GetFileName(), CString(u"beach 1.jpg"));
    EXPECT_EQ(AllPaths(dlg), (std::vector<CString>{u"/home/ann/Pictures/beach 1.jpg",
                                                   u"/home/ann/Pictures/\u00e9t\u00e9.png",
                                                   u"/home/ann/Pictures/c.jpg"}));
}

TEST_F(CommonDialogs, aSingleChoiceWithMultiSelectIsOnePath)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, &frame);
    Answer({u"/pictures/one.jpg"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(AllPaths(dlg), (std::vector<CString>{u"/pictures/one.jpg"}));
    EXPECT_EQ(dlg.GetPathName(), CString(u"/pictures/one.jpg"));
    EXPECT_EQ(dlg.GetFileName(), CString(u"one.jpg"));
}

TEST_F(CommonDialogs, aSaveDialogWithTheOlderRecordSizeAddsTheDefaultExtension)
{
    CFileDialog dlg(FALSE, u"scr", u"/home/ann/Documents/Slides.scr",
                    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, u"Screen savers|*.scr||", &frame);
    dlg.m_ofn.lStructSize = 76;
    dlg.m_ofn.Flags |= OFN_DONTADDTORECENT | OFN_ENABLESIZING;
    Answer({u"/home/ann/Documents/Holiday show"});

    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Save);
    EXPECT_EQ(seen.initialName, u"/home/ann/Documents/Slides.scr");
    EXPECT_EQ(dlg.GetPathName(), CString(u"/home/ann/Documents/Holiday show.scr"));
    EXPECT_EQ(dlg.GetFileName(), CString(u"Holiday show.scr"));
    EXPECT_EQ(dlg.GetFileExt(), CString(u"scr"));
    EXPECT_EQ(dlg.GetFileTitle(), CString(u"Holiday show"));
    EXPECT_EQ(AllPaths(dlg), (std::vector<CString>{u"/home/ann/Documents/Holiday show.scr"}));
}

TEST_F(CommonDialogs, cancelOrARefusalIsIdCancel)
{
    struct Case
    {
        const char* what;
        bool ok;
        DWORD bufferSize;
        DWORD structSize;
        DWORD error;
        int asked;
    };
    const Case cases[] = {
        {"the user cancels", false, 256, 0, 0, 1},
        {"the names do not fit the buffer", true, 20, 0, FNERR_BUFFERTOOSMALL, 1},
        {"a record size that fits no record", true, 256, 40, CDERR_STRUCTSIZE, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        asked = 0;
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, &frame, c.structSize);
        std::vector<WCHAR> names(c.bufferSize, 0);
        dlg.m_ofn.lpstrFile = names.data();
        dlg.m_ofn.nMaxFile = c.bufferSize;
        Answer({u"/pictures/a.jpg", u"/pictures/b.jpg"}, c.ok);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        EXPECT_EQ(asked, c.asked);
        if (c.error == FNERR_BUFFERTOOSMALL)
            EXPECT_EQ(names[0], 23); // the characters "/pictures", "a.jpg", "b.jpg" and their NULs need
        else
            EXPECT_EQ(dlg.GetStartPosition(), nullptr);
    }
}

TEST_F(CommonDialogs, aColourDialogStartsFromItsColourAndReturnsTheChosenOne)
{
    CColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN, &frame);
    EXPECT_TRUE(dlg.m_cc.Flags & CC_RGBINIT);
    EXPECT_EQ(dlg.m_cc.lpCustColors, CColorDialog::GetSavedCustomColors());
    Answer({}, true, RGB(200, 100, 50));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Color);
    EXPECT_EQ(seen.color, RGB(10, 20, 30));
    EXPECT_EQ(seen.owner, frame.m_hWnd);
    EXPECT_TRUE(seen.flags & CC_FULLOPEN);
    EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));

    // Cancelled: the colour stays.
    Answer({}, false, RGB(1, 2, 3));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));

    // Black as the start is no preselection.
    CColorDialog plain;
    EXPECT_FALSE(plain.m_cc.Flags & CC_RGBINIT);
    plain.SetCurrentColor(RGB(0, 0, 255));
    Answer({}, true, RGB(0, 0, 255));
    ASSERT_EQ(plain.DoModal(), IDOK);
    EXPECT_EQ(seen.color, RGB(0, 0, 255));
    EXPECT_EQ(seen.owner, nullptr);
}

} // namespace common_dialog_test

namespace common_dialog_test {
// CFontDialog starts at the caller's font and colour and gives the chosen
// ones back on OK; a cancel leaves them.
TEST_F(CommonDialogs, theFontDialogGivesTheChosenFontAndColour)
{
    LOGFONTW start{};
    start.lfHeight = -16;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), start.lfFaceName);
    LOGFONTW chosen = start;
    chosen.lfHeight = -24;
    chosen.lfWeight = FW_BOLD;
    win::CommonDialogRequest request{};
    bool ok = true;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        request = r;
        a.font = chosen;
        a.color = RGB(0, 200, 100);
        return ok;
    });
    CFontDialog dialog(&start, CF_SCREENFONTS | CF_EFFECTS | CF_SCRIPTSONLY, nullptr, &child);
    dialog.m_cf.rgbColors = RGB(10, 20, 30);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(request.kind, win::CommonDialogKind::Font);
    EXPECT_EQ(std::u16string(request.font.lfFaceName), face);
    EXPECT_EQ(request.font.lfHeight, -16);
    EXPECT_EQ(request.color, RGB(10, 20, 30));
    LOGFONTW got{};
    dialog.GetCurrentFont(&got);
    EXPECT_EQ(got.lfHeight, -24);
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    EXPECT_EQ(dialog.GetColor(), RGB(0, 200, 100));
    ok = false;
    CFontDialog cancelled(&start, CF_SCREENFONTS | CF_EFFECTS, nullptr, &child);
    cancelled.m_cf.rgbColors = RGB(10, 20, 30);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    cancelled.GetCurrentFont(&got);
    EXPECT_EQ(got.lfHeight, -16);
    EXPECT_EQ(cancelled.GetColor(), RGB(10, 20, 30));
}
} // namespace common_dialog_test
