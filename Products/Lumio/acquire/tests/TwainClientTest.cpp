// The scanner client: over a source-manager double for the shapes SANE's
// test backend never takes (single values, CMYK, ranges, 48-bit and 16-bit
// grey memory pages, name conflicts), and over the real layer with SANE's
// test backend, the files checked with ImageMagick.

#include "Products/Lumio/acquire/TwainClient.h"

#include "Common/imaging/ImageFileWriter.h"
#include "Platform/win32/GlobalMemory.h"
#include "Products/Lumio/acquire/AcquireNaming.h"
#include "Products/Lumio/acquire/tests/AcquireFixture.h"
#include "Products/Lumio/acquire/tests/TwainDouble.h"

#include <ctime>
#include <map>
#include <sstream>
#include <unistd.h>

namespace acquiretest
{
namespace
{
constexpr uint32_t kJpeg = 0x0047504A;
constexpr uint32_t kTiff = 0x46464954;
constexpr uint32_t kPng = 0x474E50;

class TwainClientTest : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        g_double = &manager;
        target = dir + "/scans";
        fs::create_directories(target);
        Set("TMPDIR", dir + "/tmp");
        fs::create_directories(dir + "/tmp");
    }
    void TearDown() override
    {
        client.reset();
        g_double = nullptr;
        AcquireTest::TearDown();
    }

    void MakeClient(AcquireDuplicateQuestion ask = {})
    {
        CTwainClientOptions o;
        o.dataManager = catalog.get();
        o.namingOptions = options.get();
        o.entry = &DoubleEntry;
        o.askDuplicate = std::move(ask);
        client = std::make_unique<CTwainClient>(o);
        ASSERT_EQ(client->Open(nullptr), 1);
        std::vector<std::u16string> names;
        client->GetSourceNames(names);
        ASSERT_EQ(names, std::vector<std::u16string>{u"Double scanner"});
        ASSERT_EQ(client->OpenSource(0), 1);
        client->SetDestinationFolder(W(target));
        client->SetOutputFormat(kPng);
    }

    // Enables the source and runs its events until it asks to be closed.
    void Scan()
    {
        ASSERT_EQ(client->EnableSource(), 1);
        MSG message{};
        for (int i = 0; i < 4 && closed.reports.size() == reportsBefore; ++i)
            client->ProcessEvent(&message, &closed);
        reportsBefore = closed.reports.size();
    }

    std::vector<std::string> Saved()
    {
        std::vector<std::u16string> files;
        client->TakeSavedFiles(files);
        std::vector<std::string> out;
        for (const auto& f : files)
            out.push_back(N(f));
        return out;
    }

    ManagerDouble manager;
    std::unique_ptr<CTwainClient> client;
    Closed closed;
    size_t reportsBefore = 0;
    std::string target;
};

// Capabilities the double offers in shapes SANE lacks.
TEST_F(TwainClientTest, negotiationKeepsSingleValuesSetsEnumerationsAndLeavesRanges)
{
    manager.caps[ICAP_XFERMECH] = {TWON_ONEVALUE, TWTY_UINT16, {TWSX_NATIVE}, 0};   // wanted: kept, no set
    manager.caps[ICAP_UNITS] = {TWON_ONEVALUE, TWTY_UINT16, {4}, 0};                // unwanted: left as it is
    manager.caps[ICAP_PIXELTYPE] = {TWON_ENUMERATION, TWTY_UINT16, {TWPT_CMYK, 9, TWPT_RGB}, 0};
    manager.caps[ICAP_BITDEPTH] = {TWON_RANGE, TWTY_UINT16, {}, 0};                 // untouched
    MakeClient();
    EXPECT_EQ(manager.setCaps, std::vector<TW_UINT16>{ICAP_PIXELTYPE});
    EXPECT_EQ(manager.setItems[ICAP_PIXELTYPE], (std::vector<TW_UINT16>{TWPT_CMYK, TWPT_RGB}));
    EXPECT_EQ(manager.setCurrent[ICAP_PIXELTYPE], 1u);
    EXPECT_EQ(client->GetPixelType(), TWPT_RGB);

    TW_UINT16 out = 0;
    EXPECT_TRUE(client->NegotiateEnumeration(ICAP_XFERMECH, {TWSX_NATIVE, TWSX_MEMORY}, 0, out));
    EXPECT_EQ(out, TWSX_NATIVE);
    EXPECT_FALSE(client->NegotiateEnumeration(ICAP_UNITS, {0, 1, 5}, 2, out));
    EXPECT_EQ(out, TWUN_PIXELS);
    out = 77;
    EXPECT_FALSE(client->NegotiateEnumeration(ICAP_BITDEPTH, {1, 8}, 1, out));
    EXPECT_EQ(out, 77); // a range: output unchanged
    EXPECT_FALSE(client->NegotiateEnumeration(ICAP_PLANARCHUNKY, {0, 1}, 0, out));
    EXPECT_EQ(out, TWPC_CHUNKY); // refused: the preferred value
    EXPECT_EQ(manager.setCaps.size(), 1u);
}

