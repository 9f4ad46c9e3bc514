/*
 * Runs the modal dialog for the advanced import choices: which date a file gets, how raw and JPEG
 * pairs are split, and the subfolder for the half that moves. Choices go into the shared
 * CImportInfo as soon as they are made; the constructor keeps the starting values and OnCancel
 * puts them back. WindowProc routes clicks and edits to the handlers, while OnOK checks the
 * subfolder name and stores the picker's time. The import state must outlive the dialog.
 */
#include "Products/Lumio/acquire/ImportAdvDialog.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Locale.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
// Indexed by the date source, 0 to 2, so the order here must match the values the import state
// stores.
constexpr int kDateButtons[] = {CImportAdvDialog::kIdDateTaken, CImportAdvDialog::kIdDateOfFile,
                                CImportAdvDialog::kIdDateFixed};
constexpr int kModeButtons[] = {CImportAdvDialog::kIdTogether, CImportAdvDialog::kIdMoveJpeg,
                                CImportAdvDialog::kIdMoveRaw};
constexpr int kLocaleTextLimit = 80;

std::u16string TextOf(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    // One character more than the text, because GetWindowTextW writes a terminator; the resize
    // below drops it again.
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}
} // namespace

CImportAdvDialog::CImportAdvDialog(CImportInfo* import, CWnd* parent)
    : CDialog(kTemplate, parent), import(import), dateSource(import->GetDateSource()),
      rawJpegMode(import->GetRawJpegMode()), pairSubfolder(import->GetPairSubfolder()),
      savedDateSource(dateSource), savedRawJpegMode(rawJpegMode), savedPairSubfolder(pairSubfolder)
{
}

// Slash and backslash are refused with the rest, so a name cannot spell several folder levels:
// "raw" passes, "a/b" does not.
bool CImportAdvDialog::IsValidSubfolderName(const std::u16string& name)
{
    return !name.empty() && name.find_first_of(u"\\/\"*<>?|:'") == std::u16string::npos;
}

// The box's enabled state doubles as the record of whether a moving mode was active, which
// OnRawJpegMode asks before it changes anything.
bool CImportAdvDialog::EditEnabled() const { return ::IsWindowEnabled(::GetDlgItem(GetSafeHwnd(), kIdPairSubfolder)); }

BOOL CImportAdvDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    // A stored value outside 0 to 2 checks no button instead of indexing past the table.
    if (dateSource >= 0 && dateSource < 3)
        CheckRadioButton(kIdDateTaken, kIdDateFixed, kDateButtons[dateSource]);
    if (rawJpegMode >= 0 && rawJpegMode < 3)
        CheckRadioButton(kIdTogether, kIdMoveRaw, kModeButtons[rawJpegMode]);
    const bool moving = rawJpegMode == kRawJpegMoveJpeg || rawJpegMode == kRawJpegMoveRaw;
    ::EnableWindow(::GetDlgItem(self, kIdPicker), dateSource == kDateChosen);
    ::EnableWindow(::GetDlgItem(self, kIdPairSubfolder), moving);
    ::EnableWindow(::GetDlgItem(self, kIdPairSubfolderLabel), moving);
    // The default name is filled in only while the box is disabled; when files are to be moved, an
    // empty stored name stays visibly empty.
    const std::u16string shown =
        !moving && pairSubfolder.empty() ? std::u16string(LoadAppString(IDS_ADV_DEFAULT_SUBFOLDER).GetString())
                                         : pairSubfolder;
    SetDlgItemText(kIdPairSubfolder, shown.c_str());
    // The picker: the short date, a blank, the time format; the state's time.
    // (The time picture from the locale's clock: 24 hours or 12 with the marker.)
    WCHAR date[kLocaleTextLimit] = {}, clock[kLocaleTextLimit] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, date, kLocaleTextLimit);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, kLocaleTextLimit);
    // LOCALE_ITIME is "1" for 24 hours: a short date of dd/MM/yyyy then gives dd/MM/yyyy HH:mm:ss.
    const std::u16string format = std::u16string(date) + (clock[0] == u'1' ? u" HH:mm:ss" : u" h:mm:ss tt");
    HWND picker = ::GetDlgItem(self, kIdPicker);
    ::SendMessageW(picker, DTM_SETFORMATW, 0, LPARAM(format.c_str()));
    SYSTEMTIME chosen = import->GetAdvancedTime();
    // Year 0 is taken as no time chosen yet, so the picker starts at the present local time.
    if (chosen.wYear == 0)
        GetLocalTime(&chosen);
    ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&chosen));
    return TRUE;
}

