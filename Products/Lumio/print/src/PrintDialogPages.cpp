// The print dialog's settings pages, as far as the dialog relies on them.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/Printing.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr UINT kSizeKindTexts = 13171;     // 13171-13177: size kinds 1-7
constexpr UINT kLayoutTexts = 13410;       // 13410-13415: the layouts' headings and names
constexpr UINT kMarginsText = 13161;       // "Margins: %s"
constexpr UINT kGridText = 13181;          // "%d columns, %d rows"
constexpr UINT kDefaultPdfName = 13159;    // the file printer's file, beside the first picture
constexpr int kLayoutMargin = 127;         // half an inch, in tenths of a millimetre
constexpr int kLayoutGap = 64;

std::u16string ComboText(HWND combo, int index)
{
    const int length = int(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0));
    if (length <= 0)
        return {};
    std::u16string text(std::size_t(length) + 1, u'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::size_t(length));
    return text;
}

std::u16string ItemText(HWND dialog, int id)
{
    WCHAR text[MAX_PATH] = {};
    ::GetDlgItemTextW(dialog, id, text, MAX_PATH);
    return text;
}

std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

HINSTANCE Texts(CPrintDlg& dialog) { return dialog.GetRequest().resources; }
} // namespace

BOOL CPrintSettingsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refill();
    initialized = true;
    return TRUE;
}

// ---- the printer page --------------------------------------------------------------------------

void CPrinterSettingsDlg::Refill()
{
    HWND combo = ::GetDlgItem(GetSafeHwnd(), kPrinterCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    printers.clear();
    DWORD needed = 0, count = 0;
    ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed && ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed,
                                  &needed, &count))
    {
        const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (list[i].pPrinterName)
                printers.push_back(list[i].pPrinterName);
    }
    for (const std::u16string& name : printers)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The printer used last, else the default one, else the first.
    std::u16string chosen = TextOf(dialog.GetFullPageSettings().LastPrinter);
    if (std::find(printers.begin(), printers.end(), chosen) == printers.end())
    {
        WCHAR name[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        chosen = ::GetDefaultPrinterW(name, &size) ? std::u16string(name) : std::u16string();
        if (std::find(printers.begin(), printers.end(), chosen) == printers.end())
            chosen = printers.empty() ? std::u16string() : printers.front();
    }
    ::CheckRadioButton(GetSafeHwnd(), kAllPages, kPageRange, kAllPages);
    if (dialog.Pictures().GetCount() > 0 && ItemText(GetSafeHwnd(), kOutputEdit).empty())
        SetDlgItemText(kOutputEdit, (FolderOf(dialog.Pictures().GetAt(0)->GetName()) +
                                     LoadPrintText(Texts(dialog), kDefaultPdfName))
                                        .c_str());
    ChoosePrinter(chosen);
}

void CPrinterSettingsDlg::ChoosePrinter(const std::u16string& name)
{
    printerName = name;
    const auto at = std::find(printers.begin(), printers.end(), name);
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kPrinterCombo), CB_SETCURSEL,
                   at == printers.end() ? WPARAM(-1) : WPARAM(at - printers.begin()), 0);
    ShowOutput();
    if (name.empty())
        return;
    // The printer's settings: one copy, its name.
    DEVMODEW mode{};
    const std::size_t length = std::min<std::size_t>(name.size(), CCHDEVICENAME - 1);
    std::memcpy(mode.dmDeviceName, name.c_str(), length * sizeof(WCHAR));
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_COPIES;
    mode.dmCopies = 1;
    dialog.SetPrinter(&mode, name);
}

void CPrinterSettingsDlg::ShowOutput()
{
    const bool file = printerName == win::kFilePrinterName;
    for (int id : {kOutputLabel, kOutputEdit})
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
            ::ShowWindow(control, file ? SW_SHOW : SW_HIDE);
}

void CPrinterSettingsDlg::Refresh() { ShowOutput(); }

void CPrinterSettingsDlg::SetPageRange(int first, int count, int)
{
    pageCount = count;
    SetDlgItemText(kFromEdit, win32::Format(u"%d", first).c_str());
    SetDlgItemText(kToEdit, win32::Format(u"%d", count).c_str());
}

