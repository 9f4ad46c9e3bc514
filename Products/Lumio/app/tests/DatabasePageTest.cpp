// The catalog page: its folder (only an exact change counts), the EXIF
// import's change bit, the questions and the date of new files.
#include "OptionsDialogSupport.h"
#include "TestApp.h"

#include "Platform/windows/DateTimePick.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDatabaseDlg.h"
#include "Products/Lumio/app/PropertiesOptions.h"

namespace database_page_test {

namespace
{
using namespace optionstest;
using D = COptionsNewDatabaseDlg;

class DatabasePage : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        MakeTestApp();
    }
    void TearDown() override
    {
        DropTestApp();
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(D::IDD)); });
        dialog.onlyPages = {D::IDD};
        dialog.SetStartPage(int(D::IDD));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        store.SaveAll();
        return result;
    }
    static void Click(CWnd* page, int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)); }
    DWORD changeFlags = 0;
};

TEST_F(DatabasePage, onlyAnExactlyDifferentCatalogFolderIsAChange)
{
    TestAppGlobals().SetDBPath(u"/data/Catalogs/Main");
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  CString shown;
                  page->GetDlgItemText(D::kCatalogFolder, shown);
                  EXPECT_EQ(shown, CString(u"/data/Catalogs/Main"));
                  d.SavePicture("options-database");
                  d.Command(IDOK);
              }),
              IDCANCEL);
    EXPECT_TRUE(asked.empty());

    // Another case is another folder here.
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  page->SetDlgItemText(D::kCatalogFolder, u"/data/catalogs/main");
                  d.Command(IDOK);
              }),
              IDOK);
    CString stored;
    TestAppGlobals().GetDBPath(stored);
    EXPECT_EQ(stored, CString(u"/data/catalogs/main"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, std::u16string(LoadAppString(D::kMovedText)));
    EXPECT_EQ(asked[0].type & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(changeFlags, DWORD(OCF_DATABASE));
    EXPECT_EQ(Find(kProductKeyPath, "DBPath").hex, TextHex(u"/data/catalogs/main"))
        << "saved with the application-wide group";
}

TEST_F(DatabasePage, switchingExifImportOnGivesItsOwnBit)
{
    {
        COptions writer(kProductKeyPath);
        writer.GetFileListOptions().Get()->importExifMetadata = 0;
        writer.SaveAll();
    }
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, D::kImportExif, true);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_DATABASE_MOVED));
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, D::kImportExif, false);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_DATABASE));
}

TEST_F(DatabasePage, everyOkWritesTheDateOfNewFilesAndDefaultsAskBothQuestions)
{
    SYSTEMTIME chosen{2011, 6, 0, 24, 8, 30, 0, 0};
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, D::kDateModeOn, true);
                  EXPECT_TRUE(Enabled(page, D::kDatePicker));
                  page->CheckDlgButton(D::kFirstDateMode, BST_UNCHECKED);
                  page->CheckDlgButton(D::kFirstDateMode + 2, BST_CHECKED);
                  page->SendDlgItemMessage(D::kDatePicker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&chosen));
                  // Off and on again keeps the choice.
                  Click(page, D::kDateModeOn, false);
                  EXPECT_FALSE(Enabled(page, D::kDatePicker));
                  Click(page, D::kDateModeOn, true);
                  EXPECT_EQ(page->IsDlgButtonChecked(D::kFirstDateMode + 2), UINT(BST_CHECKED));
                  d.Command(IDOK);
              }),
              IDCANCEL)
        << "the date of new files alone is no change";
    {
        COptions reader(kProductKeyPath);
        auto* list = reader.GetFileListOptions().Get();
        EXPECT_EQ(list->dbDateMode, 3);
        SYSTEMTIME stored{};
        ASSERT_TRUE(FileTimeToSystemTime(&list->specificDateTime, &stored));
        EXPECT_EQ(stored.wYear, 2011);
        EXPECT_EQ(stored.wMonth, 6);
        EXPECT_EQ(stored.wDay, 24);
        EXPECT_EQ(stored.wHour, 8);
    }
    // The page shows it again.
    Run([&](ScriptedOptionsDlg& d, CWnd* page) {
        SYSTEMTIME shown{};
        ASSERT_EQ(page->SendDlgItemMessage(D::kDatePicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)),
                  GDT_VALID);
        EXPECT_EQ(shown.wDay, 24);
        d.SavePicture("options-database-date");
        d.Command(IDCANCEL);
    });

    {
        COptions writer(kProductKeyPath);
        const int keywords = D::kKeywordsField, categories = D::kCategoriesField;
        writer.GetPropertiesOptions().Get()->SetConflictDontAsk(&keywords, 1);
        writer.GetPropertiesOptions().Get()->SetConflictDontAsk(&categories, 1);
        writer.GetBrowserOptions().Get()->dontShowEmbedVorInfo = 0;
        writer.SaveAll();
    }
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_EQ(page->IsDlgButtonChecked(D::kAskKeywords), UINT(BST_UNCHECKED));
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDOK);
              }),
              IDOK);
    COptions reader(kProductKeyPath);
    EXPECT_EQ(reader.GetPropertiesOptions().Get()->GetConflictDontAsk(D::kKeywordsField), 0);
    EXPECT_EQ(reader.GetPropertiesOptions().Get()->GetConflictDontAsk(D::kCategoriesField), 0);
    EXPECT_EQ(reader.GetBrowserOptions().Get()->dontShowEmbedVorInfo, 1);
    EXPECT_EQ(reader.GetFileListOptions().Get()->dbDateMode, 0);
}
} // namespace

} // namespace database_page_test