// A 48-bit page comes by memory although native was agreed and is written
// from a 64-bit picture (16-bit samples in the file); a 16-bit grey page by
// memory too; an 8-bit one natively.
TEST_F(TwainClientTest, deepPagesComeByMemoryAndKeepTheirSamples)
{
    manager.caps[ICAP_XFERMECH] = {TWON_ENUMERATION, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY}, 0};
    const ManagerDouble::Page colour = Pattern(101, 7, 3, 16);
    const ManagerDouble::Page grey = Pattern(101, 7, 1, 16);
    const ManagerDouble::Page eight = Pattern(101, 7, 3, 8);
    manager.batches = {{colour, grey, eight}};
    MakeClient();
    client->SetOutputFormat(kTiff);
    client->SetNameTemplate(u"page ##");
    Scan();
    const std::vector<std::string> files = Saved();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], target + "/page 01.tif");
    EXPECT_EQ(files[2], target + "/page 03.tif");
    EXPECT_EQ(std::count(manager.calls.begin(), manager.calls.end(), "native"), 1);
    EXPECT_EQ(Capture("identify -format '%z %[channels]\\n' " + Quote(files[0])), "16 srgb\n");
    EXPECT_EQ(Capture("identify -format '%z %[channels]\\n' " + Quote(files[1])), "16 gray\n");
    // Every sample as the source sent it (ImageMagick's 16-bit text dump).
    const std::string dump = Capture("convert " + Quote(files[0]) + " -depth 16 rgb:- | od -An -v -tu2 -w6");
    std::istringstream in(dump);
    size_t i = 0, differing = 0;
    for (unsigned r, g, b; in >> r >> g >> b; ++i)
    {
        const auto sample = [&](int s) {
            return unsigned(colour.rows[(i * 3 + s) * 2]) | unsigned(colour.rows[(i * 3 + s) * 2 + 1]) << 8;
        };
        if ((r != sample(0) || g != sample(1) || b != sample(2)) && ++differing < 4)
            ADD_FAILURE() << i << ": " << r << " " << g << " " << b << " for " << sample(0) << " " << sample(1)
                          << " " << sample(2);
    }
    EXPECT_EQ(i, 101u * 7);
    EXPECT_EQ(differing, 0u);
    const std::string greyDump = Capture("convert " + Quote(files[1]) + " -depth 16 gray:- | od -An -v -tu2 -w2");
    std::istringstream greyIn(greyDump);
    i = differing = 0;
    for (unsigned v; greyIn >> v; ++i)
    {
        const unsigned expected = unsigned(grey.rows[i * 2]) | unsigned(grey.rows[i * 2 + 1]) << 8;
        if (v != expected && ++differing < 4)
            ADD_FAILURE() << i << ": " << v << " for " << expected;
    }
    EXPECT_EQ(i, 101u * 7);
    EXPECT_EQ(differing, 0u);
    const std::string eightDump = Capture("convert " + Quote(files[2]) + " -depth 8 rgb:- | od -An -v -tu1 -w3");
    std::istringstream eightIn(eightDump);
    i = differing = 0;
    for (unsigned v; eightIn >> v; ++i)
        if (v != eight.rows[i] && ++differing < 5)
            ADD_FAILURE() << i << ": " << v << " for " << unsigned(eight.rows[i]);
    EXPECT_EQ(i, 101u * 7 * 3);
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(client->GetImageCounter(), 4);
}

// An empty template, or one of a single space, names the file by the local
// date and time, with what a name cannot hold made "-".
TEST_F(TwainClientTest, emptyTemplatesNameByDateAndTime)
{
    manager.batches = {{Pattern(8, 4, 3, 8)}, {Pattern(8, 4, 3, 8)}};
    MakeClient();
    for (const char16_t* templ : {u"", u" "})
    {
        client->SetNameTemplate(templ);
        Scan();
        const std::vector<std::string> files = Saved();
        ASSERT_EQ(files.size(), 1u) << N(templ);
        const std::string name = fs::path(files[0]).filename().string();
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(':'), std::string::npos);
        const std::time_t now = std::time(nullptr);
        char year[8];
        std::strftime(year, sizeof year, "%y", std::localtime(&now));
        EXPECT_NE(name.find(year), std::string::npos) << name; // the short date's year
        EXPECT_GT(name.size(), 10u) << name;
        fs::remove(files[0]);
    }
}

