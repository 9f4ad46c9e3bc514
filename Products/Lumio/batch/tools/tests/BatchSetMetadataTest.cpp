// The set-metadata tool on camera JPEGs: its items in reverse table order,
// IPTC and EXIF values written once per file as exiftool reads them (a
// caption counted from the start number, keywords split and made unique,
// the by-line, the artist, the date taken), a text cut to its field's length
// and reported while the preview shows it whole, "*" leaving a field alone
// and "\#" writing "#", one question for read-only files with the bit given
// back, a run stopped before the first file writing nothing, and the
// registry layout (version, templates in any letter case, the last-used set
// kept when the defaults are not saved, recent values, empty lists).
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"

#include <sys/stat.h>

namespace batch_set_metadata_test
{
using namespace tooltest;
using namespace batchsetmetadata;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// The files here are plain directory entries with no catalog behind them. A test sets texts
// through Text, starts the tool with Run and reads the outcome back through Exif or compares the
// raw bytes. Settings go under productKey, and a second tool made in the same test reads what the
// first one stored there.
class BatchSetMetadata : public ToolTest
{
protected:
    // Copies the pictures over whatever has those names, so a call starts from the samples' own
    // metadata.
    std::vector<std::string> Pictures()
    {
        const char* samples[] = {"f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i)
        {
            paths.push_back(Path("pics/" + std::string(1, char('a' + i)) + ".jpg"));
            fs::copy_file(kSamples + samples[i], paths.back(), fs::copy_options::overwrite_existing);
        }
        return paths;
    }
    // The tool keeps the address of the table, so the caller's table must live as long as the
    // tool. Passing FALSE leaves out the IPTC items: 18 items remain of 44.
    std::unique_ptr<CBatchSetMetadata> Tool(CDirRefTable& files, BOOL withIptc = TRUE)
    {
        auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                        u"Lumio.chm", withIptc);
        tool->Initialize(productKey);
        tool->SetFiles(&files);
        return tool;
    }
    static CBatchSetMetadata::CStringItem& Text(CBatchSetMetadata& tool, const char16_t* name)
    {
        auto* item = dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(name));
        EXPECT_NE(item, nullptr) << N(name);
        static CBatchSetMetadata::CStringItem* none = nullptr;
        return item ? *item : *none;
    }
    std::string Exif(const std::string& tags, const std::string& file)
    {
        return PeerText("/usr/bin/exiftool -s3 -sep ';' " + tags + " " + Quote(file));
    }
    // Calls are counted from 0 and the callback returns 0, which stops the run, at the one
    // numbered stopAt. With 1 the first call passes and the second stops. The default of -1
    // matches no call, so the run goes through.
    static int Run(CBatchSetMetadata& tool, int stopAt = -1)
    {
        struct Count
        {
            int calls = 0;
            int stopAt;
        } count{0, stopAt};
        return tool.Process(
            nullptr,
            [](void* c, const CString&, int) {
                // The lambda captures nothing so that it can serve as a plain function pointer.
                // Its state comes in through the context argument.
                auto* n = static_cast<Count*>(c);
                return n->calls++ == n->stopAt ? 0 : 1;
            },
            &count);
    }
    CDirRefTable changed, added, removed;
    int categoriesMade = 0;
};

TEST_F(BatchSetMetadata, listsItsItemsInReverseTableOrderAndWritesItsVersionAtTheFirstStart)
{
    CDirRefTable none;
    auto plain = Tool(none, FALSE);
    // The counts are fixed on purpose, so adding an item to the tool's table means changing them
    // here.
    EXPECT_EQ(plain->GetItems().size(), 18u);
    EXPECT_EQ(plain->GetItems().front()->GetName().ToUtf8(), "BatchSetMetadataDateTimeDigitized");
    EXPECT_EQ(plain->GetItems().back()->GetName().ToUtf8(), "BatchSetMetadataCaption");
    auto full = Tool(none, TRUE);
    EXPECT_EQ(full->GetItems().size(), 44u);
    EXPECT_EQ(full->GetItems().front()->GetName().ToUtf8(), "BatchSetMetadataIptcReleaseDate");
    const CSettingsKey key(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str());
    DWORD size = 0;
    // The value comes back in a buffer the caller must free with delete[]. It holds UTF-16 text,
    // hence the cast before the comparison.
    BYTE* version = key.GetStringValue(u"Version", &size);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(version)), u"1.0");
    delete[] version;
    // Every text starts at "*", every choice at its keep entry, start number 1.
    EXPECT_EQ(Text(*full, u"BatchSetMetadataIptcCaption").GetText().ToUtf8(), "*");
    auto* rating = dynamic_cast<CBatchSetMetadata::CComboItem*>(full->FindItem(u"BatchSetMetadataDBRating"));
    ASSERT_NE(rating, nullptr);
    // 6 is the rating's keep entry, so a tool that has just been set up changes no rating.
    EXPECT_EQ(rating->GetValue(), 6);
    EXPECT_EQ(full->m_startNumber, 1);
}

