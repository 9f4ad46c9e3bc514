// lumio::CPropertyList: the owner-drawn, vertically scrolling list of
// metadata rows that the EXIF, IPTC and custom pages of the properties pane
// place inside themselves. Each row shows a label and a value; rows are
// grouped under collapsible header rows; a splitter (dragged at labelWidth +
// 1 .. + 5) separates the two columns. Editable rows are edited in place
// (PropertyListEdit.h); multi-value rows carry a "..." button that opens the
// value picker. The list shows and edits one directory entry, the page's.
//
// Rows (CPropertyListItem and its kinds) are CMultiValueOwners, so each
// carries its tag and can hold the values of a multi-value tag:
//
//   class                              editor kind  rows  value
//   CPropertyListItem                  0 text       1     plain text
//   CPropertyListItemMultiline         0 text       3     word-wrapped; multi-value when made so
//   CPropertyListItemDate              1 date       1     the date in the user's short date and time
//   CPropertyListItemSingleLookupList  2 lookup     1     one of the tag's lookup items
//   CPropertyListItemCheckBox          3 yes/no     1     string 1222 or 1223
//   CPropertyListItemHeader            never edited 1     a group header (tag -1)
//
//     auto* list = new lumio::CPropertyList({.host = host, .pageGroup = 21, .buttonTags = {358, 356},
//                                            .multiValueEditing = 1});
//     list->Create(...);                    // a child of the page, id 1
//     list->GetRows().Add(new CPropertyListItemHeader(u"Caption", 0));
//     ...
//     list->SetEntry(entry); list->ReloadGroupStates(); list->Refresh();
//
// With a host the list loads and stores its label width and group states
// (CPropertiesOptions "ExifLabelWidth", "IptcLabelWidth", "CustomLabelWidth",
// "ExifSummaryLabelWidth", "ExifGroupPropertyStates" (15 groups, ids 6-20),
// "IptcGroupPropertyStates" (6, ids 0-5); the custom page's titles in
// CGenericOptions). Saved states only collapse. The label width is stored
// when the list goes, once the user has set it.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/LookupList.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

#include <memory>
#include <vector>

class IBrowser;
class CPropertyEdit;
class CPropertyMultiValueEditCtrl;
class CPropertyDateTime;
class CPropertyComboBox;
class CVorButtonST;
class MetadataValue;
struct TTTOOLINFOW;

// Drawing context of a row: the list's fonts.
struct PropertyRowPaint
{
    HDC dc = nullptr;
    HFONT boldFont = nullptr;
    HFONT normalFont = nullptr;
};

class CPropertyListItem : public CMultiValueOwner
{
public:
    // HitTest answers.
    enum Hit : int
    {
        kHitHeader = 0,
        kHitLabel = 1,
        kHitValue = 2,
        kHitNone = 3,
    };
    // Editor kinds.
    enum EditorKind : int
    {
        kEditText = 0,
        kEditDate = 1,
        kEditLookup = 2,
        kEditYesNo = 3,
    };

    CPropertyListItem(CPropertyListItem* header, int tag, const CString& label, const CString& valueText, int editable,
                      int numericOnly, int groupId, int maxLength);
    ~CPropertyListItem() override = default;

    // Draws the row at (left, top)-(right, bottom); false for a hidden row (nothing drawn).
    virtual bool Draw(const PropertyRowPaint& paint, int left, int top, int right, int bottom, int labelWidth,
                      bool current);
    virtual bool IsHeader() const { return false; }
    virtual bool IsCollapsed() const { return false; }
    virtual bool IsHidden() const { return header && header->IsCollapsed(); }
    virtual void ToggleCollapsed() {}
    // Tests (x, y + scrollOffset) against the rectangles the last paint set.
    virtual int HitTest(int x, int y, int scrollOffset) const;
    virtual int GetEditorKind() const { return kEditText; }
    virtual CString GetValueText() const { return valueText; }
    virtual void SetDate(const SYSTEMTIME& date) { (void)date; }
    virtual void GetDate(SYSTEMTIME& out) const { (void)out; }
    virtual int GetRowCount() const { return 1; }
    virtual const std::vector<CMetaLookupItemRec>* GetLookupItems() const { return nullptr; }
    virtual void SetLookupItems(std::vector<CMetaLookupItemRec> items) { (void)items; }
    virtual bool IsMultiValue() const { return false; }

    // Accessors.
    const CString& GetLabel() const { return label; }
    void SetValueText(const CString& text) { valueText = text; }
    bool IsEditable() const { return editable != 0; }
    bool IsNumericOnly() const { return numericOnly != 0; }
    bool IsSelected() const { return selected != 0; }
    void SetSelected(bool on) { selected = on ? 1 : 0; }
    bool IsHighlighted() const { return highlighted != 0; }
    void SetHighlighted(bool on) { highlighted = on ? 1 : 0; }
    int GetGroupId() const { return groupId; }
    int GetMaxLength() const { return maxLength; }
    // Marks the last row of a list filled from a text that ended on a label
    // (a label with no value after it); it draws as any other row.
    void SetEndMarker(bool on) { endMarker = on ? 1 : 0; }
    bool HasEndMarker() const { return endMarker != 0; }
    CPropertyListItem* GetHeader() const { return header; }
    // The rectangles shifted up by a scroll offset in pixels.
    RECT GetLabelRect(int offset) const;
    RECT GetValueRect(int offset) const;

protected:
    CString label;
    CString valueText;
    int editable = 0;
    int numericOnly = 0;
    CPropertyListItem* header = nullptr;
    RECT labelRect{};
    RECT valueRect{};
    int selected = 0;
    int highlighted = 0;
    int groupId = 0;
    int maxLength = 0;
    int endMarker = 0;
};

