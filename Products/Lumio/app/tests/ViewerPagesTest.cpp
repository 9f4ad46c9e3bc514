// The viewer page and the viewer window page.
#include "OptionsDialogSupport.h"

#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsViewerPages.h"
#include "Products/Lumio/app/ViewerOptions.h"

namespace viewer_pages_test {

namespace
{
using namespace optionstest;
using V = COptionsNewViewerDlg;
using W = COptionsNewViewerWndDlg;

class ViewerPages : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        SetFeatureAvailable(CViewerOptions::kBackgroundImageFeature, 1);
    }
    void TearDown() override
    {
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(UINT page, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script, int fromBrowser = 1)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, fromBrowser, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(page)); });
        dialog.onlyPages = {V::IDD, W::IDD};
        if (page)
            dialog.SetStartPage(int(page));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        store.SaveAll(); // as the host does: the viewer's group saves only so
        return result;
    }
    void StoreViewer(const std::function<void(CViewerOptions&)>& change)
    {
        COptions writer(kProductKeyPath);
        auto group = writer.GetViewerOptions();
        change(*group.Get());
        group.Get()->Save();
    }
    static bool Checked(CWnd* page, int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)); }
    static bool Visible(CWnd* page, int id) { return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, id)); }
    static void Click(CWnd* page, int id)
    {
        page->CheckDlgButton(id, BST_CHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static void Choose(CWnd* page, int combo, int item)
    {
        Select(page, combo, item);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(::GetDlgItem(page->m_hWnd, combo)));
    }
    std::string Value(const char* name) const { return Find(kProductKeyPath, name).hex; }

    DWORD changeFlags = 0;
};

TEST_F(ViewerPages, theViewerOpensOnItsPageAndTheWindowPageStandsUnderIt)
{
    std::vector<std::pair<UINT, int>> tree;
    UINT selected = 0;
    Run(0, [&](ScriptedOptionsDlg& d, CWnd*) {
        tree = d.Tree();
        selected = d.GetSelectedPage() ? d.GetSelectedPage()->GetPageId() : 0;
        d.Command(IDCANCEL);
    }, /*fromBrowser=*/0);
    EXPECT_EQ(tree, (std::vector<std::pair<UINT, int>>{{V::IDD, 0}, {W::IDD, 1}}));
    EXPECT_EQ(selected, UINT(V::IDD));
}

TEST_F(ViewerPages, viewerPageWritesTheChangedSwitchesAndRadiosAndHidesSharpening)
{
    StoreViewer([](CViewerOptions& o) {
        o.viewAll = 1;
        o.alwaysOnTop = 0;
        o.startupMode = 1;
        o.dropTargetMode = 2;
    });
    const std::string untouched = Value("ViewerBlankCursor");
    EXPECT_EQ(Run(V::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_FALSE(Visible(page, V::kSharpen));
                  EXPECT_TRUE(Checked(page, V::kResample0));
                  EXPECT_TRUE(Checked(page, V::kStartup1));
                  EXPECT_TRUE(Checked(page, V::kDrop2));
                  d.SavePicture("options-viewer");
                  page->CheckDlgButton(V::kViewAll, BST_UNCHECKED);
                  page->CheckDlgButton(V::kAlwaysOnTop, BST_CHECKED);
                  page->CheckDlgButton(V::kResample0, BST_UNCHECKED);
                  page->CheckDlgButton(V::kResample2, BST_CHECKED);
                  page->CheckDlgButton(V::kStartup1, BST_UNCHECKED);
                  page->CheckDlgButton(V::kStartup0, BST_CHECKED);
                  page->CheckDlgButton(V::kDrop2, BST_UNCHECKED);
                  page->CheckDlgButton(V::kDrop1, BST_CHECKED);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_VIEWER));
    EXPECT_EQ(Value("ViewerViewAll"), DwordHex(0));
    EXPECT_EQ(Value("ViewerAlwaysOnTop"), DwordHex(1));
    EXPECT_EQ(Value("ViewingResampleLevel"), DwordHex(2));
    EXPECT_EQ(Value("ViewerStartupMode"), DwordHex(0));
    EXPECT_EQ(Value("ViewerDropTargetMode"), DwordHex(1));
    EXPECT_EQ(Value("ViewerBlankCursor"), untouched);
}

