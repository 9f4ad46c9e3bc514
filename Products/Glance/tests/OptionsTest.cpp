// The quick viewer's options: loading and saving the record, the numbers the
// user types in their locale, and the options dialog run modally.
#include "GlanceTestSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/ThemeColors.h"
#include "Products/Glance/Win.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace options_test {

using namespace glancetest;

namespace
{
const WCHAR kSettings[] = u"SOFTWARE\\Vor Systems\\Lumio\\120\\Glance\\10";
const WCHAR kProduct[] = u"SOFTWARE\\Vor Systems\\Lumio\\120";

void Write(const WCHAR* key, const WCHAR* name, DWORD type, const void* data, DWORD size)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}

// Type and size of a stored value; size 0 when missing.
std::pair<DWORD, DWORD> Stored(const WCHAR* key, const WCHAR* name)
{
    HKEY k = nullptr;
    DWORD type = 0, size = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) == ERROR_SUCCESS)
    {
        if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            size = 0;
        RegCloseKey(k);
    }
    return {type, size};
}

class Options : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Vor Systems\\Lumio");
        options.SetDefaults();
    }
    void TearDown() override { options.SetDefaults(); }
    CGlanceOptions& options = GetGlanceOptions();
};

class Locale : public ::testing::Test
{
protected:
    void Use(const char* name)
    {
        ::setenv("LC_ALL", name, 1);
        ReloadUserRegionalSettings();
    }
    void SetUp() override
    {
        const char* old = std::getenv("LC_ALL");
        had = old != nullptr;
        saved = old ? old : "";
    }
    void TearDown() override
    {
        if (had)
            ::setenv("LC_ALL", saved.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        ReloadUserRegionalSettings();
    }
    bool had = false;
    std::string saved;
};
} // namespace

TEST_F(Options, loadTakesOnlyValuesOfTheirFieldsSizeAndKeepsTheChoiceOfFitOrActual)
{
    struct Case
    {
        const char* what;
        std::function<void()> store;
        std::function<void(const CGlanceOptions&)> check;
    } cases[] = {
        {"fit and actual both off", [] {
             DWORD zero = 0;
             Write(kSettings, u"AutoFitWindow", REG_BINARY, &zero, 4);
             Write(kSettings, u"ActualSize", REG_BINARY, &zero, 4);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.AutoFitWindow, 1u); EXPECT_EQ(o.ActualSize, 0u); }},
        {"fit and actual both on", [] {
             DWORD one = 1;
             Write(kSettings, u"AutoFitWindow", REG_BINARY, &one, 4);
             Write(kSettings, u"ActualSize", REG_BINARY, &one, 4);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.AutoFitWindow, 1u); EXPECT_EQ(o.ActualSize, 0u); }},
        {"actual size", [] {
             DWORD zero = 0, one = 1;
             Write(kSettings, u"AutoFitWindow", REG_BINARY, &zero, 4);
             Write(kSettings, u"ActualSize", REG_BINARY, &one, 4);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.AutoFitWindow, 0u); EXPECT_EQ(o.ActualSize, 1u); }},
        {"a value shorter than its field", [] {
             WORD two = 0x0202;
             Write(kSettings, u"ViewWndWidth", REG_BINARY, &two, 2);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.ViewWndWidth, 640); }},
        {"a value longer than its field", [] {
             ULONGLONG eight = 0x0101010101010101ull;
             Write(kSettings, u"CustomColor", REG_BINARY, &eight, 8);
             Write(kSettings, u"DisableAnim", REG_BINARY, &eight, 2);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.CustomColor, 0u); EXPECT_EQ(o.DisableAnim, 0); }},
        {"fields of their size", [] {
             DWORD colour = RGB(1, 2, 3), width = 1234;
             BYTE anim = 1;
             double gamma = 2.5;
             Write(kSettings, u"CustomColor", REG_BINARY, &colour, 4);
             Write(kSettings, u"ViewWndWidth", REG_BINARY, &width, 4);
             Write(kSettings, u"DisableAnim", REG_BINARY, &anim, 1);
             Write(kSettings, u"GammaFactor", REG_BINARY, &gamma, 8);
         },
         [](const CGlanceOptions& o) {
             EXPECT_EQ(o.CustomColor, RGB(1, 2, 3));
             EXPECT_EQ(o.ViewWndWidth, 1234);
             EXPECT_EQ(o.DisableAnim, 1);
             EXPECT_EQ(o.GammaFactor, 2.5);
         }},
        {"gamma not a number", [] {
             double gamma = std::numeric_limits<double>::quiet_NaN();
             Write(kSettings, u"GammaFactor", REG_BINARY, &gamma, 8);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.GammaFactor, 1.2); }},
        {"gamma out of range", [] {
             double gamma = 30;
             Write(kSettings, u"GammaFactor", REG_BINARY, &gamma, 8);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.GammaFactor, 1.2); }},
        {"gamma infinite", [] {
             double gamma = std::numeric_limits<double>::infinity();
             Write(kSettings, u"GammaFactor", REG_BINARY, &gamma, 8);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.GammaFactor, 1.2); }},
        {"the product key's switches", [] {
             DWORD zero = 0;
             Write(kSettings, u"FullScreen", REG_BINARY, &zero, 4);
             Write(kProduct, u"UseGlance", REG_DWORD, &zero, 4);
             Write(kProduct, u"VerifyFileAssocs", REG_DWORD, &zero, 4);
         },
         [](const CGlanceOptions& o) { EXPECT_EQ(o.UseGlance, 0u); EXPECT_EQ(o.VerifyFileAssocs, 0u); }},
    };
    for (const auto& c : cases)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Vor Systems\\Lumio");
        options.SetDefaults();
        c.store();
        EXPECT_EQ(options.Load(kSettings), 1) << c.what;
        c.check(options);
    }
}

