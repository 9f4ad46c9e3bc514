// What a cut or a copy of files puts on the clipboard, read back as the
// program's own paste reader, another program and a file manager read it:
// the file list's header and sizes, the text of two paths with CR LF, the
// HTML fragments with percent-encoded file URIs (a name with a space, an
// ampersand and quotes stays inside its attribute), the entries' own paths,
// the preferred effect; the desktop's "text/uri-list" and
// "x-special/gnome-copied-files" with "copy" or "cut"; a drive root alone
// leaving the clipboard as it was; a file manager's cut pasted here as a move.
#include "FrameTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/Clipboard.h"
#include "Products/Lumio/browser/ClipboardWriter.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <cstring>

namespace clipboard_writer_test
{
using namespace shelltest;

const char* const kSample = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f1-exif.jpg";

class ClipboardWriter : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        data = App().OpenDataManager(W(root + "/catalog"), 0);
        ASSERT_NE(data, nullptr);
        owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        FrameTest::TearDown();
    }
    std::string Picture(const std::string& name)
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        fs::copy_file(kSample, Path(name));
        return Path(name);
    }
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(data->GetDirEntry(W(path).c_str()));
        return table;
    }
    // The clipboard's block of a format, as bytes; empty when there is none.
    std::string Block(UINT format)
    {
        std::string bytes;
        if (!OpenClipboard(owner))
            return bytes;
        if (HANDLE block = GetClipboardData(format))
        {
            bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return bytes;
    }
    static std::string Wide(const std::u16string& text)
    {
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }
    static std::string FileList(const std::vector<std::string>& paths)
    {
        const DWORD header[5] = {20, 0, 0, 0, 1};
        std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
        for (const std::string& path : paths)
            bytes += Wide(W(path) + u'\0');
        return bytes + Wide(std::u16string(1, u'\0'));
    }
    CDataManager* data = nullptr;
    HWND owner = nullptr;
};

TEST_F(ClipboardWriter, putsTheFilesInEveryFormatAndTheDesktopReadsThem)
{
    const std::string a = Picture("root/a.jpg"), b = Picture("root/b & \"c\" d.jpg");
    const std::string aUri = "file://" + a;
    const std::string bUri = "file://" + Path("root") + "/b%20%26%20%22c%22%20d.jpg";
    // The desktop's URI of it, as Qt encodes it (an ampersand may stand in a path).
    const std::string bDesktopUri = "file://" + Path("root") + "/b%20&%20%22c%22%20d.jpg";
    struct Case
    {
        BOOL cut;
        DWORD effect;
        const char* word;
    };
    for (const Case& c : {Case{FALSE, 1, "copy"}, Case{TRUE, 2, "cut"}})
    {
        SCOPED_TRACE(c.word);
        std::u16string cutText = u"before";
        ASSERT_TRUE(CopyEntriesToClipboard(owner, Entries({a, b}), c.cut, &cutText));
        EXPECT_EQ(cutText, c.cut ? W(a + "\r\n" + b) : u"");
        // The file list: header, two wide paths, 20 + 2 + sum(2 x length + 2) bytes.
        const std::string list = Block(CF_HDROP);
        EXPECT_EQ(list, FileList({a, b}));
        EXPECT_EQ(list.size(), 20 + 2 + (2 * W(a).size() + 2) + (2 * W(b).size() + 2));
        // The text: the two paths with CR LF, in a block of 4 + sum(2 x length + 2) + 4.
        const std::string text = Block(CF_UNICODETEXT);
        EXPECT_EQ(text.size(), 4 + (2 * W(a).size() + 2) + (2 * W(b).size() + 2) + 4);
        EXPECT_EQ(text.substr(0, 2 * (W(a).size() + 2 + W(b).size()) + 2), Wide(W(a + "\r\n" + b) + u'\0'));
        // The HTML: two fragments one after the other, the URIs percent-encoded.
        EXPECT_EQ(Block(RegisterClipboardFormatW(kHtmlClipboardFormat)),
                  Wide(W("<IMG src=\"" + aUri + "\"><IMG src=\"" + bUri + "\">") + u'\0'));
        EXPECT_EQ(Block(RegisterClipboardFormatW(u"Lumio FilesToCategory Format")), FileList({a, b}));
        const std::string effect = Block(RegisterClipboardFormatW(u"Preferred DropEffect"));
        ASSERT_EQ(effect.size(), 4u);
        DWORD value = 0;
        std::memcpy(&value, effect.data(), 4);
        EXPECT_EQ(value, c.effect);

        // Another program: the URIs, and for file managers "copy" or "cut" first.
        EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list"), aUri + "\r\n" + bDesktopUri + "\r\n");
        EXPECT_EQ(win::test::DesktopClipboardData("x-special/gnome-copied-files"),
                  std::string(c.word) + "\n" + aUri + "\n" + bDesktopUri);
        EXPECT_EQ(win::test::DesktopClipboardData("text/plain"), a + "\r\n" + b);

        // The program's own paste reader: the two files, moved after a cut.
        win::DragData clip;
        ASSERT_TRUE(fileops::ReadClipboardData(owner, clip));
        CDropDataReader reader;
        reader.ReadDataObject(clip);
        ASSERT_TRUE(reader.ResolveFiles(FALSE, FALSE));
        EXPECT_EQ(reader.GetFileNames(), (std::vector<std::u16string>{W(a), W(b)}));
    }
}

TEST_F(ClipboardWriter, leavesTheClipboardAsItWasForADriveRootAlone)
{
    win::test::PutDesktopClipboardData("text/plain", "another program's text");
    std::u16string cutText = u"kept";
    EXPECT_FALSE(CopyEntriesToClipboard(owner, Entries({"/"}), TRUE, &cutText));
    EXPECT_EQ(cutText, u"kept");
    EXPECT_EQ(win::test::DesktopClipboardData("text/plain"), "another program's text");
    EXPECT_EQ(Block(CF_HDROP), "");
    EXPECT_FALSE(CopyEntriesToClipboard(owner, CDirRefTable(), FALSE, nullptr)) << "nothing selected";
    EXPECT_EQ(win::test::DesktopClipboardData("text/plain"), "another program's text");
    // A root among files is left out.
    const std::string a = Picture("root/a.jpg");
    ASSERT_TRUE(CopyEntriesToClipboard(owner, Entries({"/", a}), FALSE, nullptr));
    EXPECT_EQ(Block(CF_HDROP), FileList({a}));
}

// A file manager's copy and cut, as it puts them on the desktop's clipboard:
// the program's paste reader takes the files, and a move for the cut.
TEST_F(ClipboardWriter, takesAFileManagersCutAsAMove)
{
    const std::string a = Picture("there/a.jpg");
    for (const char* word : {"copy", "cut"})
    {
        SCOPED_TRACE(word);
        win::test::PutDesktopClipboardItems({{"text/uri-list", "file://" + a + "\r\n"},
                                             {"x-special/gnome-copied-files", std::string(word) + "\nfile://" + a}});
        win::DragData clip;
        ASSERT_TRUE(fileops::ReadClipboardData(owner, clip));
        EXPECT_EQ(clip.files, std::vector<std::u16string>{W(a)});
        const std::string* effect = clip.Find(u"Preferred DropEffect");
        const bool cut = std::string(word) == "cut";
        ASSERT_EQ(effect != nullptr, cut);
        if (cut)
        {
            DWORD value = 0;
            ASSERT_EQ(effect->size(), 4u);
            std::memcpy(&value, effect->data(), 4);
            EXPECT_EQ(value, 2u);
        }
    }
}
} // namespace clipboard_writer_test
