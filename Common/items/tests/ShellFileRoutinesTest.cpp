// The shell and file routines between the windows and the files: which
// files are still pictures (a test media decoder under the media plug-in's
// name stands for movies), a stream written into a file in a folder that is
// not there yet, and a text file of paths turned into a category through a
// category tree that records what it was asked.
#include "Common/items/ShellRoutines.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/imaging/Image.h"
#include "Common/items/ItemIDList.h"
#include "TestPlugIns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The test's category tree nodes (the folder layer only passes them on).
struct CCategoryNode
{
    std::u16string name;
    int type = 0;
    std::vector<std::unique_ptr<CCategoryNode>> children;
    std::vector<std::u16string> files;
};

namespace shell_file_routines_test {

namespace
{
const char* kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";

void WriteClip(const std::string& path)
{
    std::ofstream f(path, std::ios::binary);
    f.write("LCLP", 4);
    for (uint32_t v : {64u, 48u})
    {
        const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        f.write(bytes, 4);
    }
}

TEST(AStillPictureTest, takesPicturesAndRefusesMoviesAndWhatNothingDecodes)
{
    LoadTestPlugIns(GetPlugInManager(), /*testDecoders=*/true);
    ScratchFolder scratch;
    const std::string jpeg = scratch.Path("f1.jpg");
    std::filesystem::copy_file(std::string(kSamples) + "/f1-exif.jpg", jpeg);
    const std::string clip = scratch.Path("movie.tclip");
    WriteClip(clip);
    struct Case
    {
        std::string path;
        bool still;
    };
    const Case cases[] = {
        {jpeg, true},
        {"/usr/share/doc/rawtran/IMG_5952.CR2", true},
        {clip, false},                                   // the media plug-in takes it
        {scratch.File("notes.jpg", "plain text"), false}, // no decoder reads it
        {scratch.Path("missing.jpg"), false},
        {scratch.File("list.txt", "a"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsStillImageFile(W(c.path).c_str()), c.still);
    }
    // The clip does decode: it is refused for being media, not for nothing.
    Image image(W(clip).c_str(), nullptr);
    EXPECT_EQ(image.GetWidth(-1), 64);
}

// A stream over bytes, read in pieces; it may fail at a given read.
class BytesStream final : public IStream
{
public:
    BytesStream(std::string bytes, int failAt = -1) : bytes(std::move(bytes)), failAt(failAt) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; } // on the test's stack
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        if (reads++ == failAt)
            return E_FAIL;
        const std::size_t n = std::min<std::size_t>(size, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        *read = static_cast<ULONG>(n);
        return n == size ? S_OK : S_FALSE;
    }
    int reads = 0;

private:
    std::string bytes;
    std::size_t position = 0;
    int failAt;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AStreamWrittenToAFile, makesTheMissingFolderAndKeepsAnOldFileWhenItFails)
{
    ScratchFolder scratch;
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    const std::string target = scratch.Path("new/deeper/dragged.bin");
    BytesStream stream(big);
    ASSERT_TRUE(WriteStreamToFile(&stream, W(target).c_str()));
    EXPECT_EQ(Contents(target), big);
    EXPECT_EQ(stream.reads, 4); // three whole blocks, and the rest

    // A short stream ends with S_FALSE and is written all the same.
    const std::string small = scratch.Path("small.txt");
    BytesStream shortStream("twelve bytes");
    ASSERT_TRUE(WriteStreamToFile(&shortStream, W(small).c_str()));
    EXPECT_EQ(Contents(small), "twelve bytes");

    // A stream that fails on its second read leaves the old file whole.
    BytesStream failing(big, 1);
    EXPECT_FALSE(WriteStreamToFile(&failing, W(small).c_str()));
    EXPECT_EQ(Contents(small), "twelve bytes");
    EXPECT_FALSE(std::filesystem::exists(small + ".part"));
    // Nothing to read at all: nothing is made.
    BytesStream empty("");
    const std::string none = scratch.Path("none.bin");
    EXPECT_FALSE(WriteStreamToFile(&empty, W(none).c_str()));
    EXPECT_FALSE(std::filesystem::exists(none));
    BytesStream failsAtOnce(big, 0);
    EXPECT_FALSE(WriteStreamToFile(&failsAtOnce, W(none).c_str()));
    EXPECT_FALSE(std::filesystem::exists(none));
}

// A category tree in memory that remembers what it was asked.
class RecordingTree final : public ICategoryImportTree
{
public:
    CCategoryNode top;
    bool refuseCreate = false;

