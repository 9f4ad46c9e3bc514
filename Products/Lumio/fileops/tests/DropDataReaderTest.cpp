// The drop and paste reader: which source wins (the program's list before
// the plain files, the category list only when accepted), categories and
// ratings, a drop of nothing but the preferred effect, the custom-sort value
// not carried into the next read; another program's drop of a folder, a
// read-only folder's file and an unreadable file with their flags; virtual
// files written into the temporary folder (sub-folders listed once, names
// that would leave it skipped) and the whole folder gone on release, also
// after a set that failed half-way; the paste test for a copied picture.
#include "EngineFixture.h"

#include "Common/imaging/DIBFactory.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <sys/stat.h>

namespace drop_data_reader_test
{
using namespace fileopstest;

std::string Le32(INT32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le64(INT64 v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::vector<std::string> Ns(const std::vector<std::u16string>& paths)
{
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(N(p));
    return out;
}
// A FILEGROUPDESCRIPTORW of the names.
std::string Descriptors(const std::vector<std::u16string>& names)
{
    std::string block = Le32(INT32(names.size()));
    for (const std::u16string& name : names)
    {
        std::string record(CDropDataReader::kDescriptorSize, '\0');
        std::memcpy(record.data() + CDropDataReader::kDescriptorNameOffset, name.data(),
                    std::min(name.size(), CDropDataReader::kDescriptorNameLength - 1) * 2);
        block += record;
    }
    return block;
}
// The Vor-DD folders in the user's temporary folder.
std::vector<std::string> TempFolders()
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(win32::UserTempDir(), error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind(CDropDataReader::kTempFolderPrefix, 0) == 0)
            found.push_back(it->path().string());
    return found;
}

class TheDropReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", scratch.Folder("tmp").c_str(), 1);
    }
    void TearDown() override { saved.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", saved.c_str(), 1); }
    Scratch scratch;
    std::string saved;
};

TEST_F(TheDropReader, takesTheFirstSourceThatYieldsSomethingInItsOrder)
{
    const std::u16string a = u"/p/a.jpg", b = u"/q/b.jpg";
    struct Case
    {
        const char* what;
        win::DragData data;
        BOOL acceptCategoryList;
        BOOL result;
        std::vector<std::string> files;
        INT64 category;
        int rating;
    };
    auto data = [](std::vector<std::u16string> files, std::vector<std::pair<std::u16string, std::string>> blocks) {
        win::DragData d;
        d.files = std::move(files);
        for (auto& [name, bytes] : blocks)
            d.Set(name, bytes);
        return d;
    };
    const std::vector<Case> cases = {
        {"the program's list before the plain files",
         data({b}, {{CDropDataReader::kDragDropFormat, fileops::DropFilesOf({a})}}), FALSE, TRUE, {"/p/a.jpg"}, 0, -1},
        {"the plain files of the program's drag when its list is empty",
         data({b}, {{CDropDataReader::kDragDropFormat, fileops::DropFilesOf({})}}), FALSE, TRUE, {"/q/b.jpg"}, 0, -1},
        {"a category's list accepted", data({}, {{CDropDataReader::kFilesToCategoryFormat, fileops::DropFilesOf({a, b})}}),
         TRUE, TRUE, {"/p/a.jpg", "/q/b.jpg"}, 0, -1},
        {"a category's list not accepted", data({}, {{CDropDataReader::kFilesToCategoryFormat, fileops::DropFilesOf({a})}}),
         FALSE, FALSE, {}, 0, -1},
        {"a category", data({}, {{CDropDataReader::kCategoryDropFormat, Le64(0x100000007LL)}}), FALSE, TRUE, {},
         0x100000007LL, -1},
        {"category 0", data({}, {{CDropDataReader::kCategoryDropFormat, Le64(0)}}), FALSE, FALSE, {}, 0, -1},
        {"rating -1", data({}, {{CDropDataReader::kRatingDropFormat, Le32(-1)}}), FALSE, FALSE, {}, 0, -1},
        {"rating 0", data({}, {{CDropDataReader::kRatingDropFormat, Le32(0)}}), FALSE, TRUE, {}, 0, 0},
        {"rating 5", data({}, {{CDropDataReader::kRatingDropFormat, Le32(5)}}), FALSE, TRUE, {}, 0, 5},
        {"rating 6", data({}, {{CDropDataReader::kRatingDropFormat, Le32(6)}}), FALSE, FALSE, {}, 0, 6},
        {"files before a rating", data({a}, {{CDropDataReader::kRatingDropFormat, Le32(3)}}), FALSE, TRUE, {"/p/a.jpg"}, 0,
         -1},
    };
    for (const Case& c : cases)
    {
        CDropDataReader reader;
        reader.ReadDataObject(c.data);
        EXPECT_TRUE(reader.HasAcceptableData()) << c.what;
        EXPECT_EQ(reader.ResolveFiles(FALSE, c.acceptCategoryList), c.result) << c.what;
        EXPECT_EQ(Ns(reader.GetFileNames()), c.files) << c.what;
        EXPECT_EQ(reader.GetCategoryId(), c.category) << c.what;
        EXPECT_EQ(reader.GetRating(), c.rating) << c.what;
    }
    // Nothing but the preferred effect is nothing to take.
    CDropDataReader reader;
    reader.ReadDataObject(data({}, {{CDropDataReader::kPreferredDropEffectFormat, Le32(DROPEFFECT_MOVE)}}));
    EXPECT_FALSE(reader.HasAcceptableData());
    DWORD effect = 0;
    EXPECT_TRUE(reader.GetPreferredDropEffect(&effect));
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
    // A custom-sort value belongs to its read only.
    reader.ReadDataObject(data({}, {{CDropDataReader::kCustomSortFormat, Le32(7)}}));
    EXPECT_TRUE(reader.ResolveFiles(FALSE, FALSE));
    EXPECT_EQ(reader.GetCustomSortValue(), 7);
    reader.ReadDataObject(data({a}, {}));
    EXPECT_TRUE(reader.ResolveFiles(FALSE, FALSE));
    EXPECT_EQ(reader.GetCustomSortValue(), 0);
}

// Keeps what the desktop dropped on its window.
class DropCatcher : public win::DragTarget
{
public:
    DWORD DragOver(const win::DragData&, DWORD, POINT, DWORD allowed) override { return allowed & DROPEFFECT_COPY; }
    void DragLeave() override {}
    DWORD Drop(const win::DragData& data, DWORD, POINT, DWORD effect, DWORD) override
    {
        dropped = data;
        return effect;
    }
    win::DragData dropped;
};

TEST_F(TheDropReader, readsAnotherProgramsDropWithWhatTheFileSystemAllows)
{
    win::test::InitGui();
    const std::string folder = scratch.Folder("album"), locked = scratch.Folder("locked");
    const std::string readOnly = scratch.File("locked/x.jpg"), unreadable = scratch.File("album/secret.jpg");
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(locked.c_str(), 0555);
    ::chmod(unreadable.c_str(), 0);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"drops", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    DropCatcher catcher;
    ASSERT_TRUE(win::RegisterDragTarget(window.GetSafeHwnd(), &catcher));
    struct Case
    {
        std::vector<std::string> paths;
        DWORD flags;
    };
    for (const Case& c : {Case{{folder, readOnly}, CDropDataReader::DropHasFolder | CDropDataReader::DropNoMove},
                          Case{{unreadable}, CDropDataReader::DropNoCopy}, Case{{scratch.File("album/a.jpg")}, 0}})
    {
        std::vector<std::u16string> paths;
        for (const auto& p : c.paths)
            paths.push_back(W(p));
        catcher.dropped = {};
        ASSERT_EQ(win::test::DropFromDesktop(window.GetSafeHwnd(), POINT{20, 20}, paths), DWORD(DROPEFFECT_COPY));
        CDropDataReader reader;
        reader.ReadDataObject(catcher.dropped);
        EXPECT_TRUE(reader.ResolveFiles(TRUE, FALSE));
        EXPECT_EQ(Ns(reader.GetFileNames()), c.paths);
        EXPECT_EQ(reader.GetFlags(), c.flags) << c.paths.front();
    }
    win::RevokeDragTarget(window.GetSafeHwnd());
    window.DestroyWindow();
    ::chmod(locked.c_str(), 0755);
}

TEST_F(TheDropReader, writesVirtualFilesOnlyIntoItsTemporaryFolderAndRemovesItWhole)
{
    const bool etcHadIt = fs::exists("/etc/x");
    win::DragData data;
    data.Set(CDropDataReader::kFileGroupDescriptorFormat,
             Descriptors({u"a.jpg", u"b\\c.jpg", u"..\\x.jpg", u"/etc/x", u"d.jpg"}));
    const std::vector<std::string> contents = {"picture a", "picture c", "escape", "escape", "picture d"};
    for (size_t i = 0; i < contents.size(); ++i)
        data.SetIndexed(CDropDataReader::kFileContentsFormat, int(i), contents[i]);
    {
        CDropDataReader reader;
        reader.ReadDataObject(data);
        // While the drag moves over: the names only, nothing written.
        EXPECT_TRUE(reader.ResolveFiles(FALSE, FALSE));
        EXPECT_EQ(reader.GetFileNames().size(), 3u);
        ASSERT_FALSE(reader.GetTempFolder().empty());
        EXPECT_TRUE(fs::is_empty(N(reader.GetTempFolder())));
        // The drop: written, the top level listed.
        EXPECT_TRUE(reader.ResolveFiles(TRUE, FALSE));
        const std::string temp = N(reader.GetTempFolder());
        EXPECT_EQ(fs::path(temp).filename().string().substr(0, 6), "Vor-DD");
        EXPECT_EQ(Ns(reader.GetFileNames()), (std::vector<std::string>{temp + "/a.jpg", temp + "/b", temp + "/d.jpg"}));
        EXPECT_EQ(reader.GetFlags(), DWORD(CDropDataReader::DropVirtualFiles | CDropDataReader::DropTempFiles));
        EXPECT_EQ(Bytes(temp + "/b/c.jpg"), "picture c");
        EXPECT_EQ(Bytes(temp + "/d.jpg"), "picture d");
        // Nothing outside the folder.
        EXPECT_FALSE(fs::exists(fs::path(temp).parent_path() / "x.jpg"));
        EXPECT_EQ(fs::exists("/etc/x"), etcHadIt);
        EXPECT_EQ(TempFolders().size(), 1u);
    }
    // Released (here by the end of the reader): no Vor-DD folder is left, its sub-folder neither.
    EXPECT_EQ(TempFolders(), std::vector<std::string>{});
}

TEST_F(TheDropReader, leavesNoTemporaryFolderAfterASetThatFailedHalfWay)
{
    // "b" comes as a file, then "b\c.jpg" needs it as a folder: the set fails
    // with "a.jpg", "b" and a link written.
    win::DragData data;
    data.Set(CDropDataReader::kFileGroupDescriptorFormat, Descriptors({u"a.jpg", u"b", u"b\\c.jpg"}));
    for (int i = 0; i < 3; ++i)
        data.SetIndexed(CDropDataReader::kFileContentsFormat, i, "bytes");
    const std::string outside = scratch.File("keep/me.txt", "kept");
    CDropDataReader reader;
    reader.ReadDataObject(data);
    EXPECT_FALSE(reader.ResolveFiles(TRUE, FALSE));
    EXPECT_TRUE(reader.GetFileNames().empty());
    ASSERT_EQ(TempFolders().size(), 1u);
    // A link in the folder (as an archive's files may bring) goes as a link.
    fs::create_directory_symlink(scratch.Path("keep"), TempFolders()[0] + "/link");
    reader.ReleaseMedia();
    EXPECT_EQ(TempFolders(), std::vector<std::string>{});
    EXPECT_EQ(Bytes(outside), "kept");
}

TEST_F(TheDropReader, canPasteACopiedPictureUnlessOnlyFilesAreWanted)
{
    win::test::InitGui();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const DWORD bytes = sizeof(BITMAPINFOHEADER) + 4 * 4;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, bytes);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    std::memset(header, 0, bytes);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 2;
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = 32;
    GlobalUnlock(dib);
    ASSERT_NE(SetClipboardData(CF_DIB, dib), nullptr);
    CloseClipboard();
    EXPECT_TRUE(CanPasteFromClipboard(/*filesOnly=*/FALSE));
    EXPECT_FALSE(CanPasteFromClipboard(/*filesOnly=*/TRUE));
    // Files are taken either way.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, win::MakeFileListBlock({W(scratch.File("a.jpg"))}));
    CloseClipboard();
    EXPECT_TRUE(CanPasteFromClipboard(TRUE));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}
} // namespace drop_data_reader_test
