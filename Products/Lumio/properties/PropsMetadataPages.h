// The property-list pages of the properties pane, each a dialog of template
// 145 holding one lumio::CPropertyList (id 1) that shows one selected entry:
//   - CPropsExifDlg: the EXIF groups of a picture, a header per group (the
//     EXIF tab, full flavour), or a short list of chosen tags ten rows high
//     below a caption (the file tab's last page, summary flavour);
//   - CPropsIptcDlg: the IPTC fields of a picture in six fixed groups, the
//     keywords and supplemental categories with their picker buttons;
//   - CPropsCustomDlg: the rows the user chose (CGenericOptions'
//     arrangement) under titles of the user's own.
// A row is editable when the file takes that kind of metadata now (its
// format's encoder and write access); catalog rows on the custom page stay
// editable on a read-only picture. The lists write edited values themselves.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/properties/PropertyDialog.h"

#include <memory>

class IBrowser;
class CPropertyListItem;
namespace lumio
{
class CPropertyList;
}

// What the three pages share: the list, its placement, the keys.
class CPropsListPage : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 145;
    static constexpr int kListId = 1;
    static constexpr int kSeparator = 3620;
    static constexpr int kCaption = 3366;
    static constexpr int kListTop = 3658;

    lumio::CPropertyList* GetList() const { return list.get(); }
    // Ends an open edit of the list.
    void CommitEdit();
    // The wheel, forwarded by the pane.
    void ForwardWheel(WPARAM wParam, LPARAM lParam);

protected:
    CPropsListPage(CPropertyBar2* pane, IBrowser* frameHost);
    ~CPropsListPage() override;
    // Makes the list window over the page.
    void CreateList(std::unique_ptr<lumio::CPropertyList> made);
    void Clear();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    virtual void PlaceList();

    IBrowser* frameHost = nullptr;
    std::unique_ptr<lumio::CPropertyList> list;
};

class CPropsExifDlg : public CPropsListPage
{
public:
    static constexpr int kSummaryRows = 10;

    CPropsExifDlg(CPropertyBar2* pane, IBrowser* frameHost, int summary);
    bool IsApplicable(const CDirRefTable& selection) override;
    void UpdateFromSelection() override;
    int GetPageHeight() override;
    bool IsSummary() const { return summary != 0; }

protected:
    BOOL OnInitDialog() override;
    void PlaceList() override;

private:
    int summary = 0;
};

class CPropsIptcDlg : public CPropsListPage
{
public:
    CPropsIptcDlg(CPropertyBar2* pane, IBrowser* frameHost);
    bool IsApplicable(const CDirRefTable& selection) override;
    void UpdateFromSelection() override;
    int GetPageHeight() override { return kFillHost; }
    bool IsEditable() const { return editable != 0; }

protected:
    BOOL OnInitDialog() override;

private:
    int editable = 1;
};

class CPropsCustomDlg : public CPropsListPage
{
public:
    CPropsCustomDlg(CPropertyBar2* pane, IBrowser* frameHost);
    // "ShowCustomPropertyPane" on and exactly one entry.
    bool IsApplicable(const CDirRefTable& selection) override;
    void UpdateFromSelection() override;
    int GetPageHeight() override { return kFillHost; }
    // The arrangement's titles take the list's collapse states.
    void RecordCollapseStates();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildRows();
    void AddTagRow(CPropertyListItem* header, int tag);

    DirEntryRefCountPtr entry;
    int entryWritable = 1;
    int canWriteIptc = 0;
    int canWriteExif = 0;
    int isPicture = 0;
    int formatHasIptc = 0;
    int formatHasExif = 0;
};

// Whether the picture holds EXIF (or IPTC) metadata; the answer is kept per
// file and last-write time, as the pane asks often.
bool PictureHasExif(const DirEntryRefCountPtr& entry);
// Reads the picture's EXIF, IPTC and comment values into its entry, once for
// each state of the file (its last-write time and size); the catalog's own
// values stay as they are.
void ReadPictureMetadata(const DirEntryRefCountPtr& entry);
bool PictureHasIptc(const DirEntryRefCountPtr& entry);
