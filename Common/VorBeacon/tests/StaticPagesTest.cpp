// The static-page index and its lookup; Base64 decoding of page contents.
#include "BeaconTestSupport.h"

#include "Base64Decode.h"
#include "Strings.h"

namespace beacontest::static_pages_test
{
namespace
{
// Checks how the beacon keeps its static pages: the index file that maps a status to a page, the
// lookup through that index, the Base64 decoder and the unpacking of page packages. Each fixture
// test lays out folders or an index under root before its first Client() call, since the client
// works from what is on disk. Package() and File() build the XML that ParseStaticPageXML unpacks,
// and Lookup() then asks for the page of a status. Many checks read the files back as raw bytes,
// because line ends and zero bytes matter here.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(BeaconTest, writesTheTwoLineDefaultIndexAndFallsBackToStatusZero)
{
    std::filesystem::create_directories(root / "beacon" / "en");
    TestBeacon& beacon = Client();
    const std::string folder = (root / "beacon" / "en").string();
    EXPECT_EQ(win32::Utf16ToUtf8(beacon.GetStaticPageFolder()), folder);
    // An index line is a six-character status, the path right behind it and CRLF. The minus sign
    // takes one of the six places, so -1 is written as -00001.
    EXPECT_EQ(ReadFile(root / "beacon" / "en" / "StaticDefault.dat"),
              "-00001" + folder + "/StaticPages/chose_not_to_connect.htm\r\n"
              "000000" + folder + "/StaticPages/cannot_connect.htm\r\n");
    std::u16string url;
    // Status 7 has no line, so the lookup answers with the page of status 0.
    ASSERT_EQ(beacon.GetBeaconStaticURL(7, &url), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(url), folder + "/StaticPages/cannot_connect.htm");
    ASSERT_EQ(beacon.GetBeaconStaticURL(-1, &url), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(url), folder + "/StaticPages/chose_not_to_connect.htm");
}

TEST_F(BeaconTest, readsIndexLinesAndFailsWithoutAStatusZeroPage)
{
    std::filesystem::create_directories(root / "beacon" / "en");
    // The index is written before the client exists, so the client reads these lines instead of
    // making the default ones. Binary mode keeps the CRLF as typed.
    std::ofstream(root / "beacon" / "en" / "StaticDefault.dat", std::ios::binary)
        << "000003/pages/three.htm\r\n"
           "-00002/pages/ignored.htm\r\n"
           "000003/pages/second-three.htm\r\n"
           "000022/pages/\xE4\xB8\xAD.htm\r\n";
    TestBeacon& beacon = Client();
    std::u16string url;
    // Two lines claim status 3, and the earlier one wins.
    ASSERT_EQ(beacon.GetBeaconStaticURL(3, &url), BC_OK);
    EXPECT_EQ(url, u"/pages/three.htm");
    ASSERT_EQ(beacon.GetBeaconStaticURL(22, &url), BC_OK);
    // The three bytes E4 B8 AD are the UTF-8 form of U+4E2D, so paths in the index are read as
    // UTF-8.
    EXPECT_EQ(url, u"/pages/\u4E2D.htm");
    // The line for -2 is left out of the index, although -1 is a valid status in the other tests.
    EXPECT_EQ(beacon.GetStaticPageIndex().count(-2), 0u);
    // The old text proves that a failed lookup empties the caller's string rather than leaving it
    // alone.
    url = u"stale";
    // Without a line for 5 there would be the status 0 page, but this index has none, so the call
    // fails with code 2008.
    EXPECT_EQ(beacon.GetBeaconStaticURL(5, &url), BC_GENERALERROR);
    EXPECT_EQ(beacon.GetLastCode(), 2008);
    EXPECT_EQ(url, u"");
    beacon.SetSuppressErrorDisplay(1);
    beacon.ClearLastError();
    EXPECT_EQ(beacon.StaticConnection(3, &url), 1);
    // StaticConnection turns the same lookup into 1 or 0, and the failure also leaves the method's
    // name in the log.
    EXPECT_EQ(beacon.StaticConnection(5, &url), 0);
    EXPECT_NE(ReadLog().find("GetBeaconStaticURL"), std::string::npos);
}

TEST(BeaconBase64, decodesCompleteGroupsOnly)
{
    struct Case
    {
        std::string in;
        HRESULT result;
        std::string bytes;
    };
    // Four characters carry 24 bits. In "QQ==" both Q's stand for 16, giving 010000 010000, whose
    // first eight bits are 0x41, the letter A. A group cut short, a blank, a line break or a
    // foreign character fails the whole input, even after a good first group.
    const Case cases[] = {
        {"QQ==", S_OK, "A"},
        {"QUI=", S_OK, "AB"},
        {"QUJD", S_OK, "ABC"},
        {"QUJDRA==", S_OK, "ABCD"},
        {"QQ==QUJD", S_OK, "A"}, // nothing after a filled-up group
        {"QQ", E_UNEXPECTED, ""},
        {"QUJDRA", E_UNEXPECTED, ""},
        {"QU I=", E_UNEXPECTED, ""},
        {"QUJD\nQQ==", E_UNEXPECTED, ""},
        {"Q===", E_UNEXPECTED, ""},
        {"QU*=", E_UNEXPECTED, ""},
    };
    for (const Case& c : cases)
    {
        BYTE out[64] = {};
        // Starting at -1 makes sure that a successful call really sets the count.
        int count = -1;
        EXPECT_EQ(beacon::DecodeBase64(out, &count, c.in.data(), static_cast<int>(c.in.size())), c.result) << c.in;
        // After a failure neither the buffer nor the count is checked, so callers should rely on
        // the result alone.
        if (c.result == S_OK)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), count), c.bytes) << c.in;
        }
    }
    BYTE out[4];
    int count = 0;
    // A length of zero is answered like a null pointer, not as an empty success.
    EXPECT_EQ(beacon::DecodeBase64(out, &count, "QQ==", 0), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(nullptr, &count, "QQ==", 4), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(out, nullptr, "QQ==", 4), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(out, &count, nullptr, 4), E_POINTER);
}
} // namespace
} // namespace beacontest::static_pages_test

