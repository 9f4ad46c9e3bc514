// The categories, calendar, details, burn basket and online pages.
#include "OptionsDialogSupport.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BurnBasketOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/OnlineOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsOnlineDlg.h"
#include "Products/Lumio/app/OptionsTreePages.h"
#include "Products/Lumio/app/TreeOptions.h"

namespace tree_pages_test {

namespace
{
using namespace optionstest;

class ColumnPicker : public IPropertyPickers
{
public:
    INT_PTR PickPreviewFields(IDataManager*, CWnd*, const std::vector<int32_t>&, const std::vector<int32_t>&,
                              std::vector<int32_t>&) override
    {
        return IDCANCEL;
    }
    INT_PTR PickCustomProperties(IDataManager*, LockedRefCountPtr<CGenericOptions>) override { return IDCANCEL; }
    INT_PTR PickTileFields(IDataManager*, LockedRefCountPtr<CFileListOptions>, int) override { return IDCANCEL; }
    INT_PTR PickColumns(IDataManager*, LockedRefCountPtr<CFileListOptions> group) override
    {
        gotGroup = group.Get() != nullptr;
        return answer;
    }
    INT_PTR answer = IDOK;
    bool gotGroup = false;
};

class TreePages : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        SetFeatureAvailable(36, 1);
        SetFeatureAvailable(0, 1);
        SetFeatureAvailable(COptionsBurnBasketDlg::kWelcomeFeature, 1);
        SetPropertyPickers(&pickers);
    }
    void TearDown() override
    {
        SetPropertyPickers(nullptr);
        SetShelfDiscIdMode(1);
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(UINT pageId, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script, COptions* given = nullptr)
    {
        COptions own(kProductKeyPath);
        COptions* store = given ? given : &own;
        ScriptedOptionsDlg dialog(store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(pageId)); });
        dialog.onlyPages = {pageId};
        dialog.SetStartPage(int(pageId));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        pickerChanged = dialog.GetPickerChangeFlag();
        if (!given)
            store->SaveAll();
        return result;
    }
    static void Click(CWnd* page, int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static bool Checked(CWnd* page, int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)); }
    std::string Value(const char* name) const { return Find(kProductKeyPath, name).hex; }

    ColumnPicker pickers;
    DWORD changeFlags = 0;
    int pickerChanged = 0;
};

TEST_F(TreePages, categoriesKeepTheTipTickWhileEasySelectIsOffAndDefaultsLeaveIconsOff)
{
    using C = COptionsCategoriesDlg;
    EXPECT_EQ(Run(C::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  Click(page, C::kEasySelect, false);
                  EXPECT_FALSE(Enabled(page, C::kEasySelectTooltip));
                  EXPECT_TRUE(Checked(page, C::kEasySelectTooltip));
                  page->CheckDlgButton(C::kEasySelectTooltip, BST_UNCHECKED);
                  d.SavePicture("options-categories");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_CATEGORIES));
    EXPECT_EQ(Value("ShowCategoryTreeEasySelect"), DwordHex(0));
    EXPECT_EQ(Value("EnableCategoryTreeEasySelectTooltip"), DwordHex(0));

    EXPECT_EQ(Find(kProductKeyPath, "CategoryShowIcons").hex, DwordHex(1)) << "the group's own default";
    EXPECT_EQ(Run(C::IDD, [&](ScriptedOptionsDlg& d, CWnd*) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("CategoryShowIcons"), DwordHex(0));
    EXPECT_EQ(Value("ShowCategoryTreeEasySelect"), DwordHex(1));
}

TEST_F(TreePages, calendarKeepsAForeignDateFieldAndWritesThePickedOne)
{
    using K = COptionsCalendarDlg;
    {
        COptions writer(kProductKeyPath);
        writer.GetCalendarViewOptions().Get()->groupName = 5;
        writer.GetCalendarViewOptions().Get()->tagName = 99;
        writer.SaveAll();
    }
    EXPECT_EQ(Run(K::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  for (const auto& field : K::kDateFields)
                      EXPECT_FALSE(Checked(page, field.control)) << field.control;
                  EXPECT_EQ(int(page->SendDlgItemMessage(K::kStartOfWeek, CB_GETCOUNT)), 7);
                  d.SavePicture("options-calendar");
                  d.Command(IDOK);
              }),
              IDCANCEL);
    EXPECT_EQ(Value("CalendarGroupName"), DwordHex(5));
    EXPECT_EQ(Value("CalendarTagName"), DwordHex(99));

    EXPECT_EQ(Run(K::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, K::kDateTaken, true);
                  Click(page, K::kUseFilters, true);
                  page->CheckDlgButton(K::kClock12, BST_UNCHECKED);
                  page->CheckDlgButton(K::kClock24, BST_CHECKED);
                  page->SendDlgItemMessage(K::kStartOfWeek, CB_SETCURSEL, 1);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(K::kStartOfWeek, CBN_SELENDOK),
                                    LPARAM(::GetDlgItem(page->m_hWnd, K::kStartOfWeek)));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_CALENDAR));
    EXPECT_EQ(Value("CalendarGroupName"), DwordHex(2));
    EXPECT_EQ(Value("CalendarTagName"), DwordHex(18));
    EXPECT_EQ(Value("CalendarUseFileListFilters"), DwordHex(1));
    EXPECT_EQ(Value("CalendarUse24HourClock"), DwordHex(1));
    EXPECT_EQ(Value("CalendarStartOfWeek"), DwordHex(1));
}