TEST_F(Options, aFirstRunWritesEveryValueWithItsDefault)
{
    DWORD zero = 0;
    Write(kProduct, u"VerifyFileAssocs", REG_DWORD, &zero, 4);
    EXPECT_EQ(options.Load(kSettings), 0) << "no settings key yet";
    EXPECT_EQ(options.VerifyFileAssocs, 1u) << "the product key is not read then";
    EXPECT_EQ(options.LoadConvertOptions(kSettings), 0);
    EXPECT_EQ(options.Save(kSettings), 1);
    EXPECT_EQ(options.SaveConvertOptions(kSettings), 1);
    struct Case
    {
        const WCHAR* key;
        const WCHAR* name;
        DWORD type, size;
    } cases[] = {
        {kSettings, u"AutoFitWindow", REG_BINARY, 4}, {kSettings, u"GammaEnable", REG_BINARY, 1},
        {kSettings, u"GammaFactor", REG_BINARY, 8},   {kSettings, u"DisableAnim", REG_BINARY, 1},
        {kSettings, u"ViewWndHeight", REG_BINARY, 4}, {kSettings, u"CustomColor", REG_BINARY, 4},
        {kSettings, u"ConvertOptions", REG_BINARY, 28}, {kProduct, u"UseGlance", REG_DWORD, 4},
        {kProduct, u"VerifyFileAssocs", REG_DWORD, 4}, {kSettings, u"DitherMode8", 0, 0}, // not stored
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stored(c.key, c.name), (std::pair<DWORD, DWORD>{c.type, c.size})) << N(c.name);
    options.SetDefaults();
    options.GammaFactor = 0.5;
    options.CustomColor = RGB(9, 8, 7);
    options.Convert.values[6] = 42;
    options.Save(kSettings);
    options.SaveConvertOptions(kSettings);
    options.SetDefaults();
    options.Convert = ConvertOptions{};
    ASSERT_EQ(options.Load(kSettings), 1);
    ASSERT_EQ(options.LoadConvertOptions(kSettings), 1);
    EXPECT_EQ(options.GammaFactor, 0.5);
    EXPECT_EQ(options.CustomColor, RGB(9, 8, 7));
    EXPECT_EQ(options.VerifyFileAssocs, 1u) << "the default written over the 0";
    EXPECT_EQ(options.Convert.values[6], 42);
}

