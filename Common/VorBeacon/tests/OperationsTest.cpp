// The service operations: what each sends and what it hands back.
#include "BeaconTestSupport.h"

namespace beacontest::operations_test
{
namespace
{
using http::testing::ReceivedRequest;
using http::testing::Reply;
using Parameters = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> Names(const Parameters& parameters)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : parameters)
        names.push_back(name);
    return names;
}

std::string Value(const Parameters& parameters, const std::string& name)
{
    for (const auto& [key, value] : parameters)
        if (key == name)
            return value;
    return "<missing>";
}

class OperationsTest : public BeaconTest
{
protected:
    void Answer(const std::vector<std::string>& values) { AnswerSecure({.body = ServiceReply(values)}); }
    Parameters LastSent() const { return SentParameters(secure.Requests().back().body); }
    std::string LastOperation() const { return OperationOf(secure.Requests().back().body); }
};

TEST_F(OperationsTest, sendEachOperationWithItsParameters)
{
    struct Case
    {
        const char* operation;
        std::function<typBCResult(TestBeacon&, std::u16string&)> call;
        std::vector<std::string> parameters;
        std::u16string expected; // the output written from the first result
    };
    const std::vector<Case> cases = {
        {"GetVersion", [](TestBeacon& b, std::u16string& out) { return b.GetServerVersion(&out); }, {}, u"first"},
        {"GetBeaconFileURL", [](TestBeacon& b, std::u16string& out) { return b.GetBeaconFileURL(&out); },
         {"bsAppProfileID", "bsAuthentication"}, u"first"},
        {"GetBeaconURL", [](TestBeacon& b, std::u16string& out) { return b.GetBeaconURL(9, &out); },
         {"bsAppProfileID", "bsAuthentication", "nStatus"}, u"first"},
        {"GetBeaconURLEx", [](TestBeacon& b, std::u16string& out) { return b.GetBeaconURLEx(9, 12, &out); },
         {"bsAppProfileID", "bsAuthentication", "nSource", "nStatus"}, u"first"},
        {"GetBannerAdURL", [](TestBeacon& b, std::u16string& out) { return b.GetBannerAdURL(31, &out); },
         {"bsAppProfileID", "bsAuthentication", "nBannerAdID"}, u"first"},
        {"GetServicesList", [](TestBeacon& b, std::u16string& out) { return b.SendGetServiceList(&out); },
         {"bsAppProfileID", "bsAuthentication"}, u"first"},
        {"GetProductList", [](TestBeacon& b, std::u16string& out) { return b.SendGetProductList(&out); },
         {"bsAppProfileID", "bsAuthentication"}, u"first"},
        {"XMLQuery", [](TestBeacon& b, std::u16string& out) { return b.XMLQuery(u"<q/>", &out); },
         {"bsAuthentication", "bsXMLIn"}, u"first"},
        {"UploadStats", [](TestBeacon& b, std::u16string&) { return b.UploadStats(); },
         {"bsAppProfileID", "bsAuthentication", "bsStatsAsXML"}, u""},
        {"NewsletterSignup", [](TestBeacon& b, std::u16string&) { return b.UploadNewsLetterSignup(u"<signup/>"); },
         {"bsAppProfileID", "bsAuthentication", "bsSignupXML"}, u""},
    };
    for (const Case& c : cases)
    {
        Answer({"0", "first", "second"});
        std::u16string out;
        info.calls.clear();
        EXPECT_EQ(c.call(Client(), out), BC_OK) << c.operation;
        EXPECT_EQ(LastOperation(), c.operation);
        const Parameters sent = LastSent();
        EXPECT_EQ(Names(sent), c.parameters) << c.operation;
        EXPECT_EQ(out, c.expected) << c.operation;
        const bool readsProfile = std::string(c.operation) != "GetVersion" && std::string(c.operation) != "XMLQuery";
        EXPECT_EQ(info.Called("GetAppProfileID"), readsProfile) << c.operation;
        EXPECT_EQ(Value(sent, "bsAppProfileID"), readsProfile ? win32::Utf16ToUtf8(kAppId) : "<missing>") << c.operation;
    }
    const Parameters sent = SentParameters(secure.Requests()[3].body);
    EXPECT_EQ(Value(sent, "nSource"), "12");
    EXPECT_EQ(Value(sent, "nStatus"), "9");
    EXPECT_EQ(Value(SentParameters(secure.Requests()[8].body), "bsStatsAsXML"), "<stats></stats>\n");
    EXPECT_EQ(Value(SentParameters(secure.Requests()[9].body), "bsSignupXML"), "<signup/>");
}

