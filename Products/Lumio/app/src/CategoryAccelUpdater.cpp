/*
 * Keeps keyboard shortcuts attached to categories although the menu commands they trigger are
 * renumbered with each build. Building the assign menu yields a map from command to category id.
 * CaptureBindings uses it to turn the frame's accelerators into shortcuts remembered by category,
 * and ApplyBindings writes them back under the commands of a newer map. Capturing must therefore
 * happen while the tree still lists the categories for which the frame's table was numbered,
 * before a refresh reloads them.
 */
#include "Products/Lumio/app/CategoryAccelUpdater.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Platform/win32/WideString.h"
#include "Products/Lumio/app/Browser.h"

#include <algorithm>
#include <memory>
#include <set>

// ---- the assign-category menu -------------------------------------------------------------------

std::vector<CDBCategoryRec> ReadCatalogCategories(CDataManager* manager)
{
    // An empty result can mean no open catalog, a failed read or no categories; callers cannot
    // tell these apart.
    std::vector<CDBCategoryRec> categories;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(manager);
    // Read only from a catalog that is open: the shortcuts never open it.
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    if (!access)
        return categories;
    CDBCategoryRootRec* roots = nullptr;
    int count = 0;
    if (!access->GetCategoryRootList(&roots, &count))
        return categories;
    // The array is the caller's to free, and this releases it on every way out.
    std::unique_ptr<CDBCategoryRootRec[]> owned(roots);
    for (int i = 0; i < count; ++i)
    {
        INT64 top = 0;
        CDBCategoryTree tree;
        if (!access->GetCategoryIDByRootID(roots[i].CAT_ROOTID, top) || !access->GetCategoryTree(top, &tree))
            continue;
        // Records are copied by value because the tree that holds them ends with this pass of the
        // loop.
        for (CDBCategoryRec* record = tree.GetFirst(); record; record = tree.GetNext())
            categories.push_back(*record);
    }
    return categories;
}

void CCategoryTreeCtrl::ReloadCategories()
{
    categories = loader ? loader() : std::vector<CDBCategoryRec>{};
}

namespace
{
// A name as a menu shows it: "&" doubled.
CString MenuText(const CString& name)
{
    std::u16string text;
    // A single "&" would underline the next letter and vanish: "Black & White" must be passed as
    // "Black && White".
    for (const WCHAR* c = name.GetString(); c && *c; ++c)
    {
        text.push_back(*c);
        if (*c == u'&')
            text.push_back(u'&');
    }
    return CString(text.c_str());
}

// Numbers categories depth first. Its pointers lead into the caller's vector, which must not
// change during the build. It is filled by position in BuildCategoryAssignMenu, so the order of
// the fields matters.
struct MenuBuilder
{
    const std::vector<CDBCategoryRec>& all;
    std::multimap<INT64, const CDBCategoryRec*> children; // parent id -> categories
    CategoryCommandMap& commands;
    UINT next;
    std::set<INT64> placed; // guards against a parent loop in the records

    std::vector<const CDBCategoryRec*> ChildrenOf(INT64 parent) const
    {
        std::vector<const CDBCategoryRec*> out;
        auto [from, to] = children.equal_range(parent);
        for (auto it = from; it != to; ++it)
            out.push_back(it->second);
        // Names that differ only in case keep their record order, so the same list is numbered the
        // same way each time.
        std::stable_sort(out.begin(), out.end(), [](const CDBCategoryRec* a, const CDBCategoryRec* b) {
            return _wcsicmp(a->NAME.GetString(), b->NAME.GetString()) < 0;
        });
        return out;
    }

    // Appends one category (and its sub-categories) to `menu`.
    void Add(HMENU menu, const CDBCategoryRec& category)
    {
        // Once the command range is used up, further categories are left out along with their
        // sub-categories.
        if (!placed.insert(category.CAT_ID).second || next > CCategoryAccelUpdater::kLastCategoryCommand)
            return;
        // From first = 100, A with the child B, followed by C, gives A 100, B 101 and C 102.
        const UINT command = next++;
        commands[command] = category.CAT_ID;
        const auto below = ChildrenOf(category.CAT_ID);
        if (below.empty())
        {
            AppendMenuW(menu, MF_STRING, command, MenuText(category.NAME).GetString());
            return;
        }
        // An entry that opens a sub-menu sends no command, so the category is repeated as the
        // first item inside it. Once appended, the sub-menu is destroyed along with its parent.
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, command, MenuText(category.NAME).GetString());
        for (const CDBCategoryRec* child : below)
            Add(sub, *child);
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), MenuText(category.NAME).GetString());
    }
};
} // namespace

HMENU CCategoryTreeCtrl::BuildAssignMenu(UINT first, CategoryCommandMap& commands) const
{
    return BuildCategoryAssignMenu(categories, first, commands);
}

