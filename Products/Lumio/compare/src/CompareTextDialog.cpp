/*
 * Lets the user choose, on three tab pages, which file facts and which metadata template a compare
 * text shows. The main dialog copies its display records into the pages when it opens, shows one
 * page at a time over the tab control, and copies them back only on OK, so Cancel leaves the
 * records untouched. Within a page the controls hold the current values; the page's record is
 * brought up to date by ReadBack. Enter and Escape in a page are passed to the main dialog.
 */
#include "Products/Lumio/compare/CompareTextDialog.h"

#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <string>

namespace
{
// Maps a box number to its field, so that OnInitDialog and ReadBack can loop over the same five.
// The order must match kShowBoxes, and box must be 0 to 4 since it is not checked.
int32_t* Flag(CComparePropDisplay& d, int box)
{
    int32_t* flags[5] = {&d.showFileName, &d.showFileSize, &d.showDims, &d.showType, &d.showDate};
    return flags[box];
}

using win::WindowText;
} // namespace

// ---- a page ----------------------------------------------------------------------------------------------------

CDlgComparePropSetup::CDlgComparePropSetup(CDataManager* manager, CWnd* parent) : CDialog(IDD, parent), data(manager) {}

BOOL CDlgComparePropSetup::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 5; ++i)
        CheckDlgButton(int(kShowBoxes[i]), *Flag(state, i) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFieldNames, state.fieldNames ? BST_CHECKED : BST_UNCHECKED);
    // The template at the caret, as one undoable replacement.
    ::SendMessageW(::GetDlgItem(m_hWnd, kTemplate), EM_REPLACESEL, TRUE, LPARAM(state.metaDataFields.c_str()));
    // Has to come after the template is in the edit, because the state of the buttons is worked
    // out from its text.
    UpdateButtons();
    if (alwaysLabelled)
    {
        ::ShowWindow(::GetDlgItem(m_hWnd, kFieldNames), SW_HIDE);
        // The box is hidden but checked, so ReadBack stores 1 for the field names whatever the
        // record held before.
        CheckDlgButton(kFieldNames, BST_CHECKED);
    }
    return TRUE;
}

void CDlgComparePropSetup::UpdateButtons()
{
    const bool hasTemplate = !WindowText(::GetDlgItem(m_hWnd, kTemplate)).empty();
    ::EnableWindow(::GetDlgItem(m_hWnd, kClearTemplate), hasTemplate);
    ::EnableWindow(::GetDlgItem(m_hWnd, kFieldNames), hasTemplate || alwaysLabelled);
}

void CDlgComparePropSetup::ReadBack()
{
    // A page whose window was never made keeps the record it was given, so OK writes the old
    // values back.
    if (!m_hWnd)
        return;
    for (int i = 0; i < 5; ++i)
        *Flag(state, i) = IsDlgButtonChecked(int(kShowBoxes[i])) == BST_CHECKED ? 1 : 0;
    state.fieldNames = IsDlgButtonChecked(kFieldNames) == BST_CHECKED ? 1 : 0;
    state.metaDataFields = WindowText(::GetDlgItem(m_hWnd, kTemplate));
}

void CDlgComparePropSetup::InsertProperties()
{
    CMultiplePropertyPickerDialog picker(data, this);
    // Cancelling the picker leaves the template and the buttons as they were.
    if (picker.DoModal() != IDOK)
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, data ? data->GetMetadataHandler() : nullptr, picker.groups,
                                      picker.tags);
    // The placeholders replace the selected text or go in at the caret, so text typed around them
    // stays. The TRUE makes the change undoable in the edit.
    HWND edit = ::GetDlgItem(m_hWnd, kTemplate);
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(placeholders.GetText() ? placeholders.GetText() : u""));
    ::SetFocus(edit);
    if (!picker.tags.empty())
        ::EnableWindow(::GetDlgItem(m_hWnd, kFieldNames), TRUE);
}

void CDlgComparePropSetup::ClearTemplate()
{
    state.metaDataFields.clear();
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kTemplate), u"");
    ::EnableWindow(::GetDlgItem(m_hWnd, kClearTemplate), FALSE);
}

