#include "Platform/http/Http.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace http_test {

namespace
{
using http::testing::Certificates;
using http::testing::LoopbackServer;
using http::testing::ReceivedRequest;
using http::testing::Reply;

// Loopback requests must not wander to a proxy of the machine's environment.
void NoProxy()
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        ::unsetenv(name);
}

class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NoProxy();
        ASSERT_TRUE(certificates.ok) << "openssl could not make the test CA in " << certificates.folder;
        plain.SetHandler([](const ReceivedRequest& request) {
            return Reply{.contentType = "text/plain", .body = request.method + " " + request.path + " " + request.body};
        });
        secure.SetHandler([](const ReceivedRequest& request) {
            return Reply{.contentType = "text/plain", .body = "secure " + request.method + " " + request.body};
        });
    }

    std::string TempFile(const char* name) const { return certificates.folder + "/" + name; }

    Certificates certificates;
    LoopbackServer plain{{}};
    LoopbackServer secure{{.tls = true, .certificates = &certificates}};
};

TEST_F(HttpTest, postsAndGetsOverPlainAndSecureConnections)
{
    http::Request get{.url = plain.Url("/a/b?c=1")};
    http::Response reply = http::Perform(get);
    ASSERT_FALSE(reply.Failed()) << reply.message;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /a/b?c=1 ");

    http::Request post{.url = secure.Url("/soap"), .method = http::Method::Post,
                       .headers = {"SOAPAction: urn:x/Beacon.Op", "Content-Type: text/xml; charset=utf-8"},
                       .body = "<x>\xC3\xA9</x>", .caFile = certificates.caFile};
    reply = http::Perform(post);
    ASSERT_FALSE(reply.Failed()) << reply.message;
    EXPECT_EQ(reply.body, "secure POST <x>\xC3\xA9</x>");
    const std::vector<ReceivedRequest> seen = secure.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Header("SOAPAction"), "urn:x/Beacon.Op");
    EXPECT_EQ(seen[0].Header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(seen[0].path, "/soap");
}

TEST_F(HttpTest, refusesACertificateOfAnotherAuthorityAsATlsFailure)
{
    for (const std::string& ca : {certificates.otherCaFile, std::string()})
    {
        http::Request request{.url = secure.Url("/"), .caFile = ca};
        const http::Response reply = http::Perform(request);
        EXPECT_TRUE(reply.Failed()) << "CA file '" << ca << "'";
        EXPECT_TRUE(reply.tlsFailure) << reply.code << " " << reply.message;
    }
    EXPECT_TRUE(secure.Requests().empty());
    // A plain server spoken to over TLS fails in the handshake too.
    http::Request mixed{.url = "https://127.0.0.1:" + std::to_string(plain.Port()) + "/", .caFile = certificates.caFile};
    const http::Response reply = http::Perform(mixed);
    EXPECT_TRUE(reply.Failed());
    EXPECT_TRUE(reply.tlsFailure) << reply.code << " " << reply.message;
}

TEST_F(HttpTest, fetchesOnlyWebSchemesAlsoWhenRedirected)
{
    const std::string secret = TempFile("secret.txt");
    std::ofstream(secret) << "private";
    for (const std::string& url : {"file://" + secret, std::string("ftp://127.0.0.1/x"), std::string("dict://127.0.0.1/")})
    {
        const http::Response reply = http::Perform({.url = url});
        EXPECT_EQ(reply.code, http::UnsupportedSchemeCode()) << url;
        EXPECT_TRUE(reply.body.empty());
    }
    plain.SetHandler([&](const ReceivedRequest& request) {
        if (request.path == "/to-file")
            return Reply{.status = 302, .body = "", .headers = {"Location: file://" + secret}};
        if (request.path == "/to-secure")
            return Reply{.status = 302, .body = "", .headers = {"Location: " + secure.Url("/landed")}};
        return Reply{.status = 404};
    });
    http::Response reply = http::Perform({.url = plain.Url("/to-file"), .followRedirects = true});
    EXPECT_EQ(reply.code, http::UnsupportedSchemeCode());
    EXPECT_EQ(reply.body.find("private"), std::string::npos);

    reply = http::Perform({.url = plain.Url("/to-secure"), .caFile = certificates.caFile, .followRedirects = true});
    ASSERT_FALSE(reply.Failed()) << reply.message;
    EXPECT_EQ(reply.body, "secure GET ");

    EXPECT_TRUE(http::IsWebUrl("HTTPS://x"));
    EXPECT_TRUE(http::IsWebUrl("http://x"));
    EXPECT_FALSE(http::IsWebUrl("file:///etc/passwd"));
    EXPECT_FALSE(http::IsWebUrl("httpx://x"));
}