TEST_F(ViewerPages, unmatchedRadioValuesSelectNothingAndOnlyTheStartupOneIsWrittenBack)
{
    StoreViewer([](CViewerOptions& o) {
        o.startupMode = 5;
        o.dropTargetMode = 0;
    });
    EXPECT_EQ(Run(V::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  for (int id : {V::kStartup0, V::kStartup1, V::kDrop1, V::kDrop2})
                      EXPECT_FALSE(Checked(page, id)) << id;
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_VIEWER));
    EXPECT_EQ(Value("ViewerStartupMode"), DwordHex(0));
    EXPECT_EQ(Value("ViewerDropTargetMode"), DwordHex(0)) << "stays as stored";

    // Defaults: the table's values and radios.
    StoreViewer([](CViewerOptions& o) {
        o.viewAll = 0;
        o.blankCursor = 0;
        o.useGlance = 0;
        o.fullScreenMode = 1;
        o.dropTargetMode = 1;
    });
    EXPECT_EQ(Run(V::IDD, [&](ScriptedOptionsDlg& d, CWnd*) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDOK);
              }),
              IDOK);
    for (const char* name : {"ViewerViewAll", "ViewerBlankCursor", "UseGlance", "ViewerStartupMode"})
        EXPECT_EQ(Value(name), DwordHex(1)) << name;
    EXPECT_EQ(Value("ViewerFullScreenMode"), DwordHex(0));
    EXPECT_EQ(Value("ViewerDropTargetMode"), DwordHex(2));
}

