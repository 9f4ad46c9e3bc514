// The program's online-service client: the application's one instance, the
// exchanges the program runs through the shared library with their
// questions, the home page and the help routine. A loopback service stands
// in for the maker's and answers by operation.
#include "ShellTestSupport.h"

#include "Common/VorBeacon/Beacon.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioBeacon.h"

#include "LoopbackServer.h"

#include <map>
#include <mutex>
#include <tuple>

namespace beacon_hook_test {

using namespace shelltest;

namespace
{
using http::testing::ReceivedRequest;
using http::testing::Reply;

std::string ServiceReply(const std::vector<std::string>& values)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<m:OpResponse xmlns:m=\"http://beacon.vorsystems.com/message/\">";
    for (std::size_t i = 0; i < values.size(); ++i)
        body += "<v" + std::to_string(i) + ">" + values[i] + "</v" + std::to_string(i) + ">";
    return body + "</m:OpResponse></soap:Body></soap:Envelope>";
}

std::string OperationOf(const std::string& envelope)
{
    const std::size_t open = envelope.find("<m:");
    return open == std::string::npos ? std::string() : envelope.substr(open + 3, envelope.find(' ', open) - open - 3);
}

// The service: each operation answers what the test set, else status 0 and
// an empty value; an operation set to fail answers a server error.
class Service
{
public:
    Service()
    {
        server.SetHandler([this](const ReceivedRequest& request) {
            std::lock_guard guard(lock);
            const std::string operation = OperationOf(request.body);
            for (const auto& [failing, parameter, value] : failures)
                if (failing == operation && shelltest::Sent(request.body, parameter) == value)
                    return Reply{.body = ServiceReply({"-9"})};
            const auto found = answers.find(operation);
            return Reply{.body = found == answers.end() ? ServiceReply({"0", ""}) : found->second};
        });
    }
    void Answer(const std::string& operation, const std::vector<std::string>& values)
    {
        std::lock_guard guard(lock);
        answers[operation] = ServiceReply(values);
    }
    void Fail(const std::string& operation) { Answer(operation, {"-9"}); }
    // The operation fails whenever it is sent with that parameter value.
    void FailWhen(const std::string& operation, const std::string& parameter, const std::string& value)
    {
        std::lock_guard guard(lock);
        failures.emplace_back(operation, parameter, value);
    }
    std::u16string Url() const { return W(server.Url("/beacon/service")); }
    std::vector<std::string> Operations() const
    {
        std::vector<std::string> names;
        for (const ReceivedRequest& request : server.Requests())
            names.push_back(OperationOf(request.body));
        return names;
    }
    // The envelopes of one operation, in order.
    std::vector<std::string> Sent(const std::string& operation) const
    {
        std::vector<std::string> bodies;
        for (const ReceivedRequest& request : server.Requests())
            if (OperationOf(request.body) == operation)
                bodies.push_back(request.body);
        return bodies;
    }

private:
    http::testing::LoopbackServer server{{}};
    std::mutex lock;
    std::map<std::string, std::string> answers;
    std::vector<std::tuple<std::string, std::string, std::string>> failures;
};

class BeaconHook : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerName", service.Url());
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerNameHTTP", service.Url());
        // The user agreed once to connect without being asked again.
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BypassBeaconConnect", 1);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            const std::string text = N(box.text);
            for (const auto& [id, answer] : answers)
                if (text == N(LoadAppString(id).GetString()))
                    return answer;
            return IDNO;
        });
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.lpszClassName = u"BeaconHookFrame";
        RegisterClassW(&cls);
        frame = CreateWindowExW(0, u"BeaconHookFrame", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        ShellTest::TearDown();
    }

    CLumioBeacon* Beacon()
    {
        auto* beacon = static_cast<CLumioBeacon*>(App().GetBeacon(TRUE));
        // Errors go to the log only: the library's own message boxes are not the program's.
        if (beacon)
            beacon->SetSuppressErrorDisplay(1);
        return beacon;
    }
    // The questions the program asked, by their texts' numbers.
    std::vector<UINT> Questions() const
    {
        std::vector<UINT> asked;
        for (const auto& box : boxes)
            for (UINT id : {kTextUpdateBeaconQuestion, kTextOffersQuestion, kTextUpdateQuestion})
                if (N(box.text) == N(LoadAppString(id).GetString()))
                    asked.push_back(id);
        return asked;
    }
    // The library's static-page index names no page: a failed online page has no fall-back.
    void EmptyStaticIndex()
    {
        const std::string folder = N(BeaconDataFolder()) + "/en";
        fs::create_directories(folder);
        std::ofstream(folder + "/StaticDefault.dat", std::ios::binary) << "";
    }

    Service service;
    HWND frame = nullptr;
    std::map<UINT, int> answers; // question → answer (No when missing)
    std::vector<win::MessageBoxRequest> boxes;
};