BOOL CPrinterSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kPrinterCombo && HIWORD(wParam) == CBN_SELCHANGE)
    {
        const int index = int(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kPrinterCombo), CB_GETCURSEL, 0, 0));
        const std::u16string name = ComboText(::GetDlgItem(GetSafeHwnd(), kPrinterCombo), index);
        if (!name.empty() && name != printerName)
            ChoosePrinter(name);
        return TRUE;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

std::u16string CPrinterSettingsDlg::GetOutputFile() const
{
    return printerName == win::kFilePrinterName ? ItemText(GetSafeHwnd(), kOutputEdit) : std::u16string();
}

bool CPrinterSettingsDlg::Validate()
{
    if (printerName.empty())
        return false;
    if (printerName != win::kFilePrinterName)
        return true;
    const std::u16string file = GetOutputFile();
    if (file.empty() || file.back() == u'/')
        return false;
    const std::u16string folder = FolderOf(file);
    const DWORD attributes = ::GetFileAttributesW(folder.empty() ? u"." : folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CPrinterSettingsDlg::GetFirstPage() const
{
    if (::IsDlgButtonChecked(GetSafeHwnd(), kPageRange) != BST_CHECKED)
        return 0;
    return std::max(::_wtoi(ItemText(GetSafeHwnd(), kFromEdit).c_str()), 1);
}

int CPrinterSettingsDlg::GetLastPage() const
{
    if (::IsDlgButtonChecked(GetSafeHwnd(), kPageRange) != BST_CHECKED)
        return 0;
    return std::min(::_wtoi(ItemText(GetSafeHwnd(), kToEdit).c_str()), std::max(pageCount, 0));
}

// ---- the page settings page --------------------------------------------------------------------

void CPageSettingsDlg::Refill()
{
    const FullPagePrintSettings& s = dialog.GetFullPageSettings();
    const std::u16string margins =
        win32::Format(u"%.2f, %.2f, %.2f, %.2f in", s.MarginLeft, s.MarginRight, s.MarginTop, s.MarginBottom);
    SetDlgItemText(kSummary,
                   win32::Format(LoadPrintText(Texts(dialog), kMarginsText).c_str(), margins.c_str()).c_str());
}

// ---- the full-page format page -----------------------------------------------------------------

void CFullPageFormatDlg::Refill()
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kSizeList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int kind = kSizeOwn; kind <= kSizeCustom; ++kind)
    {
        const std::u16string text = LoadPrintText(Texts(dialog), kSizeKindTexts + UINT(kind - kSizeOwn));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const int kind = std::clamp(int(dialog.GetFullPageSettings().nSize), int(kSizeOwn), int(kSizeCustom));
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(kind - kSizeOwn), 0);
}

BOOL CFullPageFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSizeList && HIWORD(wParam) == LBN_SELCHANGE)
    {
        const int index = int(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kSizeList), LB_GETCURSEL, 0, 0));
        if (index >= 0)
            SelectSizeKind(kSizeOwn + index);
        return TRUE;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

void CFullPageFormatDlg::SelectSizeKind(int kind)
{
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    s.nSize = uint8_t(kind);
    s.iLastUsedFormat = kind - kSizeOwn;
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kSizeList), LB_SETCURSEL, WPARAM(kind - kSizeOwn), 0);
    dialog.RebuildPages(FALSE);
}

int CFullPageFormatDlg::CollectCustomFormats()
{
    // The list holds no custom sizes of its own: the record's stand.
    return 1;
}

void CFullPageFormatDlg::GetCustomSize(double& height, double& width) const
{
    const std::vector<std::pair<double, double>> sizes =
        ParseCustomFormats(TextOf(dialog.GetFullPageSettings().CustomFormats));
    width = sizes.empty() ? 0.0 : sizes.front().first;
    height = sizes.empty() ? 0.0 : sizes.front().second;
}

// ---- contact sheets ----------------------------------------------------------------------------

