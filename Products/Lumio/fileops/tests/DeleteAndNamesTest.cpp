// Deleting through the engine into the desktop's trash of the home volume
// and of another volume, as trash-cli's trash-list reads them back, and for
// good; the names copies and renames take.
#include "EngineFixture.h"
#include "Common/foundation/TextConvert.h"
#include "Platform/windows/Resource.h"

#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <unistd.h>

namespace delete_and_names_test {

using namespace fileopstest;

namespace
{
// Keeps the trash of a test away from the user's own: SetUp points XDG_DATA_HOME at a scratch
// folder, where the engine and trash-list both look for the home trash, and TearDown puts the old
// value back. Another volume has its trash on that volume, outside the scratch, so a test notes
// the names it deletes in shmNames and TearDown removes them one by one.
class ADelete : public TheEngine
{
protected:
    void SetUp() override
    {
        TheEngine::SetUp();
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            previousData = data;
        data = scratch.Folder("data");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override
    {
        // An empty previousData stands for a variable that was not set, so it is removed rather
        // than set to nothing.
        previousData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        // What this test put into the trash of /dev/shm goes again.
        const std::string shmTrash = "/dev/shm/.Trash-" + std::to_string(::getuid());
        for (const std::string& name : shmNames)
        {
            // shmNames also holds names that went to the home trash or were removed for good; the
            // error code overloads let those missing files pass without an exception.
            std::error_code ignored;
            fs::remove_all(shmTrash + "/files/" + name, ignored);
            fs::remove(shmTrash + "/info/" + name + ".trashinfo", ignored);
        }
        TheEngine::TearDown();
    }
    std::string TrashList() { return Output("XDG_DATA_HOME='" + data + "' trash-list"); }

    std::string data;
    std::string previousData;
    std::vector<std::string> shmNames;
};

// Each case makes a picture, its sidecar and a PNG of the same stem, deletes only the picture by
// name, and then compares the disk, the output of trash-list and the engine's own list of removed
// entries.
TEST_F(ADelete, putsAPictureWithItsSideFilesIntoTheTrashOfItsVolumeOrRemovesThemForGood)
{
    Scratch shm("/dev/shm");
    ASSERT_FALSE(shm.path.empty());
    struct Case
    {
        std::string folder;
        DWORD flags;
        bool toTrash;
    };
    const Case cases[] = {
        {scratch.Folder("home"), FOP_NO_CONFIRM_FILES, true},
        {shm.path, FOP_NO_CONFIRM_FILES, true},
        {scratch.Folder("gone"), FOP_NO_CONFIRM_FILES | FOP_NO_RECYCLE, false},
    };
    for (const Case& c : cases)
    {
        // The process id and the folder's name keep the names apart in the trash of /dev/shm,
        // which other runs may share; process 1234 in the folder "gone" gives "pic-1234-gone".
        const std::string unique = "pic-" + std::to_string(::getpid()) + "-" + fs::path(c.folder).filename().string();
        const std::string picture = c.folder + "/" + unique + ".jpg";
        // Each stream is a temporary that closes at the end of its statement, so the bytes are on
        // disk before the delete starts.
        std::ofstream(picture) << "picture";
        std::ofstream(picture + ".xmp") << "sidecar";
        // Shares the stem but is no side file: a delete that matched on the stem alone would take
        // it too.
        std::ofstream(c.folder + "/" + unique + ".png") << "stays";
        // Noted before the delete runs, so that TearDown cleans up even when an assertion ends the
        // test early.
        shmNames.push_back(unique + ".jpg");
        shmNames.push_back(unique + ".jpg.xmp");
        auto op = Request(CFileOperation::kDelete, {picture});
        op->flags = c.flags;
        ASSERT_EQ(Run(*op, c.folder), CFileOperation::kDone) << c.folder;
        EXPECT_FALSE(fs::exists(picture)) << c.folder;
        EXPECT_FALSE(fs::exists(picture + ".xmp")) << c.folder;
        EXPECT_TRUE(fs::exists(c.folder + "/" + unique + ".png")) << c.folder;
        const std::string listed = TrashList();
        // The space before and the line end after the path make the match exact; without the line
        // end, "x.jpg" would also be found in the line of "x.jpg.xmp".
        for (const std::string& path : {picture, picture + ".xmp"})
            EXPECT_EQ(listed.find(" " + path + "\n") != std::string::npos, c.toTrash) << path << "\n" << listed;
        CDirRefTable removed;
        fileops::CollectFileOperationResults(*op, false, nullptr, &removed, nullptr, nullptr);
        // Stops here on a wrong count, as the next line reads index 1. The sidecar is reported as
        // a removed entry of its own, after its picture.
        ASSERT_EQ(removed.GetCount(), 2) << c.folder;
        EXPECT_EQ(N(removed.GetAt(1)->GetPath(FALSE).GetText()), picture + ".xmp");
    }
}

TEST_F(ADelete, ofAnotherKindIsNoneOfItsBusinessAndAZipMemberGoesThroughItsArchive)
{
    scratch.File("a.jpg");
    scratch.File("b.jpg");
    // Zipping from inside the folder stores the bare names, so that the member's path is the
    // archive's path plus "/a.jpg".
    ASSERT_EQ(std::system(("cd '" + scratch.path + "' && zip -q pictures.zip a.jpg b.jpg").c_str()), 0);
    const std::string zip = scratch.Path("pictures.zip");
    // The archive lists its members as entries.
    CDirRefTable members;
    const DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_TRUE(archive->GetFolder()->GetEntries(archive, &members, 0, TRUE, 0, nullptr, FALSE));
    auto op = Request(CFileOperation::kDelete, {zip + "/a.jpg"});
    op->flags = FOP_NO_CONFIRM_FILES;
    EXPECT_EQ(Run(*op, zip), CFileOperation::kDone);
    EXPECT_EQ(Output("unzip -Z1 '" + zip + "'"), "b.jpg\n");
    // The loose file of the same name beside the archive must survive; only the member goes.
    EXPECT_TRUE(fs::exists(scratch.Path("a.jpg")));
}

TEST_F(TheEngine, namesACopyInItsOwnFolderAndNumbersTakenNames)
{
    scratch.File("a.jpg");
    // The passes build on each other: each copy stays in the folder and takes the name that the
    // next pass would otherwise get.
    for (const char* want : {"Copy of a.jpg", "Copy (2) of a.jpg", "Copy (3) of a.jpg"})
    {
        auto op = Request(CFileOperation::kCopy, {"a.jpg"});
        ASSERT_EQ(Run(*op, scratch.path), CFileOperation::kDone);
        EXPECT_TRUE(fs::exists(scratch.Path(want))) << want;
    }
    // Under a name given in the request the copy takes that name.
    auto named = Request(CFileOperation::kCopy, {"a.jpg"});
    named->newName = CWideString(u"given.jpg");
    ASSERT_EQ(Run(*named, scratch.path), CFileOperation::kDone);
    EXPECT_TRUE(fs::exists(scratch.Path("given.jpg")));

    struct Case
    {
        const char* taken;
        const char* free;
    };
    // A number after an underscore is counted up and loses its leading zeros (IMG_0007 gives
    // IMG_8). Digits without an underscore are part of the name, so 2010 becomes 2010_2, and a
    // name that is not taken comes back unchanged.
    const Case cases[] = {
        {"photo_2.jpg", "photo_3.jpg"}, {"IMG_0007.jpg", "IMG_8.jpg"},
        {"2010", "2010_2"},             {"plain.jpg", "plain_2.jpg"},   {"fresh.jpg", "fresh.jpg"},
    };
    // A folder of its own, filled with all the taken names before the first question, so that the
    // copies made above cannot affect the answers.
    Scratch names;
    for (const Case& c : cases)
        if (std::string(c.taken) != "fresh.jpg")
            names.File(c.taken);
    for (const Case& c : cases)
        EXPECT_EQ(N(fileops::MakeFreeName(W(names.path), W(c.taken))), c.free) << c.taken;
    // The other numbering style, with the number in brackets before the extension, for the same
    // taken name.
    EXPECT_EQ(N(fileops::NumberedName(W(names.path), u"plain.jpg")), "plain (2).jpg");
}

TEST_F(TheEngine, renamesOntoATakenNameOnlyWhenTheShellIsToldToNumberIt)
{
    scratch.File("a.jpg", "a");
    scratch.File("b.jpg", "b");
    auto op = Request(CFileOperation::kRename, {"a.jpg"});
    op->newName = CWideString(u"b.jpg");
    op->flags = FOP_NO_ERROR_UI;
    EXPECT_EQ(Run(*op, scratch.path), CFileOperation::kTargetExists);
    EXPECT_EQ(Bytes(scratch.Path("b.jpg")), "b");
    EXPECT_EQ(Bytes(scratch.Path("a.jpg")), "a");

    // The shell's own rename numbers a taken name when asked.
    const std::u16string from = W(scratch.Path("a.jpg")) + u'\0', to = W(scratch.Path("b.jpg")) + u'\0';
    SHFILEOPSTRUCTW shell{};
    shell.wFunc = FO_RENAME;
    // The shell reads a list of paths that ends with an empty one. The null added to each string
    // and the one from c_str() make the two that it needs.
    shell.pFrom = from.c_str();
    shell.pTo = to.c_str();
    shell.fFlags = FOF_SILENT;
    EXPECT_EQ(SHFileOperationW(&shell), int(ERROR_ALREADY_EXISTS));
    // The refused call left both files in place, so the same structure can be used again with only
    // the flag changed.
    shell.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION;
    EXPECT_EQ(SHFileOperationW(&shell), 0);
    EXPECT_EQ(Bytes(scratch.Path("b (2).jpg")), "a");
    EXPECT_EQ(Bytes(scratch.Path("b.jpg")), "b");
}
// A rename typed by the user (its flags exactly FOP_INTERACTIVE_RENAME, an
// owner window) that changes the extension asks first; No keeps the name.
// Any other rename does not ask; the sidecar follows the new name either way.
TEST_F(TheEngine, asksBeforeATypedRenameChangesAnExtension)
{
    // The answer is what the box would get; where asked is false no box may come up, so a rename
    // that succeeds despite IDNO shows that nobody was asked.
    struct Case
    {
        const char* to;
        DWORD flags;
        int answer;
        bool asked;
        int result;
    };
    // The third case adds one more flag, so the flags no longer match exactly and the change to
    // .png goes through unasked. The fourth changes only the case of the extension, which does not
    // count as changing it.
    const Case cases[] = {
        {"a.png", FOP_INTERACTIVE_RENAME, IDNO, true, CFileOperation::kCancelled},
        {"a.png", FOP_INTERACTIVE_RENAME, IDYES, true, CFileOperation::kDone},
        {"a.png", FOP_INTERACTIVE_RENAME | FOP_NO_NOTIFY, IDNO, false, CFileOperation::kDone},
        {"b.JPG", FOP_INTERACTIVE_RENAME, IDNO, false, CFileOperation::kDone},
    };
    win::test::InitGui();
    // The item library's texts as the program loads them.
    SetStringResourceLoader(&LoadStringW);
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.lpszClassName = u"FileopsRenameOwner";
    RegisterClassW(&kind);
    HWND owner = CreateWindowExW(0, u"FileopsRenameOwner", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    for (const Case& c : cases)
    {
        // A new folder for each case, as a rename that succeeds uses up a.jpg.
        Scratch folder(scratch.path);
        const std::string picture = folder.File("a.jpg", "jpeg");
        folder.File("a.jpg.xmp", "<x:xmpmeta/>");
        std::vector<std::string> asked;
        const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
            asked.push_back(N(box.text));
            // No is the default button: Enter keeps the extension.
            EXPECT_EQ(box.type & (MB_TYPEMASK | MB_DEFMASK), UINT(MB_YESNO | MB_DEFBUTTON2));
            return c.answer;
        });
        auto op = Request(CFileOperation::kRename, {picture});
        op->newName = CWideString(W(c.to).c_str());
        op->flags = c.flags;
        op->host.owner = owner;
        EXPECT_EQ(Run(*op, folder.path), c.result) << c.to << " " << c.flags;
        // The answerer holds references to this pass's locals, so it is taken out before they go
        // out of scope.
        win::SetMessageBoxAnswerer(previous);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << c.to << " " << c.flags;
        if (c.asked)
            EXPECT_NE(asked[0].find("extension"), std::string::npos) << asked[0];
        // A refused rename must leave both old names: the first case ends with a.jpg and
        // a.jpg.xmp, the second with a.png and a.png.xmp.
        const std::string kept = c.result == CFileOperation::kDone ? c.to : "a.jpg";
        EXPECT_EQ(folder.Tree(), (std::vector<std::string>{kept, kept + ".xmp"})) << c.to << " " << c.flags;
    }
    DestroyWindow(owner);
    SetStringResourceLoader(nullptr);
}
} // namespace

} // namespace delete_and_names_test
