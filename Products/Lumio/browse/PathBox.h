// The path boxes above the file lists.
//
// CBasePathBox keeps the host, the path the box shows and the operations
// that do not depend on the kind of box: the drop-down, putting the text
// back, the state exchanged with the view history, pruning the history and
// the icons of the drop-down's folders.
//
// CPathBox is the editable address box of the browser's path bar: a
// drop-down combo box (control 100) in which the user types or picks a
// folder path. The edit field completes file-system paths; the history of
// visited folders lives in the registry value "HistPaths" (at most 20
// records) under the program's key. A typed path is trimmed and otherwise
// taken as it stands: "/" separates, and "\" is an ordinary file-name
// character. A path that does not resolve to something the browser can show
// brings message 17161 and leaves the box on the current folder. The box
// shows the current folder's icon at the left (the window layer's combo
// boxes have no pictures in their lists).
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/PathBarBox.h"
#include "Products/Lumio/browse/ThemedComboBox.h"

#include <functional>

class IBrowser;
class CDataManager;

// What a box gives to and takes from the view history.
struct PathBoxState
{
    CString text;
    int index = -1;
    int type = 0; // 8: a folder
    bool IsEmpty() const { return text.IsEmpty() && index == -1 && type == 0; }
};

struct PathBoxOptions
{
    IBrowser* host = nullptr;
    // How many folders the host's view shows (its view filter's folder
    // count; 0 while it shows a category, a search ...). Without one the
    // view is taken to show the box's folder.
    std::function<int()> shownFolderCount;
    // Where paths become entries when the host has no data manager.
    CDataManager* dataManager = nullptr;
};

class CBasePathBox : public CPathBarBox
{
public:
    static constexpr int kFolderStateType = 8;
    static constexpr int kPathKind = 1;

    explicit CBasePathBox(const PathBoxOptions& options);
    ~CBasePathBox() override;

    virtual void ShowDropDown(BOOL show);
    // Navigates to a saved state: the text, its kind, its icon and its
    // folder's item-id list (may be null; copied).
    virtual void SetPath(const CString& text, int kind, int image, LPCITEMIDLIST list) = 0;
    virtual void GetState(PathBoxState& state);
    virtual void ApplyState(const PathBoxState& state);
    virtual CComboBox* GetComboBox() = 0;

    BOOL IsDroppedDown();
    int GetItemHeight(int index);
    void SetText(const CString& text);
    // Closes the list and puts the current path back into the field.
    void RestoreText();
    // Removes the items below the program's offline-media root.
    void RemoveFolderHistory();
    // Removes every item whose text begins, without regard to case, with
    // the prefix (freeing its item-id list); the number removed.
    static int RemoveItemsStartingWith(HWND combo, const CString& prefix);
    // The list index of a path's icon: the icon its directory entry gives,
    // or -1 when there is no entry (or the view shows no folders).
    static int GetPathIconIndex(CDataManager* dataManager, bool viewShowsFolders, const CString& path, BOOL open);

    const CString& GetPathText() const { return pathText; }

protected:
    // The host's data manager, else the one the options gave.
    CDataManager* Database() const;
    bool ViewShowsFolders() const;
    int ShownFolderCount() const;

    IBrowser* host = nullptr;
    std::function<int()> shownFolderCount;
    CDataManager* dataManager = nullptr;
    CString pathText;
    bool cancelled = false;
    bool selectionEnded = false;
};

class CPathBox : public CBasePathBox
{
public:
    static constexpr UINT kComboId = 100;
    static constexpr UINT kRefusedText = 17161;
    static constexpr UINT_PTR kHostTimer = 10;
    static constexpr UINT kHostTimerMs = 50;
    static constexpr int kHistoryLimit = 20;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 24;
    static constexpr int kDropHeight = 400;
    static constexpr const WCHAR* kHistoryValue = u"HistPaths";

    explicit CPathBox(const PathBoxOptions& options);
    ~CPathBox() override;

    BOOL Create(CWnd* parent, UINT id);
    int GetDropDownItemHeight();
    void SetPath(const CString& text, int kind, int image, LPCITEMIDLIST list) override;
    CComboBox* GetComboBox() override { return &combo; }
    CMyComboBoxEx& GetThemedCombo() { return combo; }
    // Puts the current path at the top of the history (once) and shows its
    // icon (-1: the icon its entry gives).
    void AddToHistory(int image);
    // Goes to the typed or chosen path; FALSE when it was refused.
    BOOL Navigate(const CString& text, LPCITEMIDLIST list);
    LPCITEMIDLIST GetCurrentList() const { return currentList; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDestroy();
    void OnComboNotify(UINT code) override;
    CMyComboBoxEx& BoxCombo() override { return combo; }
    UINT BoxComboId() const override { return kComboId; }
    CString EditText() const;
    void SetCurrentList(LPCITEMIDLIST list);

private:
    CMyComboBoxEx combo;
    LPITEMIDLIST currentList = nullptr; // owned
};