TEST_F(BeaconHook, theApplicationMakesOneClientOnRequestWithTheProgramsInformationAndHelp)
{
    EXPECT_EQ(App().GetBeacon(FALSE), nullptr);
    CBeaconBase* beacon = App().GetBeacon(TRUE);
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(App().GetBeacon(FALSE), beacon);
    EXPECT_EQ(App().GetBeacon(TRUE), beacon);
    EXPECT_NE(dynamic_cast<CLumioBeacon*>(beacon), nullptr);
    EXPECT_EQ(beacon->GetHelpCallback(), &BeaconHelpCallback);
    EXPECT_EQ(N(beacon->GetHTTPSEndpoint()), N(service.Url())) << "the endpoints the program's settings name";
    // The library's files go below the program's data folder, named by the
    // program's language.
    const std::string data = root + "/data/Vor Systems/Lumio/12.0/VorBeacon";
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(N(beacon->GetStaticPageFolder()), data + "/en");
}

TEST_F(BeaconHook, anExchangeWithoutOffersAsksNothingAndReturnsThePage)
{
    service.Answer("UploadProfileEx2", {"0", "0"});
    service.Answer("GetBeaconURLEx", {"0", "https://pages.example/welcome"});
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    int value = 0;
    CStdStrW page = u"ignored";
    EXPECT_TRUE(beacon->RunExchange(frame, kBeaconStatusDefault, /*operation=*/7, &value, &page));
    EXPECT_EQ(N(page), "https://pages.example/welcome");
    EXPECT_EQ(value, 1) << "the exchange is done for this run";
    EXPECT_EQ(beacon->GetHasConnected(), 1);
    EXPECT_EQ(service.Operations(), (std::vector<std::string>{"UploadProfileEx2", "GetBeaconURLEx"}));
    const auto asked = service.Sent("GetBeaconURLEx");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Sent(asked[0], "nStatus"), "0");
    EXPECT_EQ(Sent(asked[0], "nSource"), "7");
    EXPECT_TRUE(Questions().empty());
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the progress window gave its owner back";
}

TEST_F(BeaconHook, theStandardExchangeIsNotRepeatedOnceAgreedButTheHomePageIs)
{
    service.Answer("GetBeaconURLEx", {"0", "https://pages.example/home"});
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    ASSERT_TRUE(beacon->RunExchange(frame, kBeaconStatusDefault, 7, nullptr, nullptr));
    const std::size_t before = service.Operations().size();
    CStdStrW page;
    EXPECT_FALSE(beacon->RunExchange(frame, kBeaconStatusDefault, 7, nullptr, &page));
    EXPECT_EQ(service.Operations().size(), before) << "nothing sent";
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(beacon->GetHasConnected(), 1) << "a skipped exchange is no failure";

    // The home page runs the exchange again, with operation 12.
    CStdStrW home;
    EXPECT_EQ(beacon->OnBrowserHome(frame, &home), BC_OK);
    EXPECT_EQ(N(home), "https://pages.example/home");
    const auto asked = service.Sent("GetBeaconURLEx");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Sent(asked[1], "nStatus"), "0");
    EXPECT_EQ(Sent(asked[1], "nSource"), "12");
}

TEST_F(BeaconHook, theHomePageIsAskedOfTheServiceAtTheFirstExchangeToo)
{
    service.Answer("GetBeaconURLEx", {"0", "https://pages.example/first"});
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    CStdStrW home = u"stale";
    EXPECT_EQ(beacon->OnBrowserHome(frame, &home), BC_OK);
    EXPECT_EQ(N(home), "https://pages.example/first");
    EXPECT_EQ(service.Operations(), (std::vector<std::string>{"UploadProfileEx2", "GetBeaconURLEx"}));
    ASSERT_EQ(service.Sent("UploadProfileEx2").size(), 1u);
    EXPECT_EQ(Sent(service.Sent("UploadProfileEx2")[0], "nStatus"), "0");
}

