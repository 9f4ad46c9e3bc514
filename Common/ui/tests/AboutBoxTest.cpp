#include "Common/ui/AboutBox.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/HyperLinks.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Input.h"
#include "UiTestSupport.h"

#include <algorithm>
#include <functional>
#include <set>

namespace about_box_test {

using namespace win::test;

namespace
{
constexpr UINT WM_INSIDE_MODAL = WM_APP + 7;

// Runs a test's step from inside a modal loop: the hook notes the dialog
// being made and posts the step to the helper, which the loop dispatches.
std::function<void(HWND)> insideModal;
HWND helper = nullptr;
HHOOK cbtHook = nullptr;
HWND watchedOwner = nullptr;

LRESULT HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INSIDE_MODAL && insideModal)
    {
        insideModal(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
    {
        auto* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (cs->hwndParent == watchedOwner && !(cs->style & WS_CHILD))
            PostMessageW(helper, WM_INSIDE_MODAL, wParam, 0);
    }
    return CallNextHookEx(cbtHook, code, wParam, lParam);
}

int closes = 0;
bool windowGoneAtClose = false;
HWND closingBox = nullptr;
void OnClose()
{
    ++closes;
    windowGoneAtClose = !IsWindow(closingBox);
}

// Counts the paintings of a window it is put in front of.
WNDPROC paintedProc = nullptr;
int paints = 0;
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        ++paints;
    return CallWindowProcW(paintedProc, hwnd, msg, wParam, lParam);
}

class AboutBox : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HelperProc;
            wc.lpszClassName = u"TestModalHelper";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        helper = CreateWindowExW(0, u"TestModalHelper", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        owner = MakeParent(20, 20, 300, 200);
        oldOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
        InitAboutBoxParams(&params);
        params.owner = owner;
        params.versionModule = texts.module;
        params.resourceModule = texts.module;
        params.modeless = TRUE;
        params.year = 2026;
        params.productName = u"Lumio";
        params.bitmapId = 7012;
        params.linkTarget = u"https://example.org/licence";
        params.accessWord = u"wzeq";
        params.namesList = u"Ann Avery,Bo Berg, Cy Chu,,Dee Dale";
        params.firstCreditsText = u"Lumio Picture Studio";
        params.secondCreditsText = u"created by";
        params.extraText = u"Thanks for using the program.";
        closes = 0;
        insideModal = nullptr;
        SetCreditsKindForTests(0);
    }
    void TearDown() override
    {
        if (cbtHook)
            UnhookWindowsHookEx(cbtHook);
        cbtHook = nullptr;
        for (HWND box : boxes)
            if (IsWindow(box))
                SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
        DestroyWindow(helper);
        win::SetDesktopOpener(oldOpener);
        SetCreditsKindForTests(0);
        UiTest::TearDown();
    }
    HWND Show()
    {
        HWND box = ShowAboutBox(&params);
        boxes.push_back(box);
        PumpUntilIdle();
        return box;
    }
    static std::u16string Text(HWND box, int id)
    {
        WCHAR buffer[256] = {};
        GetDlgItemTextW(box, id, buffer, 256);
        return buffer;
    }
    static bool Shown(HWND box, int id) { return IsWindowVisible(GetDlgItem(box, id)) != FALSE; }
    // Watches for the credits window, which the box runs modally.
    void WatchCredits(HWND box, std::function<void(HWND)> step)
    {
        watchedOwner = box;
        insideModal = std::move(step);
        if (!cbtHook)
            cbtHook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, 0);
    }
    static void TypeBack(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            KeyDown(VK_BACK);
            KeyUp(VK_BACK);
        }
        PumpUntilIdle();
    }

    // 9502: a credits window too low for a gradient.
    LanguageModule texts{uitest::ControlsSource(
        "dialog 9502 0 0 200 40 caption \"\" font 8 \"Microsoft Sans Serif\" style WS_POPUP|WS_BORDER|DS_SETFONT\nend\n")};
    AboutBoxParams params{};
    HWND owner = nullptr;
    std::vector<HWND> boxes;
    std::vector<std::u16string> opened;
    win::DesktopOpener oldOpener;
};
} // namespace

