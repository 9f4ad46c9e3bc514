// CSelectiveBrowsingTree: the tree of the selective browsing pane, one
// group for each scope of the browser's view filter (the folders, the
// organise items, the date ranges of the calendar) listing what the scope
// holds; a group's title is in bold while its scope is in effect, with
// text 810 below it while it is not, and an item whose scope is not in
// effect is greyed.
//
// It is an observer of its browser: the view filter's notices fill it
// (19 the folders; 27 the date ranges; 43 the organise items; 42 the
// categories and values gone from the catalog; 41 and 37 repaint). A
// folder list is read up to a shortcut whose target is gone. Every item
// keeps a record (kind, payload, hot flag) whose kinds are `Kind` below.
//
// Date ranges read as the year, the month, the day or the hours they
// cover (DateRangeText), the hours in 24-hour form when the calendar's
// option says so or the user's locale (LC_TIME) has no AM/PM marker.
//
// User-interface thread only.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/TreeCtrl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCalendarDateRange;
class CCategory;
class CFileListController;
class CMetadataValueNode;
class IBrowser;
class IViewFilterSource;

struct SelectiveBrowsingTreeOptions
{
    // Whose notices fill the tree (attached at construction).
    IBrowser* host = nullptr;
    // The view filter: which scopes are in effect (its mode word's 0x01
    // folders, 0x02 organise, 0x04 calendar); null: all of them.
    IViewFilterSource* viewFilter = nullptr;
    // The calendar's "CalendarUse24HourClock"; null: off.
    std::function<bool()> use24HourClock;
    // The list a click marks (null: none).
    CFileListController* list = nullptr;
    // The category pane's "CategoryTreeIncludeSubCategories" and
    // "CategoryTreeMatchAll" for a clicked category; null: off.
    std::function<bool()> includeSubcategories;
    std::function<bool()> matchAll;
};

class CSelectiveBrowsingTree : public CTreeCtrl, public Observer
{
public:
    static constexpr UINT kControlId = 1000;
    static constexpr int kRowHeight = 20;
    // The menus of the groups and items: menu 416's sub-menu at the
    // position of the item's kind, its commands going to the host's window.
    static constexpr UINT kMenu = 416;
    // After a click the host's window gets its timer 10 (100 ms), on which
    // the list takes the keyboard focus.
    static constexpr UINT_PTR kFocusListTimer = 10;
    static constexpr UINT kFocusListDelay = 100;
    enum Kind : int
    {
        kFoldersGroup = 0,
        kOrganiseGroup = 1,
        kCalendarGroup = 2,
        kFolder = 3,
        kImageWell = 4,
        kEmbedPending = 5,
        kUncategorised = 6,
        kRatingsGroup = 7,
        kRating = 8,
        kCategoriesGroup = 9,
        kCategory = 10,
        kDateRange = 11,
        kTagged = 12,
        kMetadataGroup = 13,
        kMetadataValue = 14,
        kNoKind = 15, // what GetCurrentItem is asked with
    };
    // The organise flags of the view filter's notices.
    enum OrganiseFlag : DWORD
    {
        kFlagImageWell = 0x01,
        kFlagUncategorised = 0x02,
        kFlagRatings = 0x04,
        kFlagTagged = 0x08,
        kFlagMetadata = 0x10,
        kFlagEmbedPending = 0x20,
    };
    // The view filter's scope bits.
    enum Scope : DWORD
    {
        kScopeFolders = 0x01,
        kScopeOrganise = 0x02,
        kScopeCalendar = 0x04,
    };
    // Texts.
    enum : UINT
    {
        kTextFolder = 785,
        kTextFolders = 815,
        kTextOrganiseOne = 795,
        kTextOrganiseMany = 825,
        kTextDateRange = 787,
        kTextDateRanges = 813,
        kTextOutOfScope = 810,
        kTextImageWell = 1398,
        kTextEmbedPending = 21702,
        kTextUncategorised = 1399,
        kTextTagged = 155,
        kTextRatingBase = 2114, // + the rating (1-5)
        kTextUnrated = 1397,
        kTextRating = 797,
        kTextCategory = 786,
        kTextValue = 12109,
        kTextMatchAll = 811,
        kTextMatchAny = 812,
        kTextRatings = 829,
        kTextCategories = 814,
        kTextValues = 12110,
        kTextAm = 1120,
        kTextPm = 1121,
    };

