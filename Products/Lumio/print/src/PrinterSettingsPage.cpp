// The printer page: printers with their settings, status, paper and
// copies, the page range, and the picture processing of the current format.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/Printing.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
// Runs the page on which a printer, its paper, orientation, copies, page range and picture
// processing are chosen. OnInitDialog lists the printers, each with its own block of driver
// settings, and ChooseStored selects one; `chosen` is the index that later steps go by. A change
// to paper, orientation or copies is written into that block, passed through the driver and handed
// to the owning dialog with SetPrinter. Picture settings are changed through pointers into the
// current format's own settings. While settingText is set, changes to the copies and gamma fields
// are not taken for typing.
enum PrinterPageText : UINT
{
    kStatusReady = 13303,
    kStatusBusy = 13304,
    kStatusOffline = 13305,
    kStatusNotAvailable = 13306,
    kStatusOther = 13307,
    kStatusPowerSave = 13308,
    kBadRangeText = 13353,       // "%d" pages
    kNoPrinterText = 13357,
    kFirstResolutionText = 13377, // 13377-13382
    kFirstFilterText = 13383,     // 13383 none, 13384-13390 filters 0-6
    kPortraitText = 13449,
    kLandscapeText = 13450,
    kDefaultPdfName = 13159,
};
// Entry i is shown with text kFirstResolutionText + i, so a new value needs a text at the matching
// id. The value 0 also switches the filter list off.
constexpr int kResolutions[] = {0, 75, 150, 200, 300, 600};
constexpr int kFilters = 7;
// A driver that reports more papers than this is ignored and the paper list stays as it was.
constexpr int kPaperListMax = 1000;
constexpr std::size_t kEnumerateFirst = 10000; // bytes tried before the size asked
// Both the typed gamma and the spin button are held between these two.
constexpr float kGammaLeast = 0.1f, kGammaMost = 3.0f;

HWND Control(HWND page, int id) { return ::GetDlgItem(page, id); }

// CB_GETCURSEL answers -1 when nothing is selected, so callers test for a negative index.
int Selection(HWND combo) { return int(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

LPARAM DataOf(HWND combo, int index) { return LPARAM(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(index), 0)); }

// The data goes to the index that CB_ADDSTRING returns, because a sorting combo may insert the
// text anywhere.
int AddItem(HWND combo, const std::u16string& text, LPARAM data)
{
    const int at = int(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), data);
    return at;
}

// Selects the item carrying `data`; false (no change) when none does.
bool SelectData(HWND combo, LPARAM data)
{
    for (int i = 0, n = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
        if (DataOf(combo, i) == data)
        {
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
            return true;
        }
    return false;
}

// Keeps the final slash so that a file name can be appended directly: "/home/a.pdf" gives
// "/home/", and a bare "a.pdf" gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The driver's settings over `mode` (its paper, orientation and copies put right).
void MergeWithDriver(const std::u16string& name, DEVMODEW* mode)
{
    HANDLE printer = nullptr;
    // A null mode or a printer that does not open leaves the settings untouched.
    if (!mode || !::OpenPrinterW(name.c_str(), &printer, nullptr))
        return;
    ::DocumentPropertiesW(nullptr, printer, name.c_str(), mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER);
    ::ClosePrinter(printer);
}

// The printer's default settings, or none when it does not open.
std::vector<BYTE> DriverDefaults(const std::u16string& name)
{
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(name.c_str(), &printer, nullptr))
        return {};
    std::vector<BYTE> bytes;
    // With no output buffer the call only returns the size needed. That size includes the driver's
    // private data behind the DEVMODEW, which is why settings are held as raw bytes and not as a
    // struct.
    const LONG size = ::DocumentPropertiesW(nullptr, printer, name.c_str(), nullptr, nullptr, 0);
    // An error comes back as a negative number and fails this test too, so the result stays empty.
    if (size >= LONG(sizeof(DEVMODEW)))
    {
        bytes.assign(std::size_t(size), 0);
        if (::DocumentPropertiesW(nullptr, printer, name.c_str(), reinterpret_cast<DEVMODEW*>(bytes.data()), nullptr,
                                  DM_OUT_BUFFER) != IDOK)
            bytes.clear();
    }
    ::ClosePrinter(printer);
    return bytes;
}

