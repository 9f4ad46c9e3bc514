// The output page of contact sheets written as pictures: the sheet's size
// in pixels and its margins, the picture format with its encoder's
// parameters, the sheet's file and the HTML image map beside it.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/WindowState.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
// Runs the settings page for contact sheets that are saved as picture files. The controls write
// straight into the dialog's ContactSheetSettings, which the other methods read back. Changes of
// size and margin go through a range check and then a timer, so that the pages are rebuilt after
// typing pauses. Choosing a format adapts the sheet's extension and drops the encoder parameters
// held for the former one. The filling flag is shared by the edit handlers and marks text set by
// the program, which they must ignore.
enum OutputPageText : UINT
{
    kSheetBaseName = 13365,
    kImageMapName = 13366,
};
constexpr int kMostOutputSide = 3000;
constexpr std::size_t kPathLimit = 260;
constexpr int kRecentListBytes = 1024;
constexpr uint32_t kHasParameterDialog = 1; // format entry flags, bit 0
constexpr uint32_t kParametersAccepted = 1; // parameter block flags, bit 0

std::u16string Narrow(const char* text) { return win32::Utf8ToUtf16(text ? text : ""); }

// Returns at most 260 characters of the combo's text; a longer text is cut.
std::u16string ComboText(HWND combo)
{
    WCHAR text[kPathLimit + 1] = {};
    ::GetWindowTextW(combo, text, int(kPathLimit + 1));
    return text;
}

// The lower-case default extension of the first encoder format of the id.
std::u16string DefaultExtension(uint32_t formatId)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    // The index comes from the search and is checked against the format list before use. An
    // unknown format gives an empty extension, which OnFormatChanged takes as a sign to leave the
    // path alone.
    if (!encoder || !encoder->Info() || index < 0 || std::size_t(index) >= encoder->Info()->formatList.size())
        return {};
    std::u16string extension = Narrow(encoder->Info()->formatList[std::size_t(index)].extension);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
    return extension;
}
} // namespace

std::u16string CContactSheetOutputDlg::ListsKey() const
{
    return dialog.GetRequest().settingsKey + u"\\OutputContactSheet";
}

// There is no backslash, so this names a key beside the settings key, not below it: for a settings
// key Print it is PrintCS, while ListsKey gives Print\OutputContactSheet.
std::u16string CContactSheetOutputDlg::ParametersKey() const { return dialog.GetRequest().settingsKey + u"CS"; }

