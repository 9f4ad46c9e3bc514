// The fixture of the category pane's tests: the pane's tree over a real
// catalog (the default roots, and Lake, Harbour and city below Places), a
// browser host with an options store, and what the tree handed the browser
// (the searches of its marks) and asked the user.
#pragma once

#include "BrowseTestSupport.h"
#include "CategoryCatalog.h"
#include "HostBrowserFake.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace browsetest
{
inline std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }

// What the browser was handed for one search.
struct Search
{
    std::set<std::string> marks; // the categories' names, "rating N", "mask N"
    int marksChanged = -1;
    bool matchAll = false;
    bool includeSubcategories = false;
};

// The test drives the pane from outside: Show builds the tree with callbacks that append to
// `searches`, `questions`, `askedTexts` and `toldTexts` and answer from `answer`, `tick` and
// `yesNoReply`. A test sets the answers first, clicks through Item and ClickLabel, then compares
// Marks and the recorded lists.
class CategoryPane : public ::testing::Test
{
protected:
    using Tree = browse::CCategoryTreeCtrl;
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it
        // can meet members that were not created yet.
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm = OpenCategoryCatalog(files, host);
        ASSERT_NE(dm, nullptr);
        model = BuildPlacesTree(*dm);
        ASSERT_NE(model, nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        // The browser is handed plain pointers to the store and the catalog, so both have to
        // outlive it; TearDown releases them in that order.
        browser = std::make_unique<HostBrowserFake>(store.get());
        browser->dataManager = dm.get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 620, nullptr, nullptr));
    }
    void TearDown() override
    {
        // Whatever `previousDrag` holds is installed here, whether or not the test replaced the
        // answerer. A test that sets its own has to keep the returned one in this member.
        win::SetDragAnswerer(previousDrag);
        // The tree goes first: its options hold plain pointers to `parent` and the browser, and
        // its callbacks capture this fixture.
        control.reset();
        parent.DestroyWindow();
        // Messages left by the destroyed windows are delivered while the browser and the catalog
        // still exist.
        win::test::PumpUntilIdle();
        browser.reset();
        store.reset();
        model.reset();
        dm.reset();
        // `host` is a member of this fixture, so the callbacks are taken back before it is
        // destroyed.
        SetDataManagerHostCallbacks(nullptr);
        win::test::UseRealClock();
    }
    void Show(DWORD flags = CCategoryTreeBar::kPaneFlags)
    {
        // On a second call the new tree is built before the assignment destroys the old one; reset
        // `control` first if the two must not exist together.
        control = std::make_unique<Tree>(Tree::Options{
            .base = {.tree = model, .owner = &parent, .flags = flags},
            .host = browser.get(),
            .runMarkedSearch = [this](const Tree::MarkedSearch& s) { searches.push_back(Describe(s)); },
            .askYesNo =
                [this](HWND, UINT text) {
                    askedTexts.push_back(text);
                    return yesNoReply;
                },
            .confirmExclusiveMark =
                [this](HWND, int kind, bool& dontShowAgain) {
                    questions.push_back(kind);
                    // The out parameter plays the question's tick box, so a test sets `tick` to
                    // act as a user who wants no further questions.
                    dontShowAgain = tick;
                    return answer;
                },
            .inform = [this](HWND, UINT text) { toldTexts.push_back(text); }});
        // A failing ASSERT returns from Show alone, and the calling test goes on unless it checks
        // for the failure.
        ASSERT_TRUE(control->CreateTree(&parent, CRect(0, 0, 260, 620), 5));
        control->Populate();
        // Opens the levels below the categories heading, so that nested ones such as Lake have a
        // row that can be clicked.
        control->ExpandAll(control->GetCategoriesHeading());
        win::test::PumpUntilIdle();
        // Cleared after the messages are pumped, so searches that building the tree set off do not
        // count. The recorded questions and texts are not cleared.
        searches.clear();
    }
    // Copies the search into plain names and numbers that stay valid after the callback returns.
    // The marks form a set, so their order in the filter does not matter to a comparison.
    static Search Describe(const Tree::MarkedSearch& s)
    {
        Search d{.marksChanged = s.marksChanged, .matchAll = s.matchAll, .includeSubcategories = s.includeSubcategories};
        for (const CCategory& c : s.filter.categories)
            d.marks.insert(N(c.GetName()));
        for (int r : s.filter.ratings)
            d.marks.insert("rating " + std::to_string(r));
        // Ratings are already listed by value, so their mask bit is dropped; what remains is
        // written as one decimal number. A mask of kMaskRating | 1 gives "mask 1", and kMaskRating
        // alone adds nothing.
        if (s.filter.mask & ~CBaseCategoryTreeCtrl::kMaskRating)
            d.marks.insert("mask " + std::to_string(s.filter.mask & ~CBaseCategoryTreeCtrl::kMaskRating));
        return d;
    }
    // An item by name: a category's, "rating N", "image well", "uncategorized", "tagged".
    HTREEITEM Item(const std::string& name)
    {
        // The fixed words win over category names, so a category called "tagged" cannot be reached
        // by name. The rfind with position 0 matches at the start of the text only, and -1 means a
        // category.
        const auto kindOf = [](const std::string& n) {
            return n == "image well" ? kItemImageWell : n == "uncategorized" ? kItemUncategorized
                                                    : n == "tagged"          ? kItemTagged
                                                    : n.rfind("rating ", 0) == 0 ? kItemRating
                                                                                 : -1;
        };
        const int kind = kindOf(name);
        if (kind < 0)
        {
            // The lock covers both calls, because the node found belongs to the model and is used
            // to look up the tree item.
            std::lock_guard<std::mutex> held(model->GetLock());
            return control->GetCategoryItem(
                model->FindByName(model->GetRootNode(), CString(W(name).c_str()), /*recurse=*/TRUE));
        }
        // The kind is compared first, so the cast and the number parsing run for rating items
        // alone. "rating 3" loses its first 7 characters, and the "3" left over is compared with
        // the item's rating.
        for (const auto& [special, item] : control->GetSpecialItems())
            if (special->GetKind() == kind &&
                (kind != kItemRating ||
                 static_cast<CCategoryTreeRatingItem*>(special)->GetRating() == std::stoi(name.substr(7))))
                return item;
        // Null says that the tree shows no such special item.
        return nullptr;
    }
    // The marks by the names Item takes.
    std::set<std::string> Marks()
    {
        std::set<std::string> names;
        std::vector<HTREEITEM> marked;
        control->GetSelectedItems(marked);
        for (HTREEITEM item : marked)
        {
            if (CCategoryTree::CCategoryTreeNode* node = control->GetCategoryNode(item))
            {
                names.insert(N(node->GetCategory()->GetName()));
                continue;
            }
            CCategoryTreeBaseItem* special = control->GetSpecialItem(item);
            // A marked item that is neither a category nor a known special item becomes "?", so it
            // makes a comparison fail instead of going unnoticed.
            switch (special ? special->GetKind() : -1)
            {
            case kItemImageWell: names.insert("image well"); break;
            case kItemUncategorized: names.insert("uncategorized"); break;
            case kItemTagged: names.insert("tagged"); break;
            case kItemRating:
                names.insert("rating " + std::to_string(static_cast<CCategoryTreeRatingItem*>(special)->GetRating()));
                break;
            default: names.insert("?"); break;
            }
        }
        return names;
    }
    // A click on the item's label, as the user's pointer gives it.
    void ClickLabel(HTREEITEM item)
    {
        // Scrolls the item into the client area before its rectangle is read; a point outside the
        // window would not reach the tree.
        control->EnsureVisible(item);
        win::test::PumpUntilIdle();
        RECT label{};
        ASSERT_TRUE(control->GetItemRect(item, &label, TRUE));
        // Four pixels inside the label's left edge, at half its height, which keeps clear of the
        // button and the state image to the left of the text.
        win::test::Click(win::test::ScreenPoint(control->GetSafeHwnd(), label.left + 4, (label.top + label.bottom) / 2));
        win::test::PumpUntilIdle();
    }
    // The temporary lock lives until the end of the full expression, so the value is copied under
    // it. The operator-> is called by name to get a plain pointer, which ->* needs.
    int32_t Switch(int32_t CCategoryTreeOptions::*field) { return store->GetCategoryTreeOptions().Lock().operator->()->*field; }

    // Declared first and so destroyed last: the folder outlasts the members that use the catalog
    // in it.
    ScratchFolder files;
    PrivateRegistry registry;
    ProgramTexts texts;
    DataManagerHostCallbacks host{};
    std::unique_ptr<CCatalogDataManager> dm;
    std::shared_ptr<CCategoryTree> model;
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> browser;
    CWnd parent;
    std::unique_ptr<Tree> control;
    std::vector<Search> searches;
    std::vector<int> questions;
    int answer = IDOK;
    bool tick = false;
    // The yes/no questions asked (their texts) and the answer given, and
    // the texts the user was told.
    std::vector<UINT> askedTexts;
    int yesNoReply = IDYES;
    std::vector<UINT> toldTexts;
    win::DragAnswerer previousDrag;
};
} // namespace browsetest