// The strings of the PRINTER_INFO_2W entries lie inside the same buffer, so it has to outlive
// every use of them.
bool EnumerateInto(std::vector<BYTE>& buffer, DWORD& count)
{
    buffer.assign(kEnumerateFirst, 0);
    DWORD needed = 0;
    count = 0;
    if (::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), DWORD(buffer.size()),
                        &needed, &count))
        return true;
    // Only a buffer that is too small is worth a second try, with the size just reported.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // If the list grows between the two calls, the second one fails as well and the caller gets
    // false.
    buffer.assign(needed, 0);
    return ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed,
                           &count) != FALSE;
}
} // namespace

CPrinterSettingsDlg::CPrinterSettingsDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}

CPrinterSettingsDlg::~CPrinterSettingsDlg() = default;

// An empty list counts as no printer, even though listing succeeded.
bool CPrinterSettingsDlg::EnsurePrinterInstalled()
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (EnumerateInto(buffer, count) && count > 0)
        return true;
    // None: the desktop's printer set-up, waited for, then the list again.
    if (!win::RunPrinterSetup())
        return false;
    return EnumerateInto(buffer, count) && count > 0;
}

// Without a printer the user gets a message and the window is not created, so OnInitDialog never
// runs.
BOOL CPrinterSettingsDlg::Create(UINT templateId, CWnd* parent)
{
    if (!EnsurePrinterInstalled())
    {
        dialog.PageMessage(LoadPrintText(dialog.GetRequest().resources, kNoPrinterText), MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    return CPrintSettingsPage::Create(templateId, parent);
}

bool CPrinterSettingsDlg::InMemory() const { return dialog.HasInMemoryPictures(); }

// Null for an index out of range and for a printer without settings, so callers must test it. The
// pointer leads into the printer's byte vector and must not be used after devMode is assigned
// anew.
DEVMODEW* CPrinterSettingsDlg::ModeOf(int index)
{
    if (index < 0 || std::size_t(index) >= printers.size() || printers[std::size_t(index)].devMode.empty())
        return nullptr;
    return reinterpret_cast<DEVMODEW*>(printers[std::size_t(index)].devMode.data());
}

// ModeOf is not const because it hands out writable settings; the cast is harmless here since the
// result goes out as const.
const DEVMODEW* CPrinterSettingsDlg::GetDevMode() const
{
    return const_cast<CPrinterSettingsDlg*>(this)->ModeOf(chosen);
}

BOOL CPrinterSettingsDlg::OnInitDialog()
{
    // WS_EX_CONTROLPARENT lets the Tab key move through the controls of this page although it sits
    // inside another dialog.
    HWND page = GetSafeHwnd();
    ::SetWindowLongPtrW(page, GWL_EXSTYLE, ::GetWindowLongPtrW(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    CDialog::OnInitDialog();
    const HINSTANCE texts = dialog.GetRequest().resources;
    HWND orientation = Control(page, kOrientationCombo);
    // The order counts: RefreshPrinterInfo and OnCommand take index 0 for portrait and 1 for
    // landscape.
    AddItem(orientation, LoadPrintText(texts, kPortraitText), DMORIENT_PORTRAIT);
    AddItem(orientation, LoadPrintText(texts, kLandscapeText), DMORIENT_LANDSCAPE);
    // The gamma and EXIF settings do not apply to pictures held in memory; the handlers of these
    // controls make the same test.
    if (InMemory())
        for (int id : {int(kGammaCheck), int(kGammaEdit), int(kGammaSpin), int(kExifCheck)})
            ::ShowWindow(Control(page, id), SW_HIDE);
    // UDM_SETRANGE takes the upper limit in the low word, so this range runs backwards from 32767
    // to 1. The up arrow therefore reports a negative delta, which OnNotify subtracts to raise the
    // number.
    HWND copiesSpin = Control(page, kCopiesSpin);
    ::SendMessageW(copiesSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(page, kCopiesEdit)), 0);
    ::SendMessageW(copiesSpin, UDM_SETRANGE, 0, MAKELPARAM(1, 32767));

    // The printers, each with its settings.
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (EnumerateInto(buffer, count))
    {
        const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
        {
            Printer printer;
            // Names and status are copied into the Printer, since the listed strings go away with
            // the local buffer.
            printer.name = list[i].pPrinterName ? list[i].pPrinterName : u"";
            printer.driver = list[i].pDriverName ? list[i].pDriverName : u"";
            printer.status = list[i].Status;
            if (const auto* mode = static_cast<const DEVMODEW*>(list[i].pDevMode))
            {
                const auto* bytes = reinterpret_cast<const BYTE*>(mode);
                // The driver's private bytes follow the public part, so both lengths are copied:
                // 220 and 1000 would make a block of 1220 bytes.
                printer.devMode.assign(bytes, bytes + mode->dmSize + mode->dmDriverExtra);
            }
            else
                printer.devMode = DriverDefaults(printer.name);
            printers.push_back(std::move(printer));
        }
        HWND combo = Control(page, kPrinterCombo);
        // Added in list order so that a combo index is also an index into `printers`; ChooseStored
        // and OnCommand depend on that.
        for (const Printer& printer : printers)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printer.name.c_str()));
        ChooseStored();
    }
    ::CheckRadioButton(page, kAllPages, kPageRange, kAllPages);
    ::EnableWindow(Control(page, kFromEdit), FALSE);
    ::EnableWindow(Control(page, kToEdit), FALSE);
    ::ShowWindow(Control(page, kColorButton), dialog.ShowsColorManagement() ? SW_SHOW : SW_HIDE);
    if (!InMemory())
        ::SendMessageW(Control(page, kGammaSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(page, kGammaEdit)), 0);
    HWND resolution = Control(page, kResolutionCombo);
    for (std::size_t i = 0; i < std::size(kResolutions); ++i)
        AddItem(resolution, LoadPrintText(texts, kFirstResolutionText + UINT(i)), kResolutions[i]);
    HWND filter = Control(page, kFilterCombo);
    // Starts at -1 for "none", which takes text 13383; filter 6 takes 13383 + 7 = 13390.
    for (int i = -1; i < kFilters; ++i)
        AddItem(filter, LoadPrintText(texts, kFirstFilterText + UINT(i + 1)), i);
    // An output file that is already entered is kept. Otherwise the default name is proposed in
    // the folder of the first picture.
    if (dialog.Pictures().GetCount() > 0 && ItemText(kOutputEdit).empty())
        SetDlgItemText(kOutputEdit, (FolderOf(dialog.Pictures().GetAt(0)->GetName()) +
                                     LoadPrintText(texts, kDefaultPdfName))
                                        .c_str());
    ShowOutput();
    UpdateFromSettings();
    // Set last, because SetPageRange does nothing until the controls have been filled.
    initialized = true;
    return TRUE;
}

// Settles the printer to begin with, its settings and the copy count, passes them to the dialog
// and shows them. The contact sheet remembers its own printer; the other formats share the one of
// the full page.
void CPrinterSettingsDlg::ChooseStored()
{
    // The printer used last (its name in any case), else the default one.
    const bool sheet = dialog.GetFormat() == kFormatContactSheet;
    const std::u16string stored =
        TextOf(sheet ? dialog.GetContactSheetSettings().LastPrinter : dialog.GetFullPageSettings().LastPrinter);
    const DevModeBlock& storedMode =
        sheet ? dialog.GetContactSheetSettings().LastDevMode : dialog.GetFullPageSettings().LastDevMode;
    WCHAR name[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    // Without a default printer the name is empty, and unless something matches it the first
    // printer in the list is taken.
    const std::u16string defaultName = ::GetDefaultPrinterW(name, &size) ? std::u16string(name) : std::u16string();
    int defaultIndex = 0, storedIndex = -1;
    for (std::size_t i = 0; i < printers.size(); ++i)
    {
        if (printers[i].name == defaultName)
            defaultIndex = int(i);
        // Blank means nothing was stored, and the first match in list order wins.
        if (storedIndex < 0 && !stored.empty() && win32::Utf16Lower(printers[i].name) == win32::Utf16Lower(stored))
            storedIndex = int(i);
    }
    if (printers.empty())
        return;
    int index = defaultIndex;
    if (storedIndex >= 0)
    {
        index = storedIndex;
        Printer& printer = printers[std::size_t(index)];
        // The stored settings only when the driver's are of the same length.
        HANDLE handle = nullptr;
        // A printer that cannot be opened is still selected, with the settings that came with the
        // list.
        if (::OpenPrinterW(printer.name.c_str(), &handle, nullptr))
        {
            const LONG driverSize = ::DocumentPropertiesW(nullptr, handle, printer.name.c_str(), nullptr, nullptr, 0);
            // The driver's private data has no fixed layout. A block of another length cannot fit
            // what the driver now expects, so its defaults are used instead.
            if (driverSize > 0 && std::size_t(driverSize) == storedMode.size())
            {
                printer.devMode = storedMode.bytes;
                // Taken after the assignment, which may have moved the bytes. The driver then
                // corrects the stored values in place.
                auto* mode = reinterpret_cast<DEVMODEW*>(printer.devMode.data());
                ::DocumentPropertiesW(nullptr, handle, printer.name.c_str(), mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER);
            }
            else
                printer.devMode = DriverDefaults(printer.name);
            ::ClosePrinter(handle);
        }
    }
    else if (printers[std::size_t(index)].devMode.empty())
        printers[std::size_t(index)].devMode = DriverDefaults(printers[std::size_t(index)].name);
    chosen = index;
    ::SendMessageW(Control(GetSafeHwnd(), kPrinterCombo), CB_SETCURSEL, WPARAM(index), 0);
    // Settings can carry a copy count of 0, which is raised to 1.
    if (const DEVMODEW* mode = ModeOf(index))
        dialog.SetCopyCount(std::max<int>(mode->dmCopies, 1));
    dialog.SetPrinter(ModeOf(index), printers[std::size_t(index)].name);
    RefreshPrinterInfo();
}

// Shows the chosen printer's state, driver, papers, copies and orientation. The state is the one
// read when the page was opened; IsPrinterReady asks the printer afresh.
void CPrinterSettingsDlg::RefreshPrinterInfo()
{
    if (chosen < 0 || std::size_t(chosen) >= printers.size())
        return;
    const Printer& printer = printers[std::size_t(chosen)];
    const HINSTANCE texts = dialog.GetRequest().resources;
    // The first state found in this order tells.
    UINT status = kStatusOther;
    // Status is a set of bits, and several can be on at once: a printer both busy and offline is
    // shown as busy. Bits not tested here, such as a paper jam, end up as kStatusOther.
    if (printer.status == 0)
        status = kStatusReady;
    else if (printer.status & PRINTER_STATUS_BUSY)
        status = kStatusBusy;
    else if (printer.status & PRINTER_STATUS_OFFLINE)
        status = kStatusOffline;
    else if (printer.status & PRINTER_STATUS_POWER_SAVE)
        status = kStatusPowerSave;
    else if (printer.status & PRINTER_STATUS_NOT_AVAILABLE)
        status = kStatusNotAvailable;
    SetDlgItemText(kStatusText, LoadPrintText(texts, status).c_str());
    FillPaperList();
    SetDlgItemText(kDriverText, printer.driver.c_str());
    const DEVMODEW* mode = ModeOf(chosen);
    // Setting the text sends EN_CHANGE at once, and OnCopiesChanged would otherwise take it for a
    // number typed by the user.
    settingText = true;
    SetDlgItemText(kCopiesEdit, win32::Format(u"%d", mode ? std::max<int>(mode->dmCopies, 1) : 1).c_str());
    settingText = false;
    if (mode)
        ::SendMessageW(Control(GetSafeHwnd(), kOrientationCombo), CB_SETCURSEL,
                       mode->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0, 0);
    ShowOutput();
}

// Asks the driver for the number of papers, then for their codes and names, which match by index.
// Each item carries its paper code as data, so the choice does not depend on the order of the
// list.
void CPrinterSettingsDlg::FillPaperList()
{
    const DEVMODEW* mode = ModeOf(chosen);
    if (!mode)
        return;
    const std::u16string& name = printers[std::size_t(chosen)].name;
    // With a null buffer the call only counts; it returns -1 on failure, which the next test
    // catches.
    const int count = ::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, mode);
    if (count < 1 || count > kPaperListMax)
        return;
    std::vector<WORD> codes(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * kPaperNameLength);
    ::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()), mode);
    ::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERNAMES, names.data(), mode);
    HWND combo = Control(GetSafeHwnd(), kPaperCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        // Names come in cells of fixed length, so name i starts at i * kPaperNameLength.
        const WCHAR* text = names.data() + std::size_t(i) * kPaperNameLength;
        // A name that fills its whole cell has no terminating zero, so the search stops at the end
        // of the cell.
        std::u16string paper(text, std::find(text, text + kPaperNameLength, u'\0'));
        AddItem(combo, paper, LPARAM(codes[std::size_t(i)]));
    }
    // dmPaperSize is signed while the codes were added unsigned. Code 40000 is held as -25536, and
    // WORD turns it back into 40000. If the paper is missing, the first one is shown but the
    // settings are not changed.
    if (!SelectData(combo, LPARAM(WORD(mode->dmPaperSize))))
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// The driver comes first because it may adjust other values to suit the change; the dialog then
// receives what the driver made of it.
void CPrinterSettingsDlg::MergeAndApply()
{
    DEVMODEW* mode = ModeOf(chosen);
    if (!mode)
        return;
    MergeWithDriver(printers[std::size_t(chosen)].name, mode);
    dialog.SetPrinter(mode, printers[std::size_t(chosen)].name);
}

