// CPropsDatabaseDlg: the catalog page of the properties pane (template
// 141). It shows and edits the catalog values of the selected files:
// caption 3315, catalog date 3324, author 3318, notes 3320, rating (the
// rating picker in place of 3350), tagged mark (in place of 3351, label
// 10750). The values come field by field from the page's request manager;
// where the files differ a field shows text 748 in italics, the rating 0,
// the tagged mark its third state. An edit goes to every selected file:
//
//   - a text field is written when it loses the focus (or the pane commits
//     before it reads a new selection); entering a mixed field asks
//     question 750/749/752 first, Yes empties it and leaving it writes the
//     empty text to all. Files x text length above 10000 characters write
//     behind the progress dialog (title 106, text 105);
//   - a rating picked (question 754 when mixed) and the tagged mark (12024)
//     are written at once;
//   - the date is written when the picker changes it (question 751 first
//     when mixed); no date is written as the zero date.
//
// Each write is followed by the pane's NotifyEntriesModified.
//
// User-interface thread only; the request manager's worker only posts.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Products/Lumio/properties/DBDateTimeCtrl.h"
#include "Products/Lumio/properties/MultiValueEdit.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/PropertyDialog.h"
#include "Products/Lumio/properties/PropsDatabaseRequestManager.h"

#include <memory>

namespace browse
{
class CCategoryTreeCtrl;
}

class CRatingPopup;
class CTaggingWnd;
class CVorEdit;

class CPropsDatabaseDlg : public CPropertyDialog, public CMultiValueOwner
{
public:
    static constexpr UINT kTemplate = 141;
    enum Control : int
    {
        kCaption = 3315,
        kDate = 3324,
        kAuthor = 3318,
        kNotes = 3320,
        kKeywords = 3426,
        kKeywordButton = 3344,
        kCategories = 3355,
        kCategoryTree = 3594,
        kKeywordPicker = 3344,
        kKeywordsGroup = 2,
        kTextKeywordsTitle = 17080,
        // The tree's style flags: check boxes, lines and buttons as the page shows them.
        kCategoryTreeFlags = 196,
        kRatingPlace = 3350,
        kTaggingPlace = 3351,
        kTaggingLabel = 10750,
    };
    enum Text : UINT
    {
        kTextProgressText = 105,
        kTextProgressTitle = 106,
        kTextMixed = 748,
        kAskAuthor = 749,
        kAskCaption = 750,
        kAskDate = 751,
        kAskNotes = 752,
        kAskRating = 754,
        kAskTagged = 12024,
        kTextCaption = 988,
    };
    // Posted to itself.
    static constexpr UINT kPrepareDate = 0x0400 + 1; // 1025
    static constexpr UINT kKeepDateMixed = 0x0400 + 2; // 1026
    static constexpr UINT kFocusWindow = 0x0400 + 3; // 1027
    // Files x characters written without the progress dialog.
    static constexpr long long kDirectWriteLimit = 10000;

    CPropsDatabaseDlg(CPropertyBar2* pane, CDataManager* dataManager);
    ~CPropsDatabaseDlg() override;

    void UpdateFromSelection() override;
    // A non-empty selection of which no entry is read-only.
    bool IsApplicable(const CDirRefTable& selection) override;
    int GetPageHeight() override;
    // Writes what is pending: caption, date, author, notes, keywords.
    void CommitPendingEdits();
    void ReloadKeywordList() { Reload(dataManager); }

    // What tests read.
    CPropsDatabaseRequestManager* GetRequestManager() const { return requestManager.get(); }
    bool IsMixed(int control) const;
    CRatingPopup* GetRatingPopup() const { return ratingPopup.get(); }
    CTaggingWnd* GetTaggingWnd() const { return taggingWnd.get(); }
    // The number of text writes that ran behind the progress dialog.
    int GetProgressWrites() const { return progressWrites; }
    // The gatherings whose last field (the categories) arrived.
    int GetShownCount() const { return shownCount; }
    CMultiValueRichEditCtrl& GetKeywordsBox() { return keywordsEdit; }
    CRichEditCtrl& GetCategoriesView() { return categoriesView; }
    browse::CCategoryTreeCtrl* GetCategoryTree() const { return categoryTree.get(); }
    const std::vector<std::u16string>& GetPartialKeywords() const { return partialKeywords; }

    BOOL OnInitDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    struct TextField
    {
        int control;
        UINT ask;
        UINT result;
        int* differ;
        int* dirty;
        CString* text;
    };
    const TextField* FieldOf(int control) const;
    const TextField* FieldOfResult(UINT message) const;
    void OnTextResult(const TextField& field, CPropsTextResult* record);
    void OnTextFocus(const TextField& field);
    void WriteText(const TextField& field);
    void OnDateResult(CPropsDateResult* record);
    void OnDateFocus();
    void WriteDate();
    void OnRatingResult(CPropsRatingResult* record);
    void OnRatingChanged();
    void OnTaggedResult(CPropsTaggedResult* record, int anyFile);
    void OnTaggingChanged();
    void OnKeywordsResult(CPropsKeywordResult* record);
    void OnKeywordsChanged();
    void WriteKeywords();
    void OnCategoriesResult(CString* record);
    bool Ask(UINT text);
    void SetItalic(int control, bool italic);
    void FocusPane();
    CString Text(UINT id) const;
    void SetDateFormat(const CString& format);
    void CreateCategoryTree();
    void OpenKeywordPicker();
    CString MixedDateFormat() const;
    CString LocalDateFormat() const;

    CDataManager* dataManager;
    std::unique_ptr<CPropsDatabaseRequestManager> requestManager;
    CString captionText, authorText, notesText;
    CString dateFormat;
    int captionDiffer = 0, dateDiffer = 0, authorDiffer = 0, ratingDiffer = 0, taggedDiffer = 0, notesDiffer = 0;
    int dateTouched = 0;
    SYSTEMTIME shownDate{};
    int captionDirty = 0, authorDirty = 0, notesDirty = 0, keywordsDirty = 0;
    int dateFocusGuard = 0;
    int stretched = 0;
    HFONT normalFont = nullptr, italicFont = nullptr;
    std::unique_ptr<CRatingPopup> ratingPopup;
    std::unique_ptr<CTaggingWnd> taggingWnd;
    // The catalog's categories with the selection's marks; a click on an
    // item's mark gives the category to the selected files or takes it.
    std::unique_ptr<browse::CCategoryTreeCtrl> categoryTree;
    TextField fields[3];
    int progressWrites = 0;
    int shownCount = 0;
    int settingText = 0; // the page itself sets a control's text: no dirty flag
    CMultiValueRichEditCtrl keywordsEdit;
    CRichEditCtrl categoriesView;
    CDBDateTimeCtrl dateCtrl;
    CString lastKeywordText;
    int hasPartialKeywords = 0;
    std::vector<std::u16string> partialKeywords;
};