// The caller owns the returned menu. `commands` is emptied first, so it describes this build
// alone.
HMENU BuildCategoryAssignMenu(const std::vector<CDBCategoryRec>& categories, UINT first, CategoryCommandMap& commands)
{
    commands.clear();
    MenuBuilder builder{categories, {}, commands, first, {}};
    std::set<INT64> ids;
    for (const auto& c : categories)
        ids.insert(c.CAT_ID);
    // Categories whose parent is not listed stand at the top.
    constexpr INT64 kTop = 0;
    // A category that names itself as parent also goes to the top; otherwise it would never be
    // reached.
    for (const auto& c : categories)
        builder.children.emplace(c.PRNT_ID != c.CAT_ID && ids.count(c.PRNT_ID) ? c.PRNT_ID : kTop, &c);
    HMENU menu = CreatePopupMenu();
    for (const CDBCategoryRec* top : builder.ChildrenOf(kTop))
        builder.Add(menu, *top);
    return menu;
}

// ---- the keeper ---------------------------------------------------------------------------------

CCategoryAccelUpdater::CCategoryAccelUpdater(IBrowser* frame, ICategoryAssignMenu* tree,
                                             CCategoryTreeCtrl::Loader detachedLoader)
    : CCategoryAccelUpdater(frame, tree ? TreeSource([tree] { return tree; }) : TreeSource(), std::move(detachedLoader))
{
}

CCategoryAccelUpdater::CCategoryAccelUpdater(IBrowser* frame, TreeSource tree, CCategoryTreeCtrl::Loader detachedLoader)
    : treeSource(std::move(tree)), frame(frame), detachedLoader(std::move(detachedLoader))
{
}

// `frame` must not be null; the callers check it. The first copy call only returns the number of
// entries.
std::vector<ACCEL> CCategoryAccelUpdater::ReadFrameTable() const
{
    HACCEL table = frame->GetAccelerators();
    if (!table)
        return {};
    std::vector<ACCEL> entries(static_cast<size_t>(std::max(CopyAcceleratorTableW(table, nullptr, 0), 0)));
    if (!entries.empty())
        CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
    return entries;
}

// `captured` is set only once the frame has a table, so ApplyBindings tries again after an early
// call.
void CCategoryAccelUpdater::CaptureBindings()
{
    ICategoryAssignMenu* tree = treeSource ? treeSource() : nullptr;
    if (!tree || !frame)
        return;
    CategoryCommandMap commands;
    DestroyMenu(tree->BuildAssignMenu(kFirstCategoryCommand, commands));
    if (!frame->GetAccelerators())
        return;
    const std::vector<ACCEL> entries = ReadFrameTable();
    captured = TRUE;
    bindings.clear();
    for (const ACCEL& entry : entries)
    {
        if (!IsCategoryCommand(entry.cmd))
            continue;
        auto found = commands.find(entry.cmd);
        // If Ctrl+1 triggers command 105 and the map gives 105 to category 7, Ctrl+1 is kept under
        // 7. A second shortcut for the same category replaces the first.
        if (found != commands.end())
            bindings[found->second] = ACCEL{entry.fVirt, entry.key, 0};
    }
}

void CCategoryAccelUpdater::ApplyBindings(const CategoryCommandMap& commands)
{
    ICategoryAssignMenu* tree = treeSource ? treeSource() : nullptr;
    if (!tree || !frame)
        return;
    if (!captured)
        CaptureBindings();
    // With nothing remembered the frame's table is left as it is.
    if (bindings.empty())
        return;
    std::vector<ACCEL> result;
    for (const ACCEL& entry : ReadFrameTable())
        if (!IsCategoryCommand(entry.cmd))
            result.push_back(entry);
    // Remembered shortcuts in command order, so that the table does not
    // depend on the map's hashing.
    for (const auto& [command, category] : commands)
    {
        auto bound = bindings.find(category);
        // A category missing from the map gets no entry but stays in `bindings`, so its shortcut
        // returns if the category does. Had category 7 moved to command 108, Ctrl+1 would now
        // trigger 108.
        if (bound != bindings.end())
            result.push_back(ACCEL{bound->second.fVirt, bound->second.key, static_cast<WORD>(command)});
    }
    frame->SetAccelerators(result.data(), static_cast<int>(result.size()));
}

// Reloads the tree's own list, so CaptureBindings must have run before; afterwards the old command
// numbers can no longer be matched.
void CCategoryAccelUpdater::RefreshBindings()
{
    ICategoryAssignMenu* tree = treeSource ? treeSource() : nullptr;
    if (!tree || !frame)
        return;
    tree->ReloadCategories();
    CategoryCommandMap commands;
    // Only the map is wanted, so the menu is destroyed at once.
    DestroyMenu(tree->BuildAssignMenu(kFirstCategoryCommand, commands));
    ApplyBindings(commands);
}

// Numbers the commands from a temporary tree filled by detachedLoader, leaving the real tree's
// list alone. A first capture inside ApplyBindings therefore still sees the old numbering.
void CCategoryAccelUpdater::RefreshBindingsDetached()
{
    ICategoryAssignMenu* tree = treeSource ? treeSource() : nullptr;
    if (!tree || !frame)
        return;
    CCategoryTreeCtrl detached(detachedLoader);
    detached.ReloadCategories();
    CategoryCommandMap commands;
    DestroyMenu(detached.BuildAssignMenu(kFirstCategoryCommand, commands));
    ApplyBindings(commands);
}
