// The viewer's strip of small thumbnails: CRawProcessFileList, a controller
// over the viewer's current file list, and CRawProcessFileListCtrl, its one
// row of 60 x 60 cells without labels.
//
// The strip mirrors the viewer's list in one of three filter modes: 0 every
// picture (one picked at a time), 1 the pictures the develop mode can work
// on, several picked at a time (for copying, pasting, reverting and presets
// of develop settings through the context menu 27372), 2 as 1 without the
// catalog's kind test and without following shortcuts, one picked at a time.
// Picking an item (a click, the arrows, Home, End, Page Up and Page Down)
// has the viewer show it 30 ms later, once the left button is up (timer 1;
// timer 2 while the viewer itself selects). In modes 1 and 2 the viewer may
// refuse to leave its file, and a refused pick puts the old selection back.
//
// What the strip needs of the viewer and of the develop settings is behind
// IStripViewer and IStripDevelop; the viewer implements both.
//
// Everything runs on the user-interface thread (the base's fetch thread
// aside); the batch apply pumps messages between entries.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/edit/panels/Preset.h"

#include <memory>
#include <vector>

class CWnd;
class CRawProcessFileListCtrl;


// What the strip asks of the viewer it belongs to.
class IStripViewer
{
public:
    virtual ~IStripViewer() = default;
    // The window the pane posts the next (1992) and previous (1993) commands to.
    virtual HWND GetViewerWindow() = 0;
    virtual DirEntryRefCountPtr GetCurrentEntry() = 0;
    // The index of the same file in the viewer's list, -1 when none.
    virtual int IndexOfEntry(const DirEntryRefCountPtr& entry) = 0;
    // May warn and may move the target; FALSE when the viewer stays on its file.
    virtual BOOL ConfirmLeaveCurrent(int& index) = 0;
    // Show that index of the viewer's list, or the index-th file passing the
    // develop filter; TRUE when the viewer changed files.
    virtual BOOL ShowListIndex(int index, BOOL flag) = 0;
    virtual BOOL ShowFilteredIndex(int index, BOOL notAtEnd) = 0;
    virtual void SetStripExpanded(BOOL expanded) = 0;
    // The copy-settings command with its dialog.
    virtual void CopyDevelopSettings(const DirEntryRefCountPtr& entry) = 0;
    // Applies the settings to the shown picture's develop page; 0 when the
    // develop mode is not active.
    virtual BOOL ApplyDevelopParams(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                                    const CWideString& name) = 0;
    // Records an entry whose settings changed.
    virtual void NoteEntryChanged(const DirEntryRefCountPtr& entry) = 0;
    // Resets the develop page of the shown picture.
    virtual void ResetDevelopPage() = 0;
    // The value stored with changed develop settings.
    virtual int GetDevelopStoreValue() = 0;
};

// The develop settings and presets the strip works with.
class IStripDevelop
{
public:
    virtual ~IStripDevelop() = default;
    virtual void GetGlobalPresets(std::vector<CPreset>& out) = 0;
    // The clipboard holds develop settings; reading them.
    virtual BOOL CanPasteDevelopSettings() = 0;
    virtual BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags) = 0;
    // A preset's text into parameters and the groups it carries
    // (DevelopParamsFromXMLSelective of DevelopSettings.h).
    virtual BOOL DevelopParamsFromXMLSelective(const CWideString& text, CDevelopParams& params,
                                               CDevelopSettingsFlags& flags) = 0;
    // The item model's develop questions of an entry.
    virtual BOOL IsMovieOrAudio(const DirEntryRefCountPtr& entry) = 0;
    virtual int GetCatalogKind(const DirEntryRefCountPtr& entry) = 0;
    virtual int GetDevelopSupport(const DirEntryRefCountPtr& entry) = 0;
    // Either of the two develop states (settings, a developed output).
    virtual BOOL HasDevelopState(const DirEntryRefCountPtr& entry) = 0;
    virtual BOOL HasStoredOriginal(const DirEntryRefCountPtr& entry) = 0;
    // The originals controller's question before a revert; its restore.
    virtual BOOL ConfirmRevert(HWND owner) = 0;
    virtual BOOL RestoreOriginal(const DirEntryRefCountPtr& entry, int storeValue) = 0;
    // Stores an empty settings text.
    virtual BOOL ClearDevelopSettings(const DirEntryRefCountPtr& entry, int storeValue) = 0;
    // Reads the entry's stored settings (its original's when it has one),
    // copies the flagged groups of `params` into them, applies the default
    // crop for the picture's size and stores the text; FALSE leaves the
    // entry unchanged.
    virtual BOOL MergeDevelopSettings(const DirEntryRefCountPtr& entry, const CDevelopParams& params,
                                      const CDevelopSettingsFlags& flags, int storeValue) = 0;
    // A new preview of an entry with an original.
    virtual void RenderPreview(const DirEntryRefCountPtr& entry) = 0;
};

struct RawProcessFileListOptions
{
    IStripViewer* viewer = nullptr;
    IStripDevelop* develop = nullptr;
    // The pane the list window is a child of.
    CWnd* pane = nullptr;
    RECT rect{};
    UINT id = 100;
    // The options store (its develop strip's file-list group is used).
    COptions* options = nullptr;
    // Where thumbnails come from; null: decoded by the controller.
    IThumbnailCache* thumbnailCache = nullptr;
    CDataManager* dataManager = nullptr;
};

