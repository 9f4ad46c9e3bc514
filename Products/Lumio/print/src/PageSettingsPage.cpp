// The page settings page: position, margins, copies of each picture,
// turning and keeping the aspect.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>

namespace
{
constexpr UINT kFirstPositionText = 13320; // 13320-13328: positions 0-8
constexpr int kPositions = 9;
// Position 1 is column 1 of row 0, the top centre, by the split into `% 3` and `/ 3` that the page
// builder uses.
constexpr int kDefaultPosition = 1;
// The order fixes the slot numbers that MarginSlot returns and that index `rewriting`.
constexpr int kMarginEdits[4] = {CPageSettingsDlg::kTopEdit, CPageSettingsDlg::kBottomEdit, CPageSettingsDlg::kLeftEdit,
                                 CPageSettingsDlg::kRightEdit};

// Gives the index of a margin edit in kMarginEdits, or -1 for another control, which
// OnMarginChanged takes as a reason to do nothing.
int MarginSlot(int id)
{
    for (int i = 0; i < 4; ++i)
        if (kMarginEdits[i] == id)
            return i;
    return -1;
}

// Maps a margin spin to the edit it steps. Zero means the spin belongs to no margin; OnNotify
// relies on that to go on and test for the copies spin.
int EditOfSpin(int spin)
{
    switch (spin)
    {
    case CPageSettingsDlg::kTopSpin: return CPageSettingsDlg::kTopEdit;
    case CPageSettingsDlg::kBottomSpin: return CPageSettingsDlg::kBottomEdit;
    case CPageSettingsDlg::kLeftSpin: return CPageSettingsDlg::kLeftEdit;
    case CPageSettingsDlg::kRightSpin: return CPageSettingsDlg::kRightEdit;
    default: return 0;
    }
}
} // namespace