TEST_F(AboutBox, showsTheRecordInItsControls)
{
    HWND box = Show();
    ASSERT_TRUE(IsWindow(box));
    WCHAR caption[64] = {};
    GetWindowTextW(box, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"About Lumio");
    EXPECT_EQ(Text(box, IDC_ABOUT_PRODUCT), u"Lumio");
    EXPECT_EQ(Text(box, IDC_ABOUT_VERSION), u"Version 0.0 (build 0)") << "a module without a version record";
    EXPECT_EQ(Text(box, IDC_ABOUT_DATED), u"Copyright 2026 Vor Systems. All rights reserved.");
    EXPECT_EQ(Text(box, IDC_ABOUT_EXTRA), u"Thanks for using the program.");
    EXPECT_NE(SendDlgItemMessageW(box, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_TRUE(Shown(box, IDC_ABOUT_LINK));
    EXPECT_FALSE(Shown(box, IDC_ABOUT_SECOND_LINK));
    EXPECT_FALSE(Shown(box, IDC_ABOUT_HIDDEN_EDIT));
    SavePng(RenderWindow(box), uitest::PngPath("about-box"));

    // The link opens its target through the desktop.
    RECT link;
    GetWindowRect(GetDlgItem(box, IDC_ABOUT_LINK), &link);
    Click(POINT{link.left + 3, (link.top + link.bottom) / 2});
    PumpUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://example.org/licence");
}

TEST_F(AboutBox, hidesTheLinkWithoutATargetAndTheExtraTextWithoutOne)
{
    params.linkTarget = u"";
    params.extraText = nullptr;
    params.secondLinkShown = TRUE;
    params.secondLinkCaption = u"Visit the forum";
    params.secondLinkTarget = u"mailto:help@example.org";
    HWND box = Show();
    EXPECT_FALSE(Shown(box, IDC_ABOUT_LINK));
    EXPECT_FALSE(Shown(box, IDC_ABOUT_EXTRA));
    EXPECT_TRUE(Shown(box, IDC_ABOUT_SECOND_LINK));
    EXPECT_EQ(Text(box, IDC_ABOUT_SECOND_LINK), u"Visit the forum");
    SendMessageW(box, WM_COMMAND, IDC_ABOUT_SECOND_LINK, 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"mailto:help@example.org");
}

TEST_F(AboutBox, placesAnEmbeddedWindowOverTheExtraText)
{
    HWND embedded = CreateWindowExW(0, u"Static", u"embedded", WS_CHILD, 0, 0, 20, 20, owner, nullptr, nullptr,
                                    nullptr);
    params.embeddedWindow = embedded;
    HWND box = Show();
    EXPECT_EQ(GetParent(embedded), box);
    EXPECT_TRUE(IsWindowVisible(embedded));
    RECT extra, placed;
    GetWindowRect(GetDlgItem(box, IDC_ABOUT_EXTRA), &extra);
    GetWindowRect(embedded, &placed);
    EXPECT_TRUE(EqualRect(&extra, &placed));
}

TEST_F(AboutBox, twoBoxesShareOneLinkFontUntilTheSecondCloses)
{
    FreeHyperLinkFont();
    HWND first = Show();
    HWND second = Show();
    EXPECT_EQ(GetOpenAboutBoxCount(), 2);
    HFONT shared = GetHyperLinkFont();
    ASSERT_NE(shared, nullptr);
    SendMessageW(first, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetHyperLinkFont(), shared);
    SendMessageW(second, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(GetHyperLinkFont(), nullptr);
    EXPECT_EQ(GetOpenAboutBoxCount(), 0);
}

TEST_F(AboutBox, aModelessBoxCallsItsOnCloseOnceAfterItsWindowIsGone)
{
    params.onClose = OnClose;
    HWND box = Show();
    closingBox = box;
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    PumpUntilIdle();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(windowGoneAtClose);
    // A modal box ends with 0 and calls nothing.
    params.modeless = FALSE;
    params.onClose = OnClose;
    WatchCredits(owner, [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(ShowAboutBox(&params), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(GetOpenAboutBoxCount(), 0);
}

TEST_F(AboutBox, theAccessWordOpensTheCreditsOnlyAfterArming)
{
    HWND box = Show();
    int runs = 0;
    std::u16string title;
    WatchCredits(box, [&](HWND credits) {
        ++runs;
        WCHAR text[100] = {};
        GetWindowTextW(credits, text, 100);
        title = text;
        PostMessageW(credits, WM_COMMAND, IDCANCEL, 0);
    });
    // Before arming the keys reach no hidden edit.
    SetFocus(GetDlgItem(box, IDOK));
    Type(u"wzeq");
    PumpUntilIdle();
    EXPECT_EQ(runs, 0);

    // A code-1 notification (the picture's double click) arms the edit.
    RECT picture;
    GetWindowRect(GetDlgItem(box, IDC_ABOUT_PICTURE), &picture);
    POINT at{picture.left + 5, picture.top + 5};
    Click(at);
    Click(at);
    PumpUntilIdle();
    HWND edit = GetDlgItem(box, IDC_ABOUT_HIDDEN_EDIT);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_TRUE(IsWindowVisible(edit));
    RECT placed;
    GetWindowRect(edit, &placed);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, -40);
    EXPECT_EQ(placed.top, -40);
    EXPECT_EQ(placed.right - placed.left, 10);

    // The word compares case-sensitively.
    Type(u"WZEQ");
    PumpUntilIdle();
    EXPECT_EQ(runs, 0);
    TypeBack(4);
    // A wrong letter, erased, then the rest of the word.
    Type(u"wzx");
    PumpUntilIdle();
    TypeBack();
    EXPECT_EQ(runs, 0);
    Type(u"eq");
    PumpUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title, u"Lumio credits");
    EXPECT_EQ(Text(box, IDC_ABOUT_HIDDEN_EDIT), u"") << "emptied after the credits";
    EXPECT_EQ(GetFocus(), edit) << "typing goes on into the hidden edit";
    Type(u"wzeq");
    PumpUntilIdle();
    EXPECT_EQ(runs, 2) << "the word opens them again";
}

TEST_F(AboutBox, aBoxWithoutAnAccessWordNeverOpensTheCredits)
{
    params.accessWord = nullptr;
    HWND box = Show();
    int runs = 0;
    WatchCredits(box, [&](HWND credits) {
        ++runs;
        PostMessageW(credits, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_PICTURE, 1), 0);
    PumpUntilIdle();
    Type(u"wzeq");
    PumpUntilIdle();
    EXPECT_EQ(Text(box, IDC_ABOUT_HIDDEN_EDIT), u"wzeq") << "armed";
    EXPECT_EQ(runs, 0);
}

// ---- the credits window, run modeless and ticked by hand --------------------------------

namespace
{
class Credits : public AboutBox
{
protected:
    HWND Open(const char16_t* templateId = nullptr)
    {
        HWND w = CreateDialogParamW(texts.module, templateId ? templateId : MAKEINTRESOURCEW(IDD_CREDITS), owner,
                                    CreditsDialogProc, reinterpret_cast<LPARAM>(&params));
        windows.push_back(w);
        KillTimer(w, 1); // the test ticks it
        ShowWindow(w, SW_SHOWNOACTIVATE);
        PumpUntilIdle();
        return w;
    }
    static CreditsWindow& State(HWND w) { return *reinterpret_cast<CreditsWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA)); }
    static void Tick(HWND w, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            SendMessageW(w, WM_TIMER, 1, 0);
    }
    void TearDown() override
    {
        for (HWND w : windows)
            if (IsWindow(w))
                DestroyWindow(w);
        AboutBox::TearDown();
    }
    std::vector<HWND> windows;
};
} // namespace

TEST_F(Credits, showTheTitleBandsAndGradient)
{
    params.bandColor = RGB(162, 162, 162);
    params.gradientTopColor = RGB(250, 131, 58);
    params.gradientBottomColor = RGB(252, 179, 135);
    HWND w = Open();
    RECT client;
    GetClientRect(w, &client);
    Image img = RenderWindow(w);
    const int x = client.right - 3, B = client.bottom;
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT frame;
    GetWindowRect(w, &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    EXPECT_EQ(img.At(dx + x, dy + 0), RGB(162, 162, 162));
    EXPECT_EQ(img.At(dx + x, dy + 49), RGB(162, 162, 162));
    EXPECT_EQ(img.At(dx + x, dy + 50), RGB(250, 131, 58)) << "the gradient's first row is the top colour";
    EXPECT_EQ(img.At(dx + x, dy + B - 50), RGB(162, 162, 162));
    const COLORREF last = img.At(dx + x, dy + B - 51);
    EXPECT_GE(GetGValue(last), 178);
    EXPECT_LE(GetGValue(last), 179);
    WCHAR title[100] = {};
    GetWindowTextW(w, title, 100);
    EXPECT_EQ(std::u16string(title), u"Lumio credits");
    RECT ink = uitest::InkOf(img, RGB(255, 255, 255));
    EXPECT_GE(ink.left, dx + 10) << "the white title starts 10 pixels in";
    EXPECT_LT(ink.bottom, dy + 50) << "inside the top band";
}

TEST_F(Credits, aWindowAtMost100PixelsHighShowsOnlyTheBands)
{
    HWND w = Open(MAKEINTRESOURCEW(9502));
    RECT client;
    GetClientRect(w, &client);
    ASSERT_LE(client.bottom, 100);
    for (int y = 0; y < client.bottom; ++y)
        EXPECT_EQ(GetPixel(State(w).backgroundDC, client.right - 2, y), params.bandColor) << y;
}

TEST_F(Credits, aFixedTextFadesInHoldsAndFadesOut)
{
    params.secondCreditsText = nullptr;
    HWND w = Open();
    CreditsWindow& c = State(w);
    paintedProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
    Tick(w);
    EXPECT_EQ(c.stage, 1);
    Tick(w);
    EXPECT_EQ(c.alpha, 5) << "visible after its first tick";
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(std::u16string(c.text), u"Lumio Picture Studio");
    Tick(w, 50);
    EXPECT_EQ(c.alpha, 255) << "opaque after 51 ticks";
    Image full = RenderWindow(w);
    paints = 0;
    Tick(w, 100);
    EXPECT_EQ(paints, 0) << "the hold repaints nothing";
    EXPECT_EQ(c.phase, 3);
    Tick(w, 50);
    EXPECT_EQ(c.alpha, 5);
    EXPECT_EQ(c.stage, 1);
    Tick(w);
    EXPECT_EQ(c.stage, 2) << "gone after 202 ticks";
    Tick(w);
    EXPECT_EQ(c.stage, 3) << "an absent text is skipped at once";
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(paintedProc));
    SavePng(full, uitest::PngPath("credits-text"));
}

TEST_F(Credits, theFirstNameStartsOnTheFifthTickWithoutTexts)
{
    params.firstCreditsText = params.secondCreditsText = params.thirdCreditsText = nullptr;
    HWND w = Open();
    CreditsWindow& c = State(w);
    Tick(w, 4);
    EXPECT_EQ(c.stage, 4);
    EXPECT_EQ(c.text, nullptr);
    Tick(w);
    ASSERT_NE(c.text, nullptr);
    // Names split at commas, empty pieces dropped, spaces kept; shuffled.
    std::multiset<std::u16string> names;
    for (LPWSTR n : c.names)
        names.insert(n);
    EXPECT_EQ(names, (std::multiset<std::u16string>{u"Ann Avery", u"Bo Berg", u" Cy Chu", u"Dee Dale"}));
    EXPECT_EQ(std::u16string(c.text), std::u16string(c.names[0]));
}

TEST_F(Credits, growingTextGainsAPointATick)
{
    params.firstCreditsText = params.secondCreditsText = params.thirdCreditsText = nullptr;
    SetCreditsKindForTests(5);
    HWND w = Open();
    CreditsWindow& c = State(w);
    Tick(w, 5);
    std::vector<int> heights;
    for (int size = 1; size <= params.namesSize; ++size)
    {
        EXPECT_EQ(c.growSize, size);
        heights.push_back(c.height);
        if (size < params.namesSize)
            Tick(w);
    }
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    EXPECT_LT(heights.front(), heights.back());
    EXPECT_EQ(c.phase, 2);
    Image grown = RenderWindow(w);
    Tick(w, 100);
    EXPECT_EQ(c.phase, 0) << "done after the hold";
    SavePng(grown, uitest::PngPath("credits-grown"));
}

TEST_F(Credits, eachKindStartsAndEndsOutsideOrAtTheMiddle)
{
    params.firstCreditsText = params.secondCreditsText = params.thirdCreditsText = nullptr;
    params.namesList = u"Ann Avery";
    for (int kind = 1; kind <= 7; ++kind)
    {
        SetCreditsKindForTests(kind);
        HWND w = Open();
        CreditsWindow& c = State(w);
        RECT client;
        GetClientRect(w, &client);
        Tick(w, 5);
        ASSERT_EQ(c.kind, kind);
        ASSERT_NE(c.text, nullptr) << "one name runs";
        int ticks = 1;
        int minY = c.centreY, maxY = c.centreY;
        while (c.phase != 0 && ticks < 5000)
        {
            Tick(w);
            ++ticks;
            minY = std::min(minY, c.centreY);
            maxY = std::max(maxY, c.centreY);
        }
        EXPECT_LT(ticks, 5000) << "kind " << kind << " ends";
        if (kind == 4)
        {
            // The zigzag turns where the text's edges pass into the bands.
            EXPECT_LT(minY - c.height / 2, 50);
            EXPECT_GT(maxY + c.height / 2, client.bottom - 50);
        }
        if (kind == 3 || kind == 4 || kind == 6 || kind == 7)
        {
            EXPECT_GT(c.centreX, client.right + c.width / 2) << kind;
        }
        if (kind == 2)
        {
            EXPECT_LT(c.centreY, 50 - c.height / 2);
        }
        // The same single name comes again.
        Tick(w);
        EXPECT_EQ(std::u16string(c.text), u"Ann Avery") << kind;
        DestroyWindow(w);
    }
}

TEST_F(Credits, noNamesShowNothingButTheBackground)
{
    params.firstCreditsText = params.secondCreditsText = params.thirdCreditsText = nullptr;
    params.namesList = u",,";
    HWND w = Open();
    Tick(w, 10);
    EXPECT_TRUE(State(w).names.empty());
    EXPECT_EQ(State(w).text, nullptr);
}

TEST_F(Credits, aClickEnterOrEscapeEndsThem)
{
    struct Ending
    {
        const char* name;
        std::function<void(HWND)> act;
    };
    const Ending endings[] = {
        {"click", [](HWND w) { Click(ScreenPoint(w, 100, 100)); }},
        {"enter", [](HWND) { KeyDown(VK_RETURN); KeyUp(VK_RETURN); }},
        {"escape", [](HWND) { KeyDown(VK_ESCAPE); KeyUp(VK_ESCAPE); }},
    };
    for (const auto& e : endings)
    {
        bool stillOpenAfterOtherKey = false;
        WatchCredits(owner, [&](HWND credits) {
            // Another key does nothing.
            KeyDown('A');
            KeyUp('A');
            PumpUntilIdle();
            stillOpenAfterOtherKey = IsWindow(credits) && IsWindowVisible(credits);
            e.act(credits);
        });
        EXPECT_EQ(DialogBoxParamW(texts.module, MAKEINTRESOURCEW(IDD_CREDITS), owner, CreditsDialogProc,
                                  reinterpret_cast<LPARAM>(&params)),
                  0)
            << e.name;
        EXPECT_TRUE(stillOpenAfterOtherKey) << e.name;
    }
}

TEST_F(Credits, blendedTextMixesTheTextColourIn)
{
    uitest::Canvas canvas(80, 40, RGB(0, 0, 0));
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    HFONT font = CreateFontW(-30, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"");
    RECT r{0, 0, 80, 40};
    DrawTextBlended(canvas.dc, font, u"MM", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0);
    EXPECT_TRUE(canvas.AllOf(RGB(0, 0, 0))) << "alpha 0 draws nothing";
    DrawTextBlended(canvas.dc, font, u"MM", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 128);
    int brightest = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            brightest = std::max(brightest, static_cast<int>(GetRValue(canvas.At(x, y))));
    EXPECT_EQ(brightest, 127) << "255 x 128 >> 8";
    DeleteObject(font);
}

TEST_F(Credits, picturesOfTheWindow)
{
    params.firstCreditsText = params.secondCreditsText = params.thirdCreditsText = nullptr;
    params.bandColor = RGB(162, 162, 162);
    params.gradientTopColor = RGB(250, 131, 58);
    params.gradientBottomColor = RGB(252, 179, 135);
    params.namesList = u"Ann Avery";
    SetCreditsKindForTests(7);
    HWND w = Open();
    Tick(w, 5);
    while (State(w).phase == 1)
        Tick(w);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(State(w).centreX, static_cast<int>(client.right / 2)) << "the glide rests at the middle";
    EXPECT_EQ(State(w).phase, 2);
    SavePng(RenderWindow(w), uitest::PngPath("credits-glide"));
}

} // namespace about_box_test
