// The keyword picker over a catalog the test makes: two files with {a, b}
// and {b, c} show b for both and a and c for one each; OK unchanged keeps
// each where it was; a partial value moved out and back (by the buttons,
// clicked as the user clicks) is one for both; every value removed clears
// both files. Each file's keywords read back from the catalog.
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/MultiValuePicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace multi_value_picker_test
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
using Texts = std::vector<std::u16string>;

// The module is loaded on the first call and the same handle is given to each later one, since the
// static is set once per process. SetUp checks it for null before it is made the resource handle.
HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// The picker with a script run once it shows.
class ScriptedPicker : public CMultiValuePickerDialog
{
public:
    static constexpr UINT kRunScript = WM_APP + 62;
    // In the initializer the name outside the parentheses is the member and the one inside is the
    // parameter, so the parameter is moved from and only the member may be used afterwards.
    ScriptedPicker(Options options, std::function<void(ScriptedPicker&)> script)
        : CMultiValuePickerDialog(std::move(options)), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = CMultiValuePickerDialog::OnInitDialog();
        // Posted, not called: the script then runs from the dialog's message loop, after this
        // function has returned. Run directly here, its clicks would come before the dialog had
        // finished starting up.
        PostMessage(kRunScript);
        return r;
    }
    // The items of a list whose texts are given, selected as a click and
    // Ctrl+clicks select them.
    void Pick(int list, const Texts& texts)
    {
        HWND shown = ::GetDlgItem(GetSafeHwnd(), list);
        // The first match gets a plain click, which drops any earlier selection; later ones get
        // Ctrl+click, which adds to it. The flag falls only on a match, so a text that is not in
        // the list does not use up the plain click.
        bool first = true;
        for (const std::u16string& text : texts)
        {
            const int count = int(::SendMessageW(shown, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
            {
                // Room for 127 characters and the terminator; a longer item text would be cut and
                // so not compare equal.
                WCHAR buffer[128] = {};
                LVITEMW item{};
                item.iSubItem = 0;
                item.pszText = buffer;
                item.cchTextMax = 128;
                ::SendMessageW(shown, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
                if (std::u16string(buffer) != text)
                    continue;
                RECT r{};
                // LVM_GETITEMRECT reads from left which part of the item is wanted, then
                // overwrites the whole rectangle with the answer. It must therefore be set again
                // for each item.
                r.left = LVIR_LABEL;
                ::SendMessageW(shown, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r));
                // The point is 4 pixels inside the label's left edge and halfway down its row.
                // With top 20 and bottom 38 that is y = 29.
                ASSERT_TRUE(win::test::input::MouseClick(shown, POINT{r.left + 4, (r.top + r.bottom) / 2},
                                                         win::test::Button::Left,
                                                         first ? win::test::input::kNoModifier : win::test::input::kControl));
                first = false;
            }
        }
        win::test::PumpUntilIdle();
    }
    void Click(int id)
    {
        HWND button = ::GetDlgItem(GetSafeHwnd(), id);
        // A hidden or disabled button fails here, so a script also proves that the user could have
        // pressed it at that moment.
        ASSERT_TRUE(::IsWindowVisible(button) && ::IsWindowEnabled(button)) << id;
        ASSERT_TRUE(win::test::input::MouseClick(button, POINT{6, 6}));
        win::test::PumpUntilIdle();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CMultiValuePickerDialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedPicker&)> script;
};

// Each test starts with one.jpg carrying {a, b}, two.jpg carrying {b, c}, and sea known to the
// catalog but on neither file. The owner and the file table are shared by SetUp, the pickers and
// the read back.
class TheKeywordPicker : public ::testing::Test
{
protected:
    // The same tag goes to the owner, to the picker's options and to the read back in KeywordsOf;
    // they must agree, or the test would read a different field from the one written.
    static constexpr int kKeywords = 22;
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        // MFC looks up dialog templates and strings through this process-wide handle, so the old
        // one is kept for TearDown to put back before other tests run.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        for (const char* name : {"one.jpg", "two.jpg"})
            std::ofstream(folder.Path(name)) << "x";
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, {"one", "two"}, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        // The order of adding fixes the indexes used below: 0 is one.jpg, 1 is two.jpg.
        for (const char* name : {"one.jpg", "two.jpg"})
            files.Add(manager->GetDirEntry(W(folder.Path(name)).c_str()));
        Give(0, u"a, b");
        Give(1, u"b, c");
        std::vector<AssignedMultiValue> unused;
        // Parsing alone adds sea to the list of values. The assignment it fills is never applied,
        // which leaves sea available in the picker.
        owner.ParseText(u"sea", nullptr, unused, manager, u",;");
        owner.Reload(manager);
    }
    void TearDown() override { AfxSetResourceHandle(previous); }
    void Give(int which, const std::u16string& typed)
    {
        std::vector<AssignedMultiValue> assignment;
        owner.ParseText(typed, nullptr, assignment, manager, u",;");
        CDirRefTable one;
        one.Add(files.GetAt(which));
        ASSERT_EQ(owner.ApplyToEntries(FALSE, one, assignment, nullptr, manager), 1);
    }
    // A file's keywords as the catalog gives them again, sorted.
    Texts KeywordsOf(int which)
    {
        MetadataValue value;
        MetadataItemList list;
        Texts words;
        files.GetAt(which)->GetMetadataValue(kKeywords, value, AccessReload, 1);
        value.GetList(list);
        for (const CMetaLookupItemRec& item : list.items)
        {
            const CWideString text = MetadataItemList::TextOf(item);
            words.push_back(text.GetText() ? text.GetText() : u"");
        }
        // Sorted so that the expected lists do not depend on the order in which the catalog
        // returns a file's keywords.
        std::sort(words.begin(), words.end());
        return words;
    }
    // Makes a new picker for each call and returns the id that closed it. The script has to end by
    // clicking OK or Cancel, as DoModal does not return while the dialog is open.
    INT_PTR Run(const std::function<void(ScriptedPicker&)>& script)
    {
        ScriptedPicker picker({.entries = files,
                               .group = 2,
                               .tag = kKeywords,
                               .owner = &owner,
                               .allowMasterEdit = true,
                               .title = u"Keywords",
                               .dataManager = manager},
                              script);
        return picker.DoModal();
    }

    browsetest::ScratchFolder folder;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    CDirRefTable files;
    CMultiValueOwner owner{kKeywords};
    HINSTANCE previous = nullptr;
};