// The file name matters only for the printer that writes to a file, so its label and field are
// hidden for the others.
void CPrinterSettingsDlg::ShowOutput()
{
    const bool file = GetPrinterName() == win::kFilePrinterName;
    for (int id : {int(kOutputLabel), int(kOutputEdit)})
        if (HWND control = Control(GetSafeHwnd(), id))
            ::ShowWindow(control, file ? SW_SHOW : SW_HIDE);
}

std::u16string CPrinterSettingsDlg::GetPrinterName() const
{
    return chosen >= 0 && std::size_t(chosen) < printers.size() ? printers[std::size_t(chosen)].name
                                                                 : std::u16string();
}

// Empty for a real printer, even if the hidden field still holds a name.
std::u16string CPrinterSettingsDlg::GetOutputFile() const
{
    return GetPrinterName() == win::kFilePrinterName ? ItemText(kOutputEdit) : std::u16string();
}

// Asks the printer for its present state. Only offline or not available counts as not ready, so a
// busy or paused printer passes; one that cannot be opened does not.
int CPrinterSettingsDlg::IsPrinterReady() const
{
    const std::u16string name = GetPrinterName();
    HANDLE printer = nullptr;
    if (name.empty() || !::OpenPrinterW(name.c_str(), &printer, nullptr))
        return 0;
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    // The call above had no buffer and just reported the size. The lower bound keeps room for the
    // whole struct even if that size came back as 0.
    std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
    int ready = 0;
    if (::GetPrinterW(printer, 2, buffer.data(), DWORD(buffer.size()), &needed))
    {
        const DWORD status = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Status;
        ready = (status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE)) ? 0 : 1;
    }
    ::ClosePrinter(printer);
    return ready;
}