TEST_F(BatchSetMetadata, writesIptcAndExifValuesThatExiftoolReads)
{
    const std::vector<std::string> paths = Pictures();
    CDirRefTable files = Entries(paths);
    auto tool = Tool(files);
    // The file at index i gets the number 5 + i, so the three files are numbered 5, 6 and 7.
    tool->m_startNumber = 5;
    Text(*tool, u"BatchSetMetadataIptcCaption").SetText(u"Harbour ###");
    // Both separators are used and "a" comes twice, and two keywords must result.
    Text(*tool, u"BatchSetMetadataIptcKeywords").SetText(u"a,b;a");
    Text(*tool, u"BatchSetMetadataIptcByline").SetText(u"Jo Lens");
    Text(*tool, u"BatchSetMetadataArtist").SetText(u"Ann Artist #");
    auto* taken = dynamic_cast<CBatchSetMetadata::CDateItem*>(tool->FindItem(u"BatchSetMetadataDateTimeOriginal"));
    ASSERT_NE(taken, nullptr);
    // The zero in third place is the day of the week, which the conversion ignores.
    SYSTEMTIME st{2020, 5, 0, 6, 7, 8, 9, 0};
    FILETIME date{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &date));
    taken->Set(true, date);
    // The preview shows what each file will get.
    EXPECT_EQ(tool->GetPreviewText(2, 1, tool->FindItem(u"BatchSetMetadataIptcCaption")).ToUtf8(), "Harbour 007");
    // The preview joins keywords with a comma and a blank. The ';' in the check of the files comes
    // from exiftool's -sep.
    EXPECT_EQ(tool->GetPreviewText(0, 1, tool->FindItem(u"BatchSetMetadataIptcKeywords")).ToUtf8(), "a, b");
    // Column 0 is the file's name and needs no item.
    EXPECT_EQ(tool->GetPreviewText(1, 0, nullptr).ToUtf8(), "b.jpg");

    EXPECT_EQ(Run(*tool), kProcessDone);
    EXPECT_TRUE(tool->GetErrorList().empty());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(paths[i]);
        // For file b, with i = 1, this is "Harbour 006", "a;b", "Jo Lens", "Ann Artist 6" and the
        // date. The caption and the artist show the same number, so it moves on with the file and
        // not with each item that uses it.
        EXPECT_EQ(Exif("-IPTC:Caption-Abstract -IPTC:Keywords -IPTC:By-line -EXIF:Artist -EXIF:DateTimeOriginal", paths[i]),
                  "Harbour 00" + std::to_string(5 + i) + "\na;b\nJo Lens\nAnn Artist " + std::to_string(5 + i) +
                      "\n2020:05:06 07:08:09\n");
    }
    // Five fields were set in each file, yet a file is counted once.
    EXPECT_EQ(changed.GetCount(), 3);
}

TEST_F(BatchSetMetadata, cutsATextToItsFieldReportsItAndLeavesStarsAlone)
{
    const std::vector<std::string> paths = Pictures();
    CDirRefTable files = Entries({paths[0]});
    {
        // Every field "*": nothing written at all.
        auto tool = Tool(files);
        const std::string before = Bytes(paths[0]);
        EXPECT_EQ(Run(*tool), kProcessDone);
        EXPECT_EQ(Bytes(paths[0]), before);
    }
    auto tool = Tool(files);
    const std::u16string forty(40, u'w');
    Text(*tool, u"BatchSetMetadataIptcWriter").SetText(forty.c_str());
    // The C++ literal stands for \# , which must be written as a plain "#" and not as a number.
    Text(*tool, u"BatchSetMetadataIptcHeadline").SetText(u"\\#");
    // The preview has all 40 characters, while the file below has 32.
    EXPECT_EQ(tool->GetPreviewText(0, 1, tool->FindItem(u"BatchSetMetadataIptcWriter")).ToUtf8(), std::string(40, 'w'));
    EXPECT_EQ(Run(*tool), kProcessProblems);
    EXPECT_EQ(Exif("-IPTC:Writer-Editor -IPTC:Headline", paths[0]), std::string(32, 'w') + "\n#\n");
    // The cut text accounts for the only line. The headline and the items left at "*" add none.
    ASSERT_EQ(tool->GetErrorList().size(), 1u);
    const std::string line = CString(tool->GetErrorList()[0].c_str()).ToUtf8();
    EXPECT_EQ(line.rfind("a.jpg : ", 0), 0u) << line;
    EXPECT_NE(line.find("32"), std::string::npos) << line;
}

