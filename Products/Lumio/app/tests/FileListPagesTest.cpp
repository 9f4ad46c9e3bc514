// The file list page, the thumbnail display page and the filters dialog:
// what reaches the groups and the data manager, the enable rules, the
// hidden overlays and the flags the pickers and the filters raise.
#include "OptionsDialogSupport.h"

#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsFileListPages.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

namespace file_list_pages_test {

namespace
{
using namespace optionstest;
using L = COptionsNewFilelistDlg;
using T = COptionsNewThumbnailDisplayDlg;
using F = CFiltersDlg;

class FakeDataManager : public IDataManager
{
public:
    void SetHighQualityThumbnails(int on) override { handed.push_back(on); }
    BOOL GetFolderRoots(std::vector<FolderRoot>&) override { return FALSE; }
    BOOL GetExclusionPaths(int64_t, std::vector<CString>&) override { return FALSE; }
    BOOL GetFolderForRootPath(int64_t, const CString&, Folder&) override { return FALSE; }
    BOOL GetFolder(const CString&, Folder&) override { return FALSE; }
    std::vector<Folder> CollectDefaultExcludedFolders() override { return {}; }
    std::vector<int> handed;
};

class TilePicker : public IPropertyPickers
{
public:
    INT_PTR PickPreviewFields(IDataManager*, CWnd*, const std::vector<int32_t>&, const std::vector<int32_t>&,
                              std::vector<int32_t>&) override
    {
        return IDCANCEL;
    }
    INT_PTR PickCustomProperties(IDataManager*, LockedRefCountPtr<CGenericOptions>) override { return IDCANCEL; }
    INT_PTR PickColumns(IDataManager*, LockedRefCountPtr<CFileListOptions>) override { return IDCANCEL; }
    INT_PTR PickTileFields(IDataManager* context, LockedRefCountPtr<CFileListOptions> group, int mode) override
    {
        modes.push_back(mode);
        contexts.push_back(context);
        gotGroup = group.Get() != nullptr;
        return answer;
    }
    INT_PTR answer = IDOK;
    std::vector<int> modes;
    std::vector<IDataManager*> contexts;
    bool gotGroup = false;
};

// A frame whose data manager is the fake.
class FakeFrame : public options_frame::IBrowser
{
public:
    explicit FakeFrame(IDataManager* manager) : manager(manager) {}
    CWnd* GetMainWnd() override { return nullptr; }
    IDataManager* GetDataManager() override { return manager; }
    IDataManager* manager;
};

class FramedOptionsDlg : public ScriptedOptionsDlg
{
public:
    FramedOptionsDlg(options_frame::IBrowser* frame, COptions* options, std::function<void(ScriptedOptionsDlg&)> script)
        : ScriptedOptionsDlg(options, 1, std::move(script))
    {
        m_browser = frame;
        m_dataManager = frame->GetDataManager();
    }
};

class FileListPages : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        for (int feature : {T::kAudioFeature, T::kDevelopedFeature, T::kEditedFeature})
            SetFeatureAvailable(feature, 1);
        SetPropertyPickers(&pickers);
    }
    void TearDown() override
    {
        SetPropertyPickers(nullptr);
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(UINT pageId, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script, COptions* given = nullptr)
    {
        COptions own(kProductKeyPath);
        COptions* store = given ? given : &own;
        FramedOptionsDlg dialog(&frame, store, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(pageId)); });
        dialog.onlyPages = {pageId};
        dialog.SetStartPage(int(pageId));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        pickerChanged = dialog.GetPickerChangeFlag();
        filterChanged = dialog.GetFilterChangeFlag();
        if (!given)
            store->SaveAll();
        return result;
    }
    static void Click(HWND window, int id, bool check)
    {
        ::CheckDlgButton(window, id, check ? BST_CHECKED : BST_UNCHECKED);
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(window, id)));
    }
    static void Click(CWnd* page, int id, bool check) { Click(page->m_hWnd, id, check); }
    static void Press(CWnd* page, int id)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static bool Checked(HWND window, int id) { return ::IsDlgButtonChecked(window, id) == BST_CHECKED; }
    static bool Checked(CWnd* page, int id) { return Checked(page->m_hWnd, id); }
    static bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)); }
    static bool Enabled(CWnd* page, int id) { return Enabled(page->m_hWnd, id); }
    static bool Visible(CWnd* page, int id) { return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, id)); }

    FakeDataManager manager;
    FakeFrame frame{&manager};
    TilePicker pickers;
    DWORD changeFlags = 0;
    int pickerChanged = 0;
    int filterChanged = 0;
};

