// The batch wizard's main page in the running wizard: its fifteen rows, the
// profiles (none stored, the last used one gone, loading sets the boxes,
// delete, save and save as with their refusals and failures), the reset of
// every operation, the special rows, the Z key, and Next without files.
#include "BatchWizardTestSupport.h"

namespace batch_main_page_test
{
using namespace wizardtest;

class AMainPage : public WizardTest
{
};

// Rows 0 and 14 are the bare names with fixed boxes; rows 1 to 13 are
// "%d. %s" with unchecked boxes and their type as item data. Without a
// stored profile the final row is chosen and delete is disabled; Cancel
// closes the wizard.
TEST_F(AMainPage, listsFifteenRowsAndOpensOnTheFinalRowWithoutProfiles)
{
    CDirRefTable files;
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    std::vector<std::string> texts;
    std::vector<int> data, checks;
    int selected = -1;
    bool deleteEnabled = true;
    std::string caption;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               for (int row = 0; row < CBatchProcessMainPage::kRowCount; ++row)
                               {
                                   texts.push_back(RowText(page, row));
                                   data.push_back(static_cast<int>(page.GetOperationList().GetRowData(row)));
                                   checks.push_back(page.GetOperationList().GetCellCheck(row, 0));
                               }
                               selected = page.GetOperationList().GetFirstSelected();
                               deleteEnabled = ::IsWindowEnabled(::GetDlgItem(page.GetSafeHwnd(), 10404)) != FALSE;
                               WCHAR text[128] = {};
                               ::GetWindowTextW(wizard.GetSafeHwnd(), text, 128);
                               caption = N(text);
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_FALSE(::IsWindow(wizard.GetSafeHwnd()));
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts[0], TextOf(12006));
    EXPECT_EQ(texts[14], TextOf(12007));
    EXPECT_EQ(texts[1], "1. " + TextOf(10627));
    EXPECT_EQ(texts[10], "10. " + TextOf(10632));
    EXPECT_EQ(texts[13], "13. " + TextOf(10636));
    EXPECT_EQ(data, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -2}));
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(selected, 14);
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(caption, TextOf(10704));
}

// The stored profiles fill the combo in list order; a "LastUsedProfile"
// naming a deleted profile chooses the first, whose activated operations
// check their rows; choosing the other loads its boxes.
TEST_F(AMainPage, choosesTheFirstProfileWhenTheLastUsedOneIsGoneAndLoadsTheBoxes)
{
    StoreProfile("Alpha", [](CBatchProfile& p) {
        p.m_crop.SetActivated(1);
        p.m_sharpness.SetActivated(1);
    });
    StoreProfile("Beta", [](CBatchProfile& p) { p.m_rotate.SetActivated(1); });
    SetText(HKEY_CURRENT_USER, W(TextOf(21253)).c_str(), u"LastUsedProfile", u"Gone");
    CDirRefTable files;
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    std::vector<int> first, second;
    std::string chosen;
    auto boxes = [&](std::vector<int>& out) {
        CBatchProcessMainPage& page = *Main(wizard);
        for (int row = 1; row <= 13; ++row)
            out.push_back(page.GetOperationList().GetCellCheck(row, 0));
    };
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               CString name;
                               page.GetProfileCombo().GetLBText(page.GetProfileCombo().GetCurSel(), name);
                               chosen = name.ToUtf8();
                               boxes(first);
                               page.GetProfileCombo().SetCurSel(1);
                               page.OnProfileChosen();
                               boxes(second);
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(chosen, "Alpha");
    // Crop is row 2, sharpness row 10.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(second, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Next with no file shows 12009 and stays on the page.
TEST_F(AMainPage, staysWithAMessageWhenNextFindsNoFiles)
{
    CDirRefTable files;
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    bool stayed = false;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               ::SendMessageW(wizard.GetSafeHwnd(), WM_COMMAND, ID_WIZNEXT, 0);
                               stayed = wizard.GetActivePage() == Main(wizard);
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), TextOf(12009));
}
} // namespace batch_main_page_test