// File a stays writable while b and c are read-only, so the question is about some of the files
// and must still be asked once for the whole run.
TEST_F(BatchSetMetadata, asksOnceForReadOnlyFilesGivesTheirBitBackAndWritesNothingWhenStopped)
{
    const std::vector<std::string> paths = Pictures();
    CDirRefTable files = Entries(paths);
    for (const std::string& p : {paths[1], paths[2]})
        ASSERT_EQ(chmod(p.c_str(), 0444), 0);
    int questions = 0;
    int answer = IDYES;
    // The lambda reads answer at the time of the question, so each block sets its reply before it
    // runs the tool.
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        ++questions;
        EXPECT_EQ(box.text, u"Some of the files are read-only. Change them anyway?");
        return answer;
    });
    const std::string before = Bytes(paths[1]);
    {
        // No: nothing written.
        auto tool = Tool(files);
        Text(*tool, u"BatchSetMetadataIptcCity").SetText(u"Kiel");
        answer = IDNO;
        // Declining ends the run with a result of its own, which is not the one for a run stopped
        // by the callback.
        EXPECT_EQ(Run(*tool), kProcessReadOnlyDeclined);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Bytes(paths[1]), before);
    }
    {
        // Stopped at the first callback of the pass over the files.
        auto tool = Tool(files);
        Text(*tool, u"BatchSetMetadataIptcCity").SetText(u"Kiel");
        questions = 0;
        answer = IDYES;
        // The first call, number 0, is let through, and the run ends at the next one.
        EXPECT_EQ(Run(*tool, /*stopAt=*/1), kProcessStopped);
        // File a is the first in the table and writable, so it would be the first to show a city
        // if anything had been written.
        EXPECT_EQ(Exif("-IPTC:City", paths[0]), "");
    }
    {
        auto tool = Tool(files);
        Text(*tool, u"BatchSetMetadataIptcCity").SetText(u"Kiel");
        questions = 0;
        EXPECT_EQ(Run(*tool), kProcessDone);
        EXPECT_EQ(questions, 1) << "one question for the run";
    }
    for (const std::string& p : paths)
        EXPECT_EQ(Exif("-IPTC:City", p), "Kiel\n") << p;
    struct stat s{};
    ASSERT_EQ(stat(paths[1].c_str(), &s), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ(s.st_mode & 0777, 0444u) << "the read-only bit comes back";
    for (const std::string& p : {paths[1], paths[2]})
        ::chmod(p.c_str(), 0644);
}