TEST_F(ViewerPages, windowPageEnablesFittingOnlyForTheFittingZoomModes)
{
    StoreViewer([](CViewerOptions& o) {
        o.zoomMode = 0;
        o.autoShrink = 0;
        o.autoZoom = 0;
    });
    EXPECT_EQ(Run(W::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_EQ(Selection(page, W::kShrinkEnlarge), -1) << "neither shrinking nor enlarging";
                  EXPECT_FALSE(Enabled(page, W::kShrinkEnlarge));
                  EXPECT_FALSE(Enabled(page, W::kShrinkLabel));
                  for (int mode : {1, 2, 3})
                  {
                      Choose(page, W::kZoomMode, mode);
                      EXPECT_TRUE(Enabled(page, W::kShrinkEnlarge)) << mode;
                      EXPECT_TRUE(Enabled(page, W::kShrinkLabel)) << mode;
                  }
                  Choose(page, W::kZoomMode, 0);
                  EXPECT_FALSE(Enabled(page, W::kShrinkEnlarge));
                  d.Command(IDOK);
              }),
              IDCANCEL)
        << "both unchanged while no entry was picked";
    EXPECT_EQ(Value("ViewerAutoShrink"), DwordHex(0));
    EXPECT_EQ(Value("ViewerAutoZoom"), DwordHex(0));

    struct Case
    {
        int entry;
        uint32_t shrink, zoom;
    };
    for (const Case& c : {Case{W::kShrinkOnly, 1, 0}, Case{W::kEnlargeOnly, 0, 1}, Case{W::kShrinkAndEnlarge, 1, 1}})
    {
        StoreViewer([](CViewerOptions& o) {
            o.zoomMode = 3;
            o.autoShrink = 0;
            o.autoZoom = 0;
        });
        EXPECT_EQ(Run(W::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                      Choose(page, W::kShrinkEnlarge, c.entry);
                      d.Command(IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(changeFlags, DWORD(OCF_VIEWER_WINDOW));
        EXPECT_EQ(Value("ViewerAutoShrink"), DwordHex(c.shrink)) << c.entry;
        EXPECT_EQ(Value("ViewerAutoZoom"), DwordHex(c.zoom)) << c.entry;
    }
}

TEST_F(ViewerPages, windowPageBackgroundColourPictureAndTheShrunkFrameWithoutPictures)
{
    std::u16string shownName;
    StoreViewer([](CViewerOptions& o) {
        o.backgroundStyle = CViewerOptions::kSchemeBackground;
        o.backgroundColour = 0x00336699;
        o.SetBackgroundImage(u"/pictures/old.jpg");
    });
    EXPECT_EQ(Run(W::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  auto* wnd = static_cast<W*>(page);
                  EXPECT_TRUE(Checked(page, W::kSchemeColour));
                  EXPECT_TRUE(Visible(page, W::kPicture));
                  d.SavePicture("options-viewer-window");
                  // The picture dialog cancelled: the old path stays, the picture radio is chosen.
                  d.PostStep([&] {
                      HWND box = ::GetActiveWindow(); // the picture dialog
                      ASSERT_NE(box, nullptr);
                      ASSERT_NE(box, d.m_hWnd);
                      WCHAR name[MAX_PATH] = {};
                      ::GetDlgItemTextW(box, edt1, name, MAX_PATH);
                      shownName = name;
                      ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                  });
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(W::kBrowsePicture, BN_CLICKED), 0);
                  EXPECT_TRUE(Checked(page, W::kPicture));
                  EXPECT_FALSE(Checked(page, W::kSchemeColour));
                  EXPECT_EQ(wnd->GetBackgroundPicture(), CString(u"/pictures/old.jpg"));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(shownName, u"old.jpg") << "the current picture offered";
    EXPECT_EQ(Value("ViewerBackgroundStyle"), DwordHex(CViewerOptions::kBackgroundImage));
    EXPECT_EQ(Value("ViewerBackgroundImage"), TextHex(u"/pictures/old.jpg"));

    // Without the pictures feature: hidden, and the frame loses their rows.
    SetFeatureAvailable(CViewerOptions::kBackgroundImageFeature, 0);
    int withPictures = 0, without = 0;
    for (bool feature : {true, false})
    {
        SetFeatureAvailable(CViewerOptions::kBackgroundImageFeature, feature);
        Run(W::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
            RECT frame;
            ::GetWindowRect(::GetDlgItem(page->m_hWnd, W::kBackgroundFrame), &frame);
            (feature ? withPictures : without) = frame.bottom - frame.top;
            EXPECT_EQ(Visible(page, W::kPicture), feature);
            EXPECT_EQ(Visible(page, W::kBrowsePicture), feature);
            if (!feature)
                d.SavePicture("options-viewer-window-no-pictures");
            d.Command(IDCANCEL);
        });
    }
    EXPECT_GT(without, 0);
    EXPECT_LT(without, withPictures);

    // Defaults: the scheme's colour, black, best fit shrinking only; the picture stays.
    SetFeatureAvailable(CViewerOptions::kBackgroundImageFeature, 1);
    StoreViewer([](CViewerOptions& o) {
        o.backgroundStyle = CViewerOptions::kCustomColour;
        o.zoomMode = 1;
        o.autoZoom = 1;
        o.stickyZoom = 1;
    });
    EXPECT_EQ(Run(W::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  d.Command(COptionsDlg::kDefaultsCommand);
                  EXPECT_EQ(Selection(page, W::kZoomMode), 3);
                  EXPECT_EQ(Selection(page, W::kShrinkEnlarge), int(W::kShrinkOnly));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("ViewerBackgroundStyle"), DwordHex(0));
    EXPECT_EQ(Value("ViewerBackgroundColour"), DwordHex(0));
    EXPECT_EQ(Value("ViewerZoomMode"), DwordHex(3));
    EXPECT_EQ(Value("ViewerAutoZoom"), DwordHex(0));
    EXPECT_EQ(Value("ViewerStickyZoom"), DwordHex(0));
    EXPECT_EQ(Value("ViewerBackgroundImage"), TextHex(u"/pictures/old.jpg"));
}
} // namespace

} // namespace viewer_pages_test