BOOL CContactSheetOutputDlg::OnInitDialog()
{
    HWND page = GetSafeHwnd();
    ::SetWindowLongPtrW(page, GWL_EXSTYLE, ::GetWindowLongPtrW(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    CDialog::OnInitDialog();
    InitControls();
    initialized = true;
    return TRUE;
}

// Loads the page from the settings. The output size is set first because the width and height
// edits read it.
void CContactSheetOutputDlg::InitControls()
{
    HWND page = GetSafeHwnd();
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    dialog.SetOutputPageSize();
    // Setting an edit's text sends EN_CHANGE at once. Without the flag, each of these four lines
    // would be handled as typing and start a rebuild.
    filling = true;
    SetDlgItemText(kWidthEdit, win32::Format(u"%d", int(s.siOutputPage.cx)).c_str());
    SetDlgItemText(kHeightEdit, win32::Format(u"%d", int(s.siOutputPage.cy)).c_str());
    SetDlgItemText(kVerticalMarginEdit, win32::Format(u"%d", int(s.MarginTop)).c_str());
    SetDlgItemText(kHorizontalMarginEdit, win32::Format(u"%d", int(s.MarginLeft)).c_str());
    filling = false;

    // Every format of every loaded encoder.
    HWND formats = ::GetDlgItem(page, kFormatCombo);
    ::SendMessageW(formats, CB_RESETCONTENT, 0, 0);
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, false);
    int chosen = -1;
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        const IE_PlugIn* encoder = encoders.GetAt(i);
        if (!encoder || !encoder->Info())
            continue;
        for (const IEP_FormatInfoS& format : encoder->Info()->formatList)
        {
            const std::u16string text = Narrow(format.shortName) + u" - " + Narrow(format.description);
            const int at = int(::SendMessageW(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
            ::SendMessageW(formats, CB_SETITEMDATA, WPARAM(at), LPARAM(format.formatId));
            // The first match wins if several encoders offer the same format id.
            if (format.formatId == s.dwFormatID && chosen < 0)
                chosen = at;
        }
    }

    if (chosen >= 0)
    {
        ::SendMessageW(formats, CB_SETCURSEL, WPARAM(chosen), 0);
        // Setting the selection from code sends no CBN_SELCHANGE, so the handler is called
        // directly to set up the parameters button and options.
        OnFormatChanged();
    }

    // The recent files, or the default names.
    HWND sheet = ::GetDlgItem(page, kSheetCombo), map = ::GetDlgItem(page, kMapCombo);
    ::SendMessageW(sheet, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(map, CB_RESETCONTENT, 0, 0);
    const bool sheets = FillComboFromRegistryList(sheet, ListsKey().c_str(), u"ContactSheetFN");
    const bool maps = FillComboFromRegistryList(map, ListsKey().c_str(), u"ImageMapFN");
    // Both lists have to load: if either is missing, both combos go back to their default names.
    if (!sheets || !maps)
        ResetFileNames();
    else
    {
        // Without a remembered path the first entry is chosen. Otherwise the search runs from the
        // top for an entry that begins with the path, ignoring case. If there is none, the result
        // -1 clears the selection.
        auto choose = [](HWND combo, const CString& last) {
            const int count = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
            int at = last.IsEmpty() && count > 0 ? 0 : -1;
            if (!last.IsEmpty())
                at = int(::SendMessageW(combo, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(last.GetString())));
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(at), 0);
        };
        choose(sheet, s.strLastOutputFilePath);
        choose(map, s.strLastOutputImageMap);
        // Read back from the combos, so that the settings match what is shown even if the
        // remembered path was not in the list.
        s.strLastOutputFilePath = CString(ComboText(sheet).c_str());
        s.strLastOutputImageMap = CString(ComboText(map).c_str());
    }
    ::CheckDlgButton(page, kMapCheck, s.fImageMap ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(map, s.fImageMap ? TRUE : FALSE);
    ::EnableWindow(::GetDlgItem(page, kMapBrowse), s.fImageMap ? TRUE : FALSE);
    UpdateActionButton();
}

// Replaces the contents of both combos with one default path each, in the default output folder,
// and stores the same paths in the settings.
void CContactSheetOutputDlg::ResetFileNames()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const HINSTANCE texts = dialog.GetRequest().resources;
    std::u16string folder = dialog.GetDefaultOutputFolder();
    // A slash is added below, so one at the end is removed first: D:/Out/ and D:/Out both give
    // D:/Out/ plus the name.
    if (!folder.empty() && folder.back() == u'/')
        folder.pop_back();
    const std::u16string sheetPath =
        folder + u"/" + LoadPrintText(texts, kSheetBaseName) + u"." + DefaultExtension(s.dwFormatID);
    const std::u16string mapPath = folder + u"/" + LoadPrintText(texts, kImageMapName);
    for (const auto& [id, path] : {std::pair{int(kSheetCombo), sheetPath}, {int(kMapCombo), mapPath}})
    {
        HWND combo = ::GetDlgItem(GetSafeHwnd(), id);
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    s.strLastOutputFilePath = CString(sheetPath.c_str());
    s.strLastOutputImageMap = CString(mapPath.c_str());
}

void CContactSheetOutputDlg::SaveFileLists()
{
    SaveComboToRegistryList(::GetDlgItem(GetSafeHwnd(), kSheetCombo), TRUE, 0, kRecentListBytes, ListsKey().c_str(),
                            u"ContactSheetFN");
    SaveComboToRegistryList(::GetDlgItem(GetSafeHwnd(), kMapCombo), TRUE, 0, kRecentListBytes, ListsKey().c_str(),
                            u"ImageMapFN");
}

// Updates the combo, the settings and the stored lists together, so that the three agree on the
// path.
void CContactSheetOutputDlg::SetSheetFileName(const std::u16string& path)
{
    ::SetWindowTextW(::GetDlgItem(GetSafeHwnd(), kSheetCombo), path.c_str());
    dialog.GetContactSheetSettings().strLastOutputFilePath = CString(path.c_str());
    SaveFileLists();
}

void CContactSheetOutputDlg::SetOutputPath(const std::u16string& path) { SetSheetFileName(path); }

// Takes over the selected format. With no selection it returns early and leaves the settings as
// they were.
void CContactSheetOutputDlg::OnFormatChanged()
{
    HWND formats = ::GetDlgItem(GetSafeHwnd(), kFormatCombo);
    const int at = int(::SendMessageW(formats, CB_GETCURSEL, 0, 0));
    if (at < 0)
        return;
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    s.dwFormatID = uint32_t(::SendMessageW(formats, CB_GETITEMDATA, WPARAM(at), 0));
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(s.dwFormatID, &index);
    std::u16string extension = DefaultExtension(s.dwFormatID);
    HWND sheet = ::GetDlgItem(GetSafeHwnd(), kSheetCombo);
    const std::u16string path = ComboText(sheet);
    if (!extension.empty() && !path.empty())
    {
        // DefaultExtension returns lower case; the path gets the extension in capitals, so jpg is
        // passed on as JPG. Characters outside a to z are left alone.
        for (char16_t& c : extension)
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
        // The buffer has 16 characters more than the path limit, as the new extension can be
        // longer than the old one.
        WCHAR changed[kPathLimit + 16] = {};
        ReplaceExtension(path.c_str(), extension.c_str(), changed, int(std::size(changed)));
        ::SetWindowTextW(sheet, changed);
        s.strLastOutputFilePath = CString(changed);
    }
    const bool dialogThere = encoder && encoder->Info() && index >= 0 &&
                             std::size_t(index) < encoder->Info()->formatList.size() &&
                             (encoder->Info()->formatList[std::size_t(index)].value & kHasParameterDialog);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kParametersButton), dialogThere ? TRUE : FALSE);
    // The parameters and the options handed to the dialog from them belong to the former format,
    // so both are dropped together.
    parameters.clear();
    dialog.SetEncoderOptions(nullptr);
}

// Shows the encoder's own parameter dialog. The block is loaded from the registry on first use and
// then kept in the member until the format changes.
void CContactSheetOutputDlg::OnParameters()
{
    const uint32_t format = dialog.GetContactSheetSettings().dwFormatID;
    if (parameters.empty())
        if (BYTE* block = LoadEncoderParams(ParametersKey().c_str(), u"EncodeSettings", format, HKEY_CURRENT_USER))
        {
            uint32_t size = 0;
            // The block starts with its own size as a 32-bit number. It is copied out with memcpy
            // because a byte pointer promises no alignment.
            std::memcpy(&size, block, sizeof size);
            // At least the size field is kept, even if it says less: a stored size of 0 still
            // gives 4 bytes. The copy has to be made before the loaded block is deleted.
            parameters.assign(block, block + std::max<uint32_t>(size, sizeof size));
            delete[] block;
        }
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(format, &index);
    if (!encoder || parameters.empty())
        return;
    encoder->ShowEncodeParamsDialog(format, dialog.GetSafeHwnd(), parameters.data());
    // The flags are the second 32-bit number and are read after the dialog has closed. In a block
    // shorter than 8 bytes they count as 0, so nothing is saved.
    uint32_t flags = 0;
    if (parameters.size() >= 2 * sizeof(uint32_t))
        std::memcpy(&flags, parameters.data() + sizeof(uint32_t), sizeof flags);
    if (flags & kParametersAccepted)
        SaveEncoderParams(ParametersKey().c_str(), u"EncodeSettings", format, parameters.data(), HKEY_CURRENT_USER);
    // This pointer leads into the member vector. Code that clears or refills the vector has to set
    // the options anew, as OnFormatChanged does.
    dialog.SetEncoderOptions(parameters.data());
}

// Checks a typed width or height and stores it if it lies between 1 and 3000. A bad value is
// replaced by the last good one.
void CContactSheetOutputDlg::OnSideChanged(int id)
{
    if (filling)
        return;
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // A reference to the setting itself, so that the old value can be shown again on an error and
    // the new one stored through the same name.
    LONG& side = id == kWidthEdit ? s.siOutputPage.cx : s.siOutputPage.cy;
    // Empty or non-numeric text gives 0 and so fails the range check below.
    const int value = ::_wtoi(ItemText(id).c_str());
    if (value < 1 || value > kMostOutputSide)
    {
        ::MessageBeep(UINT(-1));
        // The flag keeps the restored text from coming back here through EN_CHANGE as a new entry.
        filling = true;
        SetDlgItemText(id, win32::Format(u"%d", int(side)).c_str());
        filling = false;
        HWND edit = ::GetDlgItem(GetSafeHwnd(), id);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        return;
    }
    side = value;
    RebuildAfterTyping();
}

// Restarts the delay with each change, so typing 1200 in four keystrokes causes one rebuild after
// the last, not four.
void CContactSheetOutputDlg::RebuildAfterTyping()
{
    dialog.EnablePrintButton(FALSE); // the pages shown are of the old size until then
    ::KillTimer(GetSafeHwnd(), kTypingTimer);
    ::SetTimer(GetSafeHwnd(), kTypingTimer, kTypingDelay, nullptr);
}

LRESULT CContactSheetOutputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A Windows timer repeats until it is stopped, so it is killed before the rebuild; otherwise
    // the pages would be rebuilt again and again.
    if (message == WM_TIMER && wParam == kTypingTimer)
    {
        ::KillTimer(GetSafeHwnd(), kTypingTimer);
        ++typingRebuilds;
        dialog.RebuildPages(FALSE);
        return 0;
    }
    return CPrintSettingsPage::WindowProc(message, wParam, lParam);
}

