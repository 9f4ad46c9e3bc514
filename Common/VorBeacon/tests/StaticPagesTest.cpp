// The static-page index and its lookup; Base64 decoding of page contents.
#include "BeaconTestSupport.h"

#include "Base64Decode.h"
#include "Strings.h"

namespace beacontest
{
namespace
{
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
    EXPECT_EQ(ReadFile(root / "beacon" / "en" / "StaticDefault.dat"),
              "-00001" + folder + "/StaticPages/chose_not_to_connect.htm\r\n"
              "000000" + folder + "/StaticPages/cannot_connect.htm\r\n");
    std::u16string url;
    ASSERT_EQ(beacon.GetBeaconStaticURL(7, &url), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(url), folder + "/StaticPages/cannot_connect.htm");
    ASSERT_EQ(beacon.GetBeaconStaticURL(-1, &url), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(url), folder + "/StaticPages/chose_not_to_connect.htm");
}

TEST_F(BeaconTest, readsIndexLinesAndFailsWithoutAStatusZeroPage)
{
    std::filesystem::create_directories(root / "beacon" / "en");
    std::ofstream(root / "beacon" / "en" / "StaticDefault.dat", std::ios::binary)
        << "000003/pages/three.htm\r\n"
           "-00002/pages/ignored.htm\r\n"
           "000003/pages/second-three.htm\r\n"
           "000022/pages/\xE4\xB8\xAD.htm\r\n";
    TestBeacon& beacon = Client();
    std::u16string url;
    ASSERT_EQ(beacon.GetBeaconStaticURL(3, &url), BC_OK);
    EXPECT_EQ(url, u"/pages/three.htm");
    ASSERT_EQ(beacon.GetBeaconStaticURL(22, &url), BC_OK);
    EXPECT_EQ(url, u"/pages/\u4E2D.htm");
    EXPECT_EQ(beacon.GetStaticPageIndex().count(-2), 0u);
    url = u"stale";
    EXPECT_EQ(beacon.GetBeaconStaticURL(5, &url), BC_GENERALERROR);
    EXPECT_EQ(beacon.GetLastCode(), 2008);
    EXPECT_EQ(url, u"");
    beacon.SetSuppressErrorDisplay(1);
    beacon.ClearLastError();
    EXPECT_EQ(beacon.StaticConnection(3, &url), 1);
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
        int count = -1;
        EXPECT_EQ(beacon::DecodeBase64(out, &count, c.in.data(), static_cast<int>(c.in.size())), c.result) << c.in;
        if (c.result == S_OK)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), count), c.bytes) << c.in;
        }
    }
    BYTE out[4];
    int count = 0;
    EXPECT_EQ(beacon::DecodeBase64(out, &count, "QQ==", 0), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(nullptr, &count, "QQ==", 4), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(out, nullptr, "QQ==", 4), E_POINTER);
    EXPECT_EQ(beacon::DecodeBase64(out, &count, nullptr, 4), E_POINTER);
}
} // namespace
} // namespace beacontest
