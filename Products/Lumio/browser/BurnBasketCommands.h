// The browser's burn-basket commands. The burn basket (pane 2000, there
// only while feature 32 is on) collects files and folders for a disc; the
// pane answers `IBurnBasketPane`. The frame hands these commands on to it:
//
// - 102, Add to Burn Basket: the working entries (the image basket's
//   selection when it has the focus, else the file list's; never a tree
//   item) into the folder the basket shows, the pane shown first when
//   hidden; enabled while there are such entries and none is a library,
//   the Libraries root, the computer or the network.
// - 3881 new folder, 3883 rename, 10411 choose details, 10414 pick a sort
//   field, 10528 remove all of the folder shown, 11170 remove the folder,
//   11172 empty the basket: always enabled, routed to the pane's command
//   entry (its tree when that has the focus, else its list).
// - 3882 remove: the pane's selection, enabled while it has one.
// - 10405-10410 the list's view style (radio on the current one), 10465-
//   10515 arrange by a column (radio on the current one outside the custom
//   order), 10516 the picked sort field (enabled once one was picked,
//   checked while it sorts outside the custom order), 10417 leave the
//   custom order (enabled in it), 10413 the custom order (nothing to do;
//   enabled and chosen while it holds): the pane's command entry.
// - 10415 / 10416 sort ascending / descending, done here: "SortReverse" of
//   the burn list's options, then the pane sorts again; disabled and
//   unticked in the custom order, ticked by the direction otherwise.
//
// Without the pane every command does nothing: 102, 3882, 10413, 10415,
// 10416, 10417 and 10516 are disabled, 10405-10410 and 10465-10515 show no
// radio, the rest stay enabled. The frame asks these after its other
// commands; what they do not handle goes to `next`. User-interface thread.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CmdTarget.h"

class CBrowserFrame;

// What the browser asks of its burn-basket pane.
class IBurnBasketPane
{
public:
    virtual ~IBurnBasketPane() = default;
    // Command 102's entries into the folder the basket shows (its one-time
    // notice first, then its total size and list brought up to date).
    virtual void AddEntries(const CDirRefTable& entries) = 0;
    virtual bool HasRemovableSelection() const = 0;
    virtual void RemoveSelection() = 0;
    // The controller's command entry (its tree or its list, by the focus).
    virtual void OnCommand(UINT id) = 0;
    // The burn list: its view style (0 thumbnails ... 5 thumbnails plus),
    // its sort column (-1 none) and direction, the sort field picked (0:
    // none), whether that field sorts, and the custom order.
    virtual int GetViewStyle() const = 0;
    virtual int GetSortColumn() const = 0;
    virtual bool IsSortReverse() const = 0;
    virtual void SetSortReverse(bool reverse) = 0;
    virtual int GetPickedSortField() const = 0;
    virtual bool IsPickedFieldSorting() const = 0;
    virtual bool IsCustomOrder() const = 0;
    virtual void Resort() = 0;
};

struct BrowserBurnCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserBurnCommands : public CCmdTarget
{
public:
    static constexpr UINT kAddToBurnBasket = 102;
    static constexpr UINT kNewFolder = 3881;
    static constexpr UINT kRemove = 3882;
    static constexpr UINT kRename = 3883;
    static constexpr UINT kViewFirst = 10405; // thumbnails plus (5) ... details (1)
    static constexpr UINT kViewLast = 10410;
    static constexpr UINT kChooseDetails = 10411;
    static constexpr UINT kCustomOrder = 10413;
    static constexpr UINT kPickSortField = 10414;
    static constexpr UINT kSortAscending = 10415;
    static constexpr UINT kSortDescending = 10416;
    static constexpr UINT kLeaveCustomOrder = 10417;
    static constexpr UINT kArrangeFirst = 10465; // column id - 10465
    static constexpr UINT kArrangeLast = 10515;
    static constexpr UINT kUserSortField = 10516;
    static constexpr UINT kRemoveAllInFolder = 10528;
    static constexpr UINT kRemoveFolder = 11170;
    static constexpr UINT kEmptyBasket = 11172;
    // The view style each of 10405-10410 sets.
    static constexpr int kViewStyles[6] = {5, 0, 4, 3, 2, 1};

    explicit CBrowserBurnCommands(const BrowserBurnCommandsOptions& options);
    static bool IsBurnCommand(UINT id);
    // Whether entries can go into a burn basket: at least one, and none a
    // library, the Libraries root, the computer or the network.
    static bool CanBurn(const CDirRefTable& entries);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The pane, when the frame has a burn basket.
    IBurnBasketPane* GetBasket() const;

private:
    void Run(UINT id);
    void Update(UINT id, CCmdUI& ui);
    CBrowserFrame& frame;
    CCmdTarget* next;
};