// Name conflicts: one question a batch, its answer kept for every later
// conflict; skip drops the new page and lists the old file; replace moves
// over the old file in one step; cancelling keeps what was placed.
TEST_F(TwainClientTest, nameConflictsAskOnceABatch)
{
    for (int answer : {kDuplicateKeepBoth, kDuplicateSkip, kDuplicateReplace})
    {
        SCOPED_TRACE(answer);
        fs::remove_all(target);
        fs::create_directories(target);
        WriteFile(target + "/a1.png", "old 1");
        WriteFile(target + "/a2.png", "old 2");
        manager = {};
        manager.batches = {{Pattern(8, 4, 3, 8), Pattern(8, 4, 3, 8), Pattern(8, 4, 3, 8)}};
        int asked = 0;
        MakeClient([&](HWND, const std::u16string& at) {
            ++asked;
            EXPECT_EQ(N(at), target + "/a1.png");
            return answer;
        });
        client->SetNameTemplate(u"a#");
        Scan();
        EXPECT_EQ(asked, 1);
        const std::vector<std::string> files = Saved();
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[2], target + "/a3.png");
        if (answer == kDuplicateKeepBoth)
        {
            EXPECT_EQ(files[0], target + "/a1 (2).png");
            EXPECT_EQ(files[1], target + "/a2 (2).png");
            EXPECT_EQ(Bytes(target + "/a1.png"), "old 1");
        }
        else
        {
            EXPECT_EQ(files[0], target + "/a1.png");
            EXPECT_EQ(files[1], target + "/a2.png");
            if (answer == kDuplicateSkip)
            {
                EXPECT_EQ(Bytes(target + "/a1.png"), "old 1");
                // The user's file stands for the page; the wizard's Remove leaves it.
                EXPECT_TRUE(client->IsExistingFile(W(target + "/a1.png")));
                EXPECT_FALSE(client->IsExistingFile(W(target + "/a3.png")));
            }
            else
            {
                EXPECT_EQ(Bytes(target + "/a1.png").substr(1, 3), "PNG");
                EXPECT_FALSE(client->IsExistingFile(W(target + "/a1.png"))) << "replaced: written here";
            }
        }
        client.reset();
    }
    // No temporary page is left behind.
    for (const auto& left : fs::recursive_directory_iterator(dir + "/tmp"))
        if (!left.is_directory())
            ADD_FAILURE() << left.path();

    // Cancelled: the page stops the batch; what was placed stays.
    fs::remove_all(target);
    fs::create_directories(target);
    WriteFile(target + "/a2.png", "old 2");
    manager = {};
    manager.batches = {{Pattern(8, 4, 3, 8), Pattern(8, 4, 3, 8), Pattern(8, 4, 3, 8)}};
    MakeClient([](HWND, const std::u16string&) { return kDuplicateNotAsked; });
    client->SetNameTemplate(u"a#");
    Scan();
    // The user's file at the cancelled target is no scanned page: only the
    // first page is listed, the cancelled page's temporary file is gone and
    // the third page never came.
    EXPECT_EQ(Saved(), (std::vector<std::string>{target + "/a1.png"}));
    EXPECT_EQ(Bytes(target + "/a2.png"), "old 2");
    EXPECT_FALSE(fs::exists(target + "/a3.png"));
    for (const auto& left : fs::recursive_directory_iterator(dir + "/tmp"))
        if (!left.is_directory())
            ADD_FAILURE() << "left behind: " << left.path();
}

// A replace whose move fails keeps the old file (it was deleted first before).
TEST_F(TwainClientTest, aFailedReplaceKeepsTheOldFile)
{
    WriteFile(target + "/a1.png", "old 1");
    manager.batches = {{Pattern(8, 4, 3, 8)}};
    MakeClient([](HWND, const std::u16string&) { return int(kDuplicateReplace); });
    client->SetNameTemplate(u"a#");
    // The folder takes no new entries: the move fails.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec);
    const bool enforced = ::access(target.c_str(), W_OK) != 0; // root writes anyway
    Scan();
    fs::permissions(target, fs::perms::owner_all);
    if (enforced)
    {
        EXPECT_EQ(Bytes(target + "/a1.png"), "old 1");
        EXPECT_TRUE(Saved().empty()); // the old file is no scanned page
        for (const auto& left : fs::recursive_directory_iterator(dir + "/tmp"))
            if (!left.is_directory())
                ADD_FAILURE() << "left behind: " << left.path();
    }
    else
    {
        EXPECT_EQ(Bytes(target + "/a1.png").substr(1, 3), "PNG");
        EXPECT_EQ(Saved(), std::vector<std::string>{target + "/a1.png"});
    }
}

