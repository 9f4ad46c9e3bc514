// lumio::COfflinePropertyList: the metadata page's list of the fields given
// to the pictures before they come in, one row per field under collapsible
// headers (Catalog: author, notes, tagged, keywords; EXIF: artist,
// copyright; IPTC: caption, writer, keywords, category, copyright notice,
// by-line, credit, source, city, sub-location, province, country code and
// name). Its rows are the properties pane's row classes; what it shows is
// the common value of the edited CImportFileMetadata objects, or the
// italic "(different values)" (748) where they differ. A click on the
// current row's value opens its editor (text, a choice of the field's
// lookup list with "(none)" last, or the tagged mark's toggle); Enter or
// the focus leaving commits into every edited object at once (an empty
// value removes the field, typed names a keyword list does not know join
// the catalog's list), Escape drops the edit. The keyword rows (22, 358)
// carry a "..." button that opens the keyword picker. After a committed
// change 1537 (wParam 3) goes to the owner. The divider between labels and
// values is dragged within 10 pixels of the left edge and 12 of the right,
// and stays where it was put from then on.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <memory>
#include <set>
#include <vector>

class IBrowser;
class CImportFileMetadata;
class CPropertyListItem;
class ImportOrganizePreset;
class MetadataValue;
class MetadataField;

namespace lumio
{
class COfflineListEdit;

struct OfflinePropertyListOptions
{
    IBrowser* host = nullptr;
    std::vector<int> buttonTags; // the fields with a "..." button (at most 3)
    int multiValue = 0;
    CWnd* owner = nullptr;       // hears 1537 after a change
};

class COfflinePropertyList : public CWnd
{
public:
    static constexpr UINT kListId = 1425;
    static constexpr UINT kTextEditId = 100;
    static constexpr UINT kChoiceId = 102;
    static constexpr UINT kMultiValueEditId = 104;
    static constexpr UINT kFirstButtonId = 105;
    static constexpr UINT kCommitMessage = 0x0400 + 1; // wParam 1 commit, 0 cancel
    static constexpr int kTaggedField = 24;
    static constexpr UINT kTextMixed = 748;
    static constexpr UINT kTextNone = 110;
    static constexpr int kButtonWidth = 20;
    static constexpr int kDividerLeftMargin = 10;
    static constexpr int kDividerRightMargin = 12;

    explicit COfflinePropertyList(OfflinePropertyListOptions options);
    ~COfflinePropertyList() override;

    bool CreateList(CWnd* parent, UINT id, const RECT& rect);
    void SetFiles(const std::vector<CImportFileMetadata*>& objects);
    void SaveToPreset(ImportOrganizePreset& preset);
    void LoadFromPreset(const ImportOrganizePreset& preset);
    void SelectItem(int index);
    void BeginEdit();
    // The keyword picker of a field's button (22 or 358).
    void OpenPicker(int field);

    // What tests look at.
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    CPropertyListItem* GetRow(int index) const;
    // The row of a field, -1 when none.
    int RowOfField(int field) const;
    bool IsMixed(int field) const { return mixed.count(field) != 0; }
    int GetCurrent() const { return current; }
    int GetLabelWidth() const { return labelWidth; }
    bool IsLabelWidthFixed() const { return labelWidthFixed; }
    CWnd* GetOpenEditor() const;
    HWND GetButton(int field) const;
    int GetRowHeight() const { return rowHeight; }
    RECT ValueRectOf(int index) const;

    // The tip over a label or value its area cuts: the whole text.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* info) const override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildRows();
    void Refresh();
    void Commit(bool commit);
    void Paint();
    void OnLeftDown(POINT at);
    void OnDoubleClick(POINT at);
    void OnMouseMove(POINT at, bool buttonDown);
    void OnKey(UINT key);
    void MeasureLabels();
    void CountRows();
    void PlaceButtons();
    int RowAt(POINT at) const;
    int VisibleNext(int from, int step) const;
    const MetadataField* FieldOf(int tag) const;
    void SetOnObjects(int tag, const MetadataValue& value, bool removeWhenEmpty);

    OfflinePropertyListOptions settings;
    std::vector<std::unique_ptr<CPropertyListItem>> rows;
    std::vector<CImportFileMetadata*> edited;
    std::set<int> mixed;
    int labelWidth = 0;
    bool labelWidthFixed = false;
    int rowHeight = 16;
    int current = 0;
    int scroll = 0; // first row shown
    int totalRows = 0;
    bool dragging = false;
    bool editing = false;
    HFONT boldFont = nullptr;
    HFONT italicFont = nullptr;
    mutable CString tipText; // the last tip's text, while its tool stands
    std::unique_ptr<COfflineListEdit> textEdit;
    std::unique_ptr<COfflineListEdit> multiEdit;
    std::unique_ptr<CWnd> choice;
    std::vector<std::unique_ptr<CWnd>> buttons;
};
} // namespace lumio