void CImportAdvDialog::OnDateSource(int source)
{
    // The index is not checked here; WindowProc passes only 0 to 2.
    CheckRadioButton(kIdDateTaken, kIdDateFixed, kDateButtons[source]);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kIdPicker), source == kDateChosen);
    dateSource = source;
    import->SetDateSource(source);
}

void CImportAdvDialog::OnRawJpegMode(int mode)
{
    CheckRadioButton(kIdTogether, kIdMoveRaw, kModeButtons[mode]);
    const HWND self = GetSafeHwnd();
    HWND edit = ::GetDlgItem(self, kIdPairSubfolder);
    if (mode == kRawJpegIgnored)
    {
        // An emptied box gets the default name back before it is disabled.
        if (EditEnabled() && TextOf(edit).empty())
            SetDlgItemText(kIdPairSubfolder, LoadAppString(IDS_ADV_DEFAULT_SUBFOLDER).GetString());
        ::EnableWindow(edit, FALSE);
        ::EnableWindow(::GetDlgItem(self, kIdPairSubfolderLabel), FALSE);
    }
    else if (!EditEnabled())
    {
        ::EnableWindow(edit, TRUE);
        ::EnableWindow(::GetDlgItem(self, kIdPairSubfolderLabel), TRUE);
    }
    rawJpegMode = mode;
    import->SetRawJpegMode(mode);
}

void CImportAdvDialog::OnOK()
{
    const HWND self = GetSafeHwnd();
    HWND edit = ::GetDlgItem(self, kIdPairSubfolder);
    std::u16string name = TextOf(edit);
    // The name is checked only in the two moving modes; otherwise the text is stored as it stands.
    if (rawJpegMode == kRawJpegMoveJpeg || rawJpegMode == kRawJpegMoveRaw)
    {
        if (name.find(u' ') != std::u16string::npos)
        {
            const size_t first = name.find_first_not_of(u' ');
            const size_t last = name.find_last_not_of(u' ');
            // Outer blanks go, inner ones stay: "  my raw " has first 2 and last 7, giving "my
            // raw". A name of blanks only becomes empty and is refused below.
            name = first == std::u16string::npos ? std::u16string() : name.substr(first, last - first + 1);
            SetDlgItemText(kIdPairSubfolder, name.c_str());
        }
        if (!IsValidSubfolderName(name))
        {
            MessageBoxW(self, LoadAppString(IDS_ADV_BAD_SUBFOLDER).GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
            // Returning without EndDialog keeps the dialog open for another try.
            return;
        }
    }
    import->SetPairSubfolder(name);
    if (dateSource == kDateChosen)
    {
        SYSTEMTIME chosen{};
        if (::SendMessageW(::GetDlgItem(self, kIdPicker), DTM_GETSYSTEMTIME, 0, LPARAM(&chosen)) == GDT_VALID)
            import->SetAdvancedTime(chosen);
    }
    EndDialog(IDOK);
}

// The advanced time needs no restoring, since only OnOK writes it.
void CImportAdvDialog::OnCancel()
{
    import->SetDateSource(savedDateSource);
    import->SetRawJpegMode(savedRawJpegMode);
    import->SetPairSubfolder(savedPairSubfolder);
    EndDialog(IDCANCEL);
}

LRESULT CImportAdvDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        for (int i = 0; i < 3; ++i)
        {
            if (id == kDateButtons[i] && code == BN_CLICKED)
                OnDateSource(i);
            if (id == kModeButtons[i] && code == BN_CLICKED)
                OnRawJpegMode(i);
        }
        // A single-line edit also sends this when the dialog itself sets the text, so a default
        // name put there reaches the import state too.
        if (id == kIdPairSubfolder && code == EN_CHANGE)
        {
            pairSubfolder = TextOf(::GetDlgItem(GetSafeHwnd(), kIdPairSubfolder));
            import->SetPairSubfolder(pairSubfolder);
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
