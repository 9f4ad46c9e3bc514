// Keyboard shortcuts of the assign-category commands, kept with the
// categories themselves.
//
// The assign-category menu numbers its commands from 8000 each time it is
// built, so a command id changes whenever categories are added, renamed or
// moved. `CCategoryAccelUpdater` remembers each shortcut by category id and
// rebuilds the frame's accelerator table so that every remembered shortcut
// points at its category's current command:
//
//     CCategoryAccelUpdater keeper(frame, &tree);
//     keeper.CaptureBindings();   // the user's table as it stands
//     ... categories change ...
//     keeper.RefreshBindings();   // the shortcuts follow their categories
//
// User-interface thread only.
#pragma once

#include "Common/catalog/Records.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class IBrowser;
class CDataManager;

// Every category of the data manager's catalog, root by root (none while the
// catalog is not open).
std::vector<CDBCategoryRec> ReadCatalogCategories(CDataManager* manager);

// Command id -> category id of one build of the assign-category menu.
using CategoryCommandMap = std::map<UINT, INT64>;

// The assign-category menu of the categories: commands numbered from `first`
// (up to 9500), each recorded in `commands`; a category with sub-categories
// is a pop-up whose first item assigns the category itself; names sorted
// without case within each level, an "&" of a name doubled (shown, not a
// mnemonic); a category whose parent is not listed stands at the top. The
// caller destroys the menu.
HMENU BuildCategoryAssignMenu(const std::vector<CDBCategoryRec>& categories, UINT first,
                              CategoryCommandMap& commands);

// What the shortcut keeper asks of a category tree: its categories read
// again, and the assign-category menu of them. The least control below and
// the category pane's control both answer it.
class ICategoryAssignMenu
{
public:
    virtual ~ICategoryAssignMenu() = default;
    virtual void ReloadCategories() = 0;
    virtual HMENU BuildAssignMenu(UINT first, CategoryCommandMap& commands) const = 0;
};

// The least of the category tree control that the keeper needs: the
// categories of the frame's catalog and the assign-category menu built from
// them (a category with sub-categories is a pop-up whose first item assigns
// the category itself; names sorted without case within each level).
class CCategoryTreeCtrl : public ICategoryAssignMenu
{
public:
    using Loader = std::function<std::vector<CDBCategoryRec>()>;
    // The categories come from `loader` (the catalog); none until loaded.
    explicit CCategoryTreeCtrl(Loader loader) : loader(std::move(loader)) {}

    // Reads the categories again.
    void ReloadCategories() override;
    // BuildCategoryAssignMenu of the categories read.
    HMENU BuildAssignMenu(UINT first, CategoryCommandMap& commands) const override;
    const std::vector<CDBCategoryRec>& GetCategories() const { return categories; }

private:
    Loader loader;
    std::vector<CDBCategoryRec> categories;
};

class CCategoryAccelUpdater
{
public:
    static constexpr UINT kFirstCategoryCommand = 8000;
    static constexpr UINT kLastCategoryCommand = 9500;

    // `tree` may be null (a frame without a category pane): every operation
    // then does nothing. `detachedLoader` reads the catalog's categories for
    // RefreshBindingsDetached.
    CCategoryAccelUpdater(IBrowser* frame, ICategoryAssignMenu* tree, CCategoryTreeCtrl::Loader detachedLoader = {});
    // The tree asked anew at each operation: the frame's category pane's
    // control once the pane made it, its least control before.
    using TreeSource = std::function<ICategoryAssignMenu*()>;
    CCategoryAccelUpdater(IBrowser* frame, TreeSource tree, CCategoryTreeCtrl::Loader detachedLoader = {});

    // Reloads the tree and points the remembered shortcuts at the new commands.
    virtual void RefreshBindings();
    // As RefreshBindings over a temporary tree read from the catalog, for
    // when the frame's own tree cannot be relied on.
    virtual void RefreshBindingsDetached();
    // Remembers the shortcuts of the frame's table that name category commands.
    virtual void CaptureBindings();
    // Rebuilds the frame's table: every entry outside the category commands in
    // its order, then each remembered shortcut whose category has a command.
    virtual void ApplyBindings(const CategoryCommandMap& commands);

    bool HasCaptured() const { return captured; }
    std::size_t GetBindingCount() const { return bindings.size(); }

    static bool IsCategoryCommand(UINT command)
    {
        return command >= kFirstCategoryCommand && command <= kLastCategoryCommand;
    }

private:
    std::vector<ACCEL> ReadFrameTable() const;

    TreeSource treeSource;
    IBrowser* frame;
    CCategoryTreeCtrl::Loader detachedLoader;
    // Category id -> its shortcut (the command field unused), by the whole
    // 64-bit id.
    std::unordered_map<INT64, ACCEL> bindings;
    BOOL captured = FALSE;
};
