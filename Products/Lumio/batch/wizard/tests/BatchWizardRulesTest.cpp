// The rules of the batch wizard's output, progress and finish pages and the
// log dialog, each as a table: the output checks, the pixel-format list,
// the number marks, the encoder block's registry value, the percentages,
// the estimate and the views' factors, the counts by outcome, the
// clipboard's "HTML Format" text (offsets recounted by Python), the log
// file beside the program, the folder comparison and the log's CSV (read by
// Python's csv module).
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessProgress.h"

#include <cmath>

namespace batch_wizard_rules_test
{
using namespace tooltest;
using namespace batchwizard;

// Fixture for these tests. Python() lets a peer program judge bytes the C++ code made, so the
// clipboard text and the CSV are not checked by the code that wrote them.
class BatchWizardRules : public ToolTest
{
protected:
    // The text written to a file and read back by a Python one-liner.
    std::string Python(const std::string& script, const std::string& bytes)
    {
        // Both file names are fixed, so a later call in the same test overwrites the files of the
        // one before. The streams are temporaries that close at the end of their statements, which
        // puts the bytes on disk before Python starts. Binary mode keeps CR LF and byte offsets
        // exact.
        const std::string file = Path("python-input"), program = Path("python-check.py");
        std::ofstream(file, std::ios::binary) << bytes;
        std::ofstream(program, std::ios::binary) << script << "\n";
        std::string out = PeerText("/usr/bin/python3 " + Quote(program) + " " + Quote(file));
        // Python's print ends with a line feed, which is cut here so that callers can compare bare
        // text. A script stopped by one of its asserts never reaches its print, and the comparison
        // in the caller then fails.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};

// Each row has one expected message and focus, with 0 for none, so a value that breaks several
// rules shows which rule is tested first.
TEST_F(BatchWizardRules, validatesTheOutputInItsOrder)
{
    const std::string usable = Path("out");
    fs::create_directories(usable);
    // A plain file where the folder should be: no file can be made in it.
    std::ofstream(Path("a-file")) << "x";
    // A relative folder that exists below the current one, so that only
    // the root test refuses it.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back after the loop. The
    // checks in between are EXPECT and not ASSERT, because an ASSERT would leave the test before
    // that line.
    fs::current_path(Path(""));
    fs::create_directories("relative");
    struct Case
    {
        const char* what;
        OutputValues values;
        UINT message;
        int focus;
    };
    // Choice 1 makes the typed folder count; a default OutputValues stands for output beside the
    // sources and needs no folder.
    auto chosen = [](const std::string& folder) {
        OutputValues v;
        v.destinationChoice = 1;
        v.folder = CString(folder.c_str());
        return v;
    };
    // Takes the values by copy, so it can be laid over chosen(usable) or over the defaults without
    // changing either.
    auto withSub = [](OutputValues v, const char* sub) {
        v.subFolderTicked = true;
        v.subFolder = CString(sub);
        return v;
    };
    auto byTemplate = [](OutputValues v, const char* text) {
        v.namingChoice = 1;
        v.templateText = CString(text);
        return v;
    };
    // An empty folder or template is refused, but an empty sub-folder name is accepted. Bad
    // characters in the sub-folder give the same message as in the folder, yet with focus 0
    // instead of kFolderCombo.
    std::vector<Case> cases = {
        {"beside the sources, nothing else", OutputValues{}, 0, 0},
        {"empty folder", chosen(""), kTextFolderEmpty, kFolderCombo},
        {"a folder refusing files", chosen(Path("a-file")), kTextFolderRefuses, 0},
        {"a missing folder", chosen(Path("missing/deeper")), kTextFolderRefuses, 0},
        {"relative", chosen("relative"), kTextNoRoot, kFolderCombo},
        {"the root", chosen("/"), 0, 0},
        {"a usable folder", chosen(usable), 0, 0},
        {"sub-folder a/b with the chosen folder", withSub(chosen(usable), "a/b"), kTextBadCharacters, 0},
        {"sub-folder with a colon", withSub(OutputValues{}, "a:b"), kTextBadCharacters, 0},
        {"an empty sub-folder name", withSub(OutputValues{}, ""), 0, 0},
        {"an empty template", byTemplate(OutputValues{}, ""), kTextTemplateEmpty, kTemplateCombo},
        {"a template", byTemplate(OutputValues{}, "trip_###"), 0, 0},
    };
    // These folders do not exist either, like "missing/deeper" above. That the answer is
    // kTextBadCharacters and not kTextFolderRefuses shows that the characters are tested before
    // the attempt to use the folder.
    for (const char* wildcard : {"*", "?", "\"", "<", ">", "|"})
        cases.push_back({wildcard, chosen(usable + "/x" + wildcard), kTextBadCharacters, kFolderCombo});
    for (const Case& c : cases)
    {
        const OutputVerdict verdict = ValidateOutputValues(c.values);
        EXPECT_EQ(verdict.message, c.message) << c.what;
        EXPECT_EQ(verdict.focus, c.focus) << c.what;
        // The warning flag is set for every refusal but kTextFolderRefuses, and stays clear when
        // the values are accepted.
        EXPECT_EQ(verdict.warning, c.message != 0 && c.message != kTextFolderRefuses) << c.what;
    }
    fs::current_path(before);
    // The check leaves no file of its own behind.
    EXPECT_TRUE(fs::is_empty(usable));
}

TEST_F(BatchWizardRules, listsPixelFormatsInThreePassesAndCountsNumberMarks)
{
    // Keeps just the values of the items, so that a whole list and its order compare in one step.
    auto values = [](const std::vector<int>& codes) {
        std::vector<int> out;
        for (const ListItem& item : PixelFormatItems(codes.data(), static_cast<int>(codes.size())))
            out.push_back(item.value);
        return out;
    };
    // The entry -1, which keeps the picture's colours, comes first; then 72 goes before 40
    // although it was given after it.
    EXPECT_EQ(values({40, 72}), (std::vector<int>{-1, 72, 40}));
    // The result falls into three runs, one for each pass: 65 80, then 136, then 48 296 40. Inside
    // a run the codes keep the order they were given in. 999 is unknown and gets no entry.
    EXPECT_EQ(values({48, 296, 136, 40, 65, 999, 80}), (std::vector<int>{-1, 65, 80, 136, 48, 296, 40}));
    EXPECT_EQ(values({}), (std::vector<int>{-1}));
    // The temporary vector lives until the end of this statement, so its data pointer is valid for
    // the whole call.
    const std::vector<ListItem> items = PixelFormatItems(std::vector<int>{40, 72}.data(), 2);
    EXPECT_EQ(items[0].text.ToUtf8(), "Keep the picture's colours");
    EXPECT_EQ(items[1].text.ToUtf8(), "256 greys (8 bits)");
    EXPECT_EQ(items[2].text.ToUtf8(), "Millions of colours (24 bits)");
    // At most thirty codes are looked at.
    std::vector<int> many(30, 999);
    // 40 is known, but it is the thirty-first code here, behind thirty unknown ones, so it is not
    // reached and the list holds -1 alone.
    many.push_back(40);
    EXPECT_EQ(values(many), (std::vector<int>{-1}));

    // The count is the number of decimal digits plus one: 9 gives 2, 10 gives 3, 100 gives 4. Zero
    // and negative numbers give no marks.
    for (auto [n, marks] : std::vector<std::pair<int, int>>{{0, 0}, {-3, 0}, {1, 2}, {9, 2}, {10, 3}, {99, 3}, {100, 4}})
        EXPECT_EQ(NumberMarkCount(n), marks) << n;
    struct Bits
    {
        int stored;
        bool enabled[3], checked[3];
        int expected;
    };
    // The middle box stands for bits 2 and 4 together. Unticking it in 15 clears both, 15 - 2 - 4
    // = 9; ticking it in 4 gives 6. With all boxes disabled 11 stays 11: bit 4 is not added to
    // match bit 2 unless the box is enabled.
    const Bits bits[] = {
        {11, {true, true, true}, {true, true, true}, 15},    // bit 4 follows bit 2
        {11, {true, true, true}, {false, false, false}, 0},
        {11, {true, false, true}, {false, false, false}, 2}, // a disabled box keeps its bits
        {4, {false, true, false}, {false, true, false}, 6},
        {15, {false, true, false}, {false, false, false}, 9}, // both go together
        {11, {false, false, false}, {true, true, true}, 11},
    };
    for (const Bits& b : bits)
        EXPECT_EQ(StoreMetadataBits(b.stored, b.enabled, b.checked), b.expected) << b.stored << " -> " << b.expected;
    EXPECT_TRUE(FormatTextOffersMetadata(u"JPG - JPEG picture"));
    EXPECT_TRUE(FormatTextOffersMetadata(u"TIF - Tagged image"));
    EXPECT_FALSE(FormatTextOffersMetadata(u"PNG - Portable network graphics"));
}

// Saves a changed block, looks at the raw registry value, loads it back, then swaps in a block of
// the wrong size. The steps share one value, so their order matters.
TEST_F(BatchWizardRules, keepsAnEncoderBlockUnderItsFormatsNameAndDropsOneOfAnotherSize)
{
    const DWORD jpg = CBatchOutputOption::kJpgCode;
    int index = 0;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(jpg, &index);
    ASSERT_NE(encoder, nullptr);
    uint32_t size = 0;
    std::unique_ptr<BYTE[]> defaults(encoder->GetDefaultEncodeParamsBlock(jpg, &size));
    // Eight bytes at least, so that the last byte lies outside the four-byte size at the front and
    // a block cut by four bytes can still hold that size.
    ASSERT_TRUE(defaults && size >= 8) << "the JPEG encoder has parameters";
    std::vector<BYTE> mine(defaults.get(), defaults.get() + size);
    // XOR with a mask that is not zero is sure to change the byte, so the saved block differs from
    // the defaults and the two cannot be confused below.
    mine[size - 1] ^= 0x5A; // a changed setting
    ASSERT_TRUE(SaveEncoderParams(productKey.c_str(), kEncoderBlockStem, jpg, mine.data(), HKEY_CURRENT_USER));
    // Read past LoadEncoderParams with the name written out in full. A save and a load that agreed
    // on some other name would pass the round trip but fail here.
    DWORD stored = 0;
    std::unique_ptr<BYTE[]> raw(CSettingsKey(HKEY_CURRENT_USER, productKey.c_str())
                                    .GetStringValue(u"BatchProcessEncode-0047504a", &stored));
    ASSERT_TRUE(raw) << "the value's name";
    EXPECT_EQ(stored, size);
    // The load reports no length, so the comparison relies on the size the encoder gave for its
    // defaults.
    std::unique_ptr<BYTE[]> back(LoadEncoderParams(productKey.c_str(), kEncoderBlockStem, jpg, HKEY_CURRENT_USER));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<BYTE>(back.get(), back.get() + size), mine);

    // A block of another size (its first four bytes say so) gives the defaults.
    std::vector<BYTE> shorter(mine.begin(), mine.end() - 4);
    // The size at the front is rewritten to the shortened length, so the block agrees with itself
    // and differs from what the encoder expects.
    const uint32_t shortSize = static_cast<uint32_t>(shorter.size());
    std::memcpy(shorter.data(), &shortSize, 4);
    CSettingsKey(HKEY_CURRENT_USER, productKey.c_str())
        .SetBinary(u"BatchProcessEncode-0047504a", shorter.data(), shortSize);
    back.reset(LoadEncoderParams(productKey.c_str(), kEncoderBlockStem, jpg, HKEY_CURRENT_USER));
    ASSERT_TRUE(back);
    // The changed last byte must be gone: the whole stored block is dropped, not patched up with
    // the missing bytes.
    EXPECT_EQ(std::vector<BYTE>(back.get(), back.get() + size), std::vector<BYTE>(defaults.get(), defaults.get() + size));
}

TEST_F(BatchWizardRules, givesPercentagesEstimatesAndViewFactors)
{
    // A total of 0 gives 0 instead of a division by zero, and results are held between 0 and 100:
    // 7 of 5 gives 100, -1 of 3 gives 0.
    EXPECT_EQ(PercentOf(5, 0), 0);
    EXPECT_EQ(PercentOf(7, 5), 100);
    EXPECT_EQ(PercentOf(1, 3), 33);
    EXPECT_EQ(PercentOf(-1, 3), 0);
    EXPECT_EQ(PercentOf(3, 3), 100);

    struct Case
    {
        const char* what;
        double remaining;
        long long pixels;
        unsigned lastMs;
        int index;
        EstimateStep::Kind kind;
        int first, second;
        double remainingAfter;
    };
    const double mp = 1e6;
    // The time is the pixels left after this file at the speed of this file. For "seconds", 4 - 1
    // = 3 million pixels at 5 s a million give 15 s; for "minutes", 30 million at 4 s give 120 s,
    // or 2 minutes. A file under one second still has its pixels taken off, though the text stays.
    // When nothing is left, kEmpty wins over that one-second rule.
    const Case cases[] = {
        {"no total", -1, mp, 5000, 0, EstimateStep::kNoTotal, 0, 0, -1},
        {"before the first file", 4 * mp, mp, 5000, -1, EstimateStep::kKeep, 0, 0, 4 * mp},
        {"a file of no pixels", 4 * mp, 0, 5000, 1, EstimateStep::kEmpty, 0, 0, 4 * mp},
        {"under a second keeps the text", 4 * mp, mp, 999, 0, EstimateStep::kKeep, 0, 0, 3 * mp},
        {"seconds", 4 * mp, mp, 5000, 0, EstimateStep::kSeconds, 15, 0, 3 * mp},
        {"minutes", 31 * mp, mp, 4000, 0, EstimateStep::kMinutes, 2, 0, 30 * mp},
        {"hours and minutes", 1001 * mp, mp, 4500, 0, EstimateStep::kHours, 1, 6, 1000 * mp},
        {"the last file empties it", mp, mp, 5000, 3, EstimateStep::kEmpty, 0, 0, 0},
        {"the last file, fast", mp, mp, 10, 3, EstimateStep::kEmpty, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // UpdateEstimate changes its first argument, so it gets a copy and the table stays
        // constant. The amounts are whole numbers that a double holds exactly, so EXPECT_EQ is
        // enough.
        double remaining = c.remaining;
        const EstimateStep step = UpdateEstimate(remaining, c.pixels, c.lastMs, c.index);
        EXPECT_EQ(step.kind, c.kind) << c.what;
        EXPECT_EQ(step.first, c.first) << c.what;
        EXPECT_EQ(step.second, c.second) << c.what;
        EXPECT_EQ(remaining, c.remainingAfter) << c.what;
    }

    // The factors come from pixel counts, not side lengths: 6,000,000 / 1,000,000 = 6, so the
    // smaller picture gets 600 and the larger stays at 100. A count of 0 leaves both at 100.
    int result = 0, source = 0;
    PreviewFactors(1000LL * 1000, 3000LL * 2000, &result, &source);
    EXPECT_EQ(result, 600);
    EXPECT_EQ(source, 100);
    PreviewFactors(3000LL * 2000, 1000LL * 1000, &result, &source);
    EXPECT_EQ(result, 100);
    EXPECT_EQ(source, 600);
    PreviewFactors(0, 1000, &result, &source);
    EXPECT_EQ(result, 100);
    EXPECT_EQ(source, 100);
    // 300 of 3000 and 200 of 2000 both give 10 percent; a picture without size gives 100.
    EXPECT_EQ(FitPercent(300, 200, 3000, 2000), 10);
    EXPECT_EQ(FitPercent(300, 200, 0, 0), 100);
}

TEST_F(BatchWizardRules, countsEachFileByItsOutcome)
{
    const std::string written = Path("out/a.jpg");
    fs::create_directories(Path("out"));
    // The file has to exist: records a and d both have code 0, and what tells them apart is
    // whether the output is on disk.
    std::ofstream(written) << "x";
    CBatchOutputOption output;
    auto record = [&](const char* name, int code, const std::string& value) {
        output.AddRecord(CString(name));
        output.SetRecordCode(CString(name), code);
        if (!value.empty())
            output.SetRecordValue(CString(name), CString(value.c_str()));
    };
    record("/in/a.jpg", 0, written);               // written as a new file
    record("/in/b.jpg", 4, Path("out/b.jpg"));     // replaced or skipped
    record("/in/c.jpg", 5, "");                     // failed
    record("/in/d.jpg", 0, Path("out/never.jpg")); // stopped before its file was written
    // e.jpg has no record: the run stopped before it.
    const FinishCounts counts = CountOutcomes(output, 5);
    // a and b are finished, c failed, d and the missing e count as other: 2 + 1 + 2 = 5. b counts
    // as finished by its code 4, although its output file does not exist.
    EXPECT_EQ(counts.files, 5);
    EXPECT_EQ(counts.finished, 2);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.other, 2);
    const std::vector<CString> paths = OutputPaths(output, 5);
    // The list has one place per source file, with an empty path where there is no record, so an
    // index means the same file in both. The ASSERT guards the indexing below.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0].ToUtf8(), written);
    EXPECT_TRUE(paths[4].IsEmpty());
}

TEST_F(BatchWizardRules, writesTheClipboardTextWithTrueByteOffsets)
{
    // The reader: every offset of the header names the byte where its part
    // begins or ends; prints the six numbers, the fragment and whether the
    // markers sit where the offsets say.
    const std::string check =
        "import sys,re\n"
        "t=open(sys.argv[1],'rb').read()\n"
        "h={k:int(v) for k,v in re.findall(rb'(\\w+):(\\d+)\\n',t[:t.index(b'<html>')])}\n"
        "assert t[h[b'StartHTML']:].startswith(b'<html>')\n"
        "assert t[h[b'EndHTML']-8:h[b'EndHTML']]==b'</html>\\n'\n"
        "assert h[b'EndHTML']==len(t)\n"
        "assert t[:h[b'StartFragment']].endswith(b'<!--StartFragment -->\\n')\n"
        "assert t[h[b'EndFragment']:].startswith(b'<!--EndFragment -->')\n"
        "f=t[h[b'StartFragment']:h[b'EndFragment']]\n"
        "print(len(re.findall(rb'<img src=\"[^\"]*\">',f)), f.count(b'<img'), h[b'StartHTML'])\n";

    // Without pictures the fragment is empty, so its start and end are both 165. The header itself
    // is 114 bytes with four-digit offsets, which is why StartHTML is 114.
    const std::string none = BuildSummaryHtml({});
    EXPECT_EQ(none.substr(0, 114), "Version:0.9\nStartHTML:0114\nEndHTML:0208\nStartFragment:0165\nEndFragment:0165\n"
                                   "StartSelection:0165\nEndSelection:0165\n");
    // EndHTML is one past the last byte, so it equals the size of the text.
    EXPECT_EQ(none.size(), 208u);
    EXPECT_EQ(Python(check, none), "0 0 114");

    // A non-ASCII path moves the end by its encoded bytes: "é" is two bytes,
    // written as %C3%A9, the blank as %20.
    const std::string one = BuildSummaryHtml({CString(u"/home/léa/My Pictures/a&b\"c.jpg")});
    // The quote has to be encoded, since a bare one would end the src attribute early.
    EXPECT_NE(one.find("<img src=\"file:///home/l%C3%A9a/My%20Pictures/a%26b%22c.jpg\">"), std::string::npos) << one;
    EXPECT_EQ(Python(check, one), "1 1 114");

    // 300 paths: past 9999 bytes, every offset takes five digits.
    std::vector<CString> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(CString(("/srv/photos/holiday 2009/IMG_" + std::to_string(1000 + i) + ".jpg").c_str()));
    const std::string big = BuildSummaryHtml(many);
    ASSERT_GT(big.size(), 9999u);
    // Wider offsets lengthen the header they describe: six numbers with one more digit each move
    // StartHTML from 114 to 120. The width must therefore be settled before the offsets are worked
    // out.
    EXPECT_EQ(big.substr(0, 27), "Version:0.9\nStartHTML:00120") << "five digits";
    EXPECT_EQ(Python(check, big), "300 300 120");
    // An empty output path still gives its tag.
    EXPECT_NE(BuildSummaryHtml({CString()}).find("<img src=\"\">"), std::string::npos);
}

TEST_F(BatchWizardRules, namesTheLogBesideTheProgramAndComparesFolders)
{
    struct Case
    {
        const char* program;
        const char* log;
    };
    // The extension is cut from the file name alone. The dot in ".local" belongs to a folder, and
    // the leading dot of ".Lumio12" starts the name, so neither is taken for an extension.
    const Case cases[] = {
        {"/opt/lumio/Lumio12.bin", "/opt/lumio/Lumio12BatchProcess.log"},
        {"/home/u/.local/bin/Lumio12", "/home/u/.local/bin/Lumio12BatchProcess.log"},
        {"/usr/bin/.Lumio12", "/usr/bin/.Lumio12BatchProcess.log"},
        {"Lumio12.exe", "Lumio12BatchProcess.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchLogPath(CString(c.program)).ToUtf8(), c.log) << c.program;

    EXPECT_EQ(FolderPart(u"/a/b/c.jpg").ToUtf8(), "/a/b/");
    EXPECT_EQ(FolderPart(u"c.jpg").ToUtf8(), "");
    // One output in the source's folder is enough. A sub-folder does not count as the same folder,
    // and an empty path matches nothing.
    EXPECT_TRUE(SomeOutputInFolderOf(u"/pics/x.jpg", {CString(u"/out/a.jpg"), CString(u"/pics/a_1.jpg")}));
    EXPECT_FALSE(SomeOutputInFolderOf(u"/pics/x.jpg", {CString(u"/pics/sub/a.jpg"), CString()}));
    EXPECT_FALSE(SomeOutputInFolderOf(u"/Pics/x.jpg", {CString(u"/pics/a.jpg")})) << "case counts";
}

TEST_F(BatchWizardRules, showsShortLogTextsAndSavesThemWholeAsCsv)
{
    // The time loses its outer blanks and its date, and the file loses its folder. Texts without a
    // blank or a slash, as in the second array, stay as they are.
    CString texts[kLogColumns] = {u" 2009-05-04 13:07:55 ", u"Written", u"/pics/holiday/a,b.jpg", u"Output",
                                  u"/out/a,b.jpg"};
    ShortenLogTexts(texts);
    EXPECT_EQ(texts[0].ToUtf8(), "13:07:55");
    EXPECT_EQ(texts[2].ToUtf8(), "a,b.jpg");
    CString whole[kLogColumns] = {u"stamp", u"k", u"plain.jpg", u"", u""};
    ShortenLogTexts(whole);
    EXPECT_EQ(whole[0].ToUtf8(), "stamp");
    EXPECT_EQ(whole[2].ToUtf8(), "plain.jpg");
    EXPECT_EQ(LogColumnWidth(0, u"Time"), 48);
    EXPECT_EQ(LogColumnWidth(4, u"Message"), 290);

    LogList log;
    // Each call passes five texts, one for each column in the order of the titles; the list then
    // owns the item.
    auto add = [&](std::initializer_list<const char16_t*> five) {
        auto item = std::make_unique<_LogItem>();
        int i = 0;
        for (const char16_t* t : five)
            item->texts[i++] = t;
        log.push_back(std::move(item));
    };
    // The rows hold what makes CSV hard: commas in a field, quotes and a line feed in a field, and
    // letters outside ASCII.
    add({u"2009-05-04 13:07:55", u"Written", u"/pics/a,b.jpg", u"Output", u"/out/a,b.jpg"});
    add({u"2009-05-04 13:07:56", u"Not changed", u"/pics/\"q\".jpg", u"Source picture", u"line one\nline two"});
    add({u"2009-05-04 13:07:57", u"Written", u"/pics/été.jpg", u"Output", u"/out/été.jpg"});
    const CString titles[kLogColumns] = {u"Time", u"Kind", u"File", u"Step", u"Message"};
    const std::string csv = FormatLogCsv(titles, &log);
    EXPECT_EQ(csv.substr(0, 29), "Time,Kind,File,Step,Message\r\n");
    // One title line and three rows make four; the line feed inside "line one\nline two" must stay
    // without a CR.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\r'), 4) << "CR LF after each line, none added inside";
    // newline='' stops Python from translating line ends, so the csv module sees the bytes as they
    // were written.
    const std::string read = Python("import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                    "encoding='utf-8', newline='')))))",
                                    csv);
    std::string expected = "[[\"Time\", \"Kind\", \"File\", \"Step\", \"Message\"]";
    for (const auto& item : log)
    {
        expected += ", [";
        for (int i = 0; i < kLogColumns; ++i)
        {
            std::string field;
            // Only the quote and the line feed are escaped, as no other character in these rows
            // needs it. UTF-8 letters pass through byte by byte and are dealt with below.
            for (char c : item->texts[i].ToUtf8())
                field += c == '"' ? std::string("\\\"") : c == '\n' ? std::string("\\n") : std::string(1, c);
            expected += (i ? ", \"" : "\"") + field + "\"";
        }
        expected += "]";
    }
    expected += "]";
    // json.dumps writes non-ASCII as \u escapes.
    const std::string escapedEte = "\\u00e9t\\u00e9";
    // The loop ends because the replacement no longer contains the text searched for. size()
    // counts bytes, which is what replace needs for letters of two bytes.
    for (size_t at; (at = expected.find("été")) != std::string::npos;)
        expected.replace(at, std::string("été").size(), escapedEte);
    EXPECT_EQ(read, expected);
    // A null list is allowed and gives the title line alone.
    EXPECT_EQ(FormatLogCsv(titles, nullptr), "Time,Kind,File,Step,Message\r\n");
}
} // namespace batch_wizard_rules_test