TEST_F(FileListPages, embeddedThumbnailsOffDisablesHighQualityKeepsItAndAddsTheThumbnailBit)
{
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_TRUE(Checked(page, L::kUseEmbedded));
                  EXPECT_TRUE(Enabled(page, L::kHighQuality));
                  EXPECT_TRUE(Checked(page, L::kHighlightFirst + 2)) << "the stored style's radio";
                  EXPECT_FALSE(Enabled(page, L::kTipFields)) << "text tips are off";
                  Click(page, L::kUseEmbedded, false);
                  EXPECT_FALSE(Enabled(page, L::kHighQuality));
                  EXPECT_TRUE(Checked(page, L::kHighQuality)) << "its tick stays";
                  d.SavePicture("options-file-list");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_FILE_LIST | OCF_FILE_LIST_FILTERS));
    EXPECT_TRUE(manager.handed.empty()) << "high quality did not change";
    COptions reader(kProductKeyPath);
    EXPECT_EQ(reader.GetFileListOptions().Get()->useEmbeddedThumbnails, 0);
    EXPECT_EQ(reader.GetFileListOptions().Get()->generateHighQualityThumb, 1);
}

TEST_F(FileListPages, highQualityAloneReachesTheGroupAndTheDataManagerWithoutTheThumbnailBit)
{
    COptions store(kProductKeyPath);
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, L::kHighQuality, false);
                  d.Command(IDOK);
              }, &store),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_FILE_LIST));
    EXPECT_EQ(manager.handed, std::vector<int>{0});
    EXPECT_EQ(store.GetFileListOptions().Get()->generateHighQualityThumb, 0);
    EXPECT_EQ(store.GetFileListOptions().Get()->useEmbeddedThumbnails, 1);
}

TEST_F(FileListPages, eachBoxReachesItsOwnGroupAndNothingChangedIsCancel)
{
    // Every value off its page default, then Defaults and OK puts each back.
    COptions store(kProductKeyPath);
    {
        auto* list = store.GetFileListOptions().Get();
        list->groupArchives = 1;
        list->highlightStyle = 0;
        list->autoSelectNewFiles = 0;
        list->showInfoTips = 0;
        list->showPopupsWithShift = 1;
        list->rememberFolderSort = 0;
        list->useAnimations = 0;
        list->autoHideInfoTips = 1;
        list->showTextInfoTips = 1;
        list->showTipThumbs = 0;
        store.GetThumbnailOptions().Get()->showThumbOnFolder = 0;
        store.GetGenericOptions().Get()->showShellContextAsDefault = 1;
        store.GetBrowserOptions().Get()->hotTracking = 0;
    }
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_TRUE(Checked(page, L::kHighlightFirst));
                  EXPECT_FALSE(Checked(page, L::kHighlightFirst + 2));
                  EXPECT_TRUE(Checked(page, L::kShellContext));
                  EXPECT_FALSE(Checked(page, L::kHotTracking));
                  EXPECT_TRUE(Visible(page, L::kHotTracking));
                  EXPECT_TRUE(Enabled(page, L::kTipFields)) << "text tips are on";
                  d.Command(IDOK);
              }, &store),
              IDCANCEL);
    EXPECT_EQ(changeFlags, 0u);

    answer = IDOK;
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  EXPECT_TRUE(Checked(page, L::kHighlightFirst + 2));
                  EXPECT_FALSE(Checked(page, L::kHighlightFirst));
                  EXPECT_TRUE(Enabled(page, L::kTipFields)) << "defaults leave the enabled states";
                  d.Command(IDOK);
              }, &store),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_FILE_LIST));
    const auto* list = store.GetFileListOptions().Get();
    EXPECT_EQ(list->groupArchives, 0);
    EXPECT_EQ(list->highlightStyle, 2);
    EXPECT_EQ(list->autoSelectNewFiles, 1);
    EXPECT_EQ(list->showInfoTips, 1);
    EXPECT_EQ(list->showPopupsWithShift, 0);
    EXPECT_EQ(list->rememberFolderSort, 1);
    EXPECT_EQ(list->useAnimations, 1);
    EXPECT_EQ(list->autoHideInfoTips, 0);
    EXPECT_EQ(list->showTextInfoTips, 0);
    EXPECT_EQ(list->showTipThumbs, 1);
    EXPECT_EQ(store.GetThumbnailOptions().Get()->showThumbOnFolder, 1);
    EXPECT_EQ(store.GetGenericOptions().Get()->showShellContextAsDefault, 0);
    EXPECT_EQ(store.GetBrowserOptions().Get()->hotTracking, 1);

    // A radio chosen by hand reaches the registry as its index.
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, L::kHighlightFirst + 2, false);
                  Click(page, L::kHighlightFirst + 1, true);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Find(kProductKeyPath, "HighlightStyle").hex, DwordHex(1));
}

