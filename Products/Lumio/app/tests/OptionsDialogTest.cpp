// The Options dialog: its page tree, start page, last-page memory, OK,
// Cancel and Defaults, and the display dither page, offscreen on a registry
// of each test's own.
#include "OptionsDialogSupport.h"

#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/app/AppServices.h"

#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDisplayDitherDlg.h"

namespace options_dialog_test {

namespace
{
using namespace optionstest;

constexpr UINT kDither = COptionsDisplayDitherDlg::IDD;

// A page that refuses to be left while `refuse` is set, placed under the dither page.
class RefusingPage : public COptionsDlgTemplate
{
public:
    static constexpr UINT kId = 9132;
    static constexpr UINT kTitle = 1016;
    static inline bool refuse = false;
    static inline int refusals = 0;
    explicit RefusingPage(COptions* options) : COptionsDlgTemplate(kId, nullptr, options, kTitle)
    {
        m_lpszTemplateName = MAKEINTRESOURCEW(kDither); // the dither page's controls will do
    }
    void LoadOptions() override {}
    void SaveOptions() override { saved = true; }
    void SetDefaults() override {}
    BOOL ValidateOptions() override
    {
        refusals += refuse;
        return !refuse;
    }
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_PROCESS_MODE; }
    bool saved = false;
};

DWORD StoredDword(const Stored& s)
{
    return s.type == REG_DWORD ? DWORD(std::stoul(s.hex.substr(6, 2) + s.hex.substr(4, 2) + s.hex.substr(2, 2) +
                                                  s.hex.substr(0, 2),
                                              nullptr, 16))
                               : DWORD(-1);
}

class OptionsDialog : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(kColorManagementFeature, 0); // off as the program starts
    }
    static constexpr int kColorManagementFeature = 9;
    void ForgetLastPage()
    {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        {
            RegDeleteValueW(key, u"LastOptionPage");
            RegCloseKey(key);
        }
    }
    // The product key's values but the last-page memory.
    std::vector<Stored> Values() const
    {
        auto values = Dump(kProductKeyPath);
        std::erase_if(values, [](const Stored& s) { return s.name.rfind("LastOptionPage", 0) == 0; });
        return values;
    }
    INT_PTR Run(int fromBrowser, const std::function<void(ScriptedOptionsDlg&)>& script, int startPage = 0,
                std::vector<COptionsDlg::PageEntry> extra = {})
    {
        COptions store(kProductKeyPath);
        store.SaveAll();
        ScriptedOptionsDlg dialog(&store, fromBrowser, script);
        dialog.extraPages = std::move(extra);
        dialog.onlyPages = onlyPages;
        if (startPage)
            dialog.SetStartPage(startPage);
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        return result;
    }
    void StoreDither(int32_t v8, int32_t v16)
    {
        COptions writer(kProductKeyPath);
        auto display = writer.GetDisplayOptions();
        display.Get()->dither8 = display.Get()->dither8PV = display.Get()->dither8TN = v8;
        display.Get()->dither16 = display.Get()->dither16PV = display.Get()->dither16TN = v16;
        display.Get()->Save();
    }
    Stored Value(const char* name) const { return Find(kProductKeyPath, name); }
    DWORD changeFlags = 0;
    // The pages these tests look at; the others have tests of their own.
    std::vector<UINT> onlyPages{kDither, 172};
};

TEST_F(OptionsDialog, offersTheDitherPageOnlyOnScreensOfSixteenBitsOrFewer)
{
    struct Case
    {
        int bits;
        bool dither;
    };
    for (const Case& c : {Case{4, true}, Case{8, true}, Case{15, true}, Case{16, true}, Case{24, false}, Case{32, false}})
    {
        win::test::SetScreenBitsPerPixel(c.bits);
        std::vector<std::pair<UINT, int>> tree;
        Run(1, [&](ScriptedOptionsDlg& d) {
            tree = d.Tree();
            d.Command(IDCANCEL);
        });
        EXPECT_EQ(tree.size(), c.dither ? 1u : 0u) << c.bits;
        if (c.dither)
        {
            EXPECT_EQ(tree[0].first, kDither);
        }
    }
    // The colour-management page follows its feature switch.
    win::test::SetScreenBitsPerPixel(16);
    SetFeatureAvailable(kColorManagementFeature, 1);
    std::vector<std::pair<UINT, int>> tree;
    Run(1, [&](ScriptedOptionsDlg& d) {
        tree = d.Tree();
        d.Command(IDCANCEL);
    });
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[1], (std::pair<UINT, int>{172, 0}));

    win::test::SetScreenBitsPerPixel(32);
    EXPECT_EQ(COptionsDlg::ScreenColorDepth(), 24);
    win::test::SetScreenBitsPerPixel(15);
    EXPECT_EQ(COptionsDlg::ScreenColorDepth(), 16);
}

