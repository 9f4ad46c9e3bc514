// The multi-step flows against a loopback service that answers by operation.
#include "BeaconTestSupport.h"

#include "Common/foundation/ProgressWindow.h"

namespace beacontest::flows_test
{
namespace
{
using http::testing::ReceivedRequest;
using http::testing::Reply;

// Records the progress calls; Step answers false from the given step on.
class FakeProgress : public IProgress
{
public:
    int cancelAtStep = -1; // never
    std::vector<std::string> calls;
    int steps = 0;
    int end = -1;
    std::u16string title, message;

    void Begin(LPCWSTR t, int, int e, int, LPCWSTR m, BOOL) override
    {
        calls.push_back("Begin");
        end = e;
        title = t;
        message = m;
    }
    BOOL SetMessage(LPCWSTR) override { return TRUE; }
    BOOL SetMessageAndStep(LPCWSTR, int count) override { return Step(count); }
    BOOL Step(int count) override
    {
        calls.push_back("Step");
        steps += count;
        return cancelAtStep < 0 || static_cast<int>(std::count(calls.begin(), calls.end(), "Step")) < cancelAtStep;
    }
    BOOL SetPosition(int) override { return TRUE; }
    double GetFraction() override { return 0; }
    BOOL IsCancelled() override { return FALSE; }
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    BOOL Complete() override { return TRUE; }
};

// A client whose connect question the test answers.
class AnsweringBeacon : public TestBeacon
{
public:
    using TestBeacon::TestBeacon;
    int answer = 1;
    int asked = 0;
    int AskToConnect() override
    {
        ++asked;
        return answer;
    }
};

class FlowsTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        BeaconTest::SetUp();
        std::filesystem::create_directories(root / "beacon" / "en");
        beacon = std::make_unique<AnsweringBeacon>(&info, nullptr, nullptr,
                                                   win32::Utf8ToUtf16((root / "beacon").string()).c_str());
        beacon->SetSuppressErrorDisplay(1);
        secure.SetHandler([this](const ReceivedRequest& request) {
            const std::string operation = OperationOf(request.body);
            std::lock_guard guard(answersLock);
            const auto found = answers.find(operation);
            if (found == answers.end())
                return Reply{.body = ServiceReply({"0", ""})};
            return found->second;
        });
    }
    void TearDown() override
    {
        beacon.reset();
        BeaconTest::TearDown();
    }
    void Answer(const std::string& operation, const std::vector<std::string>& values)
    {
        std::lock_guard guard(answersLock);
        answers[operation] = Reply{.body = ServiceReply(values)};
    }
    void Fail(const std::string& operation)
    {
        std::lock_guard guard(answersLock);
        answers[operation] = Reply{.body = ServiceReply({"-9"})};
    }
    std::vector<std::string> Operations() const
    {
        std::vector<std::string> names;
        for (const ReceivedRequest& request : secure.Requests())
            names.push_back(OperationOf(request.body));
        return names;
    }
    std::string LocalPage(const char* name) const
    {
        return (root / "beacon" / "en" / "StaticPages" / name).string();
    }

    struct Run
    {
        int result = -1;
        std::u16string url;
        int exchanged = 0;
        DWORD flags = 0xFFFF;
        int found = -1;
    };
    Run Standard(IProgress* progress, long status, int exchanged, int force = 0, int noQuestion = 0)
    {
        Run run;
        run.exchanged = exchanged;
        run.result = beacon->StandardConnection(progress, status, /*source=*/12, &run.url, &run.exchanged, &run.flags,
                                                &run.found, force, noQuestion);
        return run;
    }

    std::mutex answersLock;
    std::map<std::string, Reply> answers;
    std::unique_ptr<AnsweringBeacon> beacon;
};

