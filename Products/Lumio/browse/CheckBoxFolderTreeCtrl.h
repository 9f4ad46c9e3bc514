// CCheckBoxFolderTreeCtrl: a folder tree in which every folder shows a
// two-state check image, for choosing a set of folders. A click on a
// folder's check image switches it and its shown descendants (not those
// excluded from the catalog) to the other state; a folder inserted later
// takes the state of its nearest ancestor that has one. The tree cannot be
// selected: clicks on labels and double clicks do nothing, the caret never
// moves. A subclass supplies the storage of a folder's state.
//
// User-interface thread, as its base.
#pragma once

#include "Products/Lumio/browse/FolderTreeCtrl.h"

#include <memory>
#include <unordered_map>

class CCheckBoxFolderTreeCtrl : public CBaseFolderTreeCtrl
{
public:
    static constexpr UINT kBitmapStateImages = 518;
    static constexpr int kStateShift = 12;

    class CStateStorage
    {
    public:
        virtual ~CStateStorage() = default;
        virtual int GetState() const { return state; }
        virtual void SetState(int value) { state = value; }

    protected:
        int state = 0; // state bits: the image index << 12
    };

    CCheckBoxFolderTreeCtrl(const Options& options, int firstState, int secondState);
    ~CCheckBoxFolderTreeCtrl() override;

    // Loads the state images and installs them; turns the own glyphs off.
    virtual HIMAGELIST CreateStateImages();
    // A new storage for the entry, set to the second state.
    virtual std::unique_ptr<CStateStorage> CreateStorage(HTREEITEM item, const DirEntryRefCountPtr& entry) = 0;
    virtual BOOL IsInFirstState(HTREEITEM item);
    virtual void SetStateRecursive(HTREEITEM item, UINT stateBits);
    virtual void StoreState(HTREEITEM item, const DirEntryRefCountPtr& entry, UINT stateBits);
    virtual void OnDoubleClick() {}
    virtual void OnClick(UINT keys, POINT at);

    UINT InitialStateOf(const DirEntryRefCountPtr& entry) override;
    UINT StateMask() override { return TVIS_STATEIMAGEMASK; }
    // The stored state of an entry (0 when none).
    int GetStoredState(const DirEntryRefCountPtr& entry) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    std::unordered_map<LONG, std::unique_ptr<CStateStorage>> states;
    int firstState;
    int secondState;
    HIMAGELIST stateImages = nullptr;
};