// One edit sets two margins: the vertical one top and bottom, the horizontal one left and right.
void CContactSheetOutputDlg::OnMarginChanged(int id)
{
    if (filling)
        return;
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const bool vertical = id == kVerticalMarginEdit;
    const std::u16string text = ItemText(id);
    const int value = ::_wtoi(text.c_str());
    // Each margin may take up to half of its side, rounded down: a height of 601 allows 300.
    const int most = int(vertical ? s.siOutputPage.cy : s.siOutputPage.cx) / 2;
    // Empty text needs its own test here. It converts to 0, which is a valid margin, unlike a side
    // of 0.
    if (text.empty() || value < 0 || value > most)
    {
        ::MessageBeep(UINT(-1));
        filling = true;
        SetDlgItemText(id, win32::Format(u"%d", int(vertical ? s.MarginTop : s.MarginLeft)).c_str());
        filling = false;
        ::SendMessageW(::GetDlgItem(GetSafeHwnd(), id), EM_SETSEL, 0, -1);
        return;
    }
    if (vertical)
        s.MarginTop = s.MarginBottom = float(value);
    else
        s.MarginLeft = s.MarginRight = float(value);
    RebuildAfterTyping();
}

// The print button needs both paths to be non-empty, so this has to follow a change to either of
// them.
void CContactSheetOutputDlg::UpdateActionButton()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    dialog.EnablePrintButton(!s.strLastOutputFilePath.IsEmpty() && !s.strLastOutputImageMap.IsEmpty());
}