TEST_F(BeaconHook, aFailedExchangeMarksTheProcessAsNotConnected)
{
    service.Fail("UploadProfileEx2");
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    beacon->SetHasConnected(1);
    beacon->SetLastStatus(4);
    EXPECT_FALSE(beacon->RunExchange(frame, kBeaconStatusDefault, 7, nullptr, nullptr));
    EXPECT_EQ(beacon->GetHasConnected(), 0);
    EXPECT_EQ(beacon->GetLastStatus(), kBeaconStatusDefault);
    EXPECT_EQ(service.Operations(), (std::vector<std::string>{"UploadProfileEx2"}));
    EXPECT_TRUE(Questions().empty());
    // The next exchange asks the service again.
    service.Answer("UploadProfileEx2", {"0", "0"});
    EXPECT_TRUE(beacon->RunExchange(frame, kBeaconStatusDefault, 7, nullptr, nullptr));
    EXPECT_EQ(beacon->GetHasConnected(), 1);
}

// The reply flags of the first exchange, the answers, and what follows.
struct FollowUpCase
{
    const char* name;
    DWORD flags;
    int answer;               // to the first question
    bool secondFails;         // the follow-up's page cannot be had
    std::vector<UINT> asked;  // the questions, in order
    const char* secondStatus; // of the follow-up's page request, null for none
};

class BeaconFollowUp : public BeaconHook, public ::testing::WithParamInterface<FollowUpCase>
{
};