TEST_F(FileListPages, textTipsEnableTheirFieldsAndThePickersRaiseTheFlagEvenOnCancel)
{
    EXPECT_EQ(Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, L::kTextTips, true);
                  EXPECT_TRUE(Enabled(page, L::kTipFields));
                  Press(page, L::kTipFields);
                  d.Command(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(pickers.modes, std::vector<int>{L::kInfoTipsMode});
    EXPECT_EQ(pickers.contexts, std::vector<IDataManager*>{&manager});
    EXPECT_TRUE(pickers.gotGroup);
    EXPECT_EQ(pickerChanged, 1);

    pickers.answer = IDCANCEL;
    pickers.modes.clear();
    Run(T::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        Press(page, T::kTilesFields);
        Press(page, T::kThumbFields);
        d.Command(IDCANCEL);
    });
    EXPECT_EQ(pickers.modes, (std::vector<int>{L::kTilesMode, L::kThumbnailsMode}));
    EXPECT_EQ(pickerChanged, 0) << "a cancelled picker changes nothing";

    pickers.answer = IDOK;
    Run(T::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        Press(page, T::kThumbFields);
        d.Command(IDCANCEL);
    });
    EXPECT_EQ(pickerChanged, 1);
}

TEST_F(FileListPages, theFiltersButtonRaisesTheFilterFlagOnlyWhenTheFiltersChanged)
{
    struct Case
    {
        const char* what;
        bool change;
        int filterFlag;
    };
    for (const Case& c : {Case{"unchanged", false, 0}, Case{"hidden files on", true, 1}})
    {
        int shownAll = -1;
        Run(L::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
            d.PostStep([&] {
                HWND filters = ::GetActiveWindow();
                ASSERT_NE(filters, nullptr);
                ASSERT_NE(filters, d.m_hWnd);
                shownAll = Checked(filters, F::kShowAll);
                if (c.change)
                    Click(filters, F::kHidden, true);
                if (c.filterFlag)
                    win::test::SavePng(win::test::RenderWindow(filters),
                                       std::string(LUMIO_BINARY_DIR) + "/app-pictures/options-filters.png");
                ::SendMessageW(filters, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            Press(page, L::kFilters);
            d.Command(IDCANCEL);
        });
        EXPECT_EQ(shownAll, 1) << c.what;
        EXPECT_EQ(filterChanged, c.filterFlag) << c.what;
        COptions reader(kProductKeyPath);
        EXPECT_EQ(reader.GetFileListOptions().Get()->showHiddenFiles, c.filterFlag) << c.what;
    }
}

// The filters dialog on its own over a store, answered from the thread's loop.
class FiltersDialog : public FileListPages
{
protected:
    INT_PTR RunFilters(COptions* store, std::function<void(HWND)> script)
    {
        static std::function<void(HWND)> current;
        current = std::move(script);
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            HWND dialog = ::FindWindowW(nullptr, u"Files shown");
            ASSERT_NE(dialog, nullptr);
            current(dialog);
        });
        CFiltersDlg filters(nullptr, store);
        return filters.DoModal();
    }
};

TEST_F(FiltersDialog, showAllDisablesTheKindsButKeepsTheirTicksAndOnlyChangesAreWritten)
{
    COptions store(kProductKeyPath);
    {
        auto* list = store.GetFileListOptions().Get();
        list->showAllFiles = 0;
        list->showImageFiles = 1;
        list->showMediaFiles = 0;
        list->showArchiveFiles = 1;
        list->showFolders = 0;
        list->showXmpFiles = 1;
    }
    const int kinds[] = {F::kImages, F::kMedia, F::kArchives, F::kFolders};
    EXPECT_EQ(RunFilters(&store, [&](HWND dialog) {
                  EXPECT_FALSE(Checked(dialog, F::kShowAll));
                  EXPECT_TRUE(Checked(dialog, F::kShowChosen));
                  for (int id : kinds)
                      EXPECT_TRUE(Enabled(dialog, id)) << id;
                  Click(dialog, F::kShowChosen, false);
                  Click(dialog, F::kShowAll, true);
                  for (int id : kinds)
                      EXPECT_FALSE(Enabled(dialog, id)) << id;
                  EXPECT_TRUE(Enabled(dialog, F::kHidden));
                  EXPECT_TRUE(Enabled(dialog, F::kXmpFiles));
                  // Back to the chosen kinds: the earlier selection is still there.
                  Click(dialog, F::kShowAll, false);
                  Click(dialog, F::kShowChosen, true);
                  EXPECT_TRUE(Checked(dialog, F::kImages));
                  EXPECT_FALSE(Checked(dialog, F::kMedia));
                  EXPECT_TRUE(Checked(dialog, F::kArchives));
                  EXPECT_TRUE(Enabled(dialog, F::kMedia));
                  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              }),
              IDCANCEL)
        << "OK without a change";

    store.GetFileListOptions().Get()->showHiddenFiles = 1; // the dialog must not write back what it did not change
    EXPECT_EQ(RunFilters(&store, [&](HWND dialog) {
                  Click(dialog, F::kShowChosen, false);
                  Click(dialog, F::kShowAll, true);
                  Click(dialog, F::kXmpFiles, false);
                  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              }),
              IDOK);
    const auto* list = store.GetFileListOptions().Get();
    EXPECT_EQ(list->showAllFiles, 1);
    EXPECT_EQ(list->showXmpFiles, 0);
    EXPECT_EQ(list->showImageFiles, 1);
    EXPECT_EQ(list->showMediaFiles, 0);
    EXPECT_EQ(list->showHiddenFiles, 1);

    EXPECT_EQ(RunFilters(&store, [&](HWND dialog) {
                  Click(dialog, F::kThmFiles, true);
                  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
              }),
              IDCANCEL);
    EXPECT_EQ(store.GetFileListOptions().Get()->showThmFiles, 0) << "Cancel writes nothing";
}

