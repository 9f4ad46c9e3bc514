// The master list of the keywords over a catalog the test makes: one file
// with {a, b}, one with {b, c}, and ant and sea carried by none. Values typed
// and clicked as the user does; what OK writes read back from the catalog
// by a fresh owner, and Cancel writing nothing.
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
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/properties/MasterValueList.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace master_value_list_test
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
using Texts = std::vector<std::u16string>;
using Dialog = CMasterMultiValuePickerDialog;
namespace input = win::test::input;

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(ProgramTexts(), id, buffer, 512);
    return N(buffer);
}

// The dialog with a script run once it shows.
class ScriptedMaster : public Dialog
{
public:
    static constexpr UINT kRunScript = WM_APP + 63;
    ScriptedMaster(Options options, std::function<void(ScriptedMaster&)> script)
        : Dialog(std::move(options)), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = Dialog::OnInitDialog();
        PostMessage(kRunScript);
        return r;
    }
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    bool Enabled(int id) const { return ::IsWindowVisible(Item(id)) && ::IsWindowEnabled(Item(id)); }
    // The values whose texts are given selected, by a click and Ctrl+clicks.
    void Pick(const Texts& texts)
    {
        HWND list = Item(kList);
        bool first = true;
        for (const std::u16string& text : texts)
        {
            const Texts shown = ListTexts();
            const auto at = std::find(shown.begin(), shown.end(), text);
            ASSERT_NE(at, shown.end()) << N(text);
            RECT r{};
            r.left = LVIR_LABEL;
            ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(at - shown.begin()), LPARAM(&r));
            ASSERT_TRUE(input::MouseClick(list, POINT{r.left + 4, (r.top + r.bottom) / 2}, win::test::Button::Left,
                                          first ? input::kNoModifier : input::kControl));
            first = false;
        }
        win::test::PumpUntilIdle();
    }
    void Click(int id)
    {
        ASSERT_TRUE(Enabled(id)) << id;
        ASSERT_TRUE(input::MouseClick(Item(id), POINT{6, 6}));
        win::test::PumpUntilIdle();
    }
    // A new value typed into the box, as the user types it.
    void Type(const std::u16string& text)
    {
        ASSERT_TRUE(input::MouseClick(Item(kText), POINT{6, 6}));
        ASSERT_TRUE(input::TypeKeys(Item(kText), text));
        win::test::PumpUntilIdle();
    }
    // A new text for the one value picked, through Rename and its edit box
    // (everything in it selected at first), ended by Enter.
    void Rename(const std::u16string& from, const std::u16string& to)
    {
        Pick({from});
        Click(kRename);
        HWND edit = HWND(::SendMessageW(Item(kList), LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr) << N(from);
        if (to.empty())
            ASSERT_TRUE(input::KeyClick(edit, VK_DELETE));
        else
            ASSERT_TRUE(input::TypeKeys(edit, to));
        ASSERT_TRUE(input::KeyClick(edit, VK_RETURN));
        win::test::PumpUntilIdle();
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const CUpdateOperation& operation : Operations())
            kinds.push_back(operation.kind);
        return kinds;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedMaster&)> script;
};

class TheMasterList : public ::testing::Test
{
protected:
    static constexpr int kKeywords = 22;
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            captions.push_back(N(box.caption));
            return IDOK;
        });
        for (const char* name : {"one.jpg", "two.jpg"})
            std::ofstream(folder.Path(name)) << "x";
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, {"one", "two"}, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        for (const char* name : {"one.jpg", "two.jpg"})
            files.Add(manager->GetDirEntry(W(folder.Path(name)).c_str()));
        Give(0, u"a, b");
        Give(1, u"b, c");
        std::vector<AssignedMultiValue> unused;
        owner.ParseText(u"ant, sea", nullptr, unused, manager, u",;");
        owner.Reload(manager);
        ASSERT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"sea"}));
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
    }
    void Give(int which, const std::u16string& typed)
    {
        std::vector<AssignedMultiValue> assignment;
        owner.ParseText(typed, nullptr, assignment, manager, u",;");
        CDirRefTable one;
        one.Add(files.GetAt(which));
        ASSERT_EQ(owner.ApplyToEntries(FALSE, one, assignment, nullptr, manager), 1);
    }
    // The keyword values as the catalog gives them to a fresh owner.
    Texts Catalogued()
    {
        CMultiValueOwner fresh(kKeywords);
        fresh.Reload(manager);
        Texts texts;
        for (int i = 0; i < fresh.GetCount(); ++i)
            texts.push_back(fresh.GetValueText(i));
        return texts;
    }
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
        std::sort(words.begin(), words.end());
        return words;
    }
    INT_PTR Run(const std::function<void(ScriptedMaster&)>& script, bool allowEdit = true)
    {
        ScriptedMaster master({.dataManager = manager,
                               .group = 2,
                               .tag = kKeywords,
                               .allowEdit = allowEdit,
                               .owner = &owner,
                               .title = u"Keywords"},
                              script);
        return master.DoModal();
    }

    // The id of a value by its text, 0 when the catalog has none.
    INT64 IdOf(const std::u16string& text)
    {
        CMultiValueOwner fresh(kKeywords);
        fresh.Reload(manager);
        const int at = fresh.FindValue(text);
        return at < 0 ? 0 : fresh.GetValueId(at);
    }
    void NextValueId(INT64 id)
    {
        std::string error;
        ASSERT_TRUE(browsetest::SetNextLookupItemId(folder.path, id, error)) << error;
    }

    browsetest::ScratchFolder folder;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    CDirRefTable files;
    CMultiValueOwner owner{kKeywords};
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes, captions;
};