TEST_F(FlowsTest, aDeclinedQuestionGivesTheLocalRefusalPage)
{
    beacon->answer = 0;
    FakeProgress progress;
    Run run = Standard(&progress, 5, 0);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.found, 1);
    EXPECT_EQ(win32::Utf16ToUtf8(run.url), LocalPage("chose_not_to_connect.htm"));
    EXPECT_EQ(run.exchanged, 1);
    EXPECT_EQ(run.flags, 0u);
    EXPECT_TRUE(secure.Requests().empty());
    EXPECT_EQ(progress.steps, 6);
    EXPECT_EQ(progress.end, 6);
    EXPECT_EQ(progress.title, Text(110));
    EXPECT_EQ(progress.message, Text(109));
    EXPECT_EQ(progress.calls.front(), "Begin");
    EXPECT_EQ(progress.calls.back(), "Hide");
    // Already exchanged: the same refusal does nothing.
    run = Standard(&progress, 5, 1);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.found, 0);
    EXPECT_EQ(beacon->asked, 2);
}

TEST_F(FlowsTest, runsTheWholeExchangeAndTheStepsTheFlagsAsk)
{
    Answer("UploadProfileEx2", {"0", "30"}); // 0x02 | 0x04 | 0x08 | 0x10
    Answer("GetBeaconURLEx", {"0", "https://pages.example/welcome"});
    Answer("UploadProductInfoTreeEx", {"0", "64"});
    Answer("GetStaticPages", {"0", Escaped("<static-pages><file><filename>p.htm</filename><contents encode=\"0\">p</contents>"
                                           "<default-for-status>7</default-for-status></file></static-pages>")});
    FakeProgress progress;
    const Run run = Standard(&progress, 7, 0);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.found, 1);
    EXPECT_EQ(run.url, u"https://pages.example/welcome");
    EXPECT_EQ(run.exchanged, 1);
    EXPECT_EQ(run.flags, 30u | 64u);
    EXPECT_EQ(Operations(), (std::vector<std::string>{"UploadProfileEx2", "GetBeaconURLEx", "UploadProductInfoTreeEx",
                                                      "UploadStats", "GetStaticPages", "DownloadBannerAds"}));
    EXPECT_EQ(progress.steps, 6);
    EXPECT_EQ(beacon->asked, 1);
    EXPECT_EQ(beacon->GetHasConnected(), 1);
    std::u16string url;
    ASSERT_EQ(beacon->GetBeaconStaticURL(7, &url), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(url), LocalPage("p.htm"));
    EXPECT_EQ(ReadLog(), "");
}

TEST_F(FlowsTest, anExchangeDoneRunsOnlyThePageStepsForTheUpdateStatuses)
{
    Answer("UploadProfileEx2", {"0", "0"});
    Answer("GetBeaconURLEx", {"0", "https://pages.example/again"});
    beacon->SetHasConnected(1);
    Run run = Standard(nullptr, 5, 1);
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(secure.Requests().empty());
    for (long status : {1L, 2L, 3L, 16L})
    {
        const std::size_t before = secure.Requests().size();
        run = Standard(nullptr, status, 1);
        EXPECT_EQ(run.result, 1) << status;
        EXPECT_EQ(run.found, 1) << status;
        EXPECT_EQ(run.flags, 0u) << status;
        ASSERT_EQ(secure.Requests().size(), before + 1) << status;
        EXPECT_EQ(OperationOf(secure.Requests().back().body), "GetBeaconURLEx");
    }
    EXPECT_EQ(beacon->asked, 0);
}

TEST_F(FlowsTest, noPageFlagLeavesThePageAndTheExchangeOpen)
{
    Answer("UploadProfileEx2", {"0", "256"});
    const Run run = Standard(nullptr, 4, 0, 0, /*noQuestion=*/1);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.found, 0);
    EXPECT_EQ(run.exchanged, 0);
    EXPECT_EQ(Operations(), std::vector<std::string>{"UploadProfileEx2"});
    EXPECT_EQ(beacon->asked, 0);
}