    CCategoryNode* GetImportRoot(BOOL create) override
    {
        for (auto& child : top.children)
            if (child->name == u"Imported")
                return child.get();
        return create ? Add(&top, u"Imported", kImportRootType) : nullptr;
    }
    void MakeUniqueName(CCategoryNode* parent, std::u16string& name) override
    {
        const std::u16string base = name;
        for (int n = 2; Find(parent, name); ++n)
            name = base + u" (" + W(std::to_string(n)) + u")";
    }
    CCategoryNode* CreateCategory(CCategoryNode* parent, const WCHAR* name, int type) override
    {
        return refuseCreate ? nullptr : Add(parent ? parent : &top, name, type);
    }
    void AssignEntries(CCategoryNode* category, const CDirRefTable& entries) override
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            category->files.push_back(entries.GetAt(i)->GetPath(FALSE).GetText());
    }

private:
    static CCategoryNode* Add(CCategoryNode* parent, const std::u16string& name, int type)
    {
        parent->children.push_back(std::make_unique<CCategoryNode>());
        parent->children.back()->name = name;
        parent->children.back()->type = type;
        return parent->children.back().get();
    }
    static bool Find(CCategoryNode* parent, const std::u16string& name)
    {
        return std::any_of(parent->children.begin(), parent->children.end(),
                           [&](const auto& c) { return c->name == name; });
    }
};

RecordingTree* g_tree = nullptr;
ICategoryImportTree* ProvideTree(CDataManager*) { return g_tree; }

class AFileListImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_tree = &tree;
        SetCategoryImportTreeProvider(&ProvideTree);
        dm.Initialize();
        a = scratch.File("a.jpg");
        b = scratch.File("with space.jpg");
        c = scratch.File("c.jpg");
    }
    void TearDown() override
    {
        SetCategoryImportTreeProvider(nullptr);
        g_tree = nullptr;
    }
    ScratchFolder scratch;
    RecordingTree tree;
    CDataManager dm{u"", 0};
    std::string a, b, c;
};

TEST_F(AFileListImport, makesOneCategoryPerImportNamedAfterTheListAndMadeUnique)
{
    const std::string list = scratch.File(
        "holiday.txt", a + "\n\"" + b + "\" trailing words\r\n" + scratch.Path("gone.jpg") + "\n\n" + c + "\n");
    CCategoryNode* first = ImportFileListAsCategory(&dm, W(list).c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, u"holiday");
    // The third line is empty: the list ends there; the missing file is passed over.
    EXPECT_EQ(first->files, (std::vector<std::u16string>{W(a), W(b)}));
    ASSERT_EQ(tree.top.children.size(), 1u);
    EXPECT_EQ(tree.top.children[0]->name, u"Imported");
    EXPECT_EQ(tree.top.children[0]->type, ICategoryImportTree::kImportRootType);

    CCategoryNode* second = ImportFileListAsCategory(&dm, W(list).c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, u"holiday (2)");
    EXPECT_EQ(tree.top.children.size(), 1u); // the same import root
    EXPECT_EQ(tree.top.children[0]->children.size(), 2u);
}

TEST_F(AFileListImport, givesNothingWithoutATreeOrWhenTheTreeRefusesTheCategory)
{
    const std::string list = scratch.File("trip.txt", a + "\n");
    tree.refuseCreate = true;
    EXPECT_EQ(ImportFileListAsCategory(&dm, W(list).c_str()), nullptr);
    tree.refuseCreate = false;
    g_tree = nullptr;
    EXPECT_EQ(ImportFileListAsCategory(&dm, W(list).c_str()), nullptr);
    g_tree = &tree;
    EXPECT_EQ(ImportFileListAsCategory(&dm, W(scratch.Path("missing.txt")).c_str()), nullptr);
    // An empty list still makes its (empty) category.
    CCategoryNode* empty = ImportFileListAsCategory(&dm, W(scratch.File("empty.txt", "")).c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->files.empty());
}
} // namespace

} // namespace shell_file_routines_test