namespace beacontest::static_pages_test
{
namespace
{
std::string Package(const std::vector<std::string>& files)
{
    std::string text = "<static-pages>";
    for (const std::string& file : files)
        text += file;
    return text + "</static-pages>";
}

// The contents go in unchanged, so a caller must escape markup itself and pass Base64 text when
// encode is true. A null statuses leaves the element out altogether, and such a page gets no line
// in the index.
std::string File(const std::string& name, const std::string& contents, bool encode, const char* statuses = nullptr)
{
    std::string text = "<file><filename>" + name + "</filename><contents encode=\"" + (encode ? "TRUE" : "FALSE") + "\">" +
                       contents + "</contents>";
    if (statuses)
        text += std::string("<default-for-status>") + statuses + "</default-for-status>";
    return text + "</file>";
}

class StaticPackageTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because root is used right after it, and the language
        // folder must exist before Client() is called.
        BeaconTest::SetUp();
        base = root / "beacon" / "en";
        std::filesystem::create_directories(base);
        Client().SetSuppressErrorDisplay(1);
    }
    std::string Page(const std::string& name) const { return (base / "StaticPages" / name).string(); }
    std::string Lookup(long status)
    {
        std::u16string url;
        return Client().GetBeaconStaticURL(status, &url) == BC_OK ? win32::Utf16ToUtf8(url) : "<none>";
    }
    std::filesystem::path base;
};