// Adding: a text already listed (exactly) is refused with 1086, one with a
// separator with 1536, one differing in case only is a new value; blanks
// alone leave Add disabled. Cancel after all of it writes nothing.
TEST_F(TheMasterList, addsValuesToItsListAndWritesNothingOnCancel)
{
    ASSERT_EQ(Run([&](ScriptedMaster& m) {
                  CString caption;
                  m.GetWindowText(caption);
                  EXPECT_EQ(N(caption.GetString()), "The List of Keywords");
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"ant", u"b", u"c", u"sea"}));
                  EXPECT_FALSE(m.Enabled(Dialog::kAdd));
                  EXPECT_FALSE(m.Enabled(Dialog::kRename));
                  EXPECT_FALSE(m.Enabled(Dialog::kDelete));
                  EXPECT_FALSE(::IsWindowVisible(m.Item(Dialog::kHelp)));
                  m.Type(u"  ");
                  EXPECT_FALSE(m.Enabled(Dialog::kAdd));
                  m.Type(u"gull");
                  m.Click(Dialog::kAdd);
                  m.Type(u"Sea");
                  m.Click(Dialog::kAdd);
                  EXPECT_TRUE(boxes.empty());
                  // Only the value just added is selected, and the box is empty again.
                  EXPECT_EQ(::SendMessageW(m.Item(Dialog::kList), LVM_GETSELECTEDCOUNT, 0, 0), 1);
                  EXPECT_EQ(::SendMessageW(m.Item(Dialog::kList), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 6);
                  EXPECT_EQ(::GetWindowTextLengthW(m.Item(Dialog::kText)), 0);
                  EXPECT_FALSE(m.Enabled(Dialog::kAdd));
                  m.Type(u"sea");
                  m.Click(Dialog::kAdd);
                  m.Type(u"x, y");
                  m.Click(Dialog::kAdd);
                  EXPECT_EQ(boxes, (std::vector<std::string>{Text(Dialog::kTextAlreadyListed),
                                                             Text(Dialog::kTextSeparator)}));
                  EXPECT_EQ(captions, (std::vector<std::string>{Text(1034), Text(1034)}));
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"ant", u"b", u"c", u"sea", u"gull", u"Sea"}));
                  EXPECT_EQ(m.Kinds(), (std::vector<int>{0, 0}));
                  const win::test::Image shot = win::test::RenderWindow(m.GetSafeHwnd());
                  win::test::SavePng(shot, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/master-list.png");
                  m.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"sea"}));
}

// OK carries the queue out in the order of the user's actions: a value added
// and renamed before OK is added and then renamed by its new id, one added
// and deleted is gone again, a free value renamed (trimmed) and one deleted.
// The files keep their keywords.
TEST_F(TheMasterList, carriesOutTheQueueInOrderOnOK)
{
    ASSERT_EQ(Run([&](ScriptedMaster& m) {
                  m.Type(u"gull");
                  m.Click(Dialog::kAdd);
                  m.Rename(u"gull", u"tern");
                  m.Type(u"heron");
                  m.Click(Dialog::kAdd);
                  m.Pick({u"heron"});
                  m.Click(Dialog::kDelete);
                  m.Rename(u"sea", u" ocean ");
                  m.Pick({u"ant"});
                  m.Click(Dialog::kDelete);
                  EXPECT_TRUE(boxes.empty());
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"b", u"c", u" ocean ", u"tern"}));
                  EXPECT_EQ(m.Kinds(), (std::vector<int>{0, 2, 0, 1, 2, 1}));
                  // Nothing reached the catalog yet.
                  EXPECT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"sea"}));
                  m.Click(IDOK);
              }),
              IDOK);
    const Texts now{u"a", u"b", u"c", u"ocean", u"tern"};
    EXPECT_EQ(Catalogued(), now);
    Texts owned;
    for (int i = 0; i < owner.GetCount(); ++i)
        owned.push_back(owner.GetValueText(i));
    EXPECT_EQ(owned, now);
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b"}));
    EXPECT_EQ(KeywordsOf(1), (Texts{u"b", u"c"}));
}

