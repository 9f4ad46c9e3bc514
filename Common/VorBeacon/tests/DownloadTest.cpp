// Downloads of addresses the service names, with progress and Cancel.
#include "BeaconTestSupport.h"

#include "Strings.h"

#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/DesktopOpen.h"

namespace beacontest::download_test
{
namespace
{
using http::testing::ReceivedRequest;
using http::testing::Reply;

class DownloadTest : public BeaconTest
{
protected:
    std::u16string Target(const char* name) const { return win32::Utf8ToUtf16((root / name).string()); }
    std::u16string PlainUrl(const std::string& path) const { return win32::Utf8ToUtf16(plain.Url(path)); }
};

TEST_F(DownloadTest, copiesAWebAddressToAFile)
{
    const std::string payload(100000, 'z');
    AnswerPlain({.contentType = "application/octet-stream", .body = payload});
    ASSERT_EQ(Client().DownloadURL(PlainUrl("/list.xml").c_str(), Target("list.xml").c_str(), nullptr), BC_OK);
    EXPECT_EQ(std::filesystem::file_size(root / "list.xml"), payload.size());
    // An empty address does nothing at all.
    EXPECT_EQ(Client().DownloadURL(u"", Target("none").c_str(), nullptr), BC_OK);
    EXPECT_FALSE(std::filesystem::exists(root / "none"));
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST_F(DownloadTest, fetchesWebSchemesOnlyAlsoAfterARedirect)
{
    const std::filesystem::path secret = root / "secret.txt";
    std::ofstream(secret) << "private";
    plain.SetHandler([&](const ReceivedRequest&) {
        return Reply{.status = 302, .body = "", .headers = {"Location: file://" + secret.string()}};
    });
    const std::u16string fileUrl = u"file://" + win32::Utf8ToUtf16(secret.string());
    for (const std::u16string& url : {fileUrl, PlainUrl("/moved")})
    {
        Client().ClearLastError();
        EXPECT_EQ(Client().DownloadURL(url.c_str(), Target("copy.txt").c_str(), nullptr), BC_CONNECTIONERROR);
        EXPECT_FALSE(std::filesystem::exists(root / "copy.txt"));
        EXPECT_EQ(Client().GetLastText(),
                  win32::Format(Text(2002).c_str(), url.c_str(), Target("copy.txt").c_str(), static_cast<unsigned>(1)));
    }
}

TEST_F(DownloadTest, showsProgressInTheWindowAndStopsOnCancel)
{
    win::test::InitGui();
    InitCommonControls();
    HINSTANCE progressTexts = win::LoadResourceModule(LUMIO_PROGRESS_RESOURCES);
    ASSERT_NE(progressTexts, nullptr);
    const std::string payload(200000, 'q');
    plain.SetHandler([&](const ReceivedRequest& request) {
        return Reply{.contentType = "application/octet-stream", .body = payload, .noLength = request.path == "/unknown"};
    });
    struct Case
    {
        const char* path;
        UINT text;
    };
    for (const Case& c : {Case{"/known", 115}, Case{"/unknown", 116}})
    {
        auto window = CProgressWindow::Create(progressTexts, nullptr, 0, 0, FALSE, FALSE, FALSE);
        ASSERT_NE(window->dialog_, nullptr);
        CDownloadURLCallback callback(window.get());
        ASSERT_EQ(Client().DownloadURL(PlainUrl(c.path).c_str(), Target("progress.bin").c_str(), &callback), BC_OK);
        WCHAR text[260] = {};
        GetDlgItemTextW(window->dialog_, IDC_PROGRESS_TEXT, text, 260);
        const std::u16string shown = text;
        const std::u16string format = Text(c.text);
        // The line starts with the text's words before its first number.
        EXPECT_EQ(shown.substr(0, format.find(u'%')), format.substr(0, format.find(u'%'))) << c.path;
        EXPECT_NE(shown.find(u"195"), std::u16string::npos) << win32::Utf16ToUtf8(shown); // 195.3 KB received
        int position = -1;
        window->GetPos(&position);
        if (c.text == 116)
        {
            EXPECT_EQ(position, 0);
            EXPECT_EQ(shown.find(u"/"), std::u16string::npos);
        }
        window->Close();
    }
    // Cancelled in the window: no file, no error, and still BC_OK.
    auto window = CProgressWindow::Create(progressTexts, nullptr, 0, 0, FALSE, FALSE, FALSE);
    window->Cancel();
    CDownloadURLCallback callback(window.get());
    EXPECT_EQ(Client().DownloadURL(PlainUrl("/known").c_str(), Target("cancelled.bin").c_str(), &callback), BC_OK);
    EXPECT_FALSE(std::filesystem::exists(root / "cancelled.bin"));
    EXPECT_EQ(Client().GetLastResult(), BC_OK);
    window->Close();
    window.reset();
    win::FreeResourceModule(progressTexts);
}

TEST_F(DownloadTest, recordsAFailedDownloadWithItsText)
{
    AnswerPlain({.status = 404, .contentType = "text/html", .body = "<html>gone</html>"});
    EXPECT_EQ(Client().DownloadURL(PlainUrl("/gone").c_str(), Target("gone").c_str(), nullptr), BC_CONNECTIONERROR);
    EXPECT_EQ(Client().GetLastResult(), BC_CONNECTIONERROR);
    EXPECT_EQ(Client().GetLastCode(), 0);
    EXPECT_NE(Client().GetLastText().find(PlainUrl("/gone")), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}
} // namespace
} // namespace beacontest::download_test

namespace beacontest::download_test
{
namespace
{
// The update: a file the service names, its detached signature beside it.
class UpdateTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        BeaconTest::SetUp();
        // The update goes to the user's temporary folder: the test's own.
        ::setenv("TMPDIR", root.c_str(), 1);
        previousOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(win32::Utf16ToUtf8(url));
            return true;
        });
        ASSERT_TRUE(certificates.Openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                         "-keyout publisher.key -out publisher.pem -days 3 -subj '/CN=Publisher'"));
        ASSERT_TRUE(certificates.Openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                         "-keyout stranger.key -out stranger.pem -days 3 -subj '/CN=Stranger'"));
        SetString(u"BeaconPublisherCertificate", win32::Utf8ToUtf16(certificates.folder + "/publisher.pem"));
        std::ofstream(certificates.folder + "/setup.bin", std::ios::binary) << std::string(5000, 'u') << "payload";
        plain.SetHandler([this](const ReceivedRequest& request) {
            const auto found = files.find(request.path);
            return found == files.end() ? Reply{.status = 404, .contentType = "text/plain", .body = "missing"}
                                        : Reply{.contentType = "application/octet-stream", .body = found->second};
        });
    }
    void TearDown() override
    {
        win::SetDesktopOpener(previousOpener);
        ::unsetenv("TMPDIR");
        BeaconTest::TearDown();
    }
    std::string Sign(const char* signer, const char* file = "setup.bin")
    {
        const std::string out = std::string(file) + "." + signer + ".p7s";
        EXPECT_TRUE(certificates.Openssl(std::string("cms -sign -binary -in ") + file + " -signer " + signer +
                                         ".pem -inkey " + signer + ".key -outform DER -out " + out));
        std::ifstream in(certificates.folder + "/" + out, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string Setup() const
    {
        std::ifstream in(certificates.folder + "/setup.bin", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void Offer(const std::string& path) { AnswerSecure({.body = ServiceReply({"0", path.empty() ? "" : plain.Url(path)})}); }

    win::DesktopOpener previousOpener;
    std::vector<std::string> opened;
    std::map<std::string, std::string> files;
};

TEST_F(UpdateTest, opensASignedUpdateOnly)
{
    files["/setup.bin"] = Setup();
    files["/setup.bin.p7s"] = Sign("publisher");
    Offer("/setup.bin");
    ASSERT_EQ(Client().UpdateBeacon(nullptr), BC_OK);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("file://", 0), 0u);
    EXPECT_EQ(opened[0].substr(opened[0].size() - 10), "/setup.bin");
    EXPECT_EQ(Client().GetLastResult(), BC_OK);

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"unsigned", [&] { files.erase("/setup.bin.p7s"); }},
        {"signed by a stranger", [&] { files["/setup.bin.p7s"] = Sign("stranger"); }},
        {"altered after signing",
         [&] {
             files["/setup.bin.p7s"] = Sign("publisher");
             files["/setup.bin"] = Setup() + "!";
         }},
        {"not a signature", [&] { files["/setup.bin.p7s"] = "garbage"; }},
    };
    for (const Case& c : cases)
    {
        files["/setup.bin"] = Setup();
        c.prepare();
        opened.clear();
        Client().ClearLastError();
        EXPECT_EQ(Client().UpdateBeacon(nullptr), BC_OK) << c.what;
        EXPECT_TRUE(opened.empty()) << c.what;
        EXPECT_EQ(Client().GetLastResult(), BC_GENERALERROR) << c.what;
        EXPECT_EQ(Client().GetLastText(), win32::Format(Text(2001).c_str(), 0)) << c.what;
    }
}

TEST_F(UpdateTest, theMakersCertificateIsTheDefaultPublisher)
{
    SetString(u"BeaconPublisherCertificate", u"");
    files["/setup.bin"] = Setup();
    files["/setup.bin.p7s"] = Sign("publisher");
    Offer("/setup.bin");
    EXPECT_EQ(Client().UpdateBeacon(nullptr), BC_OK);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Client().GetLastResult(), BC_GENERALERROR);
}

TEST_F(UpdateTest, anEmptyAddressDownloadsNothingAndAFailedDownloadIsReturned)
{
    Offer("");
    EXPECT_EQ(Client().UpdateBeacon(nullptr), BC_OK);
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_EQ(Client().GetLastResult(), BC_OK);
    Offer("/missing.bin");
    EXPECT_EQ(Client().UpdateBeacon(nullptr), BC_CONNECTIONERROR);
    EXPECT_TRUE(opened.empty());
}
} // namespace
} // namespace beacontest::download_test