TEST_F(TreePages, detailsWriteTheirBoxesAndTheColumnPickerRaisesThePickerFlag)
{
    using D = COptionsDetailsDlg;
    EXPECT_EQ(Run(D::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, D::kShowGrid, true);
                  Click(page, D::kFullRowSelect, false);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(D::kColumns, BN_CLICKED), 0);
                  d.Command(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(pickers.gotGroup);
    EXPECT_EQ(pickerChanged, 1) << "announced although the dialog was cancelled";

    EXPECT_EQ(Run(D::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, D::kShowGrid, true);
                  Click(page, D::kFullRowSelect, false);
                  d.SavePicture("options-details");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_DETAILS));
    COptions reader(kProductKeyPath);
    EXPECT_EQ(reader.GetFileListOptions().Get()->showGrid, 1);
    EXPECT_EQ(reader.GetFileListOptions().Get()->fullRowSelect, 0);
}

TEST_F(TreePages, burnBasketHandsTheModeOnAndItsDefaultsWarnTheViewerAtOnce)
{
    using B = COptionsBurnBasketDlg;
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_TRUE(Checked(page, B::kFirstMode + 1));
                  page->CheckDlgButton(B::kFirstMode + 1, BST_UNCHECKED);
                  page->CheckDlgButton(B::kFirstMode + 2, BST_CHECKED);
                  page->SetDlgItemText(B::kTempFolder, u"/tmp/burn here");
                  d.SavePicture("options-burn-basket");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_BURN_BASKET));
    EXPECT_EQ(GetShelfDiscIdMode(), 2);
    COptions reader(kProductKeyPath);
    EXPECT_EQ(reader.GetBurnBasketOptions().Get()->shelfDiscIdMode, 2);
    EXPECT_EQ(reader.GetBurnBasketOptions().Get()->tempFolder, CString(u"/tmp/burn here"));

    COptions store(kProductKeyPath);
    store.GetBurnBasketOptions().Get()->viewerWarning = 0;
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd*) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDCANCEL);
              }, &store),
              IDCANCEL);
    EXPECT_EQ(store.GetBurnBasketOptions().Get()->viewerWarning, 1);

    SetFeatureAvailable(B::kWelcomeFeature, 0);
    Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        for (int id : {B::kWelcomeLabel, B::kShowWelcome, B::kTempLabel, B::kTempFolder, B::kBrowse})
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, id))) << id;
        d.Command(IDCANCEL);
    });
}

TEST_F(TreePages, onlinePageHandsNewLimitsToTheTransfersAndItsDefaultsResetTheGroup)
{
    using O = COptionsLumioOnlineDlg;
    COptions store(kProductKeyPath);
    std::vector<std::pair<int32_t, int32_t>> limits;
    store.GetOnlineOptions().Get()->SetTransferLimitSink([&](int32_t up, int32_t down) { limits.push_back({up, down}); });
    store.GetOnlineOptions().Get()->ratingConversion = 2;
    EXPECT_EQ(Run(O::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_EQ(int(page->SendDlgItemMessage(O::kUploads, CB_GETCOUNT)), 10);
                  EXPECT_EQ(Selection(page, O::kUploads), 2);
                  EXPECT_FALSE(Checked(page, O::kRatingsKept));
                  EXPECT_FALSE(Checked(page, O::kRatingsConverted));
                  Select(page, O::kUploads, 4);
                  page->SetDlgItemText(O::kTempFolder, u"/typed/over");
                  d.SavePicture("options-online");
                  d.Command(IDOK);
              }, &store),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_ONLINE));
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0], (std::pair<int32_t, int32_t>{5, 3}));
    EXPECT_EQ(store.GetOnlineOptions().Get()->uploadsCnt, 5);
    EXPECT_EQ(store.GetOnlineOptions().Get()->ratingConversion, 1) << "neither radio: converted";
    EXPECT_NE(store.GetOnlineOptions().Get()->tempFolder, CString(u"/typed/over")) << "typing has no effect";

    limits.clear();
    store.GetOnlineOptions().Get()->pauseTransfersOnShutdown = 1;
    EXPECT_EQ(Run(O::IDD, [&](ScriptedOptionsDlg& d, CWnd*) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDCANCEL);
              }, &store),
              IDCANCEL);
    EXPECT_EQ(store.GetOnlineOptions().Get()->uploadsCnt, 3);
    EXPECT_EQ(store.GetOnlineOptions().Get()->pauseTransfersOnShutdown, 0);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0], (std::pair<int32_t, int32_t>{3, 3}));
}
} // namespace

} // namespace tree_pages_test