TEST_F(OptionsDialog, buildsTheTreeOfEveryPageThisBuildHasByItsFeatureSwitches)
{
    onlyPages.clear();
    using Tree = std::vector<std::pair<UINT, int>>;
    struct Case
    {
        bool userInterface, propertyPane, colour;
        Tree pages; // id and depth, depth first
    };
    const Case cases[] = {
        {false,
         false,
         false,
         {{136, 0}, {kDither, 0}, {126, 0}, {10543, 1}, {135, 0}, {124, 1}, {176, 1}, {138, 1}, {151, 0}, {130, 0}, {131, 0},
          {10532, 0}, {125, 0}, {127, 0}, {129, 0}, {128, 1}, {21276, 0}, {21908, 0}}},
        {true,
         true,
         true,
         {{136, 0}, {kDither, 0}, {126, 0}, {10543, 1}, {135, 0}, {124, 1}, {176, 1}, {138, 1}, {134, 0}, {151, 0}, {130, 0},
          {131, 0}, {10532, 0}, {10546, 0}, {125, 0}, {172, 0}, {127, 0}, {129, 0}, {128, 1}, {21276, 0}, {21908, 0}}},
    };
    for (const Case& c : cases)
    {
        SetFeatureAvailable(28, c.userInterface);
        SetFeatureAvailable(27, c.propertyPane);
        SetFeatureAvailable(kColorManagementFeature, c.colour);
        Tree tree;
        Run(1, [&](ScriptedOptionsDlg& d) {
            tree = d.Tree();
            d.Command(IDCANCEL);
        });
        EXPECT_EQ(tree, c.pages);
    }
}

TEST_F(OptionsDialog, opensAtTheBrowserPageFromTheBrowserWhenNothingIsStored)
{
    onlyPages.clear();
    ForgetLastPage();
    UINT selected = 0;
    CString title;
    Run(1, [&](ScriptedOptionsDlg& d) {
        selected = d.GetSelectedPage() ? d.GetSelectedPage()->GetPageId() : 0;
        title = d.TitleText();
        d.Command(IDCANCEL);
    });
    EXPECT_EQ(selected, UINT(COptionsDlg::kBrowserPage));
    EXPECT_EQ(title, LoadAppString(1014));
    EXPECT_EQ(StoredDword(Value("LastOptionPage")), DWORD(COptionsDlg::kBrowserPage));
}

TEST_F(OptionsDialog, opensAtTheGivenTheStoredOrTheFramesPage)
{
    struct Case
    {
        const char* what;
        int fromBrowser;
        int start;      // SetStartPage, 0 for none
        DWORD stored;   // "LastOptionPage", 0 for none
        UINT selected;  // 0: nothing selected
    };
    const Case cases[] = {
        {"given", 1, int(kDither), 0, kDither},
        {"stored", 0, 0, kDither, kDither},
        {"from the browser: its page, not in this build", 1, 0, 0, 0},
        {"from the viewer: its page, not in this build", 0, 0, 0, 0},
        {"the acquire settings' page, which names none", 1, 171, 0, 0},
    };
    for (const Case& c : cases)
    {
        ForgetLastPage();
        if (c.stored)
        {
            HKEY key;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, u"LastOptionPage", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.stored), 4);
            RegCloseKey(key);
        }
        UINT selected = 0;
        CString title;
        Run(c.fromBrowser, [&](ScriptedOptionsDlg& d) {
            selected = d.GetSelectedPage() ? d.GetSelectedPage()->GetPageId() : 0;
            title = d.TitleText();
            EXPECT_EQ(bool(d.FindPage(kDither)->m_hWnd), selected == kDither) << c.what;
            d.Command(IDOK);
        }, c.start);
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(title, selected ? CString(u"Display dithering") : CString()) << c.what;
    }
}