void CContactSheetOutputDlg::Browse(int combo)
{
    const bool map = combo == kMapCombo;
    WCHAR path[kPathLimit + 1] = {};
    // The buffer starts as zeros, since the file dialog reads the filter as pairs of strings up to
    // an empty one.
    std::vector<WCHAR> filter(4096, 0);
    const std::u16string folder = dialog.GetDefaultOutputFolder();
    if (map)
    {
        const char16_t kMapFilter[] = u"HTML file (*.htm; *.html)\0*.htm;*.html\0All files (*.*)\0*.*\0";
        // The copy includes the literal's own terminator. Together with the last written \0 it
        // forms the double zero that ends the list.
        std::copy(std::begin(kMapFilter), std::end(kMapFilter), filter.begin());
    }
    else
        GetPlugInManager().BuildEncoderFilter(filter.data(), int(filter.size()), dialog.GetContactSheetSettings().dwFormatID, 0);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog.GetSafeHwnd();
    ofn.lpstrFilter = filter.data();
    ofn.lpstrFile = path;
    ofn.nMaxFile = DWORD(kPathLimit);
    ofn.lpstrInitialDir = folder.c_str();
    // Windows appends this extension when the user types a name without one.
    ofn.lpstrDefExt = map ? u"htm" : u"jpg";
    ofn.Flags = OFN_HIDEREADONLY;
    // On cancel or error, the combo and the settings stay as they were.
    if (!::GetSaveFileNameW(&ofn))
        return;
    ::SetWindowTextW(::GetDlgItem(GetSafeHwnd(), combo), path);
    (map ? dialog.GetContactSheetSettings().strLastOutputImageMap : dialog.GetContactSheetSettings().strLastOutputFilePath) =
        CString(path);
    UpdateActionButton();
}

