// The folder browser on item-ID lists: where it starts, what it asks for and
// the list it gives back.
#include "Common/items/FolderBrowser.h"

#include "Platform/windows/CommonDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace folder_browser_test {

namespace
{
namespace fs = std::filesystem;

class FolderBrowsing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("lumio_browse_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Trips");
        win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            ++asked;
            request = r;
            if (!answer)
                return false;
            a.paths = {*answer};
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        fs::remove_all(dir);
    }
    static std::u16string PathOf(LPCITEMIDLIST list)
    {
        WCHAR path[MAX_PATH];
        return SHGetPathFromIDListW(list, path) ? std::u16string(path) : u"<none>";
    }
    fs::path dir;
    int asked = 0;
    win::CommonDialogRequest request{};
    std::optional<std::u16string> answer;
};

TEST_F(FolderBrowsing, startsAtTheInitialListAndGivesTheChosenFolderAsAList)
{
    LPITEMIDLIST initial = PathToPidl(dir.u16string().c_str(), nullptr);
    ASSERT_NE(initial, nullptr);
    answer = (dir / "Trips").u16string();
    LPITEMIDLIST chosen = nullptr;
    ASSERT_TRUE(BrowseForFolder(nullptr, u"Choose a folder", initial, &chosen, true));
    EXPECT_EQ(request.kind, win::CommonDialogKind::Folder);
    EXPECT_EQ(request.title, u"Choose a folder");
    EXPECT_EQ(request.initialName, dir.u16string());
    EXPECT_EQ(request.flags & (BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON),
              static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(PathOf(chosen), (dir / "Trips").u16string());
    ShellFree(chosen);
    ShellFree(initial);
}

TEST_F(FolderBrowsing, withoutTheNewFolderButtonOrAStartFolderStillUsesTheNewStyle)
{
    answer = dir.u16string();
    const BYTE desktop[2] = {0, 0}; // the empty list: no path to start from
    for (LPCITEMIDLIST initial : {static_cast<LPCITEMIDLIST>(nullptr), reinterpret_cast<LPCITEMIDLIST>(desktop)})
    {
        LPITEMIDLIST chosen = nullptr;
        ASSERT_TRUE(BrowseForFolder(nullptr, u"t", initial, &chosen, false));
        EXPECT_EQ(request.initialName, u"");
        EXPECT_EQ(request.flags & (BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON),
                  static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON));
        EXPECT_EQ(PathOf(chosen), dir.u16string());
        ShellFree(chosen);
    }
}

TEST_F(FolderBrowsing, givesNoListWhenCancelledOrWhenTheChoiceHasNoList)
{
    LPITEMIDLIST chosen = reinterpret_cast<LPITEMIDLIST>(&asked); // stale on entry
    EXPECT_FALSE(BrowseForFolder(nullptr, u"t", nullptr, &chosen, true));
    EXPECT_EQ(chosen, nullptr);
    answer = u"relative/folder";
    chosen = reinterpret_cast<LPITEMIDLIST>(&asked);
    EXPECT_FALSE(BrowseForFolder(nullptr, u"t", nullptr, &chosen, true));
    EXPECT_EQ(chosen, nullptr);
    // Nowhere to put the answer: the browser is not shown at all.
    asked = 0;
    answer = dir.u16string();
    EXPECT_FALSE(BrowseForFolder(nullptr, u"t", nullptr, nullptr, true));
    EXPECT_EQ(asked, 0);
}
} // namespace

} // namespace folder_browser_test