TEST_P(BeaconFollowUp, asksWhatTheReplyFlagsOfferAndRunsTheFollowUp)
{
    const FollowUpCase& c = GetParam();
    EmptyStaticIndex();
    service.Answer("UploadProfileEx2", {"0", std::to_string(c.flags)});
    service.Answer("GetBeaconURLEx", {"0", "https://pages.example/first"});
    // The library's own update is refused by the service: asking for it is enough here.
    service.Fail("GetBeaconFileURL");
    answers[kTextOffersQuestion] = c.answer;
    answers[kTextUpdateQuestion] = c.answer;
    answers[kTextUpdateBeaconQuestion] = IDYES;
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    if (c.secondFails)
    {
        // The service has no page for the follow-ups, and the library no local one.
        service.FailWhen("GetBeaconURLEx", "nSource", "2");
    }
    int value = 0;
    CStdStrW page;
    ASSERT_TRUE(beacon->RunExchange(frame, kBeaconStatusDefault, 7, &value, &page)) << c.name;
    EXPECT_EQ(N(page), "https://pages.example/first") << c.name;
    EXPECT_EQ(Questions(), c.asked) << c.name;
    const auto pages = service.Sent("GetBeaconURLEx");
    if (!c.secondStatus)
        EXPECT_EQ(pages.size(), 1u) << c.name;
    else
    {
        ASSERT_EQ(pages.size(), 2u) << c.name;
        EXPECT_EQ(Sent(pages[1], "nStatus"), c.secondStatus) << c.name;
        EXPECT_EQ(Sent(pages[1], "nSource"), "2") << c.name;
        EXPECT_EQ(service.Sent("UploadProfileEx2").size(), 1u) << c.name << ": the follow-up uploads nothing";
    }
    const bool updated = !service.Sent("GetBeaconFileURL").empty();
    const bool updateAsked = std::find(c.asked.begin(), c.asked.end(), kTextUpdateBeaconQuestion) != c.asked.end();
    EXPECT_EQ(updated, updateAsked) << c.name << ": the library updates itself after a Yes";
    for (const auto& box : boxes)
    {
        EXPECT_EQ(box.owner, frame) << c.name;
        EXPECT_EQ(box.type & MB_YESNO, static_cast<UINT>(MB_YESNO)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BeaconFollowUp,
    ::testing::Values(
        FollowUpCase{"offers and an update: only the offers are asked", 0x60, IDNO, false, {kTextOffersQuestion}, nullptr},
        FollowUpCase{"offers declined", 0x40, IDNO, false, {kTextOffersQuestion}, nullptr},
        FollowUpCase{"offers declined with a component update", 0xC0, IDNO, true, {kTextOffersQuestion}, nullptr},
        FollowUpCase{"offers taken", 0x40, IDYES, false, {kTextOffersQuestion}, "6"},
        FollowUpCase{"an update taken", 0x20, IDYES, false, {kTextUpdateQuestion}, "3"},
        FollowUpCase{"offers taken, the follow-up fails, the component update offered", 0xC0, IDYES, true,
                     {kTextOffersQuestion, kTextUpdateBeaconQuestion}, "6"},
        FollowUpCase{"offers taken, the follow-up works, no component question", 0xC0, IDYES, false,
                     {kTextOffersQuestion}, "6"},
        FollowUpCase{"a component update alone asks nothing", 0x80, IDYES, true, {}, nullptr}),
    [](const ::testing::TestParamInfo<FollowUpCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(BeaconHook, theUpdateCheckRunsTheLibrarysCheckAndRestartsItsInterval)
{
    service.Answer("GetBeaconURLEx", {"0", "https://pages.example/update"});
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    int value = 5;
    CStdStrW page;
    EXPECT_TRUE(beacon->RunExchange(frame, kBeaconStatusUpdateCheck, /*operation=*/9, &value, &page));
    EXPECT_EQ(N(page), "https://pages.example/update");
    EXPECT_EQ(beacon->GetLastStatus(), kBeaconStatusUpdateCheck);
    const auto asked = service.Sent("GetBeaconURLEx");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Sent(asked[0], "nStatus"), "3");
    EXPECT_EQ(Sent(asked[0], "nSource"), "9");
    ASSERT_EQ(service.Sent("UploadProfileEx2").size(), 1u);
    EXPECT_EQ(Sent(service.Sent("UploadProfileEx2")[0], "nStatus"), "3");
    // The check's time under the program's key (the machine's first, as the library writes it).
    win32::CloseRegistryHives();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    FILETIME checked{};
    DWORD size = sizeof checked, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"BeaconCFULastChecked", nullptr, &type, reinterpret_cast<BYTE*>(&checked), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(checked.dwHighDateTime, 0u);
    EXPECT_TRUE(Questions().empty());
}

TEST_F(BeaconHook, theServiceListIsEmptiedAndFilledByTheLibrary)
{
    service.Answer("GetServicesList", {"0", "&lt;services&gt;&lt;service id=\"1\"/&gt;&lt;/services&gt;"});
    CLumioBeacon* beacon = Beacon();
    ASSERT_NE(beacon, nullptr);
    CStdStrW list = u"old text";
    DWORD flags = 0;
    EXPECT_TRUE(beacon->GetServiceList(nullptr, &list, &flags, /*noQuestion=*/1));
    EXPECT_EQ(N(list), "<services><service id=\"1\"/></services>");
    service.Fail("GetServicesList");
    list = u"old text";
    EXPECT_FALSE(beacon->GetServiceList(nullptr, &list, &flags, 1));
    EXPECT_TRUE(list.empty());
}

// What the help routine asked of HTML Help.
struct HelpCall
{
    HWND caller;
    std::string file;
    UINT command;
    DWORD_PTR data;
};
std::vector<HelpCall> helpCalls;
HWND RecordHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    helpCalls.push_back({caller, N(file), command, data});
    return caller ? caller : reinterpret_cast<HWND>(1);
}

TEST_F(BeaconHook, theHelpRoutineOpensTheProgramsHelpByKind)
{
    helpCalls.clear();
    const auto previous = win::SetHtmlHelpHandler(&RecordHelp);
    struct Case
    {
        UINT kind;
        int answer;
        UINT command;
        DWORD_PTR data;
    };
    const Case cases[] = {
        {kBeaconHelpContext, 1, HH_HELP_CONTEXT, 4711},
        {kBeaconHelpContents, 1, HH_DISPLAY_TOC, 0},
        {kBeaconHelpControl, 1, HH_TP_HELP_WM_HELP, 4711},
        {5, 1, HH_DISPLAY_TOPIC, 0},
    };
    const std::string program = N(CLumioApp::ProgramPath());
    const std::string file = program.substr(0, program.find_last_of('/') + 1) + "Lumio12.chm";
    for (const Case& c : cases)
    {
        helpCalls.clear();
        EXPECT_EQ(ShowBeaconHelp(frame, c.kind, 4711), c.answer) << c.kind;
        ASSERT_EQ(helpCalls.size(), 1u) << c.kind;
        EXPECT_EQ(helpCalls[0].caller, frame);
        EXPECT_EQ(helpCalls[0].file, file);
        EXPECT_EQ(helpCalls[0].command, c.command) << c.kind;
        EXPECT_EQ(helpCalls[0].data, c.data) << c.kind;
    }
    helpCalls.clear();
    EXPECT_EQ(ShowBeaconHelp(frame, kBeaconHelpNone, 4711), kBeaconHelpRefused);
    EXPECT_TRUE(helpCalls.empty());
    // The client the application made calls the same routine.
    CBeaconBase* beacon = App().GetBeacon(TRUE);
    ASSERT_NE(beacon, nullptr);
    beacon->GetHelpCallback()(frame, kBeaconHelpContents, 0);
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
    win::SetHtmlHelpHandler(previous);
}
} // namespace

} // namespace beacon_hook_test
