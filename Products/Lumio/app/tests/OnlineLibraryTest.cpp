// The online-service library as the program uses it: Lumio12 imports the
// shared library, and the library answers through the program's own
// application information (a loopback service stands in for the maker's).
#include "ShellTestSupport.h"

#include "Common/VorBeacon/Beacon.h"
#include "Common/foundation/FileVersionInfo.h"
#include "Products/Lumio/app/AppInfo.h"

#include "LoopbackServer.h"

#include <cstdio>
#include <mutex>

namespace online_library_test {

using namespace shelltest;

namespace
{
// Every request the service reads is answered with status 0 and a value.
class TestService
{
public:
    TestService()
    {
        server.SetHandler([](const http::testing::ReceivedRequest&) {
            return http::testing::Reply{
                .body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                        "<m:Response xmlns:m=\"http://beacon.vorsystems.com/message/\"><v0>0</v0><v1>17</v1>"
                        "</m:Response></soap:Body></soap:Envelope>"};
        });
    }
    std::u16string Url() const { return W(server.Url("/beacon/service")); }
    std::vector<http::testing::ReceivedRequest> Requests() const { return server.Requests(); }

private:
    http::testing::LoopbackServer server{{}};
};

// What the run-time loader makes of the program's libraries (ldd's list).
std::string LoadedLibraries(const std::string& program)
{
    std::string text;
    FILE* pipe = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

class OnlineLibrary : public ShellTest
{
};

TEST(OnlineLibraryImport, theProgramLoadsTheOnlineServiceLibraryBesideIt)
{
    const std::string libraries = LoadedLibraries(LUMIO_APP_PROGRAM);
    const std::string library = fs::path(LUMIO_VORBEACON_LIBRARY).filename().string();
    ASSERT_EQ(library, "libVorBeacon71U.so");
    const std::size_t line = libraries.find(library + " => ");
    ASSERT_NE(line, std::string::npos) << libraries;
    const std::string resolved = libraries.substr(line, libraries.find('\n', line) - line);
    EXPECT_EQ(resolved.find("not found"), std::string::npos) << resolved;
    const std::size_t path = resolved.find("=> ") + 3;
    const std::string file = resolved.substr(path, resolved.find(" (") - path);
    EXPECT_TRUE(fs::equivalent(file, LUMIO_VORBEACON_LIBRARY)) << file;
}

TEST_F(OnlineLibrary, theLibraryReadsItsEndpointsAndSendsTheProgramsIdentityThroughTheProgramsInformation)
{
    TestService service;
    IAppInfo* info = App().GetAppInfo();
    ASSERT_NE(info, nullptr);
    // The endpoints the library finds under the key the program's information names.
    CStdStrW key;
    ASSERT_EQ(info->GetProductRegPath(&key), AI_OK);
    ASSERT_EQ(N(key), N(LUMIO_PRODUCT_KEY) + "\\");
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerName", service.Url());
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerNameHTTP", service.Url());

    CBeaconBase client(info, nullptr, nullptr, W(root + "/files").c_str());
    EXPECT_EQ(N(client.GetHTTPSEndpoint()), N(service.Url()));
    DWORD flags = 0;
    ASSERT_EQ(client.UploadProfileEx2(/*status=*/5, &flags), BC_OK) << N(client.GetLastText());
    EXPECT_EQ(flags, 17u);
    EXPECT_EQ(client.GetHasConnected(), 1);

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& envelope = requests[0].body;
    CStdStrW appId, userId, language, tag, campaign;
    ASSERT_EQ(info->GetAppProfileID(&appId), AI_OK);
    ASSERT_EQ(info->GetUserProfileID(&userId), AI_OK);
    ASSERT_EQ(info->GetLanguage(&language), AI_OK);
    ASSERT_EQ(info->GetProductTag(&tag, &campaign), AI_OK);
    EXPECT_EQ(Sent(envelope, "nProductID"), "120");
    EXPECT_EQ(Sent(envelope, "nParentProductID"), "120");
    EXPECT_EQ(Sent(envelope, "nStatus"), "5");
    EXPECT_EQ(Sent(envelope, "bsAppProfileID"), N(appId));
    EXPECT_EQ(Sent(envelope, "bsUserProfileID"), N(userId));
    EXPECT_EQ(Sent(envelope, "bsLanguage"), N(language));
    EXPECT_EQ(Sent(envelope, "bsProductTag"), "Lumio");
    EXPECT_EQ(Sent(envelope, "bsCampaignID"), N(campaign));
    // The version the library reads from the program's own version record.
    int version[4] = {};
    CFileVersionInfo self;
    ASSERT_EQ(self.GetFixedFileInfo(version), 0);
    char text[64] = {};
    std::snprintf(text, sizeof text, "%d%d%02d%04d", version[0], version[1], version[2], version[3]);
    EXPECT_EQ(Sent(envelope, "bsProductVersion"), text);
}

TEST_F(OnlineLibrary, anOperationNeedingWhatTheProgramDoesNotOfferSendsNothing)
{
    TestService service;
    CBeaconBase client(App().GetAppInfo(), service.Url().c_str(), service.Url().c_str(), W(root + "/files").c_str());
    // The profile upload needs a company id, which the program does not give.
    int first = -1, second = -1;
    EXPECT_EQ(client.UploadProfile(&first, &second), BC_APPINFOERROR);
    EXPECT_EQ(client.GetLastResult(), BC_APPINFOERROR);
    EXPECT_EQ(client.GetLastCode(), 0) << "the program's information records no error code of its own";
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
}
} // namespace

} // namespace online_library_test