TEST_F(HttpTest, endsASilentServerWithTheNoDataTimeOut)
{
    plain.SetHandler([](const ReceivedRequest&) { return Reply{.mode = Reply::Mode::Silent}; });
    const http::Response reply = http::Perform({.url = plain.Url("/"), .noDataSeconds = 1});
    EXPECT_EQ(reply.code, http::TimeoutCode()) << reply.message;
    EXPECT_FALSE(reply.tlsFailure);
}

TEST_F(HttpTest, reportsAnHttpErrorOnlyWhenAsked)
{
    plain.SetHandler([](const ReceivedRequest&) { return Reply{.status = 500, .contentType = "text/html", .body = "<html>down</html>"}; });
    http::Response reply = http::Perform({.url = plain.Url("/")});
    EXPECT_FALSE(reply.Failed());
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, "<html>down</html>");
    reply = http::Perform({.url = plain.Url("/"), .failOnHttpError = true});
    EXPECT_TRUE(reply.Failed());
}

TEST_F(HttpTest, aTruncatedBodyFails)
{
    plain.SetHandler([](const ReceivedRequest&) { return Reply{.body = std::string(2000, 'x'), .mode = Reply::Mode::Truncated}; });
    const http::Response reply = http::Perform({.url = plain.Url("/")});
    EXPECT_TRUE(reply.Failed());
}

TEST_F(HttpTest, downloadsToAFileWithProgressAndCancel)
{
    const std::string payload(300000, 'p');
    plain.SetHandler([&](const ReceivedRequest& request) {
        return Reply{.contentType = "application/octet-stream", .body = payload, .noLength = request.path == "/nolength"};
    });
    std::int64_t lastReceived = 0, lastTotal = -1;
    const std::string target = TempFile("download.bin");
    http::Response reply = http::Download({.url = plain.Url("/file"), .progress = [&](std::int64_t received, std::int64_t total) {
                                               lastReceived = received;
                                               lastTotal = total;
                                               return true;
                                           }},
                                          target);
    ASSERT_FALSE(reply.Failed()) << reply.message;
    EXPECT_EQ(std::filesystem::file_size(target), payload.size());
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(lastReceived, static_cast<std::int64_t>(payload.size()));

    reply = http::Download({.url = plain.Url("/nolength"), .progress = [&](std::int64_t, std::int64_t total) {
                                lastTotal = total;
                                return true;
                            }},
                           target);
    ASSERT_FALSE(reply.Failed()) << reply.message;
    EXPECT_EQ(lastTotal, 0);

    const std::string cancelled = TempFile("cancelled.bin");
    reply = http::Download({.url = plain.Url("/file"), .progress = [](std::int64_t received, std::int64_t) { return received == 0; }},
                           cancelled);
    EXPECT_EQ(reply.code, http::AbortedCode());
    EXPECT_FALSE(std::filesystem::exists(cancelled));

    reply = http::Download({.url = plain.Url("/file")}, certificates.folder + "/missing/folder/x.bin");
    EXPECT_TRUE(reply.Failed());
}

TEST_F(HttpTest, cutsTheBodyAtItsLimitWithoutFailing)
{
    plain.SetHandler([](const ReceivedRequest&) { return Reply{.body = std::string(5000, 'y')}; });
    const http::Response reply = http::Perform({.url = plain.Url("/"), .bodyLimit = 100});
    EXPECT_FALSE(reply.Failed()) << reply.message;
    EXPECT_TRUE(reply.cut);
    EXPECT_EQ(reply.body, std::string(100, 'y'));
}
} // namespace

} // namespace http_test
