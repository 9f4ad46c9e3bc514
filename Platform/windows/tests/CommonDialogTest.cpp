// Common dialogs answered by the test answerer: what the caller asked is
// passed on, and the answer comes back in the caller's structures.

#include "Platform/windows/CommonDialogs.h"

#include "Support.h"

#include <string>

namespace
{
class CommonDialogs : public ::testing::Test
{
protected:
    void TearDown() override { win::SetCommonDialogAnswerer(nullptr); }
    win::CommonDialogRequest seen{};
    void Answer(std::vector<std::u16string> paths, int filterIndex = -1, bool ok = true)
    {
        win::SetCommonDialogAnswerer([this, paths, filterIndex, ok](const win::CommonDialogRequest& r,
                                                                    win::CommonDialogAnswer& a) {
            seen = r;
            a.paths = paths;
            a.filterIndex = filterIndex;
            return ok;
        });
    }
};

std::u16string Multi(const WCHAR* buffer)
{
    // The NUL-separated list up to its double NUL, with '|' for each NUL.
    std::u16string out;
    for (const WCHAR* p = buffer; *p; p += std::u16string(p).size() + 1)
        out += std::u16string(p) + u"|";
    return out;
}
} // namespace

TEST_F(CommonDialogs, openPassesTheRequestAndReturnsThePath)
{
    WCHAR file[MAX_PATH] = u"start.jpg";
    WCHAR title[16];
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFilter = u"Pictures\0*.jpg;*.png\0All files\0*.*\0";
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 16;
    ofn.lpstrInitialDir = u"/pictures";
    ofn.lpstrTitle = u"Open picture";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    Answer({u"/pictures/2020/beach.jpeg"}, 0);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Open);
    EXPECT_EQ(seen.title, u"Open picture");
    EXPECT_EQ(seen.initialFolder, u"/pictures");
    EXPECT_EQ(seen.initialName, u"start.jpg");
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(seen.filters[0].first, u"Pictures");
    EXPECT_EQ(seen.filters[0].second, u"*.jpg;*.png");
    EXPECT_EQ(seen.filterIndex, 1);
    EXPECT_EQ(std::u16string(file), u"/pictures/2020/beach.jpeg");
    EXPECT_EQ(ofn.nFileOffset, 15);
    EXPECT_EQ(ofn.nFileExtension, 21);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(std::u16string(title), u"beach.jpeg");
}

TEST_F(CommonDialogs, openWithMultiSelectListsTheFolderAndTheNames)
{
    WCHAR file[MAX_PATH] = u"";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    Answer({u"/p/a.jpg", u"/p/b.png"});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Multi(file), u"/p|a.jpg|b.png|");
    EXPECT_EQ(ofn.nFileOffset, 3);
    // Without multi-select only the first path comes back.
    ofn.Flags = OFN_EXPLORER;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), u"/p/a.jpg");
}

TEST_F(CommonDialogs, saveAddsTheDefaultExtensionAndTellsADifferentOne)
{
    struct Case
    {
        std::u16string answered;
        std::u16string path;
        bool different;
    };
    const Case cases[] = {
        {u"/out/pic", u"/out/pic.jpg", false},
        {u"/out/pic.jpg", u"/out/pic.jpg", false},
        {u"/out/pic.png", u"/out/pic.png", true},
        {u"/out.d/pic", u"/out.d/pic.jpg", false}, // a dot in the folder is no extension
    };
    for (const auto& c : cases)
    {
        WCHAR file[MAX_PATH] = u"";
        OPENFILENAMEW ofn{sizeof ofn};
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = u"jpg";
        ofn.Flags = OFN_OVERWRITEPROMPT;
        Answer({c.answered});
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(seen.kind, win::CommonDialogKind::Save);
        EXPECT_EQ(std::u16string(file), c.path);
        EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different) << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(CommonDialogs, cancelAndRefusalsReturnFalseWithTheirReason)
{
    WCHAR file[8] = u"";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFile = file;
    ofn.nMaxFile = 8;
    Answer({u"/x.jpg"}, -1, false);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    Answer({u"/a/much/longer/name.jpg"});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(file[0], 24); // the size it needs, with the NUL
    EXPECT_EQ(file[1], 0);

    OPENFILENAMEW small{12};
    EXPECT_FALSE(GetOpenFileNameW(&small));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

TEST_F(CommonDialogs, colourAndFolderComeBackFromTheAnswer)
{
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{sizeof cc};
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_SOLIDCOLOR;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        seen = r;
        a.color = RGB(200, 100, 50);
        return true;
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(seen.color, RGB(10, 20, 30));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    cc.Flags = 0; // without CC_RGBINIT the dialog starts at black
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(seen.color, RGB(0, 0, 0));
    cc.lStructSize = 4;
    EXPECT_FALSE(ChooseColorW(&cc));

    WCHAR path[MAX_PATH] = u"/pictures";
    Answer({u"/pictures/2021"});
    ASSERT_TRUE(win::BrowseForFolderPathW(nullptr, u"Choose", BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, path));
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Folder);
    EXPECT_EQ(seen.initialName, u"/pictures");
    EXPECT_EQ(std::u16string(path), u"/pictures/2021");
    Answer({u"/elsewhere"}, -1, false);
    EXPECT_FALSE(win::BrowseForFolderPathW(nullptr, u"Choose", 0, path));
    EXPECT_EQ(std::u16string(path), u"/pictures/2021"); // unchanged when cancelled
    Answer({std::u16string(MAX_PATH, u'a')});
    EXPECT_FALSE(win::BrowseForFolderPathW(nullptr, u"Choose", 0, path)); // would not fit
}
