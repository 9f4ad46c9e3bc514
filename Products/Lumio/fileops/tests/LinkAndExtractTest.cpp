// Shortcuts and extractions as engine requests: the links the engine writes
// (read back by the shortcut reader and desktop-file-validate), their names,
// links there already among several and for one source, targets too long;
// members and folders of a real zip written out whole into a folder of the
// disk (the archive untouched, as unzip -l lists it), an archive's members
// all at once, a name there already, the catalog record that follows and a
// transfer cancelled half-way.
#include "DialogFixture.h"

#include "Common/foundation/ShortcutFile.h"

#include <map>

namespace link_and_extract_test {

using namespace fileopstest;

namespace
{
// A window of the test's own to own the engine's questions.
HWND MakeOwner()
{
    static const bool registered = [] {
        WNDCLASSW kind{};
        kind.lpfnWndProc = DefWindowProcW;
        kind.lpszClassName = u"FileopsLinkOwner";
        return RegisterClassW(&kind) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, u"FileopsLinkOwner", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

// Where the shortcut at `link` leads ("" when it is no shortcut).
std::string LinkTarget(const std::string& link)
{
    ShortcutTarget target;
    return ResolveShortcut(W(link).c_str(), target) ? N(target.path.GetText()) : std::string();
}

class Links : public FileWindowsTest
{
protected:
    void SetUp() override
    {
        FileWindowsTest::SetUp();
        owner = MakeOwner();
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        FileWindowsTest::TearDown();
    }
    HWND owner = nullptr;
};

TEST_F(Links, areDesktopLinksNamedAfterWhatTheyLeadTo)
{
    scratch.File("a.jpg");
    scratch.File("b.c.tif");
    scratch.Folder("Trip.2010");
    scratch.Folder("out");
    struct Case
    {
        std::string source; // made with the scratch folder's path unless it is absolute
        std::string link;   // its name in out/
        std::string leadsTo;
    };
    // The root volume's label as the mount table tells it.
    std::string label = Output("findmnt -no LABEL /");
    while (!label.empty() && (label.back() == '\n' || label.back() == ' '))
        label.pop_back();
    const Case cases[] = {
        {"a.jpg", "a.desktop", scratch.Path("a.jpg")},
        {"b.c.tif", "b.c.desktop", scratch.Path("b.c.tif")},
        {"Trip.2010", "Trip.2010.desktop", scratch.Path("Trip.2010")},
        // A volume's root: its label in parentheses ("Root" for the root without one).
        {"/", "(" + (label.empty() ? std::string("Root") : label) + ").desktop", "/"},
        // A shortcut to a shortcut leads where the first one leads.
        {"out/a.desktop", "a.desktop", scratch.Path("a.jpg")},
    };
    for (const Case& c : cases)
    {
        const std::string source = c.source.front() == '/' ? c.source : scratch.Path(c.source);
        const std::string target = c.source.rfind("out/", 0) == 0 ? scratch.Folder("again") : scratch.Path("out");
        auto op = Request(CFileOperation::kShortcut, {source});
        EXPECT_EQ(Run(*op, target), CFileOperation::kDone) << c.source;
        const std::string link = target + "/" + c.link;
        ASSERT_TRUE(fs::is_regular_file(link)) << c.source << ": " << link;
        EXPECT_EQ(LinkTarget(link), c.leadsTo) << c.source;
        EXPECT_EQ(std::system(("desktop-file-validate '" + link + "' >/dev/null").c_str()), 0) << link;
        ASSERT_EQ(op->createdPaths.size(), 1u) << c.source;
        EXPECT_EQ(N(op->createdPaths[0]), link);
        // The results of a shortcut request name its sources as gone from the lists.
        CDirRefTable created, removed;
        fileops::CollectFileOperationResults(*op, false, &created, &removed, nullptr, nullptr);
        EXPECT_EQ(created.GetCount(), 0);
        EXPECT_EQ(removed.GetCount(), 1);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Links, passOverOneThereAmongSeveralAndReplaceASingleOneOnlyWhenTheUserSaysSo)
{
    scratch.File("a.jpg");
    scratch.File("b.jpg");
    scratch.File("out/a.desktop", "kept");
    // Two sources, one link there: passed over silently, the other made.
    auto two = Request(CFileOperation::kShortcut, {"a.jpg", "b.jpg"});
    two->host.owner = owner;
    EXPECT_EQ(Run(*two, "out"), CFileOperation::kDone);
    EXPECT_EQ(Bytes(scratch.Path("out/a.desktop")), "kept");
    EXPECT_EQ(LinkTarget(scratch.Path("out/b.desktop")), scratch.Path("b.jpg"));
    EXPECT_TRUE(boxes.empty());
    // One source: No keeps the link there (-11), Yes writes the new one.
    const std::string shortcutText = ProgramText(17096);
    ASSERT_FALSE(shortcutText.empty());
    struct Case
    {
        int answer;
        int result;
        std::string leadsTo;
    };
    const Case cases[] = {{IDNO, CFileOperation::kTargetExists, ""},
                          {IDYES, CFileOperation::kDone, scratch.Path("a.jpg")}};
    for (const Case& c : cases)
    {
        boxes.clear();
        boxAnswer = c.answer;
        auto one = Request(CFileOperation::kShortcut, {"a.jpg"});
        one->host.owner = owner;
        int errorsAsked = 0;
        one->callback = [&](FileOperationProgress& record) {
            errorsAsked += record.reason == FileOperationProgress::kError;
            return 1;
        };
        EXPECT_EQ(Run(*one, "out"), c.result) << c.answer;
        EXPECT_EQ(boxes, std::vector<std::string>{shortcutText}) << c.answer;
        EXPECT_EQ(errorsAsked, 0) << "the user's own No is no error";
        EXPECT_EQ(LinkTarget(scratch.Path("out/a.desktop")), c.leadsTo) << c.answer;
    }
}

TEST_F(Links, andExtractionsGoIntoNoArchive)
{
    scratch.File("out/.keep");
    scratch.File("a.jpg");
    ASSERT_EQ(std::system(("cd '" + scratch.path + "' && zip -q p.zip a.jpg").c_str()), 0);
    for (const int kind : {CFileOperation::kShortcut, CFileOperation::kExtract})
    {
        auto intoZip = Request(kind, {"a.jpg"});
        EXPECT_EQ(Run(*intoZip, "p.zip"), CFileOperation::kNotSupported) << kind;
    }
    EXPECT_EQ(Output("unzip -Z1 '" + scratch.Path("p.zip") + "'"), "a.jpg\n");
    EXPECT_EQ(scratch.Tree("out"), std::vector<std::string>{".keep"});
}

// A zip of real bytes: a picture-sized member, a folder with two more.
class AnExtraction : public Links
{
protected:
    void SetUp() override
    {
        Links::SetUp();
        std::string big(3 << 20, '\0');
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = char((i * 2654435761u) >> 13);
        members = {{"a.jpg", big}, {"sub/b.jpg", "bytes of b"}, {"sub/c.jpg.xmp", "<x:xmpmeta/>"}};
        for (const auto& [name, bytes] : members)
            scratch.File("pack/" + name, bytes);
        ASSERT_EQ(std::system(("cd '" + scratch.Path("pack") + "' && zip -q -r ../p.zip a.jpg sub").c_str()), 0);
        fs::remove_all(scratch.Path("pack"));
        zip = scratch.Path("p.zip");
        listing = Output("unzip -l '" + zip + "'");
        // Listed as the file list lists it: the entries know their members' kinds.
        for (const std::string& folder : {zip, zip + "/sub"})
        {
            CDirRefTable listed;
            const DirEntryRefCountPtr entry = Entry(folder);
            ASSERT_TRUE(entry->GetFolder()->GetEntries(entry, &listed, 0, TRUE, 0, nullptr, FALSE)) << folder;
            for (int i = 0; i < listed.GetCount(); ++i)
                kept.Add(listed.GetAt(i));
        }
        scratch.Folder("out");
    }
    // The files below out/ with their bytes (no hidden temporary file among them).
    std::map<std::string, std::string> Out()
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : scratch.Tree("out"))
            if (name.back() != '/')
                files[name] = Bytes(scratch.Path("out/" + name));
        return files;
    }
    std::map<std::string, std::string> members;
    std::string zip;
    std::string listing;
};

TEST_F(AnExtraction, writesMembersAndFoldersOutWholeAndLeavesTheArchive)
{
    auto op = Request(CFileOperation::kExtract, {zip + "/a.jpg", zip + "/sub"});
    std::vector<UINT64> progress;
    op->callback = [&](FileOperationProgress& record) {
        if (record.reason == FileOperationProgress::kProgress)
            progress.push_back(record.bytesDone);
        // An error stands (neither retried nor skipped).
        return record.reason == FileOperationProgress::kError ? 3 : 1;
    };
    EXPECT_EQ(Run(*op, "out"), CFileOperation::kDone);
    EXPECT_EQ(Out(), members);
    EXPECT_EQ(Output("unzip -l '" + zip + "'"), listing);
    // Each item is announced, and the big member reports its bytes as they come.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), UINT64(members["a.jpg"].size()));
    std::vector<std::string> created;
    for (const std::u16string& p : op->createdPaths)
        created.push_back(N(p).substr(scratch.path.size() + 1));
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (std::vector<std::string>{"out/a.jpg", "out/sub", "out/sub/b.jpg", "out/sub/c.jpg.xmp"}));
}

TEST_F(AnExtraction, ofTheArchiveItselfWritesAllItsMembersIntoTheFolder)
{
    auto op = Request(CFileOperation::kExtract, {zip});
    EXPECT_EQ(Run(*op, "out"), CFileOperation::kDone);
    EXPECT_EQ(Out(), members);
    EXPECT_EQ(Output("unzip -l '" + zip + "'"), listing);
}

TEST_F(AnExtraction, ontoANameThereLeavesItRefusesOrReplacesItAsAnswered)
{
    struct Case
    {
        bool callback;
        int answer; // to "the target exists"
        int result;
        bool replaced;
    };
    const Case cases[] = {
        {false, 0, CFileOperation::kDone, false},
        {true, 1, CFileOperation::kDone, false},
        {true, CFileOperation::kAnswerRefuse, CFileOperation::kTargetExists, false},
        {true, 0, CFileOperation::kCancelled, false},
        {true, CFileOperation::kAnswerReplace, CFileOperation::kDone, true},
    };
    for (const Case& c : cases)
    {
        scratch.File("out/a.jpg", "older");
        auto op = Request(CFileOperation::kExtract, {zip + "/a.jpg"});
        if (c.callback)
            op->callback = [&](FileOperationProgress& record) {
                if (record.reason == FileOperationProgress::kTargetExists)
                    return c.answer;
                // The refusal goes to the error question: the error stands.
                return record.reason == FileOperationProgress::kError ? 3 : 1;
            };
        EXPECT_EQ(Run(*op, "out"), c.result) << c.answer;
        EXPECT_EQ(Out(), (std::map<std::string, std::string>{{"a.jpg", c.replaced ? members["a.jpg"] : "older"}}))
            << c.answer;
    }
}

TEST_F(AnExtraction, givesTheExtractedPictureACopyOfItsCatalogRecordUnlessTold)
{
    for (const DWORD flags : {DWORD(0), DWORD(FOP_NO_CATALOG_COPY)})
    {
        fs::remove_all(scratch.Path("out"));
        scratch.Folder("out");
        dm.copies.clear();
        auto op = Request(CFileOperation::kExtract, {zip + "/sub/b.jpg"});
        op->flags = flags;
        Catalogue(op->GetItem(0), 41);
        EXPECT_EQ(Run(*op, "out"), CFileOperation::kDone) << flags;
        EXPECT_EQ(Bytes(scratch.Path("out/b.jpg")), members["sub/b.jpg"]);
        const std::vector<RecordingDataManager::Copy> expected =
            flags ? std::vector<RecordingDataManager::Copy>{} : std::vector<RecordingDataManager::Copy>{{41, "b.jpg"}};
        EXPECT_EQ(dm.copies, expected) << flags;
    }
}

TEST_F(AnExtraction, cancelledWhileTheArchiveWritesLeavesNothingAndSaysSo)
{
    auto op = Request(CFileOperation::kExtract, {zip + "/a.jpg"});
    op->host.owner = owner;
    int calls = 0;
    // The announcement of the item goes on; the first report of the archive's transfer stops it.
    op->callback = [&](FileOperationProgress& record) {
        if (record.reason != FileOperationProgress::kProgress)
            return 3;
        return ++calls > 1 ? 0 : 1;
    };
    EXPECT_EQ(Run(*op, "out"), CFileOperation::kCancelled);
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(Out().empty());
    EXPECT_EQ(scratch.Tree("out"), std::vector<std::string>{});
    const std::string cancelledText = ProgramText(17090);
    ASSERT_FALSE(cancelledText.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{cancelledText});
    EXPECT_EQ(Output("unzip -l '" + zip + "'"), listing);
}

// A member whose bytes do not match its checksum is not written out: the
// extraction keeps a line for it (its name and why) whether it ends there
// or the user passes over it, and writes the other members whole.
TEST_F(AnExtraction, keepsALineForEachMemberItCouldNotWriteOut)
{
    scratch.File("pack/a.jpg", "bytes of a");
    scratch.File("pack/sub/b.jpg", "bytes of b");
    scratch.File("pack/sub/c.jpg", "bytes of c");
    ASSERT_EQ(std::system(("cd '" + scratch.Path("pack") + "' && zip -q -0 -r ../d.zip a.jpg sub").c_str()), 0);
    fs::remove_all(scratch.Path("pack"));
    const std::string damaged = scratch.Path("d.zip");
    {
        std::string bytes = Bytes(damaged);
        const size_t at = bytes.find("bytes of b");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 9] = 'X';
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
    }
    ASSERT_NE(Output("unzip -t '" + damaged + "' 2>&1").find("bad CRC"), std::string::npos);
    for (const std::string& folder : {damaged, damaged + "/sub"})
    {
        CDirRefTable listed;
        const DirEntryRefCountPtr entry = Entry(folder);
        ASSERT_TRUE(entry->GetFolder()->GetEntries(entry, &listed, 0, TRUE, 0, nullptr, FALSE)) << folder;
        for (int i = 0; i < listed.GetCount(); ++i)
            kept.Add(listed.GetAt(i));
    }
    const std::string why = ProgramText(17125);
    ASSERT_FALSE(why.empty());
    struct Case
    {
        std::string archive;
        int errorAnswer; // 0: no callback
        int result;
        std::map<std::string, std::string> out;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        // The run stops at the damaged member.
        {damaged, 0, CFileOperation::kFailed, {{"a.jpg", "bytes of a"}}, {"b.jpg: " + why}},
        // Passed over (Ignore): the rest follows, the line stays.
        {damaged, CFileOperation::kAnswerRefuse, CFileOperation::kDone,
         {{"a.jpg", "bytes of a"}, {"sub/c.jpg", "bytes of c"}}, {"b.jpg: " + why}},
        // A sound archive: no line.
        {zip, CFileOperation::kAnswerRefuse, CFileOperation::kDone, members, {}},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(scratch.Path("out"));
        scratch.Folder("out");
        auto op = Request(CFileOperation::kExtract, {c.archive + "/a.jpg", c.archive + "/sub"});
        int asked = 0;
        if (c.errorAnswer != 0)
            op->callback = [&](FileOperationProgress& record) {
                if (record.reason != FileOperationProgress::kError)
                    return 1;
                ++asked;
                return c.errorAnswer;
            };
        EXPECT_EQ(Run(*op, "out"), c.result) << c.archive << " " << c.errorAnswer;
        EXPECT_EQ(Out(), c.out) << c.archive << " " << c.errorAnswer;
        std::vector<std::string> messages;
        for (const std::u16string& m : op->messages)
            messages.push_back(N(m));
        EXPECT_EQ(messages, c.messages) << c.archive << " " << c.errorAnswer;
        EXPECT_EQ(asked, c.errorAnswer != 0 ? int(c.messages.size()) : 0) << c.archive;
    }
}
} // namespace

} // namespace link_and_extract_test