BOOL CDlgComparePropSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kInsertProperties && code == BN_CLICKED)
        return InsertProperties(), TRUE;
    if (id == kClearTemplate && code == BN_CLICKED)
        return ClearTemplate(), TRUE;
    if (id == kTemplate && code == EN_CHANGE)
    {
        ::EnableWindow(::GetDlgItem(m_hWnd, kClearTemplate), !WindowText(::GetDlgItem(m_hWnd, kTemplate)).empty());
        return TRUE;
    }
    // A page's Enter or Escape is the main dialog's.
    if (id == IDOK || id == IDCANCEL)
        return GetParent() ? BOOL(GetParent()->SendMessage(WM_COMMAND, wParam, lParam) == 0) : TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

// ---- the main dialog ---------------------------------------------------------------------------------------------

CDlgComparePropsMain::CDlgComparePropsMain(CDataManager* data, CWnd* parent) : CDialog(IDD, parent)
{
    // The pages exist as objects from here on, but without windows until OnInitDialog, so the
    // other methods test m_hWnd and not the pointer.
    for (auto& page : pages)
        page = std::make_unique<CDlgComparePropSetup>(data, this);
}

CDlgComparePropsMain::~CDlgComparePropsMain() = default;

BOOL CDlgComparePropsMain::OnInitDialog()
{
    CDialog::OnInitDialog();
    tabs.SubclassDlgItem(kTabs, this);
    for (int i = 0; i < 3; ++i)
        tabs.InsertItem(i, LoadAppString(kTabTexts[i]).GetString());
    RECT area{};
    tabs.GetClientRect(&area);
    // Turns the area of the whole tab control into the part below its tabs. The next line converts
    // that to dialog coordinates, which SetWindowPos needs because the pages are children of the
    // dialog and not of the tab control.
    tabs.AdjustRect(FALSE, &area);
    tabs.MapWindowPoints(this, &area);
    for (int i = 0; i < 3; ++i)
    {
        CDlgComparePropSetup& page = *pages[size_t(i)];
        // The copy leaves showMetaData at its default, as the page has no control for it; OnOK
        // takes care of the real value.
        page.state = CComparePropDisplay{.metaDataFields = displays[size_t(i)].metaDataFields,
                                         .showFileName = displays[size_t(i)].showFileName,
                                         .showFileSize = displays[size_t(i)].showFileSize,
                                         .showDims = displays[size_t(i)].showDims,
                                         .showType = displays[size_t(i)].showType,
                                         .showDate = displays[size_t(i)].showDate,
                                         .fieldNames = displays[size_t(i)].fieldNames};
        // Only the third page has its field names fixed to on.
        page.alwaysLabelled = i == 2;
        // A page that cannot be made is passed over and the other tabs still work.
        if (!page.Create(CDlgComparePropSetup::IDD, this))
            continue;
        ::SetWindowPos(page.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_HIDEWINDOW);
    }
    ShowPage(0);
    return TRUE;
}

void CDlgComparePropsMain::ShowPage(int index)
{
    for (int i = 0; i < 3; ++i)
        if (pages[size_t(i)]->m_hWnd)
            pages[size_t(i)]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
    // The page is raised above its siblings without moving it, since the tab control lies beneath
    // it in the same dialog and could otherwise cover it.
    if (pages[size_t(index)]->m_hWnd)
        ::SetWindowPos(pages[size_t(index)]->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CDlgComparePropsMain::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTabs && header->code == UINT(TCN_SELCHANGE))
    {
        // With no tab selected GetCurSel gives -1, which is turned into the first page.
        ShowPage(std::max(0, tabs.GetCurSel()));
        return TRUE;
    }
    if (header && header->idFrom == kTabs && header->code == UINT(TCN_SELCHANGING))
    {
        // Any tab may be chosen.
        if (result)
            *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CDlgComparePropsMain::OnOK()
{
    // The pages are read while they are still there.
    for (int i = 0; i < 3; ++i)
    {
        CDlgComparePropSetup& page = *pages[size_t(i)];
        page.ReadBack();
        // Everything but showMetaData comes from the page.
        const int32_t showMetaData = displays[size_t(i)].showMetaData;
        // This overwrites the whole record, showMetaData included, which is why that field was
        // saved above and is put back next.
        displays[size_t(i)] = page.state;
        displays[size_t(i)].showMetaData = showMetaData;
    }
    CDialog::OnOK();
}
