// The SOAP transport against loopback services: endpoints, packets, replies
// and the fall-back from HTTPS to HTTP.
#include "BeaconTestSupport.h"

#include <cstdio>

namespace beacontest::transport_test
{
namespace
{
using http::testing::Reply;

TEST_F(BeaconTest, sendsParametersInNameOrderWithTheActionAndContentType)
{
    AnswerSecure({.body = ServiceReply({"0", "ok"})});
    CBeacon::ParameterTable table;
    table[u"nStatus"] = u"6";
    table[u"bsAuthentication"] = u"auth";
    table[u"bsAppProfileID"] = u"id";
    CBeacon::ResultList results;
    ASSERT_EQ(Client().DoTransport(u"GetBeaconURL", table, results), BC_OK);
    const auto seen = secure.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/beacon/service");
    EXPECT_EQ(seen[0].Header("SOAPAction"), "http://beacon.vorsystems.com/action/Beacon.GetBeaconURL");
    EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
    const auto sent = SentParameters(seen[0].body);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, "bsAppProfileID");
    EXPECT_EQ(sent[1].first, "bsAuthentication");
    EXPECT_EQ(sent[2].first, "nStatus");
    EXPECT_EQ(sent[2].second, "6");
    EXPECT_EQ(OperationOf(seen[0].body), "GetBeaconURL");
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(BeaconTest, readsTheReplyValues)
{
    struct Case
    {
        std::vector<std::string> values;
        typBCResult result;
        std::vector<std::u16string> results;
        long code;
    };
    const Case cases[] = {
        {{"2.1", "ignored"}, BC_OK, {u"2.1"}, 0},
        {{"0", "a", "b &amp;quot;c&amp;quot; &amp;apos;d&amp;apos; &amp;amp;e", "\xE4\xB8\xAD"}, BC_OK,
         {u"a", u"b \"c\" 'd' &amp;e", u"\u4E2D"}, 0},
        {{"-5", "x"}, BC_SERVERERROR, {}, -5},
        {{"abc", "first"}, BC_OK, {u"first"}, 0},
        {{"0"}, BC_OK, {}, 0},
    };
    for (const Case& c : cases)
    {
        AnswerSecure({.body = ServiceReply(c.values)});
        CBeacon::ResultList results{u"stale"};
        const typBCResult result = Client().DoTransport(u"Op", {}, results);
        EXPECT_EQ(result, c.result) << c.values[0];
        if (result == BC_OK)
        {
            EXPECT_EQ(results, c.results) << c.values[0];
        }
        EXPECT_EQ(Client().GetLastCode(), c.code);
        EXPECT_EQ(Client().GetHasConnected(), result == BC_OK ? 1 : 0) << c.values[0];
        Client().ClearLastError();
    }
    // A server error is not retried over HTTP.
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(BeaconTest, triesTheHttpEndpointAfterAnUnusableSecureReply)
{
    struct Case
    {
        const char* what;
        Reply reply;
    };
    const Case cases[] = {
        {"fault", {.body = FaultReply("Server was unable to process request")}},
        {"error page", {.status = 500, .contentType = "text/html", .body = "<html><body>Internal error</body></html>"}},
        {"garbage", {.contentType = "text/plain", .body = "\x01\x02 not xml at all"}},
        {"truncated", {.body = ServiceReply({"0", "abc"}), .mode = Reply::Mode::Truncated}},
        {"empty", {.body = ""}},
        {"not an envelope", {.body = "<reply><v0>0</v0></reply>"}},
    };
    AnswerPlain({.body = ServiceReply({"0", "from http"})});
    for (const Case& c : cases)
    {
        AnswerSecure(c.reply);
        const std::size_t before = plain.Requests().size();
        CBeacon::ResultList results;
        EXPECT_EQ(Client().DoTransport(u"Op", {}, results), BC_OK) << c.what;
        EXPECT_EQ(results, CBeacon::ResultList{u"from http"}) << c.what;
        EXPECT_EQ(plain.Requests().size(), before + 1) << c.what;
        EXPECT_EQ(Client().GetLastResult(), BC_OK) << c.what;
    }
    // When both fail, the HTTP attempt's error stands.
    AnswerBoth({.body = FaultReply("down")});
    CBeacon::ResultList results;
    EXPECT_EQ(Client().DoTransport(u"Op", {}, results), BC_CONNECTIONERROR);
    EXPECT_EQ(Client().GetLastResult(), BC_CONNECTIONERROR);
    EXPECT_EQ(Client().GetLastCode(), beacon::kSoapFault);
    EXPECT_EQ(Client().GetHasConnected(), 0);
}

TEST_F(BeaconTest, aSilentServerTimesOutByTheSetting)
{
    SetDword(u"BeaconNoDataTimeout", 1);
    AnswerSecure({.mode = Reply::Mode::Silent});
    AnswerPlain({.body = ServiceReply({"0", "late but here"})});
    CBeacon::ResultList results;
    EXPECT_EQ(Client().DoTransport(u"Op", {}, results), BC_OK);
    EXPECT_EQ(results, CBeacon::ResultList{u"late but here"});
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST_F(BeaconTest, neverRepeatsARequestInTheClearAfterACertificateFailure)
{
    // The secure service's certificate is not one the client trusts.
    SetString(u"BeaconCAFile", win32::Utf8ToUtf16(certificates.otherCaFile));
    AnswerBoth({.body = ServiceReply({"0", "should not be read"})});
    CBeacon::ResultList results;
    EXPECT_EQ(Client().DoTransport(u"Op", {{u"bsAppProfileID", u"private"}}, results), BC_CONNECTIONERROR);
    EXPECT_EQ(Client().GetLastResult(), BC_CONNECTIONERROR);
    EXPECT_EQ(plain.Connections(), 0);
    EXPECT_TRUE(secure.Requests().empty());
    EXPECT_EQ(Client().GetHasConnected(), 0);
    // A refused connection is no TLS failure: the HTTP endpoint is tried.
    SetString(u"BeaconCAFile", win32::Utf8ToUtf16(certificates.caFile));
    const std::u16string httpUrl = win32::Utf8ToUtf16(plain.Url("/beacon"));
    const std::u16string closed = u"https://127.0.0.1:" + win32::Utf8ToUtf16(std::to_string(refusing.Port())) + u"/beacon";
    TestBeacon refused(&info, closed.c_str(), httpUrl.c_str(), u"/nonexistent");
    EXPECT_EQ(refused.DoTransport(u"Op", {}, results), BC_OK);
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST_F(BeaconTest, takesEndpointsFromNamesSettingsOrTheBuiltInTexts)
{
    EXPECT_EQ(CBeaconBase::GetHTTPSSoapServerName(&info, u"https://given/x"), u"https://given/x");
    EXPECT_EQ(CBeaconBase::GetHTTPSSoapServerName(&info, nullptr), win32::Utf8ToUtf16(secure.Url("/beacon/service")));
    EXPECT_EQ(CBeaconBase::GetHTTPSoapServerName(&info, u""), win32::Utf8ToUtf16(plain.Url("/beacon/service")));
    SetString(u"BeaconServerName", u"");
    SetString(u"BeaconServerNameHTTP", u"");
    EXPECT_EQ(CBeaconBase::GetHTTPSSoapServerName(&info, nullptr), Text(113));
    EXPECT_EQ(CBeaconBase::GetHTTPSoapServerName(&info, nullptr), Text(124));
    EXPECT_EQ(Text(113).rfind(u"https://", 0), 0u);
    EXPECT_EQ(Text(124).rfind(u"http://", 0), 0u);
}

TEST_F(BeaconTest, connectsToAnExplicitPortAndSchemeInAnyCase)
{
    AnswerBoth({.body = ServiceReply({"0", "here"})});
    const std::u16string upper = u"HTTPS://127.0.0.1:" + win32::Utf8ToUtf16(std::to_string(secure.Port())) + u"/Path/x.asmx";
    const std::u16string closed = u"http://127.0.0.1:" + win32::Utf8ToUtf16(std::to_string(refusing.Port())) + u"/never";
    TestBeacon beacon(&info, upper.c_str(), closed.c_str(), u"/nonexistent");
    CBeacon::ResultList results;
    ASSERT_EQ(beacon.DoTransport(u"Op", {}, results), BC_OK);
    ASSERT_EQ(secure.Requests().size(), 1u);
    EXPECT_EQ(secure.Requests()[0].path, "/Path/x.asmx");
}

TEST_F(BeaconTest, sendsTheClientAuthenticationOfTheSettingOrTheBuiltInValue)
{
    AnswerSecure({.body = ServiceReply({"0", "http://x/page"})});
    std::u16string url;
    ASSERT_EQ(Client().GetBeaconURL(4, &url), BC_OK);
    const std::string builtIn = SentParameters(secure.Requests().back().body)[1].second;
    EXPECT_EQ(builtIn.size(), 38u);
    EXPECT_EQ(builtIn.front(), '{');
    EXPECT_EQ(builtIn.back(), '}');
    SetString(u"BeaconAuthentication", u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    TestBeacon other(&info, nullptr, nullptr, u"/nonexistent");
    ASSERT_EQ(other.GetBeaconURL(4, &url), BC_OK);
    const auto sent = SentParameters(secure.Requests().back().body);
    EXPECT_EQ(sent[1].first, "bsAuthentication");
    EXPECT_EQ(sent[1].second, "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    EXPECT_EQ(url, u"http://x/page");
}

TEST_F(BeaconTest, writesEnvelopesThatXmllintAccepts)
{
    AnswerSecure({.body = ServiceReply({"0"})});
    CBeacon::ParameterTable table{{u"bsXMLIn", u"<q a=\"1\">Tom & Jerry's \u00E9\u4E2D</q>"}, {u"nStatus", u"3"}};
    CBeacon::ResultList results;
    ASSERT_EQ(Client().DoTransport(u"XMLQuery", table, results), BC_OK);
    const std::string envelope = secure.Requests().back().body;
    const std::filesystem::path file = root / "envelope.xml";
    std::ofstream(file, std::ios::binary) << envelope;
    const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << envelope;
    // The value arrives whole through a real parser.
    const std::string extract = "xmllint --xpath \"string(//*[local-name()='bsXMLIn'])\" '" + file.string() + "'";
    std::FILE* pipe = ::popen(extract.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string value;
    char buffer[256];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        value.append(buffer, got);
    ::pclose(pipe);
    if (!value.empty() && value.back() == '\n') // xmllint ends its answer with a line
        value.pop_back();
    EXPECT_EQ(value, "<q a=\"1\">Tom & Jerry's \xC3\xA9\xE4\xB8\xAD</q>");
}

TEST(BeaconStrings, decodeOnlyQuotesAndEncodeAllFive)
{
    std::u16string text = u"&quot;a&quot; &apos;b&apos; &amp; &lt;";
    EXPECT_EQ(CBeacon::DecodeString(text), u"\"a\" 'b' &amp; &lt;");
    std::u16string raw = u"<a href=\"x\">Tom & 'J'</a>";
    EXPECT_EQ(CBeacon::EncodeString(raw), u"&lt;a href=&quot;x&quot;&gt;Tom &amp; &apos;J&apos;&lt;/a&gt;");
}
} // namespace
} // namespace beacontest::transport_test