// For the file printer the target folder must exist as well. The file itself need not, and whether
// the folder can be written to is not tested.
bool CPrinterSettingsDlg::Validate()
{
    if (!IsPrinterReady())
        return false;
    if (GetPrinterName() != win::kFilePrinterName)
        return true;
    const std::u16string file = GetOutputFile();
    // A path that ends in a slash names a folder and leaves no file name.
    if (file.empty() || file.back() == u'/')
        return false;
    const std::u16string folder = FolderOf(file);
    // A bare file name has no folder part, so the current folder "." is looked up instead.
    const DWORD attributes = ::GetFileAttributesW(folder.empty() ? u"." : folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns 1 with both ends filled in. For a bad range it shows a message and returns 0, leaving
// `first` and `last` untouched.
int CPrinterSettingsDlg::GetPageRange(int& first, int& last)
{
    const int pages = dialog.GetPageCount();
    if (::IsDlgButtonChecked(GetSafeHwnd(), kPageRange) != BST_CHECKED)
    {
        first = 1;
        last = pages;
        return 1;
    }
    // Empty text and text without leading digits read as 0, which the test below rejects.
    const int typedFrom = ::_wtoi(ItemText(kFromEdit).c_str()), typedTo = ::_wtoi(ItemText(kToEdit).c_str());
    if (typedFrom > 0 && typedTo >= typedFrom && typedTo <= pages)
    {
        first = typedFrom;
        last = typedTo;
        return 1;
    }
    dialog.PageMessage(
        win32::Format(LoadPrintText(dialog.GetRequest().resources, kBadRangeText).c_str(), pages), MB_OK | MB_ICONWARNING);
    // The field at fault gets the focus. Of 10 pages, 5 to 3 sends the user to the first field,
    // and 3 to 12 to the second.
    HWND edit = Control(GetSafeHwnd(), typedFrom <= 0 || typedTo < typedFrom ? kFromEdit : kToEdit);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    return 0;
}

// While the user has the page range switched on, the typed numbers are not overwritten unless
// `force` is set.
void CPrinterSettingsDlg::SetPageRange(int first, int last, int force)
{
    if (!initialized || (!force && ::IsDlgButtonChecked(GetSafeHwnd(), kPageRange) == BST_CHECKED))
        return;
    from = std::max(first, 1);
    // Keeps the range in order: a first of 0 and a last of -2 become 1 and 1.
    to = std::max(last, from);
    SetDlgItemText(kFromEdit, win32::Format(u"%d", from).c_str());
    SetDlgItemText(kToEdit, win32::Format(u"%d", to).c_str());
}

// ---- the current format's picture processing --------------------------------------------------

int16_t* CPrinterSettingsDlg::NetDpi()
{
    // Null means that the format has no such setting, so callers test the pointer. Formats other
    // than the two contact sheets use the full page's settings.
    switch (dialog.GetFormat())
    {
    case kFormatContactSheet: return &dialog.GetContactSheetSettings().netDPI;
    case kFormatContactSheetFiles: return nullptr;
    default: return &dialog.GetFullPageSettings().netDPI;
    }
}
int* CPrinterSettingsDlg::Filter()
{
    switch (dialog.GetFormat())
    {
    case kFormatContactSheet: return &dialog.GetContactSheetSettings().nFilter;
    case kFormatContactSheetFiles: return nullptr;
    default: return &dialog.GetFullPageSettings().nFilter;
    }
}
uint8_t* CPrinterSettingsDlg::GammaFlag()
{
    switch (dialog.GetFormat())
    {
    case kFormatContactSheet: return &dialog.GetContactSheetSettings().fGamma;
    case kFormatContactSheetFiles: return nullptr;
    default: return &dialog.GetFullPageSettings().fGamma;
    }
}
// UpdateFromSettings tests only this pointer and then uses all five, so the five functions must
// return null for the same formats.
float* CPrinterSettingsDlg::Gamma()
{
    switch (dialog.GetFormat())
    {
    case kFormatContactSheet: return &dialog.GetContactSheetSettings().gamma;
    case kFormatContactSheetFiles: return nullptr;
    default: return &dialog.GetFullPageSettings().gamma;
    }
}
int* CPrinterSettingsDlg::ExifPrinting()
{
    switch (dialog.GetFormat())
    {
    case kFormatContactSheet: return &dialog.GetContactSheetSettings().bUseExifPrinting;
    case kFormatContactSheetFiles: return nullptr;
    default: return &dialog.GetFullPageSettings().bUseExifPrinting;
    }
}

void CPrinterSettingsDlg::UpdateFromSettings()
{
    if (!GetSafeHwnd() || !Gamma())
        return;
    HWND page = GetSafeHwnd();
    // Keeps OnGammaChanged from reading the rounded text back and storing it as a new value.
    settingText = true;
    SetDlgItemText(kGammaEdit, win32::Format(u"%.2f", double(*Gamma())).c_str());
    settingText = false;
    ::CheckDlgButton(page, kGammaCheck, *GammaFlag() ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(Control(page, kGammaEdit), *GammaFlag() ? TRUE : FALSE);
    ::EnableWindow(Control(page, kGammaSpin), *GammaFlag() ? TRUE : FALSE);
    HWND resolution = Control(page, kResolutionCombo);
    // A stored resolution that is not in the list leaves the selection as it was, so `shown` can
    // be negative and is tested before its data is read.
    SelectData(resolution, *NetDpi());
    const int shown = Selection(resolution);
    ::EnableWindow(Control(page, kFilterCombo), shown >= 0 && DataOf(resolution, shown) != 0);
    SelectData(Control(page, kFilterCombo), *Filter());
    ::CheckDlgButton(page, kExifCheck, *ExifPrinting() ? BST_CHECKED : BST_UNCHECKED);
}

// Previews of pictures from files have the gamma worked in, so a change means dropping them all.
// The thread is stopped first, or it could go on making pictures with the old value.
void CPrinterSettingsDlg::RefreshPreview()
{
    dialog.StopPreviewThread();
    for (int i = 0; i < dialog.Pictures().GetCount(); ++i)
        if (CPrintImage* picture = dialog.Pictures().GetAt(i))
        {
            picture->Lock();
            picture->DropPreview();
            picture->Unlock();
        }
    // While pages are still being built there is nothing to draw, and RestartPreview would refuse
    // anyway.
    if (dialog.ArePagesReady())
        dialog.RestartPreview(dialog.GetFormat() == kFormatContactSheet ? TRUE : FALSE);
}

// Handles both typing and leaving the field, where `leaving` is the stricter case. The stored
// value stays within kGammaLeast and kGammaMost, even when the text is for the moment left outside
// them.
void CPrinterSettingsDlg::OnGammaChanged(bool leaving)
{
    float* gamma = Gamma();
    if (InMemory() || !gamma || settingText)
        return;
    std::u16string text = ItemText(kGammaEdit);
    // Parsing gets a writable copy, so the character test below sees the text just as it was
    // typed.
    std::u16string parsed = text;
    float value = ::ParseDoubleLocale(parsed.data());
    bool rewrite = false;
    // "0.05" is replaced by 0.10 at once, and "5" by 3.00 in the next branch. A lone "0" is left
    // while typing, since "0.5" may follow, and is replaced only on leaving.
    if (text.empty() || dialog.HasNonNumericChar(text) || (value > 0.0f && value < kGammaLeast) ||
        (leaving && value < kGammaLeast))
    {
        value = kGammaLeast;
        rewrite = true;
    }
    else if (value > kGammaMost)
    {
        value = kGammaMost;
        rewrite = true;
    }
    else if (value <= 0.0f)
        value = kGammaLeast; // stored, the text left as typed
    if (rewrite)
    {
        HWND edit = Control(GetSafeHwnd(), kGammaEdit);
        settingText = true;
        SetDlgItemText(kGammaEdit, win32::Format(u"%.2f", double(value)).c_str());
        settingText = false;
        // Focus is taken back only during typing; on leaving, that would hold the user in the
        // field.
        if (!leaving)
            ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    // Without a real change the previews are kept, as making them again means decoding the
    // pictures again.
    if (value != *gamma)
    {
        *gamma = value;
        RefreshPreview();
    }
}

// Takes the number from the field, brings it into 1 to kMaxCopies and passes it on. Both the
// keyboard and the spin button arrive here through EN_CHANGE.
void CPrinterSettingsDlg::OnCopiesChanged()
{
    DEVMODEW* mode = ModeOf(chosen);
    if (!mode || settingText)
        return;
    std::u16string text = ItemText(kCopiesEdit);
    int value = int(::ParseDoubleLocale(text.data()));
    // A 0 becomes 1 and anything above the limit becomes kMaxCopies; the corrected number is then
    // handled like a typed one.
    if (value <= 0 || value > kMaxCopies)
    {
        value = value <= 0 ? 1 : kMaxCopies;
        ::MessageBeep(MB_OK);
        HWND edit = Control(GetSafeHwnd(), kCopiesEdit);
        ::SetFocus(edit);
        settingText = true;
        SetDlgItemText(kCopiesEdit, win32::Format(u"%d", value).c_str());
        settingText = false;
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    if (value != dialog.GetCopyCount())
    {
        dialog.SetCopyCount(value);
        mode->dmCopies = short(value);
        // The driver heeds only the members whose bits are set in dmFields.
        mode->dmFields |= DM_COPIES;
        MergeAndApply();
    }
}

// The ids handled here answer TRUE even for notifications they ignore; other ids go to the base
// class. Selecting a combo item from code sends no CBN_SELCHANGE, so the page's own selections do
// not come back here.
BOOL CPrinterSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    HWND page = GetSafeHwnd();
    switch (id)
    {
    case kPrinterCombo:
        if (code == CBN_SELCHANGE)
        {
            const int index = Selection(Control(page, kPrinterCombo));
            if (index >= 0 && index != chosen)
            {
                chosen = index;
                Printer& printer = printers[std::size_t(index)];
                // Settings can be missing if the driver gave none when the list was read, so it is
                // asked again when the printer is chosen.
                if (printer.devMode.empty())
                    printer.devMode = DriverDefaults(printer.name);
                if (const DEVMODEW* mode = ModeOf(index))
                    dialog.SetCopyCount(std::max<int>(mode->dmCopies, 1));
                dialog.SetPrinter(ModeOf(index), printer.name);
            }
            RefreshPrinterInfo();
        }
        return TRUE;
    case kPaperCombo:
        if (code == CBN_SELCHANGE)
            if (DEVMODEW* mode = ModeOf(chosen))
            {
                HWND combo = Control(page, kPaperCombo);
                const int at = Selection(combo);
                // With nothing selected the present paper is kept, so the comparison below finds
                // no change.
                const short paper = at >= 0 ? short(DataOf(combo, at)) : mode->dmPaperSize;
                if (paper != mode->dmPaperSize)
                {
                    mode->dmPaperSize = paper;
                    mode->dmFields |= DM_PAPERSIZE;
                    MergeAndApply();
                }
            }
        return TRUE;
    case kOrientationCombo:
        if (code == CBN_SELCHANGE)
            if (DEVMODEW* mode = ModeOf(chosen))
            {
                const short orientation =
                    Selection(Control(page, kOrientationCombo)) == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
                if (orientation != mode->dmOrientation)
                {
                    mode->dmOrientation = orientation;
                    mode->dmFields |= DM_ORIENTATION;
                    MergeAndApply();
                }
            }
        return TRUE;
    case kCopiesEdit:
        if (code == EN_CHANGE)
            OnCopiesChanged();
        return TRUE;
    case kAllPages:
    case kPageRange:
        if (code == BN_CLICKED)
        {
            const BOOL range = ::IsDlgButtonChecked(page, kPageRange) == BST_CHECKED;
            ::EnableWindow(Control(page, kFromEdit), range);
            ::EnableWindow(Control(page, kToEdit), range);
        }
        return TRUE;
    case kResolutionCombo:
        // The pointer is null for a format without this setting, and the choice is then ignored.
        if (code == CBN_SELCHANGE && NetDpi())
        {
            HWND combo = Control(page, kResolutionCombo);
            const int at = Selection(combo);
            if (at >= 0)
            {
                *NetDpi() = int16_t(DataOf(combo, at));
                ::EnableWindow(Control(page, kFilterCombo), *NetDpi() != 0);
            }
        }
        return TRUE;
    case kFilterCombo:
        if (code == CBN_SELCHANGE && Filter())
        {
            HWND combo = Control(page, kFilterCombo);
            const int at = Selection(combo);
            if (at >= 0)
                *Filter() = int(DataOf(combo, at));
        }
        return TRUE;
    case kExifCheck:
        if (code == BN_CLICKED && ExifPrinting() && !InMemory())
            *ExifPrinting() = ::IsDlgButtonChecked(page, kExifCheck) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case kGammaCheck:
        if (code == BN_CLICKED && GammaFlag() && !InMemory())
        {
            const bool on = ::IsDlgButtonChecked(page, kGammaCheck) == BST_CHECKED;
            *GammaFlag() = on ? 1 : 0;
            ::EnableWindow(Control(page, kGammaEdit), on);
            ::EnableWindow(Control(page, kGammaSpin), on);
            // RenderPreviews uses the gamma only while this flag is on, so the existing pictures
            // no longer match.
            RefreshPreview();
        }
        return TRUE;
    case kGammaEdit:
        if (code == EN_CHANGE || code == EN_KILLFOCUS)
            OnGammaChanged(code == EN_KILLFOCUS);
        return TRUE;
    case kPropertiesButton:
        if (code == BN_CLICKED && chosen >= 0)
        {
            const std::u16string name = printers[std::size_t(chosen)].name;
            HANDLE printer = nullptr;
            DEVMODEW* mode = ModeOf(chosen);
            if (!mode || !::OpenPrinterW(name.c_str(), &printer, nullptr))
                return TRUE;
            // A usable number in the copies field is put into the settings first, so that the
            // driver's own dialog opens with it.
            const int typed = ::_wtoi(ItemText(kCopiesEdit).c_str());
            if (typed > 0)
                mode->dmCopies = short(std::min(typed, kMaxCopies));
            const LONG answer = ::DocumentPropertiesW(dialog.GetSafeHwnd(), printer, name.c_str(), mode, mode,
                                                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
            ::ClosePrinter(printer);
            // The print dialog is told only after OK.
            if (answer == IDOK)
            {
                dialog.SetCopyCount(std::max<int>(mode->dmCopies, 1));
                dialog.SetPrinter(mode, name);
                // The driver's dialog can change paper, orientation and copies, so all of them are
                // shown afresh.
                RefreshPrinterInfo();
            }
        }
        return TRUE;
    case kColorButton:
        if (code == BN_CLICKED)
        {
            dialog.RequestColorSettings();
            ::RedrawWindow(dialog.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE);
        }
        return TRUE;
    default: break;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

// Handles the two spin buttons by changing the text of their fields, and leaves other
// notifications to the base class. UDN_DELTAPOS arrives before the spin moves, and a result of 0
// lets the move go ahead.
BOOL CPrinterSettingsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS)
    {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (header->idFrom == UINT_PTR(kCopiesSpin))
        {
            const int value = ::_wtoi(ItemText(kCopiesEdit).c_str()) - change->iDelta;
            // settingText is deliberately not set: the EN_CHANGE from this text makes
            // OnCopiesChanged check the limits and store the number.
            SetDlgItemText(kCopiesEdit, win32::Format(u"%d", value).c_str());
            *result = 0;
            return TRUE;
        }
        if (header->idFrom == UINT_PTR(kGammaSpin) && !InMemory())
        {
            std::u16string text = ItemText(kGammaEdit);
            // One step is a tenth: 1.00 with a delta of -1 becomes 1.10, and the ends hold at 0.10
            // and 3.00. The new text reaches the settings through EN_CHANGE, as for the copies.
            const float value = std::clamp(::ParseDoubleLocale(text.data()) - float(change->iDelta) / 10.0f,
                                           kGammaLeast, kGammaMost);
            SetDlgItemText(kGammaEdit, win32::Format(u"%.2f", double(value)).c_str());
            *result = 0;
            return TRUE;
        }
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}
