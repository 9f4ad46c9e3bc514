// The folder contents listing (Tools > Folder Contents List): the file's
// bytes as a listing of a table of items writes them (UTF-16 with its mark,
// CR LF, columns padded to the widest text up to 80 characters and never
// cut, right-aligned where the column is, "[Trips]" for a folder counted
// as one, line breaks and tabs as blanks, 999 bytes in the first unit and
// 1000 in the second), and the browse mode's frame listing a real folder
// through its list, each entry once.
#include "FrameTestSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Products/Lumio/browser/GenerateFileList.h"
#include "Common/items/GroupTable.h"
#include "Products/Lumio/browse/FileListController.h"

#include <algorithm>

namespace browser_folder_listing_test
{
using namespace shelltest;
using G = CGenerateFileList;

// Items given by a table: name, size, description; folders by flag.
struct Item
{
    std::u16string name;
    ULONGLONG size;
    std::u16string description;
    bool folder;
};
class TableSource : public IFileListingSource
{
public:
    explicit TableSource(std::vector<Item> items) : items(std::move(items)) {}
    int GetColumnCount() override { return 3; }
    std::u16string GetColumnTitle(int column) override
    {
        return column == 0 ? u"Name" : column == 1 ? u"Size" : u"Description";
    }
    bool IsColumnRightAligned(int column) override { return column == 1; }
    int GetItemCount() override { return int(items.size()); }
    std::u16string GetItemText(int item, int column) override
    {
        const Item& i = items[size_t(item)];
        return column == 0 ? i.name : column == 1 ? win32::Utf8ToUtf16(std::to_string(i.size)) : i.description;
    }
    bool IsItemFolder(int item) override { return items[size_t(item)].folder; }
    ULONGLONG GetItemSize(int item) override { return items[size_t(item)].size; }

private:
    std::vector<Item> items;
};

class BrowserFolderListing : public browsertest::FrameTest
{
protected:
    // The file's text after its mark, CR LF checked and made "\n".
    std::u16string Written(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_GE(bytes.size(), 2u);
        if (bytes.size() < 2)
            return {};
        EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2)) << "UTF-16 little-endian with its mark";
        EXPECT_EQ(bytes.size() % 2, 0u);
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        std::u16string lines;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
                ADD_FAILURE() << "a line feed without its carriage return at " << i;
            lines += text[i];
        }
        return lines;
    }
    static std::u16string T(UINT id) { return LoadAppString(id).GetString(); }
    static std::vector<std::u16string> Lines(const std::u16string& text)
    {
        std::vector<std::u16string> lines;
        size_t from = 0;
        for (size_t at; (at = text.find(u'\n', from)) != std::u16string::npos; from = at + 1)
            lines.push_back(text.substr(from, at - from));
        lines.push_back(text.substr(from));
        return lines;
    }
};

