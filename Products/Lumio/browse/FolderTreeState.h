// In-memory snapshots of what a folder pane's tree shows: the folders that
// are expanded, the caret folder, the multiple selection and the items
// marked selected. They hold entries, not items or nodes, so they outlive
// the tree; restoring goes through the folder model, whose select tasks list
// the way to folders that have no node yet (so a restore may complete after
// Restore has returned). Nothing of it is written anywhere.
//
//     FolderTreeState state;
//     state.Capture(control, tree, FolderTreeStateBase::kBoth);
//     ... the tree is rebuilt ...
//     state.Restore(control, tree, dataManager);
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"

#include <memory>

class CBaseFolderTreeCtrl;
class CDataManager;
class CFolderTree;

class FolderTreeStateBase
{
public:
    enum Parts : int
    {
        kSelection = 1,
        kExpansion = 2,
        kBoth = 3,
    };

    FolderTreeStateBase() = default;
    virtual ~FolderTreeStateBase() = default;

    virtual void Capture(CBaseFolderTreeCtrl& control, CFolderTree& tree, int parts);
    virtual void SetExpandedEntries(const CDirRefTable& table);
    // Null arguments leave their part as it is.
    virtual void SetSelection(const CDirRefTable* selected, const DirEntryRefCountPtr* caret, const CDirRefTable* marked);
    virtual void Restore(CBaseFolderTreeCtrl& control, CFolderTree& tree, CDataManager* dataManager);
    virtual bool IsValid() const { return valid; }
    virtual void Clear();
    // Drops parts; whether anything is left.
    virtual bool Forget(int parts);
    virtual bool HoldsNothing() const { return valid && parts == 0; }
    virtual void Reset();
    virtual const CDirRefTable& GetExpandedEntries() const { return expanded; }
    virtual const CDirRefTable& GetMarkedEntries() const { return marked; }
    virtual std::unique_ptr<FolderTreeStateBase> Clone() const = 0;
    virtual void CaptureSelection(CBaseFolderTreeCtrl& control, CFolderTree& tree);
    virtual void CaptureExpansion(CBaseFolderTreeCtrl& control, CFolderTree& tree);
    virtual void RestoreSelection(CBaseFolderTreeCtrl& control, CFolderTree& tree);
    virtual void RestoreExpansion(CBaseFolderTreeCtrl& control, CFolderTree& tree);

    const CDirRefTable& GetSelectedEntries() const { return selected; }
    const DirEntryRefCountPtr& GetCaretEntry() const { return caret; }
    int GetParts() const { return parts; }

protected:
    void CopyFrom(const FolderTreeStateBase& other);

    bool valid = false;
    CDirRefTable expanded;
    CDirRefTable marked;
    CDirRefTable selected;
    DirEntryRefCountPtr caret;
    int parts = 0;
};

class FolderTreeState : public FolderTreeStateBase
{
public:
    std::unique_ptr<FolderTreeStateBase> Clone() const override;
};

class FavoritesTreeState : public FolderTreeStateBase
{
public:
    std::unique_ptr<FolderTreeStateBase> Clone() const override;
};

// Restoring lists the private-folder root afresh first (when it is open);
// a snapshot with no parts leaves the tree untouched.
class PrivateFolderTreeState : public FolderTreeStateBase
{
public:
    std::unique_ptr<FolderTreeStateBase> Clone() const override;
    void Restore(CBaseFolderTreeCtrl& control, CFolderTree& tree, CDataManager* dataManager) override;
};