class CPropertyListItemMultiline : public CPropertyListItem
{
public:
    CPropertyListItemMultiline(CPropertyListItem* header, int groupId, int tag, const CString& label,
                               const CString& valueText, int editable, int multiValue, int maxLength);
    int GetRowCount() const override { return 3; }
    bool IsMultiValue() const override { return multiValue != 0; }

private:
    int multiValue = 0;
};

class CPropertyListItemDate : public CPropertyListItem
{
public:
    CPropertyListItemDate(CPropertyListItem* header, int groupId, int tag, const CString& label,
                          const SYSTEMTIME& date, int editable);
    int GetEditorKind() const override { return kEditDate; }
    // Empty unless the date is valid.
    CString GetValueText() const override;
    void SetDate(const SYSTEMTIME& value) override { date = value; }
    void GetDate(SYSTEMTIME& out) const override { out = date; }
    // 1700 < year < 2400, month at most 12, day below 32.
    static bool IsValidDate(const SYSTEMTIME& date);

private:
    SYSTEMTIME date{};
};

class CPropertyListItemSingleLookupList : public CPropertyListItem
{
public:
    CPropertyListItemSingleLookupList(CPropertyListItem* header, int groupId, int tag, const CString& label,
                                      const CString& valueText, int editable);
    int GetEditorKind() const override { return kEditLookup; }
    const std::vector<CMetaLookupItemRec>* GetLookupItems() const override { return &lookupItems; }
    void SetLookupItems(std::vector<CMetaLookupItemRec> items) override { lookupItems = std::move(items); }

private:
    std::vector<CMetaLookupItemRec> lookupItems;
};

class CPropertyListItemCheckBox : public CPropertyListItem
{
public:
    CPropertyListItemCheckBox(CPropertyListItem* header, int groupId, int tag, const CString& label,
                              const CString& valueText, int editable);
    int GetEditorKind() const override { return kEditYesNo; }
};

class CPropertyListItemHeader : public CPropertyListItem
{
public:
    CPropertyListItemHeader(const CString& label, int groupId);
    bool Draw(const PropertyRowPaint& paint, int left, int top, int right, int bottom, int labelWidth,
              bool current) override;
    bool IsHeader() const override { return true; }
    bool IsCollapsed() const override { return collapsed != 0; }
    bool IsHidden() const override { return false; }
    void ToggleCollapsed() override { collapsed = !collapsed; }
    int HitTest(int x, int y, int scrollOffset) const override;

private:
    int collapsed = 0;
};

// The rows in display order; the list deletes them.
class CPropertyListRows
{
public:
    ~CPropertyListRows() { RemoveAll(); }
    int Add(CPropertyListItem* row);
    int GetCount() const { return int(rows.size()); }
    int GetSize() const { return GetCount(); }
    CPropertyListItem* GetAt(int i) const { return i >= 0 && i < GetCount() ? rows[size_t(i)].get() : nullptr; }
    void RemoveAll() { rows.clear(); }

private:
    std::vector<std::unique_ptr<CPropertyListItem>> rows;
};

namespace lumio
{
// A list button: "..." beside a multi-value row, remembering its tag.
class CListButton;

class CPropertyList : public CWnd
{
public:
    // Child ids.
    static constexpr UINT kTextEditId = 100;
    static constexpr UINT kDateEditId = 101;
    static constexpr UINT kListEditId = 102;
    static constexpr UINT kMultiValueEditId = 104;
    static constexpr UINT kFirstButtonId = 105; // 105, 106, 107
    static constexpr int kMostButtons = 3;
    static constexpr UINT kCommitMessage = 0x0400 + 1; // WM_USER+1: wParam 1 commit, 0 drop
    // The context menu and its commands.
    static constexpr UINT kCopyMenu = 10415;
    static constexpr UINT kCopyValueCommand = 10380;
    static constexpr UINT kCopyAllCommand = 10381;
    // Page groups.
    static constexpr int kExifGroup = 4;
    static constexpr int kIptcGroup = 21;
    static constexpr int kNoGroup = -1;
    // The splitter band and the pixels kept right of it.
    static constexpr int kValueMargin = 20;
    // Texts.
    static constexpr UINT kTextWriteFailed = 870; // %s: the group's name
    static constexpr UINT kTextNoValue = 110;
    static constexpr UINT kTextYes = 1222;
    static constexpr UINT kTextNo = 1223;
    // Wheel step in rows.
    static constexpr int kWheelRows = 2;