TEST_F(StaticPackageTest, unpacksPagesAndRegistersTheirStatuses)
{
    // The status list may hold blanks after its commas, and a backslash in a file name opens a
    // sub-folder.
    const std::string package = Package({File("home.htm", "&lt;p&gt;hi&lt;/p&gt;\nline", false, "0, -1,22"),
                                         File("sub\\logo.png", "AAEC/w==", true, "22,5"), File("plain.htm", "x", false)});
    ASSERT_EQ(Client().ParseStaticPageXML(package.c_str()), BC_OK) << Client().GetLastCode();
    // Text contents lose their entities, and a bare line feed is written as CRLF.
    EXPECT_EQ(ReadFile(Page("home.htm")), "<p>hi</p>\r\nline");
    // The length of 4 is needed because the first byte is zero and would otherwise end the string.
    EXPECT_EQ(ReadFile(Page("sub/logo.png")), std::string("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(ReadFile(Page("plain.htm")), "x");
    EXPECT_EQ(Lookup(0), Page("home.htm"));
    EXPECT_EQ(Lookup(-1), Page("home.htm"));
    EXPECT_EQ(Lookup(22), Page("home.htm")); // the first page to claim a status keeps it
    EXPECT_EQ(Lookup(5), Page("sub/logo.png"));
    // Nobody claims status 9, so the page of status 0 answers.
    EXPECT_EQ(Lookup(9), Page("home.htm"));
    // The four are -1, 0, 5 and 22. The second claim on 22 adds nothing, and plain.htm has no
    // status.
    EXPECT_EQ(Client().GetStaticPageIndex().size(), 4u);
    // The lines come in rising order of status, not in the order of the package.
    EXPECT_EQ(ReadFile(base / "StaticDefault.dat"), "-00001" + Page("home.htm") + "\r\n000000" + Page("home.htm") +
                                                        "\r\n000005" + Page("sub/logo.png") + "\r\n000022" +
                                                        Page("home.htm") + "\r\n");
    // Nothing is left beside the pages but the index.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"StaticDefault.dat", "StaticPages"}));
    // A new client reads the same index back.
    TestBeacon again(&info, nullptr, nullptr, win32::Utf8ToUtf16((root / "beacon").string()).c_str());
    EXPECT_EQ(again.GetStaticPageIndex().size(), 4u);
}

TEST_F(StaticPackageTest, aFailedPackageKeepsTheOldPagesAndIndex)
{
    ASSERT_EQ(Client().ParseStaticPageXML(Package({File("old.htm", "old", false, "0")}).c_str()), BC_OK);
    const std::string oldIndex = ReadFile(base / "StaticDefault.dat");
    struct Case
    {
        std::string package;
        long code;
    };
    // In the first three cases a good new.htm precedes the bad file, so a page that could be
    // unpacked must still not appear. Code 2006 goes with encoded contents that are broken or
    // empty, 2007 with names that are absolute or climb out of the folder, and 2003 with a package
    // of the wrong shape.
    const Case cases[] = {
        {Package({File("new.htm", "new", false, "0"), File("bad.png", "QUJD\nQQ==", true)}), 2006},
        {Package({File("new.htm", "new", false, "0"), File("empty.png", "", true)}), 2006},
        {Package({File("new.htm", "new", false, "0"), File("../escape.htm", "x", false)}), 2007},
        {Package({File("/etc/escape.htm", "x", false)}), 2007},
        {Package({File("C:\\escape.htm", "x", false)}), 2007},
        {Package({File("a/../../escape.htm", "x", false)}), 2007},
        {Package({"<file><filename>x</filename></file>"}), 2003},
        {"not a package", 2003},
    };
    for (const Case& c : cases)
    {
        // Clearing first ties the code checked below to this case and not to the one before.
        Client().ClearLastError();
        EXPECT_EQ(Client().ParseStaticPageXML(c.package.c_str()), BC_GENERALERROR) << c.package;
        EXPECT_EQ(Client().GetLastCode(), c.code) << c.package;
        EXPECT_EQ(ReadFile(Page("old.htm")), "old") << c.package;
        EXPECT_FALSE(std::filesystem::exists(Page("new.htm"))) << c.package;
        EXPECT_EQ(ReadFile(base / "StaticDefault.dat"), oldIndex) << c.package;
        EXPECT_EQ(Lookup(0), Page("old.htm")) << c.package;
        EXPECT_FALSE(std::filesystem::exists(base / "escape.htm"));
        EXPECT_FALSE(std::filesystem::exists(root / "beacon" / "escape.htm"));
    }
    // Nothing half-written stays behind.
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(base))
        folders += entry.is_directory() ? 1 : 0;
    // The one folder is StaticPages, so no working folder of a failed attempt remains.
    EXPECT_EQ(folders, 1);
}

TEST_F(StaticPackageTest, anEmptyPackageChangesNothing)
{
    ASSERT_EQ(Client().ParseStaticPageXML(Package({File("old.htm", "old", false, "0")}).c_str()), BC_OK);
    // A package without files succeeds but does not replace the pages, unlike one that holds at
    // least one file.
    EXPECT_EQ(Client().ParseStaticPageXML("<static-pages/>"), BC_OK);
    EXPECT_EQ(ReadFile(Page("old.htm")), "old");
    EXPECT_EQ(Lookup(0), Page("old.htm"));
}

TEST_F(StaticPackageTest, removesOldSubFoldersReadOnlyOnesAndLinksButNotTheirTargets)
{
    const std::filesystem::path outside = root / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    std::filesystem::create_directory_symlink(outside, base / "link");
    std::filesystem::create_directories(base / "locked" / "inner");
    std::ofstream(base / "locked" / "inner" / "f.txt") << "f";
    // Taking away the write permission means that entries inside cannot normally be deleted until
    // it is given back, so the clean-up has to deal with that first.
    std::filesystem::permissions(base / "locked" / "inner", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(base / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_EQ(Client().ParseStaticPageXML(Package({File("p.htm", "p", false, "0")}).c_str()), BC_OK)
        << Client().GetLastCode();
    // symlink_status looks at the link itself instead of following it to the folder outside.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(base / "link")));
    EXPECT_FALSE(std::filesystem::exists(base / "locked"));
    // Had the clean-up walked through the link, this file would be gone.
    EXPECT_EQ(ReadFile(outside / "keep.txt"), "keep");
    EXPECT_EQ(ReadFile(Page("p.htm")), "p");
}
} // namespace
} // namespace beacontest::static_pages_test
