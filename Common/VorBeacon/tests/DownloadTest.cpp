// Downloads of addresses the service names, with progress and Cancel.
#include "BeaconTestSupport.h"

#include "Strings.h"

#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Dialog.h"

namespace beacontest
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
} // namespace beacontest