BOOL CPageSettingsDlg::OnInitDialog()
{
    // WS_EX_CONTROLPARENT lets the Tab key of the surrounding dialog move into the controls of
    // this child page.
    HWND page = GetSafeHwnd();
    ::SetWindowLongPtrW(page, GWL_EXSTYLE, ::GetWindowLongPtrW(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    CDialog::OnInitDialog();
    HWND positions = ::GetDlgItem(page, kPositionCombo);
    // The list index is stored directly as nPosition, so the texts are added in position order.
    for (int i = 0; i < kPositions; ++i)
    {
        const std::u16string text = LoadPrintText(dialog.GetRequest().resources, kFirstPositionText + UINT(i));
        ::SendMessageW(positions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    for (int spin : {int(kTopSpin), int(kBottomSpin), int(kLeftSpin), int(kRightSpin)})
        ::SendMessageW(::GetDlgItem(page, spin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(page, EditOfSpin(spin))),
                       0);
    ::SendMessageW(::GetDlgItem(page, kCopiesSpin), UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(::GetDlgItem(page, kCopiesEdit)), 0);
    // Comes after the combo is filled, since a selection can only be set on entries that exist.
    UpdateFromSettings();
    initialized = true;
    return TRUE;
}

// Turns the target's paper from pixels into inches, the unit of the stored margins: 5100 pixels at
// 600 dots per inch give 8.5. A resolution of zero or less keeps the former size and avoids a
// division by zero.
void CPageSettingsDlg::RefreshPaperSize()
{
    const PrintTarget& target = dialog.GetTarget();
    if (target.dpiX > 0)
        paperWidth = float(target.paperWidth) / float(target.dpiX);
    if (target.dpiY > 0)
        paperHeight = float(target.paperHeight) / float(target.dpiY);
}

// Returns a pointer into the live settings of the current format, so writing through it changes
// the margin itself. It is null for an id that is no margin edit and for formats other than the
// full page and the printed contact sheet; callers must test it.
float* CPageSettingsDlg::Margin(int id)
{
    FullPagePrintSettings& f = dialog.GetFullPageSettings();
    ContactSheetSettings& c = dialog.GetContactSheetSettings();
    const int format = dialog.GetFormat();
    if (format != kFormatFullPage && format != kFormatContactSheet)
        return nullptr;
    const bool sheet = format == kFormatContactSheet;
    switch (id)
    {
    case kTopEdit: return sheet ? &c.MarginTop : &f.MarginTop;
    case kBottomEdit: return sheet ? &c.MarginBottom : &f.MarginBottom;
    case kLeftEdit: return sheet ? &c.MarginLeft : &f.MarginLeft;
    case kRightEdit: return sheet ? &c.MarginRight : &f.MarginRight;
    default: return nullptr;
    }
}

// Copies the current format's settings into the controls. It does nothing before the window
// exists, so the dialog can call it at any time.
void CPageSettingsDlg::UpdateFromSettings()
{
    if (!GetSafeHwnd())
        return;
    initialized = false;
    RefreshPaperSize();
    HWND page = GetSafeHwnd();
    // Margins are stored in inches and shown multiplied by this factor: with a factor of 2.54 a
    // stored 0.5 appears as 1.27. OnMarginChanged divides by the same factor on the way back.
    const float factor = dialog.GetUnitFactor();
    auto showMargins = [&] {
        for (int id : kMarginEdits)
            if (const float* margin = Margin(id))
                SetDlgItemText(id, win32::Format(u"%.2f", double(*margin * factor)).c_str());
        SetDlgItemText(kCopiesEdit, win32::Format(u"%d", dialog.GetCopiesPerPicture()).c_str());
    };
    const int format = dialog.GetFormat();
    if (format == kFormatFullPage)
    {
        FullPagePrintSettings& f = dialog.GetFullPageSettings();
        // A position past 8 is corrected in the settings themselves, not just in the combo, so the
        // page builder sees the corrected value too.
        if (f.nPosition > kPositions - 1)
            f.nPosition = kDefaultPosition;
        ::SendMessageW(::GetDlgItem(page, kPositionCombo), CB_SETCURSEL, f.nPosition, 0);
        showMargins();
        ::CheckDlgButton(page, kAutoRotateCheck, f.fIsAutoRotate ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(page, kCropRadio, f.fIsCropToFit ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(page, kFitRadio, f.fIsCropToFit ? BST_UNCHECKED : BST_CHECKED);
        ::CheckDlgButton(page, kKeepAspectCheck, f.fMaintainAspect ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(page, kCropRadio), f.fMaintainAspect ? TRUE : FALSE);
        ::EnableWindow(::GetDlgItem(page, kFitRadio), f.fMaintainAspect ? TRUE : FALSE);
    }
    else if (format == kFormatContactSheet)
    {
        ContactSheetSettings& c = dialog.GetContactSheetSettings();
        if (c.nPosition > kPositions - 1)
            c.nPosition = kDefaultPosition;
        ::SendMessageW(::GetDlgItem(page, kPositionCombo), CB_SETCURSEL, c.nPosition, 0);
        showMargins();
    }
    // Runs for every format, so controls the new format can't use are greyed even when no branch
    // above filled them.
    EnableForMode();
    initialized = true;
}

// Position, turning and aspect are offered for the full page alone; the contact sheet greys them.
// For layouts the controls keep the state they had.
void CPageSettingsDlg::EnableForMode()
{
    HWND page = GetSafeHwnd();
    const int format = dialog.GetFormat();
    if (format == kFormatLayouts)
        return;
    const bool full = format == kFormatFullPage;
    // Crop and fit matter only while the aspect is kept, because BuildFullPages reads fIsCropToFit
    // only then.
    const BOOL aspect = full && dialog.GetFullPageSettings().fMaintainAspect ? TRUE : FALSE;
    ::EnableWindow(::GetDlgItem(page, kPositionCombo), full);
    ::EnableWindow(::GetDlgItem(page, kAutoRotateCheck), full);
    ::EnableWindow(::GetDlgItem(page, kKeepAspectCheck), full);
    ::EnableWindow(::GetDlgItem(page, kCropRadio), aspect);
    ::EnableWindow(::GetDlgItem(page, kFitRadio), aspect);
}

// Unlike EnableForMode this goes by the tick on the page rather than the stored setting. With a
// zero flag all three controls are greyed; otherwise crop and fit follow the tick.
void CPageSettingsDlg::EnableAspectControls(int flag)
{
    HWND page = GetSafeHwnd();
    if (!page)
        return;
    const BOOL checked = ::IsDlgButtonChecked(page, kKeepAspectCheck) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(page, kKeepAspectCheck), flag ? TRUE : FALSE);
    ::EnableWindow(::GetDlgItem(page, kCropRadio), flag && checked);
    ::EnableWindow(::GetDlgItem(page, kFitRadio), flag && checked);
}

// Takes over a margin while it is being typed: the text is parsed, brought into range, written
// back if it had to change, then stored in inches and the pages rebuilt.
void CPageSettingsDlg::OnMarginChanged(int id)
{
    const int slot = MarginSlot(id);
    // SetDlgItemText below sends EN_UPDATE before it returns, which leads back here through
    // OnCommand. The slot's mark stops that inner call, so the corrected text isn't handled twice.
    if (slot < 0 || rewriting[slot])
        return;
    const std::u16string text = ItemText(id);
    // The parser takes a writable buffer; the copy leaves `text` as typed for the checks that
    // follow.
    std::u16string parsed = text;
    float value = ::ParseDoubleLocale(parsed.data());
    bool rewrite = false;
    if (text.empty() || dialog.HasNonNumericChar(text) || value < 0.0f)
    {
        value = 0.0f;
        rewrite = true;
    }
    // Each margin at most the whole paper's side, when the printer tells it.
    const float factor = dialog.GetUnitFactor();
    const bool vertical = id == kTopEdit || id == kBottomEdit;
    // The paper sides are inches, so the limit is brought to the unit shown: a paper 8.5 wide with
    // a factor of 2.54 allows 21.59. Top and bottom go by the height, left and right by the width.
    const float largest = factor * (vertical ? paperHeight : paperWidth);
    const int physical = vertical ? dialog.GetTarget().paperHeight : dialog.GetTarget().paperWidth;
    if (value > largest && physical > 0)
    {
        value = largest;
        rewrite = true;
    }
    if (rewrite)
    {
        rewriting[slot] = true;
        // The text is rounded to two decimals, while `value` keeps its full precision for the
        // setting stored below.
        SetDlgItemText(id, win32::Format(u"%.2f", double(value)).c_str());
        rewriting[slot] = false;
        // The corrected number is left selected, so the next key typed replaces it instead of
        // being added to it.
        HWND edit = ::GetDlgItem(GetSafeHwnd(), id);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    if (float* margin = Margin(id))
    {
        *margin = value / factor;
        dialog.RebuildPages(FALSE);
    }
}

// Accepts 1 to kMaxCopiesPerPicture. An empty edit or text without a leading number reads as 0 and
// so falls under the same rejection as a number out of range.
void CPageSettingsDlg::OnCopiesChanged()
{
    // Set while the "1" below is written, since that write sends EN_CHANGE and would enter this
    // method again.
    if (copiesRewriting)
        return;
    const int value = ::_wtoi(ItemText(kCopiesEdit).c_str());
    if (value <= 0 || value > kMaxCopiesPerPicture)
    {
        ::MessageBeep(MB_OK);
        copiesRewriting = true;
        SetDlgItemText(kCopiesEdit, u"1");
        copiesRewriting = false;
        return;
    }
    // Skips the rebuild when the number is the stored one, as when UpdateFromSettings writes it
    // into the edit.
    if (value != dialog.GetCopiesPerPicture())
    {
        dialog.SetCopiesPerPicture(value);
        dialog.RebuildPages(FALSE);
    }
}

// Routes control changes into the settings and rebuilds the pages. Position, turning, aspect and
// crop act on the full-page record; EnableForMode greys those controls for the contact sheet.
BOOL CPageSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    HWND page = GetSafeHwnd();
    FullPagePrintSettings& f = dialog.GetFullPageSettings();
    auto checked = [page](int control) { return ::IsDlgButtonChecked(page, control) == BST_CHECKED; };
    switch (id)
    {
    case kPositionCombo:
        if (code == CBN_SELCHANGE)
        {
            RefreshPaperSize();
            const int index = int(::SendMessageW(::GetDlgItem(page, kPositionCombo), CB_GETCURSEL, 0, 0));
            // CB_GETCURSEL gives -1 when nothing is selected, which must not reach the cast to
            // uint8_t, where it would become 255.
            if (index >= 0 && index != f.nPosition)
            {
                f.nPosition = uint8_t(index);
                dialog.RebuildPages(FALSE);
            }
        }
        return TRUE;
    case kTopEdit:
    case kBottomEdit:
    case kLeftEdit:
    case kRightEdit:
        // EN_UPDATE comes before the edit redraws itself, so a rejected value is replaced before
        // it is painted.
        if (code == EN_UPDATE)
            OnMarginChanged(id);
        return TRUE;
    case kCopiesEdit:
        if (code == EN_CHANGE)
            OnCopiesChanged();
        return TRUE;
    case kAutoRotateCheck:
        // A click that leaves the stored value as it was causes no rebuild. The comparison counts
        // on the flag being exactly 0 or 1.
        if (code == BN_CLICKED && uint8_t(checked(id)) != f.fIsAutoRotate)
        {
            f.fIsAutoRotate = checked(id) ? 1 : 0;
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    case kKeepAspectCheck:
        if (code == BN_CLICKED)
        {
            f.fMaintainAspect = checked(id) ? 1 : 0;
            dialog.RebuildPages(FALSE);
            ::EnableWindow(::GetDlgItem(page, kCropRadio), checked(id));
            ::EnableWindow(::GetDlgItem(page, kFitRadio), checked(id));
        }
        return TRUE;
    case kCropRadio:
        if (code == BN_CLICKED && uint8_t(checked(id)) != f.fIsCropToFit)
        {
            f.fIsCropToFit = checked(id) ? 1 : 0;
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    case kFitRadio:
        // Both radios share fIsCropToFit, and this one stores the opposite of its own state: with
        // fit ticked and a stored 1, 0 differs from 1, so 0 is stored and the pages are rebuilt.
        if (code == BN_CLICKED && uint8_t(!checked(id)) != f.fIsCropToFit)
        {
            f.fIsCropToFit = checked(id) ? 0 : 1;
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    default: break;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

// Steps the edits itself when a spin is pressed. Settings aren't touched here: writing the edit's
// text raises its change message, and OnCommand stores the value from there.
BOOL CPageSettingsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS)
    {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        const int spin = int(header->idFrom);
        if (const int edit = EditOfSpin(spin))
        {
            std::u16string text = ItemText(edit);
            // One step is a tenth of the unit shown, and the delta is subtracted: -1 turns 1.00
            // into 1.10. Stepping 0.00 down writes -0.10, which OnMarginChanged sets back to 0.00.
            const float value = ::ParseDoubleLocale(text.data()) - float(change->iDelta) / 10.0f;
            SetDlgItemText(edit, win32::Format(u"%.2f", double(value)).c_str());
            *result = 0;
            return TRUE;
        }
        if (spin == kCopiesSpin)
        {
            // A step beyond the range only beeps and keeps the number, whereas a typed one is
            // replaced by 1 in OnCopiesChanged.
            const int value = ::_wtoi(ItemText(kCopiesEdit).c_str()) - change->iDelta;
            if (value < 1 || value > kMaxCopiesPerPicture)
                ::MessageBeep(MB_OK);
            else
                SetDlgItemText(kCopiesEdit, win32::Format(u"%d", value).c_str());
            *result = 0;
            return TRUE;
        }
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}
