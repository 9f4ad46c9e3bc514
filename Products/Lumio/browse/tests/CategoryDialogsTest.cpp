// The create-category dialog over a real catalog's tree: the name rules
// (blank, a name no file can have, a name a sibling has, ignoring case, and
// the proposal "(2)" confirmed with OK), a new root and a subcategory made
// in the catalog, and the dialog rendered.
#include "BrowseTestSupport.h"
#include "CategoryCatalog.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTreeCombo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace category_dialogs_test
{
using namespace browsetest;

// Converts to UTF-8 so that names can be compared with the plain string literals in the
// expectations.
std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }
// Loads a text from the program's string resources, so the expectations follow the resource and
// not a copy of its wording. A missing id gives an empty string, which is why the tests assert
// that the texts they load are not empty; a text of more than 511 characters would be cut by the
// buffer.
std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? win32::Utf16ToUtf8(buffer) : std::string();
}
constexpr UINT kDefaultName = 1389; // "Categories"

// Runs a script once the dialog is open; the script ends it or leaves it.
class ScriptedCreate : public CCategoryCreateDlg
{
public:
    // A message in the application's own range (WM_APP and above), so it cannot be mistaken for a
    // system message that the dialog must handle itself.
    static constexpr UINT kRunScript = WM_APP + 61;
    ScriptedCreate(CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* parent,
                   std::function<void(ScriptedCreate&)> script)
        : CCategoryCreateDlg(nullptr, tree, parent, kDefaultName), script(std::move(script))
    {
    }
    // The script is posted, not called: it then runs from the modal loop, after the initialisation
    // has returned, and may press OK or end the dialog like a user. The base comes first because
    // the script reads fields that the base fills in.
    BOOL OnInitDialog() override
    {
        CCategoryCreateDlg::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    // Replaces the whole field. The tests read the state of OK straight after this call, so the
    // dialog has to react to the change itself, without a key press or a pumped message.
    void Type(const char16_t* text) { SetDlgItemText(kNameEdit, text); }
    std::string Typed()
    {
        CString text;
        GetDlgItemText(kNameEdit, text);
        return N(text);
    }
    // Sends the command a click would send and returns after the dialog has handled it, so message
    // boxes and field changes can be checked on the next line. It does not look at whether the
    // button is enabled: the "blank" step presses a disabled OK, and the dialog must still stay
    // open without a message.
    void Press(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }
    // Tells whether a press of OK was refused: the window must still exist and be visible.
    bool Open() { return ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd); }

protected:
    // Runs the script on the dialog's own thread, inside DoModal. The dialog may have been ended
    // when the script returns, so nothing is done with it afterwards and the message does not
    // reach the base.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CCategoryCreateDlg::WindowProc(message, wParam, lParam);
    }

private:
    // The scripts capture the test's locals by reference; that works because DoModal returns
    // before those locals go out of scope.
    std::function<void(ScriptedCreate&)> script;
};

// The edit dialog, scripted the same way.
class ScriptedEdit : public CCategoryEditDlg
{
public:
    static constexpr UINT kRunScript = WM_APP + 62;
    ScriptedEdit(CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* node, std::function<void(ScriptedEdit&)> script)
        : CCategoryEditDlg(nullptr, tree, node), script(std::move(script))
    {
    }
    // Posted for the same reason as in ScriptedCreate: the fields must be filled and the modal
    // loop running before the script types and presses.
    BOOL OnInitDialog() override
    {
        CCategoryEditDlg::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    void Type(const char16_t* text) { SetDlgItemText(kNameEdit, text); }
    std::string Typed()
    {
        CString text;
        GetDlgItemText(kNameEdit, text);
        return N(text);
    }
    // Handled before it returns, and sent to a disabled button too, as the "blank" step of the
    // rename test needs.
    void Press(int id)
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
        return CCategoryEditDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedEdit&)> script;
};