// Sends each control's notifications to its handler. The page's own controls return TRUE for any
// notification code, so the base class sees just the others.
BOOL CContactSheetOutputDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    HWND page = GetSafeHwnd();
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    switch (id)
    {
    case kWidthEdit:
    case kHeightEdit:
        if (code == EN_CHANGE)
            OnSideChanged(id);
        return TRUE;
    case kVerticalMarginEdit:
    case kHorizontalMarginEdit:
        if (code == EN_CHANGE)
            OnMarginChanged(id);
        return TRUE;
    case kFormatCombo:
        if (code == CBN_SELCHANGE)
            OnFormatChanged();
        return TRUE;
    case kParametersButton:
        if (code == BN_CLICKED)
            OnParameters();
        return TRUE;
    case kSheetCombo:
    case kMapCombo:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_KILLFOCUS)
        {
            HWND combo = ::GetDlgItem(page, id);
            std::u16string text = ComboText(combo);
            if (code == CBN_SELCHANGE)
            {
                // The new selection's text: the edit shows it only after this notification.
                const int at = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
                // With nothing selected the length is -1, and the text already read from the edit
                // is used.
                const int length = at >= 0 ? int(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(at), 0)) : -1;
                if (length >= 0)
                {
                    // CB_GETLBTEXT also writes a terminator, so the string is made one longer for
                    // the call and then cut back.
                    text.assign(std::size_t(length) + 1, u'\0');
                    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text.data()));
                    text.resize(std::size_t(length));
                }
            }
            (id == kSheetCombo ? s.strLastOutputFilePath : s.strLastOutputImageMap) = CString(text.c_str());
            UpdateActionButton();
        }
        return TRUE;
    case kSheetBrowse:
        if (code == BN_CLICKED)
            Browse(kSheetCombo);
        return TRUE;
    case kMapBrowse:
        if (code == BN_CLICKED)
            Browse(kMapCombo);
        return TRUE;
    case kMapCheck:
        if (code == BN_CLICKED)
        {
            const int on = ::IsDlgButtonChecked(page, kMapCheck) == BST_CHECKED ? 1 : 0;
            // Settings and controls are touched only if the state really changed.
            if (on != s.fImageMap)
            {
                s.fImageMap = on;
                ::EnableWindow(::GetDlgItem(page, kMapCombo), on);
                ::EnableWindow(::GetDlgItem(page, kMapBrowse), on);
            }
        }
        return TRUE;
    default: break;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

BOOL CContactSheetOutputDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS)
    {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        // Stays 0 for a notification from any other spin control, which then goes to the base
        // class.
        int edit = 0;
        bool side = false;
        switch (int(header->idFrom))
        {
        case kWidthSpin: edit = kWidthEdit, side = true; break;
        case kHeightSpin: edit = kHeightEdit, side = true; break;
        case kVerticalMarginSpin: edit = kVerticalMarginEdit; break;
        case kHorizontalMarginSpin: edit = kHorizontalMarginEdit; break;
        default: break;
        }
        if (edit)
        {
            // The delta is subtracted because it is negative when the spin counts up: with -1, a
            // width of 640 becomes 641.
            const int value = ::_wtoi(ItemText(edit).c_str()) - change->iDelta;
            // A side that would leave the range keeps its text. Margins are not tested here: their
            // limit depends on the page size, and OnMarginChanged checks it once the text is set.
            // With filling off, the new text takes the same path through EN_CHANGE as typing.
            if (side && (value < 1 || value > kMostOutputSide))
                ::MessageBeep(UINT(-1));
            else
                SetDlgItemText(edit, win32::Format(u"%d", value).c_str());
            *result = 0;
            return TRUE;
        }
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}
