// The file management and process mode pages.
#include "OptionsDialogSupport.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsFileMgmtDlg.h"

namespace file_mgmt_page_test {

namespace
{
using namespace optionstest;
using F = COptionsNewFileMgmtDlg;

class FileMgmtPage : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
    }
    INT_PTR Run(UINT page, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(page)); });
        dialog.onlyPages = {page};
        dialog.SetStartPage(int(page));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        return result;
    }
    DWORD changeFlags = 0;
};

TEST_F(FileMgmtPage, acceptsOnlySeparatorsAFileNameMayHold)
{
    struct Case
    {
        WCHAR c;
        bool accepted;
    };
    const Case cases[] = {{u'-', true}, {u'_', true}, {u'.', true}, {u' ', true}, {u'a', false}, {u'Z', false},
                          {u'7', false}, {u':', false}, {u'/', false}, {u'\\', false}, {u'*', false},
                          {u'?', false}, {u'"', false}, {u'<', false}, {u'>', false}, {u'|', false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(F::IsAcceptableSeparator(c.c), c.accepted) << int(c.c);
}

TEST_F(FileMgmtPage, warnsAboutEachBadSeparatorAndRefusesOkWhileOneIsThere)
{
    const INT_PTR result = Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(asked.empty()) << "the stored '_' is fine";
        for (const char16_t* typed : {u"a", u"7", u":", u""})
            page->SetDlgItemText(F::kSeparator, typed);
        EXPECT_EQ(asked.size(), 4u);
        for (const auto& a : asked)
        {
            EXPECT_EQ(a.text, std::u16string(LoadAppString(1025)));
            EXPECT_EQ(a.type & MB_ICONWARNING, UINT(MB_ICONWARNING));
        }
        asked.clear();
        for (const char16_t* typed : {u"-", u"."})
            page->SetDlgItemText(F::kSeparator, typed);
        EXPECT_TRUE(asked.empty());

        page->SetDlgItemText(F::kSeparator, u":");
        asked.clear();
        d.Command(IDOK); // refused: the dialog stays and says why
        EXPECT_NE(d.m_hWnd, nullptr);
        EXPECT_EQ(asked.size(), 1u);
        page->SetDlgItemText(F::kSeparator, u"-");
        d.Command(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_FILE_MANAGEMENT));
    EXPECT_EQ(Find(kProductKeyPath, "RenameSeparator").hex, DwordHex(u'-'));
}

TEST_F(FileMgmtPage, writesOnlyWhatChangedAndMovesTheControlsUpWithoutOriginals)
{
    SetFeatureAvailable(F::kOriginalsFeature, 0);
    int topWithout = 0;
    EXPECT_EQ(Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, F::kSaveOriginals)));
                  RECT r;
                  ::GetWindowRect(::GetDlgItem(page->m_hWnd, F::kClickToRename), &r);
                  topWithout = r.top;
                  d.SavePicture("options-file-management");
                  d.Command(IDOK);
              }),
              IDCANCEL);
    SetFeatureAvailable(F::kOriginalsFeature, 1);
    int topWith = 0;
    EXPECT_EQ(Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, F::kSaveOriginals)));
                  RECT r;
                  ::GetWindowRect(::GetDlgItem(page->m_hWnd, F::kClickToRename), &r);
                  topWith = r.top;
                  page->CheckDlgButton(F::kRecycleBin, BST_UNCHECKED);
                  page->CheckRadioButton(F::kCollideFirst, F::kCollideLast, F::kCollideFirst + 2);
                  page->CheckDlgButton(F::kClickToRename, BST_UNCHECKED);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_GT(topWith, topWithout);
    EXPECT_EQ(Find(kProductKeyPath, "UseRecycleBin").hex, DwordHex(0));
    EXPECT_EQ(Find(kProductKeyPath, "MoveCopyCollideAction").hex, DwordHex(2));
    EXPECT_EQ(Find(kProductKeyPath, "ClickToRename").hex, DwordHex(0));
}

TEST_F(FileMgmtPage, processModeHidesThePreviewsSwitchWithoutDevelopMode)
{
    using P = COptionsProcessModeDlg;
    SetFeatureAvailable(P::kDevelopFeature, 0);
    Run(P::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, P::kGeneratePreviews)));
        EXPECT_EQ(static_cast<COptionsDlgTemplate*>(page)->GetTitle(), LoadAppString(22139));
        page->CheckDlgButton(P::kEditModeIcons, BST_UNCHECKED);
        d.Command(COptionsDlg::kDefaultsCommand); // on again without develop mode
        EXPECT_EQ(page->IsDlgButtonChecked(P::kEditModeIcons), UINT(BST_CHECKED));
        d.SavePicture("options-process-mode");
        d.Command(IDOK);
    });
    EXPECT_EQ(changeFlags, 0u);
}
} // namespace

} // namespace file_mgmt_page_test
