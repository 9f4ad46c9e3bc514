// The preview, properties-pane and quick search pages.
#include "OptionsDialogSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsPanePages.h"

namespace pane_pages_test {

namespace
{
using namespace optionstest;

// Pickers that choose what the test says.
class FakePickers : public IPropertyPickers
{
public:
    INT_PTR PickPreviewFields(IDataManager*, CWnd*, const std::vector<int32_t>& current,
                              const std::vector<int32_t>& defaults, std::vector<int32_t>& out) override
    {
        seenCurrent = current;
        seenDefaults = defaults;
        out = chosen;
        return answer;
    }
    INT_PTR PickCustomProperties(IDataManager*, LockedRefCountPtr<CGenericOptions> group) override
    {
        gotGroup = group.Get() != nullptr;
        return answer;
    }
    INT_PTR PickTileFields(IDataManager*, LockedRefCountPtr<CFileListOptions>, int) override { return IDCANCEL; }
    INT_PTR PickColumns(IDataManager*, LockedRefCountPtr<CFileListOptions>) override { return IDCANCEL; }
    INT_PTR answer = IDOK;
    std::vector<int32_t> chosen{7, 8};
    std::vector<int32_t> seenCurrent, seenDefaults;
    bool gotGroup = false;
};

class PanePages : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        SetPropertyPickers(&pickers);
    }
    void TearDown() override
    {
        SetPropertyPickers(nullptr);
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(UINT page, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script, COptions* given = nullptr)
    {
        COptions own(kProductKeyPath);
        COptions* store = given ? given : &own;
        ScriptedOptionsDlg dialog(store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(page)); });
        dialog.onlyPages = {page};
        dialog.SetStartPage(int(page));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        pickerChanged = dialog.GetPickerChangeFlag();
        return result;
    }
    void StoreBrowser(const std::function<void(CBrowserOptions&)>& change)
    {
        COptions writer(kProductKeyPath);
        auto group = writer.GetBrowserOptions();
        change(*group.Get());
        group.Get()->Save();
    }
    static void Click(CWnd* page, int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    FakePickers pickers;
    DWORD changeFlags = 0;
    int pickerChanged = 0;
};

TEST_F(PanePages, quickSearchWritesItsThreeBitsOnlyWhenOneChanged)
{
    using Q = COptionsQuickSearchDlg;
    struct Case
    {
        int32_t stored;
        int box; // 0: touch nothing
        int32_t written; // -1: nothing written
    };
    const Case cases[] = {{13, 0, -1}, {13, Q::kTextBox, 9}, {15, Q::kNameBox, 12}, {0, Q::kTagBox, 8}};
    for (const Case& c : cases)
    {
        StoreBrowser([&](CBrowserOptions& o) { o.simpleSearch = c.stored; });
        const INT_PTR result = Run(Q::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->IsDlgButtonChecked(Q::kNameBox) == BST_CHECKED, (c.stored & 1) != 0);
            EXPECT_EQ(page->IsDlgButtonChecked(Q::kTagBox) == BST_CHECKED, (c.stored & 8) != 0);
            if (c.box)
                Click(page, c.box, page->IsDlgButtonChecked(c.box) != BST_CHECKED);
            if (c.stored == 15)
                d.SavePicture("options-quick-search");
            d.Command(IDOK);
        });
        EXPECT_EQ(result, c.written < 0 ? IDCANCEL : IDOK) << c.stored;
        EXPECT_EQ(changeFlags, c.written < 0 ? 0u : DWORD(OCF_BROWSER)) << c.stored;
        EXPECT_EQ(Find(kProductKeyPath, "SimpleSearch").hex, DwordHex(uint32_t(c.written < 0 ? c.stored : c.written)))
            << c.stored;
    }
}