// The close request reports transferred pages since the client was made,
// even when this batch brought none.
TEST_F(TwainClientTest, transferredHoldsAcrossBatches)
{
    manager.batches = {{Pattern(8, 4, 3, 8)}};
    MakeClient();
    client->SetNameTemplate(u"p#");
    Scan();
    ASSERT_EQ(closed.reports, std::vector<int>{1});
    EXPECT_EQ(client->GetState(), kTwainSourceOpen);
    Scan(); // no batch left: the source asks to be closed at once
    EXPECT_EQ(closed.reports, (std::vector<int>{1, 1}));

    manager = {};
    client.reset();
    Closed fresh;
    manager.batches = {};
    MakeClient();
    ASSERT_EQ(client->EnableSource(), 1);
    MSG message{};
    client->ProcessEvent(&message, &fresh);
    EXPECT_EQ(fresh.reports, std::vector<int>{0});
}

// Over the real layer and SANE's test backend: the feeder's ten pages as
// JPEGs named by the template's counter, in colour at the negotiated
// defaults; the states back to an open source after the close request.
TEST_F(TwainClientTest, theTestBackendsFeederScansIntoNamedJpegs)
{
    Set("SANE_CONFIG_DIR", SaneTestConfig(true));
    CTwainClientOptions o;
    o.dataManager = catalog.get();
    o.namingOptions = options.get();
    client = std::make_unique<CTwainClient>(o);
    ASSERT_EQ(client->Open(nullptr), 1);
    EXPECT_EQ(client->GetState(), kTwainManagerOpen);
    std::vector<std::u16string> names;
    client->GetSourceNames(names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], u"Noname frontend-tester");
    ASSERT_EQ(client->OpenSource(0), 1);
    EXPECT_EQ(client->GetPixelType(), TWPT_RGB);
    TW_IDENTITY source{};
    source.Id = 1000; // the layer's first source
    ASSERT_TRUE(devices::SetTwainSourceOption(source, "source", "Automatic Document Feeder"));
    ASSERT_TRUE(devices::SetTwainSourceOption(source, "test-picture", "Color pattern"));
    ASSERT_TRUE(devices::SetTwainSourceOption(source, "br-x", "20"));
    ASSERT_TRUE(devices::SetTwainSourceOption(source, "br-y", "10"));
    ASSERT_TRUE(devices::SetTwainSourceOption(source, "resolution", "50"));
    client->SetDestinationFolder(W(target));
    client->SetOutputFormat(kJpeg);
    client->SetNameTemplate(u"Scan ###");
    client->SetImageCounter(5);
    Scan();
    EXPECT_EQ(closed.reports, std::vector<int>{1});
    const std::vector<std::string> files = Saved();
    ASSERT_EQ(files.size(), 10u);
    for (size_t i = 0; i < files.size(); ++i)
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "/Scan %03zu.jpg", i + 5);
        EXPECT_EQ(files[i], target + expected);
        EXPECT_EQ(Capture("identify -format '%m %w %h %[colorspace]' " + Quote(files[i])), "JPEG 39 19 sRGB");
    }
    EXPECT_EQ(client->GetImageCounter(), 15);
    EXPECT_EQ(client->GetState(), kTwainSourceOpen);
    client->Close();
    EXPECT_EQ(client->GetState(), kTwainManagerLoaded);
}
} // namespace
} // namespace acquiretest

namespace acquiretest
{
namespace
{
// A source reporting a page of 60000 x 60000 at 48 bits: its buffer sizes
// (21.6 GB) are computed in 64 bits and refused, nothing is asked of the
// source and no file is written (32-bit sizes wrapped into a small buffer
// that the widening wrote past).
TEST_F(TwainClientTest, aHugePageFailsInsteadOfWrapping)
{
    ManagerDouble::Page huge{60000, 60000, 3, 16, {}};
    manager.batches = {{huge}};
    MakeClient();
    client->SetNameTemplate(u"huge");
    ASSERT_EQ(client->EnableSource(), 1);
    MSG message{};
    client->ProcessEvent(&message, &closed);
    EXPECT_TRUE(manager.calls.empty());
    EXPECT_TRUE(Saved().empty());
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(client->GetState(), kTwainTransferring); // until the source is disabled
    client->DisableSource();
    EXPECT_EQ(client->GetState(), kTwainSourceOpen);
}
} // namespace
} // namespace acquiretest