TEST_F(OptionsDialog, remembersTheLastPageOnOkAndCancelButNotOnARefusedOk)
{
    RefusingPage::refuse = false;
    const std::vector<COptionsDlg::PageEntry> refusing = {
        {RefusingPage::kId, RefusingPage::kTitle, 1, [] { return true; }, 101000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* { return new RefusingPage(d.GetOptionsStore()); }}};
    for (int command : {IDOK, IDCANCEL})
    {
        RunCommand("rm -f '" + dir + "/registry.db'");
        win32::CloseRegistryHives();
        Run(1, [&](ScriptedOptionsDlg& d) { d.Command(command); }, int(kDither));
        EXPECT_EQ(StoredDword(Value("LastOptionPage")), kDither) << command;
        EXPECT_EQ(Value("LastOptionPageName").hex, TextHex(u"Display dithering")) << command;
    }

    // A child page that refuses: OK selects it and saves nothing, then Cancel ends.
    RunCommand("rm -f '" + dir + "/registry.db'");
    win32::CloseRegistryHives();
    COptions(kProductKeyPath).SaveAll(); // the product key exists
    Stored afterRefusal;
    UINT selectedAfterRefusal = 0;
    const INT_PTR result = Run(1, [&](ScriptedOptionsDlg& d) {
        ASSERT_TRUE(d.SelectPage(RefusingPage::kId)); // its window now exists
        auto* page = static_cast<RefusingPage*>(d.FindPage(RefusingPage::kId));
        ASSERT_TRUE(d.SelectPage(kDither));
        RefusingPage::refuse = true;
        d.Command(IDOK);
        EXPECT_TRUE(d.m_hWnd != nullptr) << "the dialog stays open";
        selectedAfterRefusal = d.GetSelectedPage()->GetPageId();
        EXPECT_FALSE(page->saved);
        afterRefusal = Find(kProductKeyPath, "LastOptionPage");
        EXPECT_FALSE(d.SelectPage(kDither)) << "the refusing page cannot be left";
        RefusingPage::refuse = false;
        d.Command(IDCANCEL);
    }, int(kDither), refusing);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(selectedAfterRefusal, RefusingPage::kId);
    EXPECT_EQ(afterRefusal.type, -1) << "not written by the refused OK";
    EXPECT_EQ(StoredDword(Value("LastOptionPage")), RefusingPage::kId) << "written by the Cancel";
    EXPECT_GE(RefusingPage::refusals, 2);
}

TEST_F(OptionsDialog, answersCancelForOkWithoutAChangeAndOkWithTheChangeBits)
{
    StoreDither(1, 1);
    const auto before = Values();
    EXPECT_EQ(Run(1, [](ScriptedOptionsDlg& d) { d.Command(IDOK); }, int(kDither)), IDCANCEL);
    EXPECT_EQ(changeFlags, 0u);
    const auto after = Values();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].hex, before[i].hex) << after[i].name;

    EXPECT_EQ(Run(1, [&](ScriptedOptionsDlg& d) {
                  Select(d.GetSelectedPage(), COptionsDisplayDitherDlg::kPreviewCombo, 0);
                  d.Command(IDOK);
              }, int(kDither)),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_DITHER));
    EXPECT_EQ(Value("Dither16PV").hex, DwordHex(0));
    EXPECT_EQ(Value("Dither16").hex, DwordHex(1));
}

TEST_F(OptionsDialog, writesOnlyTheDefaultsThatDifferAndNothingOnCancel)
{
    StoreDither(1, 0);
    // Defaults asked, then Cancel: nothing is written.
    EXPECT_EQ(Run(1, [](ScriptedOptionsDlg& d) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDCANCEL);
              }, int(kDither)),
              IDCANCEL);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, std::u16string(LoadAppString(1047)));
    EXPECT_EQ(asked[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(Value("Dither16").hex, DwordHex(0));

    // Defaults refused at the question: the page keeps its selections.
    answer = IDCANCEL;
    Run(1, [](ScriptedOptionsDlg& d) {
        d.Command(COptionsDlg::kDefaultsCommand);
        EXPECT_EQ(Selection(d.GetSelectedPage(), COptionsDisplayDitherDlg::kViewerCombo), 0);
        d.Command(IDCANCEL);
    }, int(kDither));

    // Defaults then OK, with the page never shown before: the values that differ are written.
    answer = IDOK;
    EXPECT_EQ(Run(0, [](ScriptedOptionsDlg& d) {
                  EXPECT_EQ(d.GetSelectedPage(), nullptr);
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDOK);
              }, 171),
              IDOK);
    for (const char* name : {"Dither16", "Dither16PV", "Dither16TN"})
        EXPECT_EQ(Value(name).hex, DwordHex(1)) << name;
    EXPECT_EQ(changeFlags, DWORD(OCF_DITHER));
}