TEST_F(PanePages, previewPageRoundsTheDelayToItsSliderAndWritesMediaAutoPlayToThePlugInsKey)
{
    using P = COptionsNewUIDlg;
    struct Case
    {
        int32_t stored;
        int position;
        int32_t written;
    };
    for (const Case& c : {Case{25, 2, 20}, Case{1500, 99, 990}, Case{30, 3, 30}})
    {
        StoreBrowser([&](CBrowserOptions& o) { o.previewDelay = c.stored; });
        const INT_PTR result = Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(int(page->SendDlgItemMessage(P::kDelay, TBM_GETPOS)), c.position) << c.stored;
            d.Command(IDOK);
        });
        EXPECT_EQ(result, c.written == c.stored ? IDCANCEL : IDOK) << c.stored;
        EXPECT_EQ(Find(kProductKeyPath, "PreviewDelay").hex, DwordHex(uint32_t(c.written))) << c.stored;
    }

    Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        Click(page, P::kAutoPlay, true);
        d.SavePicture("options-preview");
        d.Command(IDOK);
    });
    EXPECT_EQ(changeFlags, DWORD(OCF_USER_INTERFACE));
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\PlugIns\\ID_Clip").GetDWORD(u"MDEAutoPlay", 7),
              1u);

    // Defaults: mode 4, delay 10, media on, placeholder off, auto-play off.
    StoreBrowser([](CBrowserOptions& o) {
        o.previewMode = 1;
        o.previewDelay = 50;
        o.previewMCI = 0;
        o.showPreviewPlaceHolder = 1;
    });
    Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd*) {
        d.Command(COptionsDlg::kDefaultsCommand);
        d.Command(IDOK);
    });
    EXPECT_EQ(Find(kProductKeyPath, "PreviewMode").hex, DwordHex(4));
    EXPECT_EQ(Find(kProductKeyPath, "PreviewDelay").hex, DwordHex(10));
    EXPECT_EQ(Find(kProductKeyPath, "PreviewMCI").hex, DwordHex(1));
    EXPECT_EQ(Find(kProductKeyPath, "ShowPreviewPlaceHolder").hex, DwordHex(0));
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\PlugIns\\ID_Clip").GetDWORD(u"MDEAutoPlay", 7),
              0u);
}

TEST_F(PanePages, previewPageWritesTheInformationPictureAtOnceAndHidesItWithoutItsFeature)
{
    using P = COptionsNewUIDlg;
    SetFeatureAvailable(P::kInfoImageFeature, 1);
    COptions store(kProductKeyPath);
    EXPECT_EQ(Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, P::kInfoLarge)));
                  Click(page, P::kInfoLarge, true);
                  d.Command(IDCANCEL);
              }, &store),
              IDCANCEL);
    EXPECT_EQ(store.GetBrowserOptions().Get()->previewShowInfoImage, 2) << "in memory despite the Cancel";

    // The fields picker: its choice reaches the group at once.
    Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(P::kFields, BN_CLICKED), 0);
        d.Command(IDCANCEL);
    }, &store);
    std::vector<int32_t> tags;
    store.GetBrowserOptions().Get()->GetPreviewPhotoInfo(tags);
    EXPECT_EQ(tags, pickers.chosen);
    EXPECT_EQ(pickers.seenDefaults, CBrowserOptions::DefaultPhotoInfoTags());

    SetFeatureAvailable(P::kInfoImageFeature, 0);
    Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        for (int id : {P::kFields, P::kInfoNone, P::kInfoSmall, P::kInfoLarge, P::kInfoLabel})
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, id))) << id;
        d.Command(IDCANCEL);
    });
}

TEST_F(PanePages, propertyPagePageEnablesItsTitleWithItsSwitchAndRaisesThePickerFlag)
{
    using P = COptionsPropertyPaneDlg;
    SetFeatureAvailable(27, 1);
    EXPECT_EQ(Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, P::kPaneTitle)));
                  page->SetDlgItemText(P::kPaneTitle, u"Mine");
                  Click(page, P::kShowPane, false);
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, P::kPaneTitle)));
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, P::kFields)));
                  d.SavePicture("options-property-pane");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_PROPERTY_PANE));
    EXPECT_EQ(Find(kProductKeyPath, "ShowCustomPropertyPane").hex, DwordHex(0));
    EXPECT_EQ(Find(kProductKeyPath, "PropertyPaneTitle").hex, TextHex(u"Mine")) << "saved though disabled";

    EXPECT_EQ(Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, P::kShowPane, true);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(P::kFields, BN_CLICKED), 0);
                  d.Command(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(pickerChanged, 1);
    EXPECT_TRUE(pickers.gotGroup);
}
} // namespace

} // namespace pane_pages_test