TEST_F(TheKeywordPicker, showsValuesSomeFilesCarryAsPartialAndKeepsThemWhereTheyWere)
{
    ASSERT_EQ(Run([&](ScriptedPicker& p) {
                  // The star marks a value only some of the files carry: a is on one.jpg alone and
                  // c on two.jpg alone, while b is on both.
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAssigned), (Texts{u"a*", u"b", u"c*"}));
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAvailable), (Texts{u"sea"}));
                  EXPECT_TRUE(p.HasPartialValues());
                  CString caption;
                  p.GetWindowText(caption);
                  EXPECT_EQ(N(caption.GetString()), "Keywords");
                  const win::test::Image shot = win::test::RenderWindow(p.GetSafeHwnd());
                  // The picture is saved for a person to look at; nothing compares it.
                  win::test::SavePng(shot, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/keyword-picker.png");
                  p.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b"}));
    EXPECT_EQ(KeywordsOf(1), (Texts{u"b", u"c"}));
}

TEST_F(TheKeywordPicker, makesAPartialValueMovedOutAndBackOneForEveryFile)
{
    ASSERT_EQ(Run([&](ScriptedPicker& p) {
                  p.Pick(CMultiValuePickerDialog::kAssigned, {u"a"});
                  p.Click(CMultiValuePickerDialog::kRemove);
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAssigned), (Texts{u"b", u"c*"}));
                  // a went to the end of the available list, after sea; both move in list order.
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAvailable), (Texts{u"sea", u"a"}));
                  p.Pick(CMultiValuePickerDialog::kAvailable, {u"a", u"sea"});
                  p.Click(CMultiValuePickerDialog::kAssign);
                  // The a that left as "a*" comes back without its star, now meant for both files;
                  // c was not touched and stays partial.
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAssigned), (Texts{u"b", u"c*", u"sea", u"a"}));
                  p.Click(IDOK);
              }),
              IDOK);
    // No c here: a value still partial at OK is not spread to the file that lacked it.
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b", u"sea"}));
    EXPECT_EQ(KeywordsOf(1), (Texts{u"a", u"b", u"c", u"sea"}));
}

TEST_F(TheKeywordPicker, clearsEveryFileWhenEveryValueIsRemovedAndChangesNothingOnCancel)
{
    // The removal is made in the dialog and then cancelled, so the next run has to find a, b and c
    // assigned again for its Pick.
    ASSERT_EQ(Run([&](ScriptedPicker& p) {
                  p.Pick(CMultiValuePickerDialog::kAssigned, {u"a"});
                  p.Click(CMultiValuePickerDialog::kRemove);
                  p.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b"}));
    ASSERT_EQ(Run([&](ScriptedPicker& p) {
                  p.Pick(CMultiValuePickerDialog::kAssigned, {u"a", u"b", u"c"});
                  p.Click(CMultiValuePickerDialog::kRemove);
                  EXPECT_TRUE(p.ListTexts(CMultiValuePickerDialog::kAssigned).empty());
                  p.Click(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(KeywordsOf(0).empty());
    EXPECT_TRUE(KeywordsOf(1).empty());
}
// A value whose id lies past 2^32 and shares its low word with c, which the
// second file alone carries: assigned to both, it reaches both and c stays
// where it was.
TEST_F(TheKeywordPicker, assignsAValueByItsWholeIdPastFourBillion)
{
    // FindValue gives a position in the owner's list, not an id, hence the check for a negative
    // result before it is used as an index.
    const int c = owner.FindValue(u"c");
    ASSERT_GE(c, 0);
    // If c had id 3, gull would get 4294967299, whose low 32 bits are again 3. Code that cut ids
    // to 32 bits would take one for the other.
    const INT64 gull = owner.GetValueId(c) + (INT64(1) << 32);
    std::string error;
    ASSERT_TRUE(browsetest::SetNextLookupItemId(folder.path, gull, error)) << error;
    std::vector<AssignedMultiValue> added;
    owner.ParseText(u"gull", nullptr, added, manager, u",;");
    ASSERT_EQ(added.size(), 1u);
    // Confirms that the new value really took the id set above; without that the rest of the test
    // would prove nothing about large ids.
    ASSERT_EQ(added[0].valueId, gull);
    owner.Reload(manager);
    ASSERT_EQ(Run([&](ScriptedPicker& p) {
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAvailable), (Texts{u"gull", u"sea"}));
                  p.Pick(CMultiValuePickerDialog::kAvailable, {u"gull"});
                  p.Click(CMultiValuePickerDialog::kAssign);
                  EXPECT_EQ(p.ListTexts(CMultiValuePickerDialog::kAssigned), (Texts{u"a*", u"b", u"c*", u"gull"}));
                  p.Click(IDOK);
              }),
              IDOK);
    // An id cut to its low word would show up here as c in place of gull.
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b", u"gull"}));
    EXPECT_EQ(KeywordsOf(1), (Texts{u"b", u"c", u"gull"}));
}
} // namespace multi_value_picker_test
