// Recorded errors, their reports and the error log.
#include "BeaconTestSupport.h"

#include "Platform/win32/Format.h"

namespace beacontest::errors_test
{
namespace
{
std::string Utf8(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

TEST_F(BeaconTest, recordsAndClearsErrors)
{
    TestBeacon& beacon = Client();
    beacon.SetError(BC_SERVERERROR, 12);
    EXPECT_EQ(beacon.GetLastResult(), BC_SERVERERROR);
    EXPECT_EQ(beacon.GetLastCode(), 12);
    beacon.SetErrorString(BC_GENERALERROR, nullptr);
    EXPECT_EQ(beacon.GetLastResult(), BC_GENERALERROR);
    EXPECT_EQ(beacon.GetLastCode(), 0);
    EXPECT_EQ(beacon.GetLastText(), u"");
    beacon.SetErrorString(BC_GENERALERROR, u"text");
    EXPECT_EQ(beacon.GetLastText(), u"text");
    beacon.SetError(BC_INVALIDPARAM, 3);
    EXPECT_EQ(beacon.GetLastText(), u"");
    beacon.ClearLastError();
    EXPECT_EQ(beacon.GetLastResult(), BC_OK);
    EXPECT_EQ(beacon.GetLastCode(), 0);
    EXPECT_EQ(beacon.GetLastText(), u"");
    // The plain client has no connect question to bypass.
    EXPECT_EQ(static_cast<CBeacon&>(beacon).CBeacon::GetBypassBeaconDialog(), 0);
    std::u16string url = u"x";
    EXPECT_EQ(beacon.OnBrowserHome(nullptr, &url), BC_OK);
    EXPECT_EQ(url, u"");
}

TEST_F(BeaconTest, logsOneLinePerResultAndShowsTheRightMessage)
{
    struct Case
    {
        typBCResult result;
        long code;
        const char16_t* text;
        std::u16string line;
        std::u16string message;
    };
    const std::u16string connect = Text(101);
    const std::vector<Case> cases = {
        {BC_NOTIMPLEMENTED, 9, nullptr, win32::Format(Text(111).c_str(), u"R", 9), connect},
        {BC_NOTIMPLEMENTED, 0, u"what", win32::Format(Text(117).c_str(), u"R", u"what"), connect},
        {BC_INVALIDPARAM, 8, nullptr, win32::Format(Text(112).c_str(), u"R", 8), connect},
        {BC_INVALIDPARAM, 0, u"arg", win32::Format(Text(118).c_str(), u"R", u"arg"), connect},
        {BC_CONNECTIONERROR, 28, nullptr, win32::Format(Text(105).c_str(), u"R", 28), connect},
        {BC_CONNECTIONERROR, 0, u"down", win32::Format(Text(119).c_str(), u"R", u"down"), connect},
        {BC_SERVERERROR, -5, nullptr, win32::Format(Text(104).c_str(), u"R", -5), win32::Format(Text(121).c_str(), u"-5")},
        {BC_SERVERERROR, 0, u"busy", win32::Format(Text(120).c_str(), u"R", u"busy"), win32::Format(Text(121).c_str(), u"busy")},
        {BC_GENERALERROR, 2008, nullptr, win32::Format(Text(103).c_str(), u"R", 2008, Text(2008).c_str()), connect},
        {BC_GENERALERROR, 0, u"general", win32::Format(Text(103).c_str(), u"R", 0, u"general"), connect},
        {BC_APPINFOERROR, 77, nullptr, win32::Format(Text(114).c_str(), u"R", 77, u"fake failure"), connect},
    };
    std::string expectedLog;
    for (const Case& c : cases)
    {
        if (c.text)
            Client().SetErrorString(c.result, c.text);
        else
            Client().SetError(c.result, c.code);
        boxes.clear();
        EXPECT_EQ(Client().HandleBeaconErrorSimple(u"R"), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message) << c.result << " " << c.code;
        EXPECT_EQ(boxes[0].caption, Text(102));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        expectedLog += Utf8(c.line);
        EXPECT_EQ(ReadLog(), expectedLog) << c.result << " " << c.code;
        EXPECT_EQ(Client().GetLastResult(), BC_OK);
    }
    EXPECT_NE(Text(103).find(u"%s"), std::u16string::npos);
    EXPECT_FALSE(Text(2008).empty());
}

TEST_F(BeaconTest, reportsNothingWithoutAnErrorAndOnlyLogsWhenSuppressed)
{
    EXPECT_EQ(Client().HandleBeaconErrorSimple(u"Nothing"), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadLog(), "");
    Client().SetSuppressErrorDisplay(1);
    EXPECT_EQ(Client().HandleBeaconError(BC_CONNECTIONERROR, 7, u"UploadProfileEx"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadLog(), Utf8(win32::Format(Text(105).c_str(), u"UploadProfileEx", 7)));
    EXPECT_EQ(Client().HandleBeaconErrorSimple(u"Again"), 1);
}

TEST_F(BeaconTest, aLogThatCannotBeOpenedIsSkippedAndTheErrorStillCleared)
{
    std::filesystem::remove_all(root / "data" / "Vor Systems");
    std::ofstream(root / "data" / "Vor Systems") << "a file where the folder should be";
    Client().SetError(BC_CONNECTIONERROR, 6);
    EXPECT_EQ(Client().HandleBeaconErrorSimple(u"R"), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Client().GetLastResult(), BC_OK);
}

TEST_F(BeaconTest, aFailedOperationIsReportedOnce)
{
    // Nothing listens at either endpoint.
    const std::u16string closed = u"http://127.0.0.1:" + win32::Utf8ToUtf16(std::to_string(refusing.Port())) + u"/x";
    TestBeacon beacon(&info, closed.c_str(), closed.c_str(), u"/nonexistent");
    beacon.SetSuppressErrorDisplay(1);
    std::u16string version;
    EXPECT_EQ(beacon.GetServerVersion(&version), BC_CONNECTIONERROR);
    EXPECT_EQ(beacon.HandleBeaconErrorSimple(u"GetServerVersion"), 0);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("GetServerVersion"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(beacon.HandleBeaconErrorSimple(u"GetServerVersion"), 1);
}
} // namespace
} // namespace beacontest::errors_test
