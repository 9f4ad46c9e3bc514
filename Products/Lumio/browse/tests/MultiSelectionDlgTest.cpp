// The multi-selection dialog over a lookup list of a test catalog: where the
// values start, adding and removing keeps their order, OK hands back the
// chosen ids and Cancel changes nothing.
#include "BrowseTestSupport.h"

#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/MultiSelectionDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace multi_selection_dlg_test {

using namespace browsetest;

namespace
{
constexpr INT64 kKeywords = 77;

// A catalog of lookup lists only.
class LookupCatalog : public IMetadataCatalog
{
public:
    std::map<INT64, std::vector<CMetaLookupItemRec>> lists;
    bool fails = false;

    int GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>&) override { return CatalogRequestDone; }
    int GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>&,
                                           std::vector<CatalogLookupBinding>&) override
    {
        return CatalogRequestDone;
    }
    int GetFieldSetFieldList(INT64, std::vector<CatalogFieldRecord>&) override { return CatalogRequestDone; }
    int UpdateClientID(INT64, int) override { return CatalogRequestDone; }
    int GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out) override
    {
        if (fails)
            return CatalogRequestDone + 1;
        out = lists[listId];
        return CatalogRequestDone;
    }
    int AddLookupListItem(CMetaLookupItemRec&) override { return CatalogRequestDone; }
    int UpdateFileAndImageTypes(const CMetadataHandler&) override { return CatalogRequestDone; }
    int GetCategoryInfo(INT64, CatalogCategoryRecord&) override { return CatalogRequestDone; }

    void Add(INT64 list, INT64 id, const char16_t* value)
    {
        CMetaLookupItemRec item;
        item.itemId = id;
        item.listId = list;
        item.value = CWideString(value);
        lists[list].push_back(std::move(item));
    }
};

class CatalogDataManager : public CDataManager
{
public:
    explicit CatalogDataManager(IMetadataCatalog* catalog) : CDataManager(u"", 0), catalog(catalog) {}
    IMetadataCatalog* GetMetadataCatalog() override { return catalog; }

private:
    IMetadataCatalog* catalog;
};

// Runs a script once the dialog is open; the script ends it.
class ScriptedDialog : public CMultiSelectionDlg
{
public:
    static constexpr UINT kRunScript = WM_APP + 51;
    ScriptedDialog(CDataManager* dm, std::vector<DWORD>* chosen, std::function<void(ScriptedDialog&)> script)
        : CMultiSelectionDlg(dm, static_cast<DWORD>(kKeywords), 0, chosen, nullptr), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        CMultiSelectionDlg::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    std::vector<std::u16string> Texts(CListCtrl& list)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.emplace_back(list.GetItemText(i, 0).GetString());
        return out;
    }
    void Click(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CMultiSelectionDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedDialog&)> script;
};

class AMultiSelectionDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        catalog.Add(kKeywords, 1, u"beach");
        catalog.Add(kKeywords, 2, u"forest");
        catalog.Add(kKeywords, 3, u"river");
        catalog.Add(kKeywords, 4, u"snow");
        catalog.Add(kKeywords, (INT64(1) << 32) | 2, u"far forest"); // low half 2, high half 1
        catalog.Add(kKeywords + 1, 9, u"other list");
    }
    INT_PTR Run(std::vector<DWORD>& chosen, std::function<void(ScriptedDialog&)> script)
    {
        ScriptedDialog dialog(&dm, &chosen, std::move(script));
        return dialog.DoModal();
    }

    ProgramTexts programTexts;
    LookupCatalog catalog;
    CatalogDataManager dm{&catalog};
};
} // namespace

TEST_F(AMultiSelectionDialog, startsTheChosenValuesOnTheRightAndDropsOnesNoLongerListed)
{
    std::vector<DWORD> chosen{3, 2, 99};
    const INT_PTR result = Run(chosen, [](ScriptedDialog& d) {
        // In the list's order; the value with a high half stays available.
        EXPECT_EQ(d.Texts(d.GetChosenList()), (std::vector<std::u16string>{u"forest", u"river"}));
        EXPECT_EQ(d.Texts(d.GetAvailableList()), (std::vector<std::u16string>{u"beach", u"snow", u"far forest"}));
        EXPECT_FALSE(d.Enabled(CMultiSelectionDlg::kAddButton));
        EXPECT_FALSE(d.Enabled(CMultiSelectionDlg::kRemoveButton));
        d.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chosen, (std::vector<DWORD>{2, 3})); // 99 is gone
}

TEST_F(AMultiSelectionDialog, addsAndRemovesSeveralValuesKeepingTheirOrder)
{
    std::vector<DWORD> chosen{3};
    Run(chosen, [](ScriptedDialog& d) {
        CListCtrl& left = d.GetAvailableList();
        left.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED); // snow
        left.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); // beach
        EXPECT_TRUE(d.Enabled(CMultiSelectionDlg::kAddButton));
        d.Click(CMultiSelectionDlg::kAddButton);
        EXPECT_EQ(d.Texts(d.GetChosenList()), (std::vector<std::u16string>{u"river", u"beach", u"snow"}));
        EXPECT_EQ(d.Texts(left), (std::vector<std::u16string>{u"forest", u"far forest"}));
        EXPECT_FALSE(d.Enabled(CMultiSelectionDlg::kAddButton));
        d.GetChosenList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(d.Enabled(CMultiSelectionDlg::kRemoveButton));
        d.Click(CMultiSelectionDlg::kRemoveButton);
        EXPECT_EQ(d.Texts(left), (std::vector<std::u16string>{u"forest", u"far forest", u"river"}));
        d.Click(IDOK);
    });
    EXPECT_EQ(chosen, (std::vector<DWORD>{1, 4}));
}

TEST_F(AMultiSelectionDialog, handsBackNothingWhenEmptiedAndChangesNothingOnCancel)
{
    std::vector<DWORD> chosen{1, 4};
    EXPECT_EQ(Run(chosen,
                  [](ScriptedDialog& d) {
                      d.GetChosenList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                      d.Click(CMultiSelectionDlg::kRemoveButton);
                      d.Click(IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(chosen, (std::vector<DWORD>{1, 4}));
    Run(chosen, [](ScriptedDialog& d) {
        for (int i = 0; i < 2; ++i)
            d.GetChosenList().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        d.Click(CMultiSelectionDlg::kRemoveButton);
        d.Click(IDOK);
    });
    EXPECT_TRUE(chosen.empty());
}

TEST_F(AMultiSelectionDialog, opensWithEmptyListsWhenTheLookupListCannotBeRead)
{
    catalog.fails = true;
    std::vector<DWORD> chosen{1};
    Run(chosen, [](ScriptedDialog& d) {
        EXPECT_EQ(d.GetAvailableList().GetItemCount(), 0);
        EXPECT_EQ(d.GetChosenList().GetItemCount(), 0);
        d.Click(IDOK);
    });
    EXPECT_TRUE(chosen.empty());
}

} // namespace multi_selection_dlg_test