TEST_F(OperationsTest, anApplicationInformationFailureSendsNothing)
{
    Answer({"0", "x"});
    info.failing = {"GetAppProfileID"};
    std::u16string url = u"untouched";
    EXPECT_EQ(Client().GetBeaconURL(1, &url), BC_APPINFOERROR);
    EXPECT_EQ(Client().GetLastCode(), 77);
    EXPECT_EQ(url, u"untouched");
    info.failing = {"GetParentProductID"};
    DWORD flags = 5;
    EXPECT_EQ(Client().UploadProfileEx2(6, &flags), BC_APPINFOERROR);
    EXPECT_EQ(flags, 5u);
    EXPECT_FALSE(info.Called("GetVersionInfo"));
    EXPECT_EQ(secure.Connections(), 0);
    EXPECT_EQ(plain.Connections(), 0);
}

TEST_F(OperationsTest, uploadsTheProfileWithEveryValue)
{
    Answer({"0", "274"});
    Client();
    info.calls.clear();
    DWORD flags = 0;
    ASSERT_EQ(Client().UploadProfileEx2(6, &flags), BC_OK);
    EXPECT_EQ(flags, 274u);
    const Parameters sent = LastSent();
    EXPECT_EQ(Names(sent), (std::vector<std::string>{"bsAppProfileID", "bsAuthentication", "bsCampaignID", "bsLanguage",
                                                     "bsOSVersion", "bsProductTag", "bsProductVersion", "bsUserProfileID",
                                                     "nParentProductID", "nProductID", "nStatus"}));
    EXPECT_EQ(Value(sent, "nStatus"), "6");
    EXPECT_EQ(Value(sent, "bsCampaignID"), "c42");
    EXPECT_EQ(Value(sent, "bsProductTag"), "retail");
    EXPECT_EQ(Value(sent, "bsOSVersion"), "WIN,2,6,1,7601,Service Pack 1");
    EXPECT_EQ(Value(sent, "bsProductVersion"), "00000000"); // no version record
    EXPECT_EQ(Value(sent, "bsUserProfileID"), "");
    EXPECT_EQ(Value(sent, "nParentProductID"), "100");
    EXPECT_EQ(Value(sent, "nProductID"), "120");
    std::vector<std::string> asked;
    for (const std::string& call : info.calls)
        if (call != "GetProductRegPath") // the transport's settings
            asked.push_back(call);
    EXPECT_EQ(asked, std::vector<std::string>({"GetAppProfileID", "GetUserProfileID", "GetLanguage",
                                                           "GetProductID", "GetParentProductID", "GetVersionInfo",
                                                           "GetProductTag"}));
}

TEST_F(OperationsTest, uploadsTheEarlierProfileAndStoresTheAssignedId)
{
    struct Case
    {
        std::u16string userId;
        std::string second, third;
        int first, secondFlag;
        bool stores;
    };
    const Case cases[] = {
        {u"", "true", "false", 1, 0, true},
        {u"{already}", "True", "true", 0, 1, false},
    };
    for (const Case& c : cases)
    {
        info.userId = c.userId;
        info.calls.clear();
        info.storedUserId.clear();
        Answer({"0", "{NEW-ID}", c.second, c.third});
        int first = -1, second = -1;
        ASSERT_EQ(Client().UploadProfile(&first, &second), BC_OK);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.secondFlag);
        EXPECT_EQ(info.Called("SetUserProfileID"), c.stores);
        EXPECT_EQ(info.storedUserId, c.stores ? u"{NEW-ID}" : u"");
        EXPECT_EQ(Names(LastSent()), (std::vector<std::string>{"bsAppProfileID", "bsAuthentication", "bsLanguage",
                                                               "bsOSVersion", "bsProductVersion", "bsUserProfileID",
                                                               "nCompanyID", "nProductID"}));
        EXPECT_EQ(Value(LastSent(), "nCompanyID"), "7");
    }
    // Storing the id fails: the flags are still set, the result is the failure.
    info.userId.clear();
    info.failing = {"SetUserProfileID"};
    Answer({"0", "{NEW-ID}", "true", "true"});
    int first = 0, second = 0;
    EXPECT_EQ(Client().UploadProfile(&first, &second), BC_APPINFOERROR);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(OperationsTest, readsFlagsAsDecimalNumbers)
{
    const std::pair<const char*, DWORD> cases[] = {{"not a number", 0}, {"18", 18}, {"  +7x", 7}, {"", 0}};
    for (const auto& [text, expected] : cases)
    {
        Answer({"0", text});
        DWORD flags = 99;
        ASSERT_EQ(Client().UploadProfileEx2(1, &flags), BC_OK) << text;
        EXPECT_EQ(flags, expected) << text;
    }
}
} // namespace
} // namespace beacontest::operations_test