TEST_F(OptionsDialog, showsAndSavesTheDitherValuesOfTheScreensDepth)
{
    StoreDither(2, 0);
    struct Case
    {
        int bits;
        int counts[3];
        int selected[3];
        bool enabled;
    };
    const Case cases[] = {
        {8, {3, 3, 2}, {1, 1, 1}, true},
        {16, {2, 2, 2}, {0, 0, 0}, true},
        {4, {1, 1, 1}, {0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        win::test::SetScreenBitsPerPixel(c.bits);
        const auto before = Values();
        Run(1, [&](ScriptedOptionsDlg& d) {
            CWnd* page = d.GetSelectedPage();
            for (int i = 0; i < 3; ++i)
            {
                const int combo = COptionsDisplayDitherDlg::kViewerCombo + i;
                EXPECT_EQ(int(page->SendDlgItemMessage(combo, CB_GETCOUNT)), c.counts[i]) << c.bits << " " << i;
                EXPECT_EQ(Selection(page, combo), c.selected[i]) << c.bits << " " << i;
                EXPECT_EQ(bool(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, combo))), c.enabled) << c.bits;
            }
            d.SavePicture("options-dither-" + std::to_string(c.bits));
            d.Command(IDOK);
        }, int(kDither));
        const auto after = Values();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].hex, before[i].hex) << c.bits << " " << after[i].name; // nothing changed, nothing written
    }

    // At 8 bits a thumbnail value without an item shows item 0 and is saved as its value.
    StoreDither(3, 0);
    win::test::SetScreenBitsPerPixel(8);
    EXPECT_EQ(Run(1, [&](ScriptedOptionsDlg& d) {
                  EXPECT_EQ(Selection(d.GetSelectedPage(), COptionsDisplayDitherDlg::kThumbnailCombo), 0);
                  EXPECT_EQ(Selection(d.GetSelectedPage(), COptionsDisplayDitherDlg::kViewerCombo), 2);
                  d.Command(IDOK);
              }, int(kDither)),
              IDOK);
    EXPECT_EQ(Value("Dither8TN").hex, DwordHex(1));
    EXPECT_EQ(Value("Dither8").hex, DwordHex(3));
}

TEST_F(OptionsDialog, writesTheSelectionsAsTheNewDepthsValuesWhenTheScreenChanged)
{
    StoreDither(2, 0);
    win::test::SetScreenBitsPerPixel(8);
    EXPECT_EQ(Run(1, [&](ScriptedOptionsDlg& d) {
                  CWnd* page = d.GetSelectedPage();
                  EXPECT_EQ(Selection(page, COptionsDisplayDitherDlg::kViewerCombo), 1);
                  win::test::SetScreenBitsPerPixel(16);
                  d.Command(IDOK);
              }, int(kDither)),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_DITHER));
    EXPECT_EQ(Value("Dither16").hex, DwordHex(1));   // item 1 at 16 bits
    EXPECT_EQ(Value("Dither16TN").hex, DwordHex(1));
    EXPECT_EQ(Value("Dither8").hex, DwordHex(2));    // the old depth's values stay

    // The changed screen has no dithering at all: only the page counts as changed.
    StoreDither(2, 0);
    win::test::SetScreenBitsPerPixel(8);
    EXPECT_EQ(Run(1, [&](ScriptedOptionsDlg& d) {
                  win::test::SetScreenBitsPerPixel(4);
                  d.Command(IDOK);
              }, int(kDither)),
              IDOK);
    EXPECT_EQ(Value("Dither16").hex, DwordHex(0));
}

TEST_F(OptionsDialog, opensTheHelpTopicOfTheSelectedPage)
{
    static std::vector<DWORD_PTR> topics;
    topics.clear();
    auto previous = win::SetHtmlHelpHandler([](HWND, LPCWSTR, UINT command, DWORD_PTR data) -> HWND {
        if (command == HH_HELP_CONTEXT)
            topics.push_back(data);
        return reinterpret_cast<HWND>(1);
    });
    Run(1, [](ScriptedOptionsDlg& d) {
        d.Command(COptionsDlg::kHelpCommand);
        d.Command(IDCANCEL);
    }, int(kDither));
    win::SetHtmlHelpHandler(previous);
    EXPECT_EQ(topics, std::vector<DWORD_PTR>{101000});
    EXPECT_EQ(COptionsDlg::HelpTopicOf(21908), 114100u);
    EXPECT_EQ(COptionsDlg::HelpTopicOf(171), 101000u);
}
} // namespace

} // namespace options_dialog_test