    // Whether a write of the tag is followed by the entry's catalog row
    // being refreshed from the file: the embedded fields (49 and above), but
    // the media properties (157-180).
    static constexpr bool RefreshesAfterWrite(int tag) { return tag >= 49 && (tag < 157 || tag > 180); }

    struct Options
    {
        int customPage = 0;
        IBrowser* host = nullptr; // null: nothing stored, no edit written
        int summaryFlavour = 0;
        int pageGroup = kNoGroup;
        std::vector<int> buttonTags;
        int multiValueEditing = 0;
    };
    explicit CPropertyList(Options options);
    // Without host, group -1 (dynamic creation).
    CPropertyList();
    ~CPropertyList() override;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    // ---- filling ----------------------------------------------------------------------
    CPropertyListRows& GetRows() { return rows; }
    const CPropertyListRows& GetRows() const { return rows; }
    void DeleteAllRows();
    void SelectOnly(int index);
    void HighlightRow(CPropertyListItem* row);
    void SetEntry(const DirEntryRefCountPtr& value) { entry = value; }
    const DirEntryRefCountPtr& GetEntry() const { return entry; }
    IBrowser* GetHost() const { return host; }
    int GetPageGroup() const { return pageGroup; }
    // After filling: saved states applied, labels sized, rows counted, scroll range, buttons, repaint.
    void Refresh();
    void ReloadGroupStates();
    // Ends an open edit by taking the focus.
    void CommitEdit();
    int GetRowPitch() const { return rowHeight + 1; }
    int GetRowHeight() const { return rowHeight; }

    // ---- what pages and tests read ---------------------------------------------------------
    int GetLabelWidth() const { return labelWidth; }
    bool IsLabelWidthFixed() const { return labelWidthFixed != 0; }
    int GetTotalRows() const { return totalRows; }
    int GetCurrentRow() const { return current; }
    int GetScrollPosition() const;
    // The row under a client point, -1 for none.
    int RowFromPoint(int x, int y) const;
    // The Copy All text.
    CString BuildCopyAllText() const;
    bool ToggleGroup(int index);
    void SelectRow(int index);
    // A button's window (0, 1, 2), null when it does not exist.
    CWnd* GetListButton(int i) const;
    // The editor windows (null when not made).
    CEdit* GetTextEditor() const;
    CEdit* GetMultiValueEditor() const;
    CWnd* GetDateEditor() const;
    CComboBox* GetListEditor() const;
    // The visible editor, null when none is open.
    CWnd* GetOpenEditor() const;

    // ---- editing (PropertyListEdit.cpp) -----------------------------------------------------
    void BeginEdit();
    void OnCommitEdit(BOOL commit);
    void OpenValuePicker(int tag);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* info) const override;

private:
    int OnCreateList();
    void CreateEditors();
    void OnPaintList();
    void OnLeftDown(int x, int y);
    void OnLeftUp();
    void OnRightDown(int x, int y);
    void OnMouseMoveList(int x, int y);
    void OnKeyDownList(UINT key);
    void OnVScrollList(int code);
    void OnWheel(short delta);
    void OnContextMenuList(int x, int y);
    void AutoSizeLabels();
    void JournalRows() const;
    void CountRows();
    void UpdateScrollRange();
    void SetScrollPosition(int position);
    void HideUnusedButtons();
    void PlaceListButton(CPropertyListItem* row, int button);
    void StepSelection(int direction);
    void ApplyGroupStates();
    void StoreGroupStates();
    void ApplyButtonColors();
    void LoadSettings();
    void StoreLabelWidth();
    bool WriteValue(int tag, const MetadataValue& value);
    int ButtonOfTag(int tag) const;
    CPropertyListItem* CurrentRow() const { return rows.GetAt(current); }
    void PlaceEditor(CWnd* editor, CPropertyListItem* row, int extraHeight);

    CPropertyListRows rows;
    int labelWidth = 0;
    HFONT boldFont = nullptr;
    int rowHeight = 16;
    int current = 0;
    std::unique_ptr<CPropertyEdit> textEdit;
    std::unique_ptr<CPropertyDateTime> dateEdit;
    std::unique_ptr<CPropertyComboBox> listEdit;
    std::vector<std::unique_ptr<CListButton>> listButtons;
    int totalRows = 0;
    DirEntryRefCountPtr entry;
    IBrowser* host = nullptr;
    int dragging = 0;
    int dragX = 0;
    int dragY = 0;
    int labelWidthFixed = 0;
    struct GroupState
    {
        int groupId;
        int collapsed;
    };
    std::vector<GroupState> groupStates;
    std::vector<int> buttonTags;
    int defaultTextLimit = 0;
    int summaryFlavour = 0;
    int pageGroup = kNoGroup;
    std::unique_ptr<CPropertyMultiValueEditCtrl> multiValueEdit;
    int multiValueEditing = 0;
    int customPage = 0;
    HBRUSH ctlBrush = nullptr;
    mutable CString tipText; // the last tip's text (the tip control copies it)
};
} // namespace lumio