TEST_F(FileListPages, clearingTaggedDisablesAndClearsUntaggedSoOkStoresIt)
{
    EXPECT_EQ(Run(T::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  for (const T::Box& box : T::kBoxes)
                      EXPECT_TRUE(Visible(page, box.control)) << box.control;
                  EXPECT_TRUE(Checked(page, T::kUnTagged));
                  EXPECT_TRUE(Enabled(page, T::kUnTagged));
                  Click(page, T::kTagged, false);
                  EXPECT_FALSE(Enabled(page, T::kUnTagged));
                  EXPECT_FALSE(Checked(page, T::kUnTagged));
                  Click(page, T::kMetadata, true);
                  d.SavePicture("options-thumbnail-display");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_THUMBNAILS));
    EXPECT_EQ(Find(kProductKeyPath, "ShowUnTaggedOverlay").hex, DwordHex(0));
    EXPECT_EQ(Find(kProductKeyPath, "ShowTaggedOverlay").hex, DwordHex(0));
    EXPECT_EQ(Find(kProductKeyPath, "ShowMetadataOverlay").hex, DwordHex(1));

    // Loaded again: tagged off keeps untagged disabled.
    Run(T::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        EXPECT_FALSE(Enabled(page, T::kUnTagged));
        d.Command(IDCANCEL);
    });
}

TEST_F(FileListPages, overlaysOfFeaturesThatAreOffAreHiddenUntouchedAndShrinkTheirFrame)
{
    auto frameHeight = [&](bool features, COptions* store) {
        for (int feature : {T::kAudioFeature, T::kDevelopedFeature, T::kEditedFeature})
            SetFeatureAvailable(feature, features);
        int height = 0, row = 0;
        Run(T::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
            RECT frame, developed, edited;
            ::GetWindowRect(::GetDlgItem(page->m_hWnd, T::kOverlayFrame), &frame);
            ::GetWindowRect(::GetDlgItem(page->m_hWnd, T::kDeveloped), &developed);
            ::GetWindowRect(::GetDlgItem(page->m_hWnd, T::kEdited), &edited);
            height = frame.bottom - frame.top;
            row = developed.top - edited.top;
            for (int id : {T::kAudio, T::kDeveloped, T::kEdited})
                EXPECT_EQ(Visible(page, id), features) << id;
            if (!features)
            {
                d.SavePicture("options-thumbnail-display-without-features");
                // Defaults and OK leave the hidden overlays alone.
                d.Command(COptionsDlg::kDefaultsCommand);
                d.Command(IDOK);
            }
            else
                d.Command(IDCANCEL);
        }, store);
        return std::pair<int, int>{height, row};
    };
    COptions store(kProductKeyPath);
    const auto [full, row] = frameHeight(true, &store);
    ASSERT_GT(row, 0);
    // Stored with the features on; then the features go.
    store.GetThumbnailOptions().Get()->SetOverlay(CThumbnailOptions::kAudioOverlay, 1);
    store.GetThumbnailOptions().Get()->SetOverlay(CThumbnailOptions::kDevelopedOverlay, 1);
    store.GetThumbnailOptions().Get()->SetOverlay(CThumbnailOptions::kEditedOverlay, 1);
    store.GetThumbnailOptions().Get()->showRatingsOverlay = 0;
    const auto [shrunk, rowAfter] = frameHeight(false, &store);
    EXPECT_EQ(shrunk, full - 3 * row);
    EXPECT_EQ(changeFlags, DWORD(OCF_THUMBNAILS)) << "the ratings overlay went back to its default";
    const auto* thumbnails = store.GetThumbnailOptions().Get();
    EXPECT_EQ(thumbnails->showRatingsOverlay, 1);
    EXPECT_EQ(thumbnails->showAudioOverlay, 1);
    EXPECT_EQ(thumbnails->showDevelopedOverlay, 1);
    EXPECT_EQ(thumbnails->showEditedOverlay, 1);
}
} // namespace

} // namespace file_list_pages_test