    // One item's record; the payload by kind.
    struct Item
    {
        int kind = kNoKind;
        int hot = 0;
        DirEntryRefCountPtr folder;                   // 3
        int rating = 0;                               // 8
        std::unique_ptr<CCategory> category;          // 10
        std::unique_ptr<CCalendarDateRange> range;    // 11
        std::unique_ptr<CMetadataValueNode> value;    // 14
    };

    explicit CSelectiveBrowsingTree(const SelectiveBrowsingTreeOptions& options);
    ~CSelectiveBrowsingTree() override;
    CSelectiveBrowsingTree(const CSelectiveBrowsingTree&) = delete;
    CSelectiveBrowsingTree& operator=(const CSelectiveBrowsingTree&) = delete;

    // A visible child of `parent` (id 1000) with its three groups.
    BOOL Create(CWnd* parent, UINT id = kControlId);

    int Update(Observable* from, UpdateType* what) override;

    // ---- filling ----
    void FillFolders(const CDirRefTable& folders);
    void FillOrganise(DWORD flags, const std::vector<const CCategory*>& categories, const std::vector<int>& ratings,
                      const std::vector<const CMetadataValueNode*>& values);
    void FillDateRanges(const std::vector<const CCalendarDateRange*>& ranges);

    // ---- what it holds ----
    HTREEITEM GetGroup(int kind) const;
    const Item* GetRecord(HTREEITEM item) const;
    // The children of an item, in order.
    std::vector<HTREEITEM> Children(HTREEITEM parent) const;
    // The counts the group titles show.
    int GetFolderCount() const { return folderCount; }
    int GetOrganiseCount() const { return organiseCount; }
    int GetDateRangeCount() const { return dateRangeCount; }
    // A group's or sub-group's title as it is drawn: "%s [%d]", or for a
    // sub-group "[%d] %s" (with its match line above it when it holds more
    // than one item).
    CString GroupTitle(int kind) const;
    // The last item clicked or right-clicked: its record when it is usable
    // (a folder with its entry, a category, a range or a value with its
    // payload, a rating, a special item or a sub-group), `kind` set to its
    // kind; else null with `kind` as it was.
    const Item* GetCurrentItem(int& kind) const;
    void SetCurrentItem(HTREEITEM item);
    // Whether a scope is in effect (the view filter's mode word).
    bool InEffect(DWORD scope) const;

    // A date range's text (S and E its start and end, as calendar fields).
    static CString DateRangeText(const CCalendarDateRange& range, bool twentyFourHour, const CString& am,
                                 const CString& pm);
    // Whether the user's locale (LC_TIME) writes an AM/PM marker.
    static bool LocaleHasAmPm();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HTREEITEM Insert(HTREEITEM parent, const CString& text, std::unique_ptr<Item> record, int rows, bool sorted);
    void RemoveChildren(HTREEITEM parent);
    void RemoveItem(HTREEITEM item);
    void RepaintRow(HTREEITEM item);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
    void DrawGroup(HDC dc, HTREEITEM item, const Item& record, RECT row);
    void DrawSubGroup(HDC dc, HTREEITEM item, const Item& record, RECT row);
    void DrawItem(HDC dc, HTREEITEM item, const Item& record, RECT row);
    void OnClick();
    void OnRightClick();
    // Marks the list's items of the item (clears the marks for the special
    // items that match nothing); the host's focus timer starts.
    void MarkListItems(const Item& record);
    // Menu 416's sub-menu `kind` at the screen point, to the host's window.
    void ShowMenu(int kind, POINT screen);
    DWORD ScopeOf(int kind) const;
    bool Use24Hours() const;

    SelectiveBrowsingTreeOptions options;
    HTREEITEM groups[3] = {};
    HTREEITEM ratingsGroup = nullptr, categoriesGroup = nullptr, metadataGroup = nullptr;
    HTREEITEM current = nullptr;
    int folderCount = 0, ratingCount = 0, categoryCount = 0, valueCount = 0, dateRangeCount = 0, organiseCount = 0;
    bool matchAll = false;
};