// Tools are made one after another over the same key, so what a later one shows must have come
// from the settings and not from the memory of an earlier one.
TEST_F(BatchSetMetadata, keepsTemplatesLastUsedValuesAndTextListsInItsKey)
{
    CDirRefTable none;
    const std::u16string toolKey = productKey + u"\\BatchSetMetadata";
    {
        auto tool = Tool(none);
        Text(*tool, u"BatchSetMetadataCaption").SetText(u"kept");
        tool->m_saveAsDefault = 1;
        // With save-as-default on and optionsOnly false the values themselves are stored. "kept"
        // is what the later tools must start with.
        tool->SaveLastUsed(/*optionsOnly=*/false, /*cancelled=*/false);
        // A template under one name, found and written over under another case.
        Text(*tool, u"BatchSetMetadataCaption").SetText(u"first");
        EXPECT_TRUE(tool->SaveTemplate(u"Holiday", false));
        EXPECT_TRUE(tool->TemplateExists(u"HOLIDAY"));
        // Without leave to overwrite, saving under a name that differs only in case is refused.
        // With it, the next save replaces the values and the name keeps its first spelling.
        EXPECT_FALSE(tool->SaveTemplate(u"holiday", false));
        Text(*tool, u"BatchSetMetadataCaption").SetText(u"second");
        EXPECT_TRUE(tool->SaveTemplate(u"holiday", true));
        std::vector<CString> names;
        tool->GetTemplateNames(names);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].ToUtf8(), "Holiday");
        // The text is put back to "*" first, so that "second" can only come from the template.
        Text(*tool, u"BatchSetMetadataCaption").SetText(u"*");
        tool->LoadTemplate(u"Holiday");
        EXPECT_EQ(Text(*tool, u"BatchSetMetadataCaption").GetText().ToUtf8(), "second");
        tool->DeleteTemplate(u"Holiday");
        names.clear();
        tool->GetTemplateNames(names);
        EXPECT_TRUE(names.empty());
    }
    {
        // Finished without save-as-default: the last-used values stay.
        auto tool = Tool(none);
        EXPECT_EQ(Text(*tool, u"BatchSetMetadataCaption").GetText().ToUtf8(), "kept");
        Text(*tool, u"BatchSetMetadataCaption").SetText(u"changed");
        tool->m_saveAsDefault = 0;
        // With optionsOnly true the value "changed" is not kept, and the next tool must show
        // "kept" again.
        tool->SaveLastUsed(/*optionsOnly=*/true, /*cancelled=*/false);
    }
    auto tool = Tool(none);
    EXPECT_EQ(Text(*tool, u"BatchSetMetadataCaption").GetText().ToUtf8(), "kept");
    // Eleven runs keep ten recent values, newest first; "*" is never one.
    auto& notes = Text(*tool, u"BatchSetMetadataNotes");
    for (int i = 0; i < 11; ++i)
    {
        // The texts run from "note 0" to "note 10". With room for ten, "note 0" is the one
        // dropped.
        notes.SetText(CString(("note " + std::to_string(i)).c_str()));
        tool->SaveLastUsed(true, false);
    }
    notes.SetText(u"*");
    // This save with "*" must neither add an entry nor push one out, so "note 10" is still first
    // in the new tool.
    tool->SaveLastUsed(true, false);
    auto again = Tool(none);
    const auto& recent = Text(*again, u"BatchSetMetadataNotes").GetRecentList();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().text.ToUtf8(), "note 10");
    EXPECT_EQ(recent.back().text.ToUtf8(), "note 1");
    // A forty-character text: whole in the stored list, cut in the recent menu.
    const CString forty(std::u16string(40, u'x').c_str());
    auto& author = Text(*again, u"BatchSetMetadataDBAuthor");
    author.AddText(forty);
    author.AddRecent(forty);
    EXPECT_EQ(author.GetStoredList().front().text.GetLength(), 40);
    // The menu text is the first 30 characters and three dots. The stored entry above keeps its
    // full length of 40.
    EXPECT_EQ(author.GetRecentList().front().menuText.ToUtf8(), std::string(30, 'x') + "...");
    // A text item with both lists empty leaves neither value.
    const CSettingsKey recentKey(HKEY_CURRENT_USER, (toolKey + u"\\RecentlyUsed").c_str());
    DWORD size = 0;
    // Without a buffer the query just tells whether the value exists. The city never had a text
    // and has no value, while the notes do, which shows that the right key is being asked.
    EXPECT_EQ(recentKey.QueryValue(u"BatchSetMetadataIptcCity", nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(recentKey.QueryValue(u"BatchSetMetadataNotes", nullptr, &size), ERROR_SUCCESS);
}

// The length of a run of marks is the least width of the number, filled up with zeros. A longer
// number is not cut, so 1234 in "##" stays 1234.
TEST_F(BatchSetMetadata, numbersRunsOfMarksAndKeepsAnEscapedOne)
{
    struct Case
    {
        int value;
        const char16_t* text;
        const char* expected;
    };
    const Case cases[] = {{7, u"###", "007"}, {7, u"#", "7"}, {1234, u"##", "1234"}, {7, u"\\#", "#"},
                          {7, u"a#b##", "a7b07"}, {5, u"\\##", "#5"}};
    for (const Case& c : cases)
    {
        // "a#b##" with 7 gives "a7b07": both runs take the same number, each at its own width. In
        // \## the first mark is escaped and the second is a run of one, so 5 gives "#5".
        CBatchSetMetadata::CNumberSequenceHandler handler(c.value);
        CString text(c.text);
        handler.Process(text);
        EXPECT_EQ(text.ToUtf8(), c.expected) << N(c.text);
    }
}
} // namespace batch_set_metadata_test
