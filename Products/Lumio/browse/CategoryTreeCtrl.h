// CCategoryTreeCtrl: the category pane's full tree. Over the layout of
// CBaseCategoryTreeCtrl it shows, with state images, whether the current
// files (the browser's focused or selected pictures) carry each category
// and have each rating (all, some, none), and assigns by them: a click on
// an item's state image, or Space on the caret item, gives a category to
// the files that lack it, or takes it from all of them when they all carry
// it (after the removal question while "CategoryConfirmFileRemoval" is
// set); a rating is given to all of them.
//
//     browse::CCategoryTreeCtrl tree(browse::CCategoryTreeCtrl::Options{.base = {...}, .host = browser,
//                                                        .currentFiles = [&](int kind) { ... }});
//     tree.CreateTree(pane, rect, id);
//     tree.Populate();
//
// The marks are read again (message 1010, posted) when the host tells of a
// changed folder, a finished browse or changed files, and after every
// assignment. The catalog is asked once per refresh for all the files.
// User-interface thread only.
#pragma once

#include "Common/foundation/Observer.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"

#include <functional>
#include <map>

class CDataManager;
class CDirRefTable;
class IBrowser;

// In a namespace of its own: the application's least control of that name
// (the assign menu's source of the shortcut keeper) lives on beside it.
namespace browse
{
class CCategoryTreeCtrl : public CBaseCategoryTreeCtrl, public Observer
{
public:
    // The host's files a refresh or an assignment works on.
    enum FileKind
    {
        kFocusedFiles = 3,
        kSelectedFiles = 6,
    };
    // The private messages of the control.
    static constexpr UINT kRefreshMarksMessage = 1010; // wParam: drop the cache; lParam: the focused files
    // The host's notices that make it read the marks again.
    enum NoticeKind
    {
        kNoticeFolderChanged = 11,
        kNoticeCurrentEntry = 12,
        kNoticeBrowseDone = 21,
        kNoticeFilesChanged = 45,
    };
    // A category's status for the current files.
    enum Status
    {
        kNone = 0,
        kSome = 1,
        kAll = 2,
    };
    // The texts of the removal question.
    static constexpr UINT kTextConfirmRemoval = 1302;
    static constexpr UINT kTextCaption = 2;

    struct Options
    {
        CBaseCategoryTreeCtrl::Options base;
        // Observed while the window exists; its database is the catalog.
        IBrowser* host = nullptr;
        // The host's files of a kind (3 focused, 6 selected); unset: none.
        std::function<CDirRefTable(int kind)> currentFiles;
        // Asks whether the category may go from the files (OK/Cancel);
        // unset: the program's message box with text 1302.
        std::function<bool(HWND owner)> confirmRemoval;
        // Whether to ask before a category goes from the files.
        std::function<bool()> confirmFileRemoval;
    };

    explicit CCategoryTreeCtrl(Options options);
    ~CCategoryTreeCtrl() override;

    void Populate() override;
    // Message 1010: the status of every category and rating for the current
    // files (focused ones first when asked, else the selected ones).
    void RefreshAssignmentMarks(bool focusedFiles);
    // The status of the node's category for the current files as last read.
    int GetItemValue(const CCategoryTree::CCategoryTreeNode* node) const;
    // A rating's status as last read.
    int GetRatingValue(int rating) const;
    // Gives the item (a category or a rating) to the files, or to the
    // current ones; a category all of them carry goes from them instead
    // (current files only). False when nothing was done.
    bool ApplyItemToFiles(HTREEITEM item, const CDirRefTable* files);

    int Update(Observable* from, UpdateType* what) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDirRefTable CurrentFiles(bool focusedFiles) const;
    void SetState(HTREEITEM item, UINT image);
    void ResetMarks();
    bool AskRemoval();

    IBrowser* host;
    bool observing = false;
    std::function<CDirRefTable(int)> currentFiles;
    std::function<bool(HWND)> confirmRemoval;
    std::function<bool()> confirmFileRemoval;
    HIMAGELIST stateImages = nullptr;
    std::map<INT64, int> status;    // category ID -> status
    int ratingStatus[kRatingCount] = {};
};
} // namespace browse