TEST_F(BrowserFolderListing, writesTheItemsInColumnsAsWideAsTheirTexts)
{
    const std::u16string hundred(100, u'n');
    const std::u16string unit = T(3009), kb = T(3010);
    struct Case
    {
        const char* what;
        std::vector<Item> items;
        std::vector<std::u16string> expected; // the lines after the heading
    };
    const std::u16string decimal = GetUserDecimalSeparator();
    WCHAR thousand[32] = {};
    FormatInt64Grouped(1000, thousand, 32);
    const Case cases[] = {
        {"a folder, a line break and a tab, 999 bytes",
         {{u"Trips", 0, u"", true}, {u"sea.jpg", 999, u"one\ntwo\tthree", false}},
         {u"1 " + T(G::kTextFiles) + u"    1 " + T(G::kTextFolders) + u"    999 " + unit + u" (999 " +
              T(G::kTextBytes) + u")",
          u"",
          u"Name      Size   Description     ",
          u"-------   ----   -------------   ",
          u"[Trips]      0                   ",
          u"sea.jpg    999   one two three   ",
          u""}},
        {"a name of 100 characters in a column of 80, 1000 bytes",
         {{hundred, 1000, u"x", false}, {u"b.jpg", 0, u"", false}},
         {u"2 " + T(G::kTextFiles) + u"    0 " + T(G::kTextFolders) + u"    1" + decimal + u"0 " + kb + u" (" +
              thousand + u" " + T(G::kTextBytes) + u")",
          u"",
          u"Name" + std::u16string(76, u' ') + u"   Size   Description   ",
          std::u16string(80, u'-') + u"   ----   -----------   ",
          hundred + u"   1000   x             ",
          u"b.jpg" + std::u16string(75, u' ') + u"      0                 ",
          u""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TableSource source(c.items);
        G listing({.source = &source, .location = u"/photos/summer", .folder = W(root), .open = false});
        ASSERT_EQ(listing.Run(), G::kListed);
        EXPECT_EQ(N(listing.GetFilePath()), root + "/Folder-Contents.txt");
        const std::vector<std::u16string> lines = Lines(Written(root + "/Folder-Contents.txt"));
        ASSERT_EQ(lines.size(), c.expected.size() + 1);
        // The heading: where, then the time and date of now.
        const std::u16string start = T(G::kTextContentsOf) + u" /photos/summer " + T(G::kTextAt) + u" ";
        EXPECT_EQ(lines[0].substr(0, start.size()), start) << N(lines[0]);
        EXPECT_NE(lines[0].find(u" " + T(G::kTextOn) + u" "), std::u16string::npos) << N(lines[0]);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(N(lines[i + 1]), N(c.expected[i])) << "line " << i + 2;
    }
}

// The frame's list on a real folder: its folder "Trips" as "[Trips]" and
// counted as a folder, its two pictures once each, their bytes summed.
TEST_F(BrowserFolderListing, listsTheFramesListWithItsColumns)
{
    const char* const samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    fs::create_directories(Path("shown/Trips"));
    fs::copy_file(std::string(samples) + "f1-exif.jpg", Path("shown/a.jpg"));
    fs::copy_file(std::string(samples) + "f2-exif.jpg", Path("shown/b.jpg"));
    auto frame = Make();
    frame->Navigate(W(Path("shown")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    auto* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    CFileListingOfController items(view->GetController());
    ASSERT_EQ(items.GetItemCount(), 3);
    G listing({.source = &items, .location = W(Path("shown")), .folder = W(root), .open = false});
    ASSERT_EQ(listing.Run(), G::kListed);
    const std::vector<std::u16string> lines = Lines(Written(root + "/Folder-Contents.txt"));
    ASSERT_GE(lines.size(), 8u);
    const ULONGLONG bytes = fs::file_size(Path("shown/a.jpg")) + fs::file_size(Path("shown/b.jpg"));
    WCHAR grouped[32] = {};
    FormatInt64Grouped(static_cast<LONGLONG>(bytes), grouped, 32);
    const std::u16string totals = u"2 " + T(G::kTextFiles) + u"    1 " + T(G::kTextFolders) + u"    ";
    EXPECT_EQ(N(lines[1].substr(0, totals.size())), N(totals));
    EXPECT_NE(lines[1].find(u"(" + std::u16string(grouped) + u" " + T(G::kTextBytes) + u")"), std::u16string::npos)
        << N(lines[1]);
    // The column titles are the list's.
    EXPECT_EQ(lines[3].rfind(view->GetController().GetColumnTitle(0).GetText(), 0), 0u) << N(lines[3]);
    std::vector<std::string> names;
    for (size_t i = 5; i + 1 < lines.size(); ++i)
        names.push_back(N(lines[i].substr(0, lines[i].find(u' '))));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"[Trips]", "a.jpg", "b.jpg"}));
}

// The list grouped by keywords with a picture under two of them (b.jpg's
// "sea" and "trip", a grouper standing in for the catalog's keywords; a.jpg
// under "sea" alone): the list holds b.jpg twice, the listing names it
// once, beside a.jpg and the folder, its bytes counted once.
TEST_F(BrowserFolderListing, listsAPictureInTwoGroupsOnce)
{
    const char* const samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    fs::create_directories(Path("shown/Trips"));
    fs::copy_file(std::string(samples) + "f1-exif.jpg", Path("shown/a.jpg"));
    fs::copy_file(std::string(samples) + "f2-exif.jpg", Path("shown/b.jpg"));
    auto frame = Make();
    frame->Navigate(W(Path("shown")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    auto* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    class Keywords : public CMetadataGrouper
    {
    public:
        int GetGroupNames(const DirEntryRefCountPtr& entry, std::vector<CWideString>& labels) override
        {
            const std::string name = entry.IsNull() ? std::string() : N(entry->GetFileName().GetText());
            if (name == "a.jpg")
                labels = {CWideString(u"sea")};
            else if (name == "b.jpg")
                labels = {CWideString(u"sea"), CWideString(u"trip")};
            else
                return 0; // a folder has no keywords
            return 1;
        }
    };
    constexpr int kKeywordsField = 22;
    CFileListController& controller = view->GetController();
    controller.GetGroups().SetGrouper(std::make_unique<Keywords>());
    controller.SetGroupedEntries(frame->GetFolderView()->GetShownEntries(), kKeywordsField, /*groupMode=*/0);
    int placesOfB = 0;
    for (int group = 0; group < controller.GetGroupCount(); ++group)
        for (int index = 0; index < controller.GetGroupItemCount(group); ++index)
            if (const DirEntryRefCountPtr e = controller.GetGroupEntry(group, index);
                !e.IsNull() && N(e->GetFileName().GetText()) == "b.jpg")
                ++placesOfB;
    ASSERT_EQ(placesOfB, 2) << "b.jpg stands in two groups";
    CFileListingOfController items(controller);
    ASSERT_EQ(items.GetItemCount(), 3);
    G listing({.source = &items, .location = W(Path("shown")), .folder = W(root), .open = false});
    ASSERT_EQ(listing.Run(), G::kListed);
    const std::vector<std::u16string> lines = Lines(Written(root + "/Folder-Contents.txt"));
    ASSERT_GE(lines.size(), 8u);
    std::vector<std::string> names;
    for (size_t i = 5; i + 1 < lines.size(); ++i)
        names.push_back(N(lines[i].substr(0, lines[i].find(u' '))));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"[Trips]", "a.jpg", "b.jpg"}));
    const ULONGLONG bytes = fs::file_size(Path("shown/a.jpg")) + fs::file_size(Path("shown/b.jpg"));
    WCHAR grouped[32] = {};
    FormatInt64Grouped(static_cast<LONGLONG>(bytes), grouped, 32);
    EXPECT_NE(lines[1].find(u"(" + std::u16string(grouped) + u" " + T(G::kTextBytes) + u")"), std::u16string::npos)
        << N(lines[1]);
}
} // namespace browser_folder_listing_test