// Gives each test a new catalog in a scratch folder with a category tree built over it. Message
// boxes are answered with OK and their texts recorded, so a refused name shows up in `messages`
// and does not block the modal loop.
class ACreateDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    // The steps build on each other: texts, then the catalog, then the tree made from its data
    // manager. Each is asserted because the next uses its result; the message box answerer is
    // replaced last.
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm = OpenCategoryCatalog(files, host);
        ASSERT_NE(dm, nullptr);
        tree = CCategoryTree::Build(dm.get());
        ASSERT_NE(tree, nullptr);
        // Runs inside the dialog's OK handler, in place of a box that would wait for a user.
        // Answering IDOK closes the box and leaves the decision about the dialog to its own rules.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            messages.push_back(win32::Utf16ToUtf8(box.text));
            return IDOK;
        });
    }
    // Undoes SetUp in reverse. The tree was built from a raw pointer to the data manager and goes
    // before it; the callbacks are taken back last, while `host`, whose address was registered,
    // still exists.
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previous);
        tree.reset();
        dm.reset();
        SetDataManagerHostCallbacks(nullptr);
    }
    // Builds a second tree from the data manager, so a category the dialog had put into `tree`
    // alone would be missing here. The names come in the order of the tree's first level.
    std::vector<std::string> FreshRoots()
    {
        std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(dm.get());
        std::vector<std::string> names;
        for (auto* node = fresh->GetRootNode()->FirstChild(); node; node = node->NextSibling())
            names.push_back(N(node->GetCategory()->GetName()));
        return names;
    }

    // Declared first and therefore destroyed last: the catalog's files lie in this folder.
    ScratchFolder files;
    PrivateRegistry registry;
    ProgramTexts texts;
    // Registered by address in OpenCategoryCatalog, so it has to stay in place until TearDown
    // registers null.
    DataManagerHostCallbacks host{};
    std::unique_ptr<CCatalogDataManager> dm;
    std::unique_ptr<CCategoryTree> tree;
    // Grows with each box shown; a script clears it before a press whose boxes it wants to check
    // alone.
    std::vector<std::string> messages;
    win::MessageBoxAnswerer previous;
};

// All steps run in one open dialog, so each starts from what the last one left. The fourth depends
// on that: it types nothing and confirms the "Categories (2)" that the third step's refusal put
// into the field.
TEST_F(ACreateDialog, refusesNamesByItsRulesAndProposesAFreeOne)
{
    const std::string invalid = Text(CCategoryCreateDlg::kTextInvalidName);
    const std::string taken = Text(CCategoryCreateDlg::kTextNameTaken);
    ASSERT_FALSE(invalid.empty());
    ASSERT_FALSE(taken.empty());
    // The default name is free at the first level: it is the starting name.
    ASSERT_NE(tree->AddCategory(nullptr, u"Categories", 17220), nullptr);
    struct Step
    {
        const char* what;
        // Null leaves the field as the step before left it.
        const char16_t* typed;
        bool okEnabled;
        std::vector<std::string> messages; // shown by the press of OK
        bool stillOpen;
        // Compared while the dialog is still open; the closing step has no field to read, so its
        // value here is not used.
        std::string fieldAfter;
    };
    // The two refusals differ in the field: an invalid name stays as typed for the user to correct
    // ("a/b"), while a taken one is replaced by the free proposal. "people" is refused because a
    // category at the first level of the new catalog's tree has that name in other case.
    const Step steps[] = {
        {"blank", u"   ", false, {}, true, "   "},
        {"a name no file can have", u"a/b", true, {invalid}, true, "a/b"},
        {"a sibling's name in other case", u"people", true, {taken}, true, "Categories (2)"},
        {"the proposal confirmed", nullptr, true, {}, false, ""},
    };
    std::vector<std::string> seen;
    // Differs from IDOK, so the check below cannot pass without DoModal having returned it.
    INT_PTR result = -1;
    {
        ScriptedCreate dialog(tree.get(), nullptr, [&](ScriptedCreate& d) {
            EXPECT_EQ(d.Typed(), "Categories (2)") << "the default name made unique";
            for (const Step& s : steps)
            {
                if (s.typed)
                    d.Type(s.typed);
                EXPECT_EQ(d.Enabled(IDOK), s.okEnabled) << s.what;
                // Leaves just the boxes of this one press for the comparison, since earlier steps
                // have added theirs.
                messages.clear();
                d.Press(IDOK);
                EXPECT_EQ(messages, s.messages) << s.what;
                if (s.stillOpen)
                {
                    EXPECT_EQ(d.Typed(), s.fieldAfter) << s.what;
                }
                seen.push_back(s.what);
                // The dialog has been ended with IDOK by now; going on to EndDialog(IDCANCEL)
                // would interfere with that result.
                if (!s.stillOpen)
                    return;
            }
            d.EndDialog(IDCANCEL);
        });
        result = dialog.DoModal();
        ASSERT_EQ(result, IDOK);
        // The window is gone after DoModal but the dialog object still holds the node and the
        // name, which is why these checks stand inside its scope.
        ASSERT_NE(dialog.GetResultNode(), nullptr);
        EXPECT_EQ(N(dialog.GetName()), "Categories (2)");
        int icon = 0;
        EXPECT_TRUE(tree->GetRootIcon(dialog.GetResultNode(), icon));
    }
    // Shows that the script ran through to the last step; expectations inside a script that did
    // not run would fail nothing.
    EXPECT_EQ(seen.size(), 4u);
    const std::vector<std::string> roots = FreshRoots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), "Categories (2)"), roots.end()) << "made in the catalog";
}