// A value a file carries gets no new text (156, once the list's notice has
// returned) and is not deleted (157 with its text): deleting ant and b
// deletes ant and stops at b. New texts that are empty (643), another
// value's (642) or hold a separator (1536) are refused; the value's own
// text changes nothing. Cancel leaves ant in the catalog.
TEST_F(TheMasterList, refusesToRenameOrDeleteValuesInUseAndBadNewTexts)
{
    ASSERT_EQ(Run([&](ScriptedMaster& m) {
                  m.Pick({u"a"});
                  m.Click(Dialog::kRename);
                  EXPECT_EQ(::SendMessageW(m.Item(Dialog::kList), LVM_GETEDITCONTROL, 0, 0), 0);
                  EXPECT_EQ(boxes, (std::vector<std::string>{Text(Dialog::kTextRenameInUse)}));
                  boxes.clear();
                  m.Pick({u"ant", u"b"});
                  m.Click(Dialog::kDelete);
                  CString format(W(Text(Dialog::kTextDeleteInUse)).c_str()), inUse;
                  inUse.Format(format.GetString(), u"b");
                  EXPECT_EQ(boxes, (std::vector<std::string>{N(inUse.GetString())}));
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"b", u"c", u"sea"}));
                  EXPECT_EQ(::SendMessageW(m.Item(Dialog::kList), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
                  boxes.clear();
                  m.Rename(u"sea", u"");
                  m.Rename(u"sea", u"c");
                  m.Rename(u"sea", u"x;y");
                  m.Rename(u"sea", u"sea");
                  EXPECT_EQ(boxes, (std::vector<std::string>{Text(Dialog::kTextNameEmpty), Text(Dialog::kTextNameTaken),
                                                             Text(Dialog::kTextSeparator)}));
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"b", u"c", u"sea"}));
                  EXPECT_EQ(m.Kinds(), (std::vector<int>{1}));
                  m.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"sea"}));
}

// Values whose ids lie past 2^32, each sharing its low word with a value a
// file carries: they are free, so they take new texts and go, and the
// values whose low words they share stay as they were.
TEST_F(TheMasterList, tellsValuesApartByTheirWholeIdsPastFourBillion)
{
    const INT64 a = IdOf(u"a"), b = IdOf(u"b");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const INT64 high = INT64(1) << 32;
    NextValueId(high + a);
    std::vector<AssignedMultiValue> added;
    owner.ParseText(u"gull", nullptr, added, manager, u",;");
    NextValueId(high + b);
    owner.ParseText(u"heron", nullptr, added, manager, u",;");
    ASSERT_EQ(IdOf(u"gull"), high + a);
    ASSERT_EQ(IdOf(u"heron"), high + b);
    owner.Reload(manager);
    ASSERT_EQ(Run([&](ScriptedMaster& m) {
                  m.Rename(u"gull", u"tern");
                  m.Pick({u"heron"});
                  m.Click(Dialog::kDelete);
                  EXPECT_TRUE(boxes.empty()) << boxes.front();
                  EXPECT_EQ(m.ListTexts(), (Texts{u"a", u"ant", u"b", u"c", u"tern", u"sea"}));
                  m.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"sea", u"tern"}));
    EXPECT_EQ(IdOf(u"tern"), high + a);
    EXPECT_EQ(IdOf(u"a"), a);
    EXPECT_EQ(IdOf(u"b"), b);
    EXPECT_EQ(KeywordsOf(0), (Texts{u"a", u"b"}));
    EXPECT_EQ(KeywordsOf(1), (Texts{u"b", u"c"}));
}

// Without editing offered: no Rename and Delete, no editing in place, Help shown.
TEST_F(TheMasterList, offersOnlyAddingWithoutEditing)
{
    ASSERT_EQ(Run(
                  [&](ScriptedMaster& m) {
                      EXPECT_FALSE(::IsWindowVisible(m.Item(Dialog::kRename)));
                      EXPECT_FALSE(::IsWindowVisible(m.Item(Dialog::kDelete)));
                      EXPECT_TRUE(::IsWindowVisible(m.Item(Dialog::kHelp)));
                      EXPECT_EQ(::GetWindowLongPtrW(m.Item(Dialog::kList), GWL_STYLE) & LVS_EDITLABELS, 0);
                      m.Pick({u"sea"});
                      ASSERT_TRUE(input::KeyClick(m.Item(Dialog::kList), VK_F2));
                      win::test::PumpUntilIdle();
                      EXPECT_EQ(::SendMessageW(m.Item(Dialog::kList), LVM_GETEDITCONTROL, 0, 0), 0);
                      m.Type(u"gull");
                      m.Click(Dialog::kAdd);
                      m.Click(IDOK);
                  },
                  /*allowEdit=*/false),
              IDOK);
    EXPECT_EQ(Catalogued(), (Texts{u"a", u"ant", u"b", u"c", u"gull", u"sea"}));
}
} // namespace master_value_list_test