TEST_F(Options, theBackgroundIsTheThemesOrTheUsersColour)
{
    EXPECT_EQ(options.GetBackgroundColour(), GetThemeColors()->GetBarColor(0));
    EXPECT_EQ(options.GetBackgroundColour(), GetSysColor(COLOR_WINDOW));
    options.DefaultBkClr = 0;
    options.CustomColor = RGB(12, 34, 56);
    EXPECT_EQ(options.GetBackgroundColour(), RGB(12, 34, 56));
}

TEST_F(Locale, numbersAreReadWithTheUsersDecimalSeparator)
{
    struct Case
    {
        const char16_t* text;
        bool us, usOk;
        double usValue;
        bool deOk;
        double deValue;
    } cases[] = {
        {u"1.5", true, true, 1.5, false, 0},  {u"1,5", true, false, 0, true, 1.5},
        {u"0,5", true, false, 0, true, 0.5},  {u",5", true, false, 0, true, 0.5},
        {u"5,", true, false, 0, true, 5},     {u",", true, false, 0, true, 0},
        {u".", true, true, 0, false, 0},      {u"12", true, true, 12, true, 12},
        {u"", true, false, 0, false, 0},      {u"-1", true, false, 0, false, 0},
        {u" 1", true, false, 0, false, 0},    {u"1e3", true, false, 0, false, 0},
        {u"1.2.3", true, false, 0, false, 0}, {u"1,2,3", true, false, 0, false, 0},
        {u"3.00", true, true, 3, false, 0},   {u"0,10", true, false, 0, true, 0.1},
    };
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"})
    {
        Use(locale);
        const bool german = locale[0] == 'd';
        for (const auto& c : cases)
        {
            double value = -1;
            const bool ok = ParseLocaleNumber(c.text, &value);
            EXPECT_EQ(ok, german ? c.deOk : c.usOk) << locale << " '" << N(c.text) << "'";
            EXPECT_DOUBLE_EQ(value, ok ? (german ? c.deValue : c.usValue) : 0) << locale << " '" << N(c.text) << "'";
        }
    }
    double value = 7;
    EXPECT_FALSE(ParseLocaleNumber(nullptr, &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(IsAllDigits(u"0123456789", 10));
    EXPECT_TRUE(IsAllDigits(u"x", 0));
    EXPECT_FALSE(IsAllDigits(u"12a", 3));
    EXPECT_TRUE(IsAllDigits(u"12a", 2));
}

// ---- the dialog ------------------------------------------------------------------------------------------------

namespace
{
HWND g_dialog = nullptr;
HHOOK g_hook = nullptr;
LRESULT WatchDialog(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !g_dialog)
    {
        WCHAR cls[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 16);
        if (std::u16string(cls) == WC_DIALOG)
            g_dialog = reinterpret_cast<HWND>(wParam);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Steps run from a thread timer inside the dialog's own loop, one per tick.
std::vector<std::function<void(HWND)>> g_steps;
std::size_t g_next = 0;
void RunStep(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_dialog || !IsWindow(g_dialog) || !IsWindowVisible(g_dialog))
        return;
    if (g_next < g_steps.size())
        g_steps[g_next++](g_dialog);
    if (g_next >= g_steps.size())
        KillTimer(nullptr, id);
}

std::u16string Text(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

int Spin(HWND dialog) { return static_cast<short>(LOWORD(SendDlgItemMessageW(dialog, IDC_OPT_GAMMA_SPIN, UDM_GETPOS, 0, 0))); }

void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class Owner : public CWin
{
public:
    Owner() { CreateEx(0, u"GlanceOptionsOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 560, nullptr, nullptr, nullptr); }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == GLM_APPLYOPTIONS)
            ++applied;
        return CWin::WndProc(window, msg, wParam, lParam);
    }
    int applied = 0;
};

class OptionsDialog : public Options
{
protected:
    void SetUp() override
    {
        Options::SetUp();
        g_dialog = nullptr;
        g_steps.clear();
        g_next = 0;
        g_hook = SetWindowsHookExW(WH_CBT, WatchDialog, nullptr, 0);
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        ReloadUserRegionalSettings();
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(g_hook);
        ::unsetenv("LC_ALL");
        ReloadUserRegionalSettings();
        Options::TearDown();
    }
    void Run(std::vector<std::function<void(HWND)>> steps)
    {
        g_steps = std::move(steps);
        g_next = 0;
        SetTimer(nullptr, 0, 1, RunStep);
        EXPECT_EQ(options.ShowOptionsDialog(owner.GetHwnd()), 1);
        EXPECT_FALSE(options.IsDialogOpen());
        win::test::PumpUntilIdle();
    }
    CApp app{nullptr};
    Owner owner;
};
} // namespace

TEST_F(OptionsDialog, opensWithTheRecordAndIsLookedAt)
{
    options.FullScreen = 1;
    options.GammaEnable = 1;
    options.GammaFactor = 1.2;
    options.DefaultBkClr = 0;
    options.CustomColor = RGB(40, 120, 200);
    bool windowFlagEnabled = true, toolbarsEnabled = true, listsEnabled = true, gammaEditEnabled = false;
    std::u16string gammaText;
    int spin = 0;
    UINT fit = 0, custom = 0;
    win::test::Image picture;
    Run({[&](HWND d) {
        windowFlagEnabled = IsWindowEnabled(GetDlgItem(d, IDC_OPT_WINDOW_FLAG));
        toolbarsEnabled = IsWindowEnabled(GetDlgItem(d, IDC_OPT_TOOLBARS));
        listsEnabled = IsWindowEnabled(GetDlgItem(d, IDC_OPT_DITHER)) || IsWindowEnabled(GetDlgItem(d, IDC_OPT_DITHER2));
        gammaEditEnabled = IsWindowEnabled(GetDlgItem(d, IDC_OPT_GAMMA_TEXT));
        gammaText = Text(d, IDC_OPT_GAMMA_TEXT);
        spin = Spin(d);
        fit = IsDlgButtonChecked(d, IDC_OPT_FIT);
        custom = IsDlgButtonChecked(d, IDC_OPT_CUSTOM_COLOUR);
        picture = win::test::RenderWindow(d);
        win::test::SavePng(picture, std::string(LUMIO_BINARY_DIR) + "/glance-options-dialog.png");
        Click(d, IDCANCEL);
    }});
    EXPECT_FALSE(windowFlagEnabled) << "full screen greys the window's own choices";
    EXPECT_FALSE(toolbarsEnabled);
    EXPECT_FALSE(listsEnabled) << "dithering is for screens of 8 and 16 bits";
    EXPECT_TRUE(gammaEditEnabled);
    EXPECT_EQ(N(gammaText), "1.20");
    EXPECT_EQ(spin, 120);
    EXPECT_EQ(fit, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(custom, static_cast<UINT>(BST_CHECKED));
    ASSERT_GT(picture.width, 0);
    // The colour sample shows the custom colour inside its black frame.
    HWND none = nullptr;
    (void)none;
    bool sampleSeen = false;
    for (int y = 0; y < picture.height && !sampleSeen; ++y)
        for (int x = 0; x < picture.width && !sampleSeen; ++x)
            sampleSeen = picture.At(x, y) == RGB(40, 120, 200);
    EXPECT_TRUE(sampleSeen);
    EXPECT_EQ(owner.applied, 0) << "Cancel applies nothing";
}

TEST_F(OptionsDialog, truncatesTheGammaItShows)
{
    struct Case
    {
        double gamma;
        const char* text;
        int spin;
    } cases[] = {{1.15, "1.14", 114}, {0.29, "0.28", 28}, {3.0, "3.00", 300}, {0.1, "0.10", 10}};
    for (const auto& c : cases)
    {
        options.GammaEnable = 1;
        options.GammaFactor = c.gamma;
        std::u16string text;
        int spin = 0;
        g_dialog = nullptr;
        Run({[&](HWND d) {
            text = Text(d, IDC_OPT_GAMMA_TEXT);
            spin = Spin(d);
            Click(d, IDOK);
        }});
        EXPECT_EQ(N(text), c.text) << c.gamma;
        EXPECT_EQ(spin, c.spin) << c.gamma;
        EXPECT_DOUBLE_EQ(options.GammaFactor, std::stod(c.text)) << "OK without a change stores the shown value";
    }
}

TEST_F(OptionsDialog, correctsAGammaOutOfRangeAndStaysOpenUntilItFits)
{
    options.GammaEnable = 0;
    std::vector<std::u16string> texts;
    std::vector<int> spins;
    std::vector<bool> open;
    auto look = [&](HWND d) {
        texts.push_back(Text(d, IDC_OPT_GAMMA_TEXT));
        spins.push_back(Spin(d));
        open.push_back(IsWindow(d) && IsWindowVisible(d));
    };
    Run({
        [&](HWND d) {
            CheckDlgButton(d, IDC_OPT_GAMMA, BST_CHECKED);
            Click(d, IDC_OPT_GAMMA);
            CheckDlgButton(d, IDC_OPT_NO_ANIMATION, BST_CHECKED);
            SetDlgItemTextW(d, IDC_OPT_GAMMA_TEXT, u"0.05");
            Click(d, IDOK);
        },
        look,
        [&](HWND d) {
            SetDlgItemTextW(d, IDC_OPT_GAMMA_TEXT, u"3.5");
            Click(d, IDOK);
        },
        look,
        [&](HWND d) {
            SetDlgItemTextW(d, IDC_OPT_GAMMA_TEXT, u"");
            Click(d, IDOK);
        },
        look,
        [&](HWND d) {
            SetDlgItemTextW(d, IDC_OPT_GAMMA_TEXT, u"1,5"); // not a number here: the keystroke is undone
            texts.push_back(Text(d, IDC_OPT_GAMMA_TEXT));
            SetDlgItemTextW(d, IDC_OPT_GAMMA_TEXT, u"3");
            Click(d, IDOK);
        },
    });
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(N(texts[0]), "0.10");
    EXPECT_EQ(spins[0], 10);
    EXPECT_EQ(N(texts[1]), "3.00");
    EXPECT_EQ(spins[1], 300);
    EXPECT_EQ(N(texts[2]), "") << "an empty text is allowed while typing";
    EXPECT_EQ(spins[2], 10);
    EXPECT_EQ(N(texts[3]), "") << "the rejected text gave way to the last valid one";
    EXPECT_TRUE(open[0] && open[1] && open[2]);
    EXPECT_EQ(options.GammaFactor, 3.0);
    EXPECT_EQ(options.GammaEnable, 1);
    EXPECT_EQ(options.DisableAnim, 1);
    EXPECT_EQ(owner.applied, 1);
}

TEST_F(OptionsDialog, aChosenColourStaysAfterCancelAndHelpOpensItsTopic)
{
    auto previous = win::SetCommonDialogAnswerer([](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        EXPECT_EQ(r.kind, win::CommonDialogKind::Color);
        EXPECT_EQ(r.color, 0u) << "the colour dialog starts at black";
        a.color = RGB(250, 128, 0);
        return true;
    });
    static std::vector<std::pair<std::u16string, DWORD_PTR>> help;
    help.clear();
    auto oldHelp = win::SetHtmlHelpHandler([](HWND, LPCWSTR file, UINT command, DWORD_PTR data) -> HWND {
        if (command == HH_HELP_CONTEXT)
            help.emplace_back(file, data);
        return nullptr;
    });
    UINT custom = 0, standard = 1;
    int second = 0;
    Run({[&](HWND d) {
        Click(d, IDC_OPT_CHOOSE_COLOUR);
        custom = IsDlgButtonChecked(d, IDC_OPT_CUSTOM_COLOUR);
        standard = IsDlgButtonChecked(d, IDC_OPT_DEFAULT_COLOUR);
        Click(d, IDHELP);
        second = options.ShowOptionsDialog(owner.GetHwnd()); // already open: nothing
        Click(d, IDCANCEL);
    }});
    win::SetCommonDialogAnswerer(previous);
    win::SetHtmlHelpHandler(oldHelp);
    EXPECT_EQ(options.CustomColor, RGB(250, 128, 0));
    EXPECT_EQ(custom, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(standard, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(options.DefaultBkClr, 1u) << "Cancel takes nothing else back";
    EXPECT_EQ(second, 1);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(N(help[0].first), "Lumio12.chm");
    EXPECT_EQ(help[0].second, 11880u);
}

} // namespace options_test