TEST_F(FlowsTest, aFailedOnlinePageFallsBackToTheLocalPage)
{
    Answer("UploadProfileEx2", {"0", "0"});
    Fail("GetBeaconURLEx");
    const Run run = Standard(nullptr, 9, 0);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.found, 1);
    EXPECT_EQ(win32::Utf16ToUtf8(run.url), LocalPage("cannot_connect.htm"));
    EXPECT_NE(ReadLog().find("GetBeaconURLEx"), std::string::npos);
}

TEST_F(FlowsTest, failedDownloadsClearTheirFlagsWithoutProgress)
{
    Answer("UploadProfileEx2", {"0", "14"}); // pages, banners, statistics
    Answer("GetBeaconURLEx", {"0", "https://pages.example/x"});
    Fail("UploadStats");
    Run run = Standard(nullptr, 4, 0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.flags, 8u);
    EXPECT_EQ(run.exchanged, 0);
    // With a progress object its answers carry the flow past the failure.
    Fail("GetStaticPages");
    Answer("UploadStats", {"0"});
    FakeProgress progress;
    run = Standard(&progress, 4, 0);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.flags, 14u);
    EXPECT_EQ(Operations().back(), "DownloadBannerAds");
}

TEST_F(FlowsTest, cancelEndsTheFlowWithZero)
{
    Answer("UploadProfileEx2", {"0", "8"});
    Answer("GetBeaconURLEx", {"0", "https://pages.example/x"});
    FakeProgress progress;
    progress.cancelAtStep = 2;
    const Run run = Standard(&progress, 4, 0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.exchanged, 0);
    EXPECT_EQ(Operations(), (std::vector<std::string>{"UploadProfileEx2", "GetBeaconURLEx"}));
    EXPECT_EQ(progress.calls.back(), "Hide");
}

TEST_F(FlowsTest, aListThatIsAnAddressIsDownloadedAsUtf8)
{
    const std::string list = "<services><s name=\"\xC3\xA9t\xC3\xA9\"/></services>";
    plain.SetHandler([list](const ReceivedRequest&) { return Reply{.contentType = "text/xml", .body = list}; });
    Answer("UploadProfileEx2", {"0", "0"});
    Answer("GetServicesList", {"0", plain.Url("/lists/services.xml")});
    Answer("GetProductList", {"0", Escaped("<products/>")});
    FakeProgress progress;
    std::u16string text;
    DWORD flags = 0;
    EXPECT_EQ(beacon->GetServiceList(&progress, &text, &flags, 0), 1);
    EXPECT_EQ(text, u"<services><s name=\"\u00E9t\u00E9\"/></services>");
    EXPECT_EQ(progress.end, 3);
    EXPECT_EQ(beacon->asked, 1);
    EXPECT_EQ(SentValue(secure.Requests()[0].body, "nStatus"), "22");
    EXPECT_EQ(beacon->GetProductList(nullptr, &text, &flags, 0), 1);
    EXPECT_EQ(text, u"<products/>");
    // A declined question sends nothing.
    beacon->SetHasConnected(0);
    beacon->answer = 0;
    const std::size_t before = secure.Requests().size();
    EXPECT_EQ(beacon->GetProductList(nullptr, &text, &flags, 0), 0);
    EXPECT_EQ(beacon->UploadNewsletterXML(nullptr, u"<signup/>", &flags, 0), 0);
    EXPECT_EQ(secure.Requests().size(), before);
}

TEST_F(FlowsTest, signsUpForTheNewsletterWithItsStatus)
{
    Answer("UploadProfileEx2", {"0", "0"});
    DWORD flags = 1;
    EXPECT_EQ(beacon->UploadNewsletterXML(nullptr, u"<signup mail=\"a@b\"/>", &flags, 1), 1);
    EXPECT_EQ(Operations(), (std::vector<std::string>{"UploadProfileEx2", "NewsletterSignup"}));
    EXPECT_EQ(SentValue(secure.Requests()[0].body, "nStatus"), "25");
    EXPECT_EQ(SentValue(secure.Requests()[1].body, "bsSignupXML"), "<signup mail=\"a@b\"/>");
    EXPECT_EQ(beacon->asked, 0);
}
} // namespace
} // namespace beacontest::flows_test
