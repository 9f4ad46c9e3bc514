// The command-line router in this process, over the stand-in frames: which
// frames each command line opens and what they were asked to do, and the
// messages it shows.
#include "ShellTestSupport.h"

#include "Products/Lumio/app/CommandLineRouter.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"

namespace router_test {

using namespace shelltest;

namespace
{
class Router : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        App();
        Put("a.jpg");
        Put("b c.jpg");
        Put("videos/v1.jpg");
        Put("vacation/x.jpg");
        fs::create_directories(Path("empty"));
    }
    BOOL Route(const std::string& line)
    {
        CCommandLineRouter router;
        return router.Run(W(line));
    }
    std::string Q(const std::string& name) const { return "\"" + Path(name) + "\""; }
};

struct Case
{
    const char* what;
    std::string line;             // "{x}" stands for the quoted path of file x
    BOOL result;
    std::vector<std::string> journal; // "{x}" stands for the path of file x
};

std::string Expand(const std::string& text, const std::function<std::string(const std::string&)>& name)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
    {
        if (text[i] == '{')
        {
            const std::size_t end = text.find('}', i);
            out += name(text.substr(i + 1, end - i - 1));
            i = end + 1;
        }
        else
            out += text[i++];
    }
    return out;
}
} // namespace

TEST_F(Router, opensTheFramesEachCommandLineAsksFor)
{
    const std::vector<Case> cases = {
        {"nothing", "", TRUE, {"browser new", "browser folder "}},
        {"the viewer", "/v", TRUE, {"viewer new"}},
        {"the viewer among other words", "/p /V", TRUE, {"viewer new"}},
        {"a folder whose path begins with /v", "{videos}", TRUE, {"browser new", "browser folder [videos]"}},
        {"a folder named vacation", "{vacation}", TRUE, {"browser new", "browser folder [vacation]"}},
        {"a folder with a trailing separator", "\"[empty]/\"", TRUE, {"browser new", "browser folder [empty]"}},
        {"one file, view all", "{a.jpg}", TRUE, {"viewer new", "viewer open flags 1 add 0 [a.jpg]"}},
        {"two files: exactly them", "{a.jpg} {b c.jpg}", TRUE,
         {"viewer new", "viewer open flags 0 add 0 [a.jpg] [b c.jpg]"}},
        {"edit mode", "/ee {a.jpg}", TRUE, {"viewer new", "viewer open flags 5 add 0 [a.jpg]"}},
        {"print with folders only", "/p {vacation}", FALSE, {"message There is nothing to print: give the pictures to print, not folders."}},
        {"print and show in browser", "/p /si {a.jpg}", FALSE, {"print kind 0 [a.jpg]"}},
        {"full pages of a pattern", "/p! \"[videos]/*.jpg\"", FALSE, {"print kind 1 [videos/v1.jpg]"}},
        {"show in browser", "/si {a.jpg}", TRUE, {"browser new", "browser select [a.jpg]"}},
        {"device by mount point", "/detect:/media/card", TRUE, {"browser new", "browser folder ", "browser device 0 /media/card"}},
        {"device by identifier", "/detect:WIA:cam-1", TRUE, {"browser new", "browser folder ", "browser device 1 cam-1"}},
        {"device by drive letter", "/detect:E:", FALSE, {}},
        {"still-image pair", "/StiDevice:cam-2 /StiEvent:6BDD1FC6-810F-11D0-BEC7-08002BE2092F", TRUE,
         {"browser new", "browser folder ", "browser device 1 cam-2"}},
        {"shelf disc", "/createshelfdisc:/media/disc", TRUE, {"browser new", "browser folder ", "browser shelfdisc /media/disc"}},
        {"shelf disc by drive letter", "/createshelfdisc:E:", FALSE, {}},
        {"tray", "/TRAY", TRUE, {}},
        {"dde", "/dde", TRUE, {}},
        {"sync without folder", "/sync", FALSE, {"message The /sync switch needs the folder to watch."}},
        {"sync", "/sync {vacation}", TRUE, {"viewer new", "viewer watch [vacation]"}},
        {"sync of a missing folder", "/sync \"[missing]\"", FALSE, {"viewer new", "message Lumio cannot watch that folder."}},
        {"an unknown switch is a path", "/zz", FALSE,
         {"viewer new", "message Lumio cannot open what the command line names:\n/zz"}},
        {"a missing file", "{nothing.jpg}", FALSE,
         {"viewer new", "message Lumio cannot open what the command line names:\n\"[nothing.jpg]\""}},
        {"a quote ends an unquoted token", "/si\"[a.jpg]\"", TRUE, {"browser new", "browser select [a.jpg]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        app.reset();
        App();
        Journal();
        auto path = [this](const std::string& n) { return Path(n); };
        std::string line = Expand(c.line, [this](const std::string& n) { return Q(n); });
        // "[x]" inside a quoted token of a case is the path of x too.
        for (std::size_t at; (at = line.find('[')) != std::string::npos;)
            line.replace(at, line.find(']', at) - at + 1, Path(line.substr(at + 1, line.find(']', at) - at - 1)));
        EXPECT_EQ(Route(line), c.result);
        std::vector<std::string> expected;
        for (const std::string& e : c.journal)
        {
            std::string x = e;
            for (std::size_t at; (at = x.find('[')) != std::string::npos;)
                x.replace(at, x.find(']', at) - at + 1, path(x.substr(at + 1, x.find(']', at) - at - 1)));
            expected.push_back(x);
        }
        EXPECT_EQ(Journal(), expected);
    }
}

TEST_F(Router, aSecondDeviceRequestWhileTheFirstIsServedIsDropped)
{
    ASSERT_TRUE(Route("/detect:/media/one"));
    Journal();
    CBrowser::deviceRequestBusy = true;
    EXPECT_FALSE(Route("/detect:/media/two"));
    EXPECT_FALSE(Route("/StiDevice:cam /StiEvent:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}"));
    CBrowser::deviceRequestBusy = false;
    EXPECT_TRUE(Journal().empty());
    // Without a browser nothing is busy.
    app.reset();
    App();
    CBrowser::deviceRequestBusy = true;
    EXPECT_TRUE(Route("/detect:/media/three"));
    CBrowser::deviceRequestBusy = false;
}

TEST_F(Router, theViewerSwitchesGoToTheViewersOptions)
{
    ASSERT_TRUE(Route("/ss /fullscreen /seq:random " + Q("a.jpg")));
    const auto viewers = App().GetFrameRegistry().CollectViewers();
    ASSERT_EQ(viewers.size(), 1u);
    auto options = viewers[0]->GetOptions()->GetViewerOptions();
    auto locked = options.Lock();
    EXPECT_EQ(locked->ssAuto, 2);
    EXPECT_EQ(locked->fullScreenMode, 1);
    EXPECT_EQ(locked->ssSequenceMode, CCommandLineRouter::kSequenceRandom);
}

TEST_F(Router, editModeIsRefusedWhileAViewerEdits)
{
    ASSERT_TRUE(Route(Q("a.jpg")));
    App().GetFrameRegistry().CollectViewers()[0]->SetEditState(Viewer::Developing);
    Journal();
    boxes.clear();
    EXPECT_FALSE(Route("/ee " + Q("b c.jpg")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].caption), "Edit in progress");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // Without the edit-mode feature the switch is ignored.
    SetFeatureAvailable(2, 0);
    EXPECT_TRUE(Route("/ee " + Q("b c.jpg")));
}

TEST_F(Router, killClosesEveryFrameThenTheMainWindow)
{
    ASSERT_TRUE(Route(Q("vacation")));
    ASSERT_TRUE(Route(Q("a.jpg")));
    ASSERT_EQ(App().GetFrameRegistry().GetGroupCount(), 2);
    EXPECT_FALSE(Route("/kill"));
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
}

TEST_F(Router, tokensFollowTheQuotingRules)
{
    const struct
    {
        std::u16string line;
        std::vector<std::u16string> tokens;
    } cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"/p a", {u"/p", u"a"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"x\"y z\"", {u"x", u"y z"}},
        {u"\"open to the end", {u"open to the end"}},
        {u"\"\" a", {u"", u"a"}},
        {u"a\tb", {u"a\tb"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::u16string> tokens;
        std::size_t cursor = 0;
        std::u16string token;
        while (CCommandLineRouter::NextToken(c.line, cursor, token))
            tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens) << N(c.line);
    }
}

} // namespace router_test