// The edit dialog's name rules, each typed and OK pressed: blank leaves OK
// off, a name no file can have gives 1369, a sibling's name or the
// category's own in other case gives 1246 and the starting name back; a
// new name is the category's in the catalog, a root's as its root.
TEST_F(ACreateDialog, theEditDialogRenamesByTheNameRules)
{
    const std::string invalid = Text(CCategoryCreateDlg::kTextInvalidName);
    const std::string taken = Text(CCategoryCreateDlg::kTextNameTaken);
    CCategoryTree::CCategoryTreeNode* places = tree->FindChild(nullptr, u"Places");
    ASSERT_NE(places, nullptr);
    CCategoryTree::CCategoryTreeNode* lake = tree->AddCategory(places, u"Lake", 0);
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(tree->AddCategory(places, u"Harbour", 0), nullptr);
    struct Step
    {
        const char* what;
        const char16_t* typed;
        bool okEnabled;
        std::vector<std::string> messages;
        bool stillOpen;
        std::string fieldAfter;
    };
    // Unlike the create dialog, a taken name is answered with the starting name "Lake" and not
    // with a numbered proposal. The fourth row shows that the category's own name in other case
    // counts as taken too. In the last row the blanks go: "  Lakeside " is stored as "Lakeside".
    const Step steps[] = {
        {"blank", u"  ", false, {}, true, "  "},
        {"a name no file can have", u"a:b", true, {invalid}, true, "a:b"},
        {"a sibling's name", u"harbour", true, {taken}, true, "Lake"},
        {"only the case changed", u"lake", true, {taken}, true, "Lake"},
        {"a new name, trimmed", u"  Lakeside ", true, {}, false, ""},
    };
    int run = 0;
    ScriptedEdit dialog(tree.get(), lake, [&](ScriptedEdit& d) {
        EXPECT_EQ(d.Typed(), "Lake");
        EXPECT_FALSE(d.Enabled(CCategoryEditDlg::kIconCombo)) << "a subcategory's icon is its root's";
        for (const Step& s : steps)
        {
            d.Type(s.typed);
            EXPECT_EQ(d.Enabled(IDOK), s.okEnabled) << s.what;
            messages.clear();
            d.Press(IDOK);
            // Counted before the return of the closing step, so five presses give 5 for the five
            // rows.
            ++run;
            EXPECT_EQ(messages, s.messages) << s.what;
            if (!s.stillOpen)
                return;
            EXPECT_EQ(d.Typed(), s.fieldAfter) << s.what;
        }
        d.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(run, 5);
    EXPECT_EQ(N(dialog.GetName()), "Lakeside");
    // The node held from before the dialog carries the new name: the rename changes the existing
    // node in the tree.
    EXPECT_EQ(N(lake->GetCategory()->GetName()), "Lakeside");

    // A root, renamed as its root; its icon chooser is offered.
    ScriptedEdit root(tree.get(), places, [&](ScriptedEdit& d) {
        EXPECT_TRUE(d.Enabled(CCategoryEditDlg::kIconCombo));
        d.Type(u"Spots");
        d.Press(IDOK);
    });
    ASSERT_EQ(root.DoModal(), IDOK);
    EXPECT_TRUE(root.IsRoot());

    // A second connection reads both names.
    CDBConnectionCore second;
    // Reads the stored records past the data manager and its tree, while both are still open.
    ASSERT_EQ(second.Connect(W(files.Path("catalog")).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBCategoryRec record;
    // Looked up by the id the category had, so this also shows that the rename kept the record.
    ASSERT_EQ(second.GetCategoryInterface()->GetCategoryInfo(lake->GetCategory()->GetID(), &record), DB_OK);
    EXPECT_EQ(N(record.NAME), "Lakeside");
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(second.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
    std::vector<std::string> names;
    for (const CDBCategoryRootRec* r : roots.Items())
        names.push_back(N(r->NAME));
    EXPECT_NE(std::find(names.begin(), names.end(), "Spots"), names.end());
    // The old name must be gone; a root added beside Places would pass the check for "Spots"
    // alone.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Places"), names.end());
}

// A parent given to the constructor settles the kind: the subcategory radio is checked from the
// start and the new category goes below that parent.
TEST_F(ACreateDialog, makesASubcategoryOfItsParentAndLooksRight)
{
    CCategoryTree::CCategoryTreeNode* places = tree->FindChild(nullptr, u"Places");
    ASSERT_NE(places, nullptr);
    ASSERT_NE(tree->AddCategory(places, u"Lake", 0), nullptr);
    // Filled by the script, because the window to render no longer exists once DoModal has
    // returned.
    win::test::Image image;
    ScriptedCreate dialog(tree.get(), places, [&](ScriptedCreate& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(CCategoryCreateDlg::kSubcategoryRadio), UINT(BST_CHECKED));
        EXPECT_FALSE(d.Enabled(CCategoryCreateDlg::kIconCombo)) << "a subcategory shows its root's icon";
        // Trimmed to "lake", this equals the sibling "Lake" when case is ignored, so OK gives one
        // message and the dialog stays open for the next name.
        d.Type(u"  lake  ");
        messages.clear();
        d.Press(IDOK);
        EXPECT_EQ(messages.size(), 1u) << "Lake is a sibling's name, trimmed and ignoring case";
        d.Type(u"  Harbour ");
        image = win::test::RenderWindow(d.GetSafeHwnd());
        d.Press(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.GetResultNode(), nullptr);
    // Compares node pointers: the new node hangs below the very node that was passed in, in the
    // same tree.
    EXPECT_EQ(dialog.GetResultNode()->Parent(), places);
    EXPECT_EQ(N(dialog.GetResultNode()->GetCategory()->GetName()), "Harbour");
    std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(dm.get());
    EXPECT_NE(fresh->FindChild(fresh->FindChild(nullptr, u"Places"), u"Harbour"), nullptr);
    // Saves the picture for a person to look at when the variable names a folder; the test's
    // result does not depend on it.
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(image, std::string(keep) + "/category-create-dialog.png");
    ASSERT_GT(image.width, 100);
    // The dialog's face with dark text on it: not one colour.
    int dark = 0;
    // Counts pixels whose red and green are both below 80. Blue is not looked at, so dark blue
    // counts like black, while a light face adds nothing.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            dark += GetRValue(image.At(x, y)) < 80 && GetGValue(image.At(x, y)) < 80;
    EXPECT_GT(dark, 50);
}

// With the parent chooser shown (no parent given: a new root at first),
// the chooser lists the whole tree, each level below its parent in name
// order ignoring case and indented by depth; the name rules look at the
// category chosen there, and the new category goes below it in the catalog.
TEST_F(ACreateDialog, theParentChooserListsTheTreeInNameOrderAndTheCategoryGoesBelowTheChoice)
{
    CCategoryTree::CCategoryTreeNode* places = tree->FindChild(nullptr, u"Places");
    ASSERT_NE(places, nullptr);
    // Added out of name order and in mixed case, so a chooser that kept the order of adding, or
    // sorted capitals first, would not match the expected list.
    for (const char16_t* name : {u"lake", u"Harbour", u"city"})
        ASSERT_NE(tree->AddCategory(places, name, 0), nullptr);
    CCategoryTree::CCategoryTreeNode* harbour = tree->FindChild(places, u"Harbour");
    ASSERT_NE(tree->AddCategory(harbour, u"Pier", 0), nullptr);
    ASSERT_NE(tree->AddCategory(nullptr, u"apples", 17220), nullptr);
    // The roots as the chooser must order them.
    std::vector<std::string> roots;
    for (auto* node = tree->GetRootNode()->FirstChild(); node; node = node->NextSibling())
        roots.push_back(N(node->GetCategory()->GetName()));
    std::sort(roots.begin(), roots.end(), [](const std::string& a, const std::string& b) {
        return CString(W(a).c_str()).CompareNoCase(W(b).c_str()) < 0;
    });
    // Each root in order, with the rows below Places put in by hand. Two blanks stand for one
    // level: Pier, below Harbour below Places, is expected as "    Pier".
    std::vector<std::string> expected;
    for (const std::string& root : roots)
    {
        expected.push_back(root);
        if (root == "Places")
            for (const char* below : {"  city", "  Harbour", "    Pier", "  lake"})
                expected.push_back(below);
    }
    std::vector<std::string> listed;
    win::test::Image image;
    ScriptedCreate dialog(tree.get(), nullptr, [&](ScriptedCreate& d) {
        CCategoryTreeCombo* chooser = d.GetParentChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.GetSafeHwnd(), CCategoryCreateDlg::kParentText)));
        // Row numbers in the chooser, found while listing; -1 stays if the name is not there.
        int pier = -1, harbourAt = -1;
        for (int i = 0; i < chooser->GetCount(); ++i)
        {
            const CCategoryTreeCombo::Item* item = chooser->GetItem(i);
            ASSERT_NE(item, nullptr);
            listed.push_back(std::string(2 * item->depth, ' ') + N(item->name));
            pier = N(item->name) == "Pier" ? i : pier;
            harbourAt = N(item->name) == "Harbour" ? i : harbourAt;
        }
        EXPECT_FALSE(chooser->IsWindowEnabled()) << "a new root is chosen at first";
        EXPECT_TRUE(d.Enabled(CCategoryCreateDlg::kSubcategoryRadio));
        // CheckRadioButton changes the marks without telling the dialog; the Press after it sends
        // the click that enables the chooser and turns the icon choice off.
        d.CheckRadioButton(CCategoryCreateDlg::kNewRootRadio, CCategoryCreateDlg::kSubcategoryRadio,
                           CCategoryCreateDlg::kSubcategoryRadio);
        d.Press(CCategoryCreateDlg::kSubcategoryRadio);
        EXPECT_TRUE(chooser->IsWindowEnabled());
        EXPECT_FALSE(d.Enabled(CCategoryCreateDlg::kIconCombo));
        // Below Harbour, "pier" is a sibling's name.
        chooser->SetCurSel(harbourAt);
        // The script sets the chooser's selection without sending a notice of it, so the name
        // check at OK has to use the category selected at that moment.
        d.Type(u"pier");
        messages.clear();
        d.Press(IDOK);
        EXPECT_EQ(messages.size(), 1u) << "Pier is taken below the chosen Harbour";
        EXPECT_TRUE(d.Open());
        // "Boats" has no sibling below Pier, so this OK is accepted and shows that the new choice
        // replaced Harbour.
        chooser->SetCurSel(pier);
        d.Type(u"Boats");
        // Dropped down for the picture alone; pumping lets the list be drawn, and it is closed
        // again before OK is pressed.
        chooser->ShowDropDown(TRUE);
        win::test::PumpUntilIdle();
        image = win::test::RenderWindow(d.GetSafeHwnd());
        chooser->ShowDropDown(FALSE);
        d.Press(IDOK);
    });
    // Set before DoModal, so that the chooser is there when the script first asks for it.
    dialog.ShowParentChooser(true);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(listed, expected);
    ASSERT_NE(dialog.GetResultNode(), nullptr);
    EXPECT_EQ(N(dialog.GetResultNode()->Parent()->GetCategory()->GetName()), "Pier");
    std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(dm.get());
    // Pier lies two levels below the first, so the search has to go down the tree to find it.
    CCategoryTree::CCategoryTreeNode* freshPier = fresh->FindByName(fresh->GetRootNode(), u"Pier", TRUE);
    ASSERT_NE(freshPier, nullptr);
    EXPECT_NE(fresh->FindChild(freshPier, u"Boats"), nullptr) << "in the catalog below Pier";
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    win::test::SavePng(image, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-create-chooser.png");
}

// The add-folder dialog, scripted once it is open.
class ScriptedAddFolder : public CCategoriesAddFolderDlg
{
public:
    // The same number as in ScriptedEdit; each class handles it in its own window procedure, so
    // the two do not meet.
    static constexpr UINT kRunScript = WM_APP + 62;
    explicit ScriptedAddFolder(std::function<void(ScriptedAddFolder&)> script)
        : CCategoriesAddFolderDlg(nullptr), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        CCategoriesAddFolderDlg::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    void Press(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CCategoriesAddFolderDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedAddFolder&)> script;
};

// Needs no catalog: this dialog is made without a tree and gives back just a choice.
class AnAddFolderDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override { ASSERT_NE(ProgramTexts::Module(), nullptr); }
    PrivateRegistry registry;
    ProgramTexts texts;
};

// A folder dropped on a category: the tree is chosen at the start; each
// radio gives its choice on OK, Cancel gives none.
TEST_F(AnAddFolderDialog, startsOnTheFolderTreeAndAnswersTheChosenWay)
{
    const struct
    {
        int radio; // 0: left as it starts
        int ending;
        int result;
        // In the last case the files-only radio is chosen and then cancelled, so the choice must
        // still be the folder tree it started with.
        int choice;
    } cases[] = {
        {0, IDOK, IDOK, CCategoriesAddFolderDlg::kChoiceFolderTree},
        {CCategoriesAddFolderDlg::kFilesOnlyRadio, IDOK, IDOK, CCategoriesAddFolderDlg::kChoiceFilesOnly},
        {CCategoriesAddFolderDlg::kOneCategoryRadio, IDOK, IDOK, CCategoriesAddFolderDlg::kChoiceOneCategory},
        {CCategoriesAddFolderDlg::kFilesOnlyRadio, IDCANCEL, IDCANCEL, CCategoriesAddFolderDlg::kChoiceFolderTree},
    };
    win::test::Image image;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radio);
        ScriptedAddFolder dialog([&](ScriptedAddFolder& d) {
            EXPECT_EQ(d.GetCheckedRadioButton(CCategoriesAddFolderDlg::kFilesOnlyRadio, CCategoriesAddFolderDlg::kGroupLast),
                      CCategoriesAddFolderDlg::kFolderTreeRadio);
            // Zero skips the click, so the first case tests the choice the dialog makes by itself.
            if (c.radio)
            {
                d.CheckRadioButton(CCategoriesAddFolderDlg::kFilesOnlyRadio, CCategoriesAddFolderDlg::kGroupLast, c.radio);
                d.Press(c.radio);
            }
            // Taken in the first case alone, when the width is still 0, so the picture shows the
            // dialog as it opens.
            if (!image.width)
                image = win::test::RenderWindow(d.GetSafeHwnd());
            d.Press(c.ending);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
    }
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(image, std::string(keep) + "/category-add-folder-dialog.png");
    ASSERT_GT(image.width, 100);
    // Three radio buttons' texts on the dialog's face: dark text in three bands.
    int darkRows = 0;
    for (int y = 0; y < image.height; ++y)
    {
        int dark = 0;
        for (int x = 0; x < image.width; ++x)
            dark += GetRValue(image.At(x, y)) < 80 && GetGValue(image.At(x, y)) < 80;
        // A row of pixels counts when it has at least four dark ones, which keeps a thin vertical
        // line from making every row count.
        darkRows += dark > 3;
    }
    EXPECT_GT(darkRows, 25);
}
} // namespace category_dialogs_test