class CRawProcessFileList : public CFileListControllerBase
{
public:
    enum FilterMode
    {
        kModeAll = 0,
        kModeDevelop = 1,
        kModeDevelopFiles = 2,
    };
    // The context menu and its commands.
    static constexpr UINT kContextMenu = 27372;
    static constexpr int kPresetsPosition = 5;
    static constexpr UINT kCopySettings = 27223;
    static constexpr UINT kPasteSettings = 27224;
    static constexpr UINT kRevert = 27447;
    // Texts of the batch apply.
    static constexpr UINT kPastedName = 21331;
    static constexpr UINT kApplyTitle = 22002;
    static constexpr UINT kApplyLineFormat = 22020;
    static constexpr UINT kApplyLineFile = 11152;
    static constexpr UINT kApplyLineOf = 11057;
    static constexpr int kThumbSide = 60;

    explicit CRawProcessFileList(const RawProcessFileListOptions& options);
    ~CRawProcessFileList() override;

    CRawProcessFileListCtrl* GetListCtrl() const { return list.get(); }
    using CFileListControllerBase::SetEntries;
    // Appends the images of `entries` to the source entries and shows those
    // the mode passes; the viewer calls ClearEntries first.
    void SetEntries(const CDirRefTable& entries, int mode);
    void RebuildShownEntries(int mode);
    void SelectIndex(int index, BOOL quiet);
    void SelectEntry(const DirEntryRefCountPtr& entry, BOOL quiet);
    void InsertAfterEntry(const DirEntryRefCountPtr& existing, const DirEntryRefCountPtr& added);
    void ClearEntries();
    void SetSelectionMode(int mode);
    // Has the viewer show the current item; 0 when there is none, it lies
    // outside the list, following is off or `go` is 0.
    BOOL ShowFocusedInViewer(BOOL go);
    int GetFilterMode() const { return filterMode; }
    BOOL IsMultiSelect() const { return multiSelect; }
    void SetFollow(BOOL on) { follow = on; }
    BOOL GetFollow() const { return follow; }
    int GetSourceCount() { return sourceEntries.GetCount(); }
    int GetCurrentIndex();
    // Mode 0 agrees at once; else the viewer confirms leaving its file and
    // may move the target (`index` in, the shown index out).
    BOOL ConfirmMove(int& index, BOOL& moved);

    // ---- develop settings of the selection ----
    BOOL HasRevertibleSettings();
    void RevertSelected();
    void CopySettingsFromFocused();
    void PasteSettingsToSelected();
    void ApplyPresetToSelected(const CWideString& text, const CWideString& name);
    void ApplySettingsToSelected(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                                 const CWideString& name);
    // The menu for a point in list co-ordinates, enabled by the selection
    // (the caller destroys it); null when nothing is to be shown.
    HMENU BuildContextMenu(POINT point, HMENU& resource);
    // Runs a command of the menu.
    void OnMenuCommand(UINT command);
    const std::vector<CPreset>& GetMenuPresets() const { return presets; }
    // Whether an entry passes a develop filter mode (1 or 2).
    BOOL PassesFilter(const DirEntryRefCountPtr& entry, int mode, DirEntryRefCountPtr& shown);

    // ---- the strip's fixed answers to the base ----
    void GetThumbSize(int& width, int& height) override;
    void GetThumbSpacing(int& x, int& y) override;
    int GetStyle() override { return kStyleThumbnails; }
    BOOL IsThumbnailStyle() override { return TRUE; }
    BOOL IsFilmstrip() override { return FALSE; }
    BOOL GetShowInfoTips() override { return FALSE; }
    int GetUseEmbeddedThumbnails() override { return 0; }
    BOOL CanRenameItem(int item) override { return (void)item, FALSE; }
    int RenameItem(int item, const WCHAR* newName) override { return (void)item, (void)newName, 0; }
    int DeleteSelection() override { return 0; }
    void ShowContextMenu(POINT point) override;
    int AreLabelsShown() override { return 0; }
    int AreOverlaysShown() override { return 0; }
    int AreTextLinesShown() override { return 0; }
    int GetThumbItemCount() override { return 0; }
    int GetThumbItemLines(int index) override { return (void)index, 0; }
    int GetTextLineTotal() override { return 0; }

private:
    IStripViewer* viewer = nullptr;
    IStripDevelop* develop = nullptr;
    CWnd* pane = nullptr;
    std::unique_ptr<CRawProcessFileListCtrl> list;
    CDirRefTable sourceEntries;
    CDirRefTable shown;
    BOOL multiSelect = FALSE;
    int filterMode = kModeAll;
    // The presets the context menu listed last (its items 1 + index).
    std::vector<CPreset> presets;
    BOOL follow = TRUE;
};

// The strip's list window: single or multiple selection, its keys, picking
// through timers 1 and 2.
class CRawProcessFileListCtrl : public CFileListCtrl
{
public:
    static constexpr UINT_PTR kFollowTimer = 1;
    static constexpr UINT_PTR kQuietTimer = 2;
    static constexpr UINT kPickDelayMs = 30;

    explicit CRawProcessFileListCtrl(CRawProcessFileList& strip) : strip(strip) {}
    void SetSingleSelect(BOOL on) { singleSelect = on; }
    BOOL IsSingleSelect() const { return singleSelect; }
    // The single-select keys: the item a key goes to, -1 for an empty list
    // or another key.
    static int StripKeyTarget(int key, int current, int count);
    // The selection before the last click, put back after a refused pick.
    const std::vector<int>& GetRememberedSelection() const { return rememberedSelected; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RememberSelection();
    void RestoreSelection();
    void OnStripButtonDown(WPARAM wParam, LPARAM lParam);
    // A new current item from the user: the viewer follows on the timer.
    void OnItemPicked(int index);
    void OnPickTimer(UINT_PTR timer);
    BOOL OnStripKey(int key);

    CRawProcessFileList& strip;
    BOOL singleSelect = TRUE;
    int rememberedFocus = -1;
    std::vector<int> rememberedSelected;
};