BOOL CContactSheetFormatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    detail.Create(CContactSheetFormatDetailDlg::kTemplate, this);
    detail.ShowWindow(SW_SHOW);
    initialized = true;
    return TRUE;
}

void CContactSheetFormatDetailDlg::Refill()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    SetDlgItemText(kSummary,
                   win32::Format(LoadPrintText(Texts(dialog), kGridText).c_str(), int(s.iThumbColumns),
                                 int(s.iThumbRows))
                       .c_str());
}

void CContactSheetFormatDetailDlg::SetColumnRange(int, int maximum, int) { maxColumns = maximum; }

void CContactSheetFormatDetailDlg::SetRowRange(int, int maximum, int) { maxRows = maximum; }

void CContactSheetFormatDetailDlg::LoadDefaultPreset()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    const std::u16string path = ContactSheetPresetToLoad(key, dialog.GetLaunchKind(), s);
    const CSettingsKey preset(HKEY_CURRENT_USER, path.c_str());
    ReadContactSheetSettings(preset, s, dialog.GetLaunchKind() == kLaunchContactSheetFiles);
    Refill();
}

void CContactSheetFormatDetailDlg::SavePreset()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    if (key.empty())
        return;
    CSettingsKey preset(HKEY_CURRENT_USER,
                        ContactSheetPresetToSave(key, dialog.GetLaunchKind(), s, /*asDefault=*/false).c_str());
    WriteContactSheetSettings(preset, s);
}

int CContactSheetFormatDetailDlg::SavePresets()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    if (key.empty())
        return 0;
    CSettingsKey preset(HKEY_CURRENT_USER,
                        ContactSheetPresetToSave(key, dialog.GetLaunchKind(), s, /*asDefault=*/true).c_str());
    WriteContactSheetSettings(preset, s);
    return 1;
}

void CContactSheetOutputDlg::Refill()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    SetDlgItemText(kPathEdit, s.strLastOutputFilePath.GetString());
    dialog.SetOutputPageSize();
}

void CContactSheetOutputDlg::SetOutputPath(const std::u16string& path)
{
    dialog.GetContactSheetSettings().strLastOutputFilePath = CString(path.c_str());
    SetDlgItemText(kPathEdit, path.c_str());
}

BOOL CContactSheetOutputDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kPathEdit && HIWORD(wParam) == EN_CHANGE && initialized)
    {
        dialog.GetContactSheetSettings().strLastOutputFilePath = CString(ItemText(GetSafeHwnd(), kPathEdit).c_str());
        return TRUE;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

// ---- header, footer and caption ----------------------------------------------------------------

void CHeaderFooterDlg::Refill()
{
    const bool sheet = dialog.GetFormat() == kFormatContactSheet || dialog.GetFormat() == kFormatContactSheetFiles;
    FullPagePrintSettings& f = dialog.GetFullPageSettings();
    ContactSheetSettings& c = dialog.GetContactSheetSettings();
    uint8_t use = 0;
    CString text;
    switch (kind)
    {
    case kHeader:
        use = sheet ? c.fUseHeader : f.fUseHeader;
        text = sheet ? c.strHdrText : f.strHdrText;
        break;
    case kFooter:
        use = sheet ? c.fUseFooter : f.fUseFooter;
        text = sheet ? c.strFtrText : f.strFtrText;
        break;
    default:
        use = sheet ? c.fUseCaption : f.fUseCaption;
        text = sheet ? c.strCaptionText : f.strCaptionText;
        break;
    }
    filling = true;
    ::CheckDlgButton(GetSafeHwnd(), kUseCheck, use ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kTextEdit, text.GetString());
    filling = false;
}

BOOL CHeaderFooterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const bool changed = (id == kUseCheck && code == BN_CLICKED) || (id == kTextEdit && code == EN_KILLFOCUS);
    if (!changed || filling || !initialized)
        return CPrintSettingsPage::OnCommand(wParam, lParam);
    const bool sheet = dialog.GetFormat() == kFormatContactSheet || dialog.GetFormat() == kFormatContactSheetFiles;
    FullPagePrintSettings& f = dialog.GetFullPageSettings();
    ContactSheetSettings& c = dialog.GetContactSheetSettings();
    const uint8_t use = ::IsDlgButtonChecked(GetSafeHwnd(), kUseCheck) == BST_CHECKED ? 1 : 0;
    const CString text(ItemText(GetSafeHwnd(), kTextEdit).c_str());
    switch (kind)
    {
    case kHeader: (sheet ? c.fUseHeader : f.fUseHeader) = use, (sheet ? c.strHdrText : f.strHdrText) = text; break;
    case kFooter: (sheet ? c.fUseFooter : f.fUseFooter) = use, (sheet ? c.strFtrText : f.strFtrText) = text; break;
    default:
        (sheet ? c.fUseCaption : f.fUseCaption) = use, (sheet ? c.strCaptionText : f.strCaptionText) = text;
        break;
    }
    dialog.RebuildPages(FALSE);
    return TRUE;
}

