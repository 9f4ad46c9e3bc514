// New folders and the new-shortcut wizard on real folders: the first free
// new-folder name (a file of that name counts as taken), a folder that takes
// none refusing with its reason; the wizard's link to the chosen picture
// (read back and checked by desktop-file-validate), a name there already
// numbered and never overwritten, Cancel leaving nothing, a read-only folder
// refused with its reason.
#include "DialogFixture.h"

#include "Common/foundation/ShortcutFile.h"
#include "Common/items/FileFolder.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/fileops/NewItems.h"

#include <sys/stat.h>
#include <unistd.h>

namespace new_items_test
{
using namespace fileopstest;

namespace
{
class NewItems : public FileWindowsTest
{
protected:
    // Runs `make` while the wizard's dialog is answered from the thread's
    // loop: `target` typed into its name box and OK, or Cancel when empty.
    BOOL RunWizard(const std::function<BOOL()>& make, const std::string& target)
    {
        static std::string typed;
        static bool shown;
        typed = target;
        shown = false;
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            HWND dialog = ::FindWindowW(nullptr, W(ProgramText(fileops::kTextNewShortcutTitle)).c_str());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            if (typed.empty())
            {
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            ::SetDlgItemTextW(dialog, edt1, W(typed).c_str());
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        const BOOL result = make();
        EXPECT_TRUE(shown) << "the wizard's dialog showed";
        return result;
    }
    // A folder nothing can be made in: read-only, and for the superuser
    // (who writes into read-only folders) immutable as well.
    void Lock(const std::string& folder)
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        if (::geteuid() == 0)
            ASSERT_EQ(std::system(("chattr +i '" + folder + "'").c_str()), 0);
        locked.push_back(folder);
        ASSERT_NE(::mkdir((folder + "/probe").c_str(), 0755), 0) << "the folder refuses";
    }
    void TearDown() override
    {
        for (const std::string& folder : locked)
        {
            if (::geteuid() == 0)
                std::system(("chattr -i '" + folder + "'").c_str());
            ::chmod(folder.c_str(), 0755);
        }
        FileWindowsTest::TearDown();
    }
    std::vector<std::string> locked;
};

TEST_F(NewItems, aNewFolderTakesTheFirstFreeName)
{
    struct Case
    {
        std::vector<std::string> folders, files; // there before
        std::string made;
    };
    for (const Case& c : {Case{{}, {}, "New Folder"},
                          Case{{"New Folder"}, {}, "New Folder (2)"},
                          Case{{"New Folder", "New Folder (2)"}, {}, "New Folder (3)"},
                          Case{{"New Folder (2)"}, {}, "New Folder"},
                          Case{{}, {"New Folder"}, "New Folder (2)"}})
    {
        Scratch place;
        const std::string parent = place.Folder("album");
        for (const std::string& f : c.folders)
            place.Folder("album/" + f);
        for (const std::string& f : c.files)
            place.File("album/" + f);
        std::u16string made;
        ASSERT_TRUE(fileops::CreateNewFolder(Entry(parent), &made, nullptr)) << c.made;
        EXPECT_EQ(N(made), parent + "/" + c.made);
        EXPECT_TRUE(fs::is_directory(N(made))) << c.made;
        EXPECT_EQ(place.Tree("album").size(), c.folders.size() + c.files.size() + 1) << c.made;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(NewItems, aFolderThatTakesNoNewFolderSaysWhy)
{
    const std::string parent = scratch.Folder("locked");
    Lock(parent);
    std::u16string made;
    EXPECT_FALSE(fileops::CreateNewFolder(Entry(parent), &made, nullptr));
    EXPECT_FALSE(fileops::CreateNewShortcutHere(nullptr, Entry(parent), &made));
    EXPECT_EQ(made, u"");
    EXPECT_EQ(scratch.Tree("locked"), std::vector<std::string>{});
    // Each told the folder's own reason for refusing.
    const std::string reason = N(win32::SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(boxes, (std::vector<std::string>{reason, reason}));
}

TEST_F(NewItems, theWizardLinksTheChosenPictureUnderItsNameNumberedWhenTaken)
{
    const std::string picture = scratch.File("camera/a.jpg", "picture"), folder = scratch.Folder("links");
    struct Case
    {
        std::vector<std::string> there; // files in the folder before, with their bytes kept
        std::string made;
    };
    for (const Case& c : {Case{{}, "a.desktop"},
                          Case{{"a.desktop"}, "a (2).desktop"},
                          Case{{"New Shortcut.desktop", "a.desktop"}, "a (2).desktop"}})
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.there)
            scratch.File("links/" + name, "kept " + name);
        std::u16string made;
        ASSERT_TRUE(RunWizard([&] { return fileops::CreateNewShortcutHere(nullptr, Entry(folder), &made); }, picture))
            << c.made;
        EXPECT_EQ(N(made), folder + "/" + c.made);
        ShortcutTarget target;
        ASSERT_TRUE(ResolveShortcut(made.c_str(), target)) << c.made;
        EXPECT_EQ(N(target.path.GetText()), picture);
        EXPECT_EQ(std::system(("desktop-file-validate '" + N(made) + "'").c_str()), 0) << c.made;
        for (const std::string& name : c.there)
            EXPECT_EQ(Bytes(folder + "/" + name), "kept " + name) << "never written over";
        // Nothing but the link is new: the wizard's empty file took its name.
        EXPECT_EQ(scratch.Tree("links").size(), c.there.size() + 1) << c.made;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(NewItems, aCancelledWizardLeavesNothing)
{
    const std::string folder = scratch.Folder("links");
    scratch.File("links/b.jpg", "picture");
    std::u16string made;
    EXPECT_TRUE(RunWizard([&] { return fileops::CreateNewShortcutHere(nullptr, Entry(folder), &made); }, ""))
        << "the wizard ran";
    EXPECT_EQ(made, u"");
    EXPECT_EQ(scratch.Tree("links"), std::vector<std::string>{"b.jpg"});
}
} // namespace
} // namespace new_items_test
