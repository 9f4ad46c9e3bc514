// CMoveCopyExtractFilesToDlg (template 111): where the browser's Move to
// Folder (2034), Copy to Folder (2033) and Extract to Folder send the
// sources of a file-operation request. The destination is typed into the
// combo box (with the recent destinations, "HistMCFDestFolder", at most 100,
// the newest first) or picked on one of two tabs: a folder tree (the folder
// trees' own control over a model of its own) or the list of recent
// destinations. OK checks it:
//   - empty: text 972;
//   - a source itself or a folder below a source, by whole path components
//     ("/a/Photos2" is not below "/a/Photos"): text 625;
//   - an existing folder that takes files: accepted (one that does not: text
//     973 and the folder's reason, Retry or Cancel); no entry: text 646;
//   - a missing folder on a network mount: text 1481; any other missing
//     folder is made with its parents once the user says Yes (973 + 975).
// Nothing here changes the process's current folder (threads share it): a
// relative destination is taken against the first source's folder, and one
// starting with "/" whose first component is not in the file system's root
// against the root of that folder's volume. On acceptance the answer for
// name conflicts goes to the move/copy options' "MoveCopyCollideAction",
// the destination to the history and its entry to the request's
// currentFolder (GetDestination gives its path); the shown tab goes to
// "MoveCopyTab" when the dialog closes.
//
//     CMoveCopyExtractFilesToDlg dialog({.parent = frame, .kind = CMoveCopyExtractFilesToDlg::kCopyTo,
//                                        .request = &request, .dataManager = dm, .options = options});
//     if (dialog.DoModal() == IDOK) RunFileOperation(&request, dm, dialog.GetDestination().c_str(), {});
//
// User-interface thread only; the tree's model lists folders on its workers.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"

#include <memory>
#include <string>
#include <vector>

class CBaseFolderTreeCtrl;
class CDataManager;
class CFileOperation;
class CFolderTree;
class COptions;
class IBrowser;

namespace movecopy
{
// The folder a typed destination names (see above), with "." and ".."
// folded and no trailing '/'; `base` is the first source's folder.
std::u16string ResolveDestination(const std::u16string& typed, const std::u16string& base);
// Whether the destination is one of the request's sources or lies below
// one, by whole path components.
bool DestinationInSources(const std::u16string& destination, const CFileOperation& request);
} // namespace movecopy

struct MoveCopyExtractDlgOptions
{
    CWnd* parent = nullptr;
    int kind = 0; // CMoveCopyExtractFilesToDlg::Kind
    CFileOperation* request = nullptr;
    IBrowser* host = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
};

class CMoveCopyExtractFilesToDlg : public CDialog
{
public:
    enum Kind : int
    {
        kMoveTo = 0,    // title 970, a Move request
        kCopyTo = 1,    // title 969, a Copy request
        kExtractTo = 2, // title 971, an Extract request
    };
    static constexpr UINT kTemplate = 111;
    // Controls.
    static constexpr int kDestinationCombo = 3062;
    static constexpr int kDeleteHistoryButton = 3063;
    static constexpr int kTabs = 3064;
    static constexpr int kCollideCombo = 3065;
    static constexpr int kNewFolderButton = 3134;
    static constexpr int kWithOriginalsCheck = 22118;
    static constexpr int kTreeId = 100;
    static constexpr int kRecentListId = 101;
    static constexpr int kHelpButton = 9;
    static constexpr int kDestinationLimit = 259;
    static constexpr int kHistoryLimit = 100;
    static constexpr int kTreeTab = 0;
    static constexpr int kRecentTab = 1;
    // Texts.
    static constexpr UINT kTextCopyTitle = 969;
    static constexpr UINT kTextMoveTitle = 970;
    static constexpr UINT kTextExtractTitle = 971;
    static constexpr UINT kTextNoDestination = 972;
    static constexpr UINT kTextDestinationIs = 973; // "%s" then the reason or 975
    static constexpr UINT kTextCreateIt = 975;
    static constexpr UINT kTextRecentColumn = 976;
    static constexpr UINT kTextRecentTab = 977;
    static constexpr UINT kTextFirstCollideChoice = 978; // 978 to 981: ask, rename, replace, skip
    static constexpr UINT kTextIntoItself = 625;
    static constexpr UINT kTextNoEntry = 646;
    static constexpr UINT kTextNetworkMissing = 1481;
    static constexpr UINT kTextDeleteHistoryTip = 1489;
    static constexpr UINT kTextFolderTreeTab = 1126;
    static constexpr UINT kTextAppTitle = 0xE000;
    static constexpr int kCollideChoices = 4;

    explicit CMoveCopyExtractFilesToDlg(const MoveCopyExtractDlgOptions& options);
    ~CMoveCopyExtractFilesToDlg() override;

    // The accepted destination's path (empty until OK accepted one).
    const std::u16string& GetDestination() const { return destination; }
    // The first source's folder: what relative destinations are taken against.
    const std::u16string& GetBaseFolder() const { return baseFolder; }
    CBaseFolderTreeCtrl* GetTree() const { return tree.get(); }
    CListCtrl& GetRecentList() { return recent; }
    int GetShownTab() const { return shownTab; }
    void ShowTab(int tab);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Validates the combo's text; true when the destination was accepted.
    bool Accept();
    // The text shown for an entry and put into the combo (its own item, or a new one at the top).
    void ShowInCombo(const std::u16string& path);
    void OnTreeSelection();
    void OnRecentSelection();
    void DeleteSelectedHistory();
    void UpdateOk();
    void SaveOnClose();
    std::u16string ComboText() const;
    std::u16string ComboTitle() const;
    int Ask(UINT textId, const std::u16string& argument, const std::u16string& more, UINT type);

    int kind;
    CFileOperation* request;
    IBrowser* host;
    CDataManager* dataManager;
    COptions* options;
    CComboBox combo;
    CComboBox collide;
    CTabCtrl tabs;
    CListCtrl recent;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CBaseFolderTreeCtrl> tree;
    int shownTab = kTreeTab;
    int historyCount = 0;
    int collideAnswer = 0;
    bool closed = false;
    std::u16string baseFolder;
    std::u16string destination;
};

// CExtractToFolderErrorDialog (template 21703): what an Extract to Folder
// could not write out, the request's messages one per line in the
// read-only edit 21702; OK closes it.
class CExtractToFolderErrorDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 21703;
    static constexpr int kMessagesEdit = 21702;

    CExtractToFolderErrorDialog(CWnd* parent, std::vector<std::u16string> messages);

protected:
    BOOL OnInitDialog() override;

private:
    std::vector<std::u16string> messages;
};