// ---- the layout list ---------------------------------------------------------------------------

int CLayoutList::Fill(int paperWidth, int paperHeight, BOOL, int identifier)
{
    layouts.clear();
    if (list)
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // The sheet less half an inch all round, upright; wide paper turns it.
    const int width = std::min(paperWidth, paperHeight), height = std::max(paperWidth, paperHeight);
    const int innerWidth = width - 2 * kLayoutMargin, innerHeight = height - 2 * kLayoutMargin;
    auto heading = [this] { layouts.push_back(PrintLayout{}); };
    auto cells = [&](int id, int columns, int rows) {
        PrintLayout layout;
        layout.identifier = id;
        layout.size = SIZE{width, height};
        layout.kind = PrintLayout::kCells;
        layout.fit = true;
        layout.autoRotate = true;
        const int cellWidth = (innerWidth - (columns - 1) * kLayoutGap) / columns;
        const int cellHeight = (innerHeight - (rows - 1) * kLayoutGap) / rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const int x = kLayoutMargin + c * (cellWidth + kLayoutGap), y = kLayoutMargin + r * (cellHeight + kLayoutGap);
                layout.uprightCells.push_back(RECT{x, y, x + cellWidth, y + cellHeight});
                layout.wideCells.push_back(RECT{y, x, y + cellHeight, x + cellWidth});
            }
        layouts.push_back(layout);
    };
    if (innerWidth > 0 && innerHeight > 0)
    {
        heading();
        PrintLayout whole;
        whole.identifier = 1;
        whole.size = SIZE{width, height};
        whole.kind = PrintLayout::kWholePage;
        whole.fit = true;
        whole.autoRotate = true;
        whole.uprightCells.push_back(RECT{0, 0, width, height});
        whole.wideCells.push_back(RECT{0, 0, height, width});
        layouts.push_back(whole);
        heading();
        cells(2, 1, 2);
        cells(3, 2, 2);
        cells(4, 2, 2);
        layouts.back().kind = PrintLayout::kNamedCells;
    }
    for (std::size_t i = 0; i < layouts.size() && list; ++i)
    {
        const std::u16string text = LoadPrintText(texts, kLayoutTexts + UINT(i));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The identifier given when it is listed, else the first layout's.
    int chosen = 0;
    for (const PrintLayout& layout : layouts)
        if (layout.identifier != 0 && (chosen == 0 || layout.identifier == identifier))
            chosen = layout.identifier;
    for (std::size_t i = 0; i < layouts.size() && list; ++i)
        if (layouts[i].identifier == chosen && chosen != 0)
            ::SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
    return chosen;
}

std::optional<PrintLayout> CLayoutList::GetSelectedLayout() const
{
    const int index = list ? int(::SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
    if (index < 0 || std::size_t(index) >= layouts.size() || layouts[std::size_t(index)].identifier == 0)
        return std::nullopt;
    return layouts[std::size_t(index)];
}

int CLayoutList::IdentifierAt(int index) const
{
    return index >= 0 && std::size_t(index) < layouts.size() ? layouts[std::size_t(index)].identifier : 0;
}
