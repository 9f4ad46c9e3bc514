// The printers from Qt's printer list; tests install their own.

#include "Platform/windows/Printers.h"

#include "GdiObjects.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/TestHarness.h"

#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Presents the printers Qt knows, and one that writes PDF files, through the Win32 printer calls.
// Printers() builds a fresh list of records each time, from the tests' list when one is installed,
// and the lookups, enumeration, capabilities and settings all draw on it. An open handle stands
// for a name only, so a call made with it finds the printer again and fails once it is gone. One
// lock guards what tests install, another the open handles. Settings start from the printer's
// defaults and are merged with the caller's or the dialog's, checked against the printer's record.
struct PrinterRecord
{
    std::u16string name;
    std::u16string driver;
    std::u16string comment;
    std::u16string location;
    bool isDefault = false;
    DWORD status = 0;
    std::vector<short> papers; // paper codes, the print system's order
    short defaultPaper = DMPAPER_A4;
    bool takesJpeg = false;    // a test printer's: JPEG files drawn as they are
    int rasterCaps = -1;       // a test printer's RASTERCAPS; -1: the print system's
};

// The papers of the file printer, and of test printers that name none.
const short kFilePrinterPapers[] = {DMPAPER_A4,     DMPAPER_A3,        DMPAPER_A5,     DMPAPER_B5,
                                    DMPAPER_LETTER, DMPAPER_LEGAL,     DMPAPER_EXECUTIVE, DMPAPER_TABLOID};

// Both hooks are empty unless a test sets them; empty means the real setup program and the real
// dialog.
std::function<int()> printerSetup;
std::function<int(DEVMODEW&)> pageSetupAnswer;

std::mutex printerOverrideLock;
// Optional, so that an installed empty list (no printers at all) differs from no list (ask the
// print system).
std::optional<std::vector<win::test::TestPrinter>> testPrinters;
std::u16string testDefault;

std::u16string FromQt(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::vector<PrinterRecord> Printers()
{
    std::vector<PrinterRecord> out;
    {
        // Held for the test list only; the query to the print system below can take long and runs
        // without it.
        std::lock_guard<std::mutex> guard(printerOverrideLock);
        if (testPrinters)
        {
            for (const win::test::TestPrinter& p : *testPrinters)
            {
                PrinterRecord record{p.name, p.driver, {}, {}, !testDefault.empty() && p.name == testDefault};
                record.status = p.status;
                record.papers = p.papers;
                if (record.papers.empty())
                    record.papers.assign(std::begin(kFilePrinterPapers), std::end(kFilePrinterPapers));
                // A default of 0 means the test named none. front() has an element, since an empty
                // list was filled just above.
                record.defaultPaper = p.defaultPaper ? p.defaultPaper : record.papers.front();
                record.takesJpeg = p.takesJpeg;
                record.rasterCaps = p.rasterCaps;
                out.push_back(std::move(record));
            }
            return out;
        }
    }
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
    {
        PrinterRecord record{FromQt(info.printerName()), FromQt(info.makeAndModel()), FromQt(info.description()),
                             FromQt(info.location()), info.isDefault()};
        // Stopped: offline; not taking jobs: not available; printing: busy.
        switch (info.state())
        {
        case QPrinter::Active: record.status = PRINTER_STATUS_PROCESSING | PRINTER_STATUS_BUSY; break;
        case QPrinter::Aborted: record.status = PRINTER_STATUS_OFFLINE; break;
        case QPrinter::Error: record.status = PRINTER_STATUS_NOT_AVAILABLE; break;
        default: break;
        }
        // Sizes with no Windows code have an id of 0 or less, and codes from DMPAPER_USER up are
        // not standard papers; both are left out. Several Qt sizes can map to one code, which is
        // listed once.
        for (const QPageSize& size : info.supportedPageSizes())
            if (size.windowsId() > 0 && size.windowsId() < DMPAPER_USER &&
                std::find(record.papers.begin(), record.papers.end(), short(size.windowsId())) == record.papers.end())
                record.papers.push_back(short(size.windowsId()));
        if (record.papers.empty())
            record.papers.assign(std::begin(kFilePrinterPapers), std::end(kFilePrinterPapers));
        // The default must be one of the listed papers. With papers {5, 9} and a default page of
        // code 0, the search finds nothing and the default becomes 5.
        const int fallback = info.defaultPageSize().windowsId();
        record.defaultPaper = std::find(record.papers.begin(), record.papers.end(), short(fallback)) != record.papers.end()
                                  ? short(fallback)
                                  : record.papers.front();
        out.push_back(std::move(record));
    }
    // After the print system's printers, the one that writes PDF files.
    PrinterRecord file{win::kFilePrinterName, {}, {}, {}, false};
    // The default paper stays at the record's A4, which this list contains.
    file.papers.assign(std::begin(kFilePrinterPapers), std::end(kFilePrinterPapers));
    out.push_back(std::move(file));
    return out;
}

std::optional<PrinterRecord> FindPrinter(const std::u16string& name)
{
    // Names must match exactly, case included. The list is a temporary that lives as long as the
    // loop, so the record can be moved out of it.
    for (PrinterRecord& p : Printers())
        if (p.name == name)
            return std::move(p);
    return std::nullopt;
}

// The printer's own settings: its default paper, upright, one copy.
DEVMODEW DefaultDevMode(const PrinterRecord& printer)
{
    DEVMODEW mode{};
    // Leaves room for the terminator, which the zeroed structure supplies: of a 40-character name
    // the first 31 are kept.
    const std::size_t length = std::min<std::size_t>(printer.name.size(), CCHDEVICENAME - 1);
    std::memcpy(mode.dmDeviceName, printer.name.data(), length * sizeof(WCHAR));
    mode.dmSpecVersion = DM_SPECVERSION;
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLLATE;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    mode.dmPaperSize = printer.defaultPaper;
    // DEVMODEW counts in tenths of a millimetre: A4, 210 x 297 mm, gives a width of 2100 and a
    // length of 2970. These are the upright sheet's sides; landscape does not swap them.
    const QSizeF mm = QPageSize(QPageSize::id(printer.defaultPaper)).size(QPageSize::Millimeter);
    mode.dmPaperWidth = short(qRound(mm.width() * 10));
    mode.dmPaperLength = short(qRound(mm.height() * 10));
    mode.dmCopies = 1;
    mode.dmCollate = 1;
    return mode;
}

// `in`'s marked members over `mode`, put right for the printer.
void MergeDevMode(const PrinterRecord& printer, DEVMODEW& mode, const DEVMODEW& in)
{
    // dmCollate, the last member read here, comes right before dmFormName. A shorter structure
    // would be read beyond what the caller says it holds, so nothing is taken from it.
    if (in.dmSize < offsetof(DEVMODEW, dmFormName))
        return;
    // A paper the printer does not list is passed over and `mode` keeps its own. Width and length
    // are always worked out from the paper taken, so the three agree; the caller's own width and
    // length are not used.
    if ((in.dmFields & DM_PAPERSIZE) &&
        std::find(printer.papers.begin(), printer.papers.end(), in.dmPaperSize) != printer.papers.end())
    {
        mode.dmPaperSize = in.dmPaperSize;
        const QSizeF mm = QPageSize(QPageSize::id(in.dmPaperSize)).size(QPageSize::Millimeter);
        mode.dmPaperWidth = short(qRound(mm.width() * 10));
        mode.dmPaperLength = short(qRound(mm.height() * 10));
    }
    if ((in.dmFields & DM_ORIENTATION) &&
        (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
        mode.dmOrientation = in.dmOrientation;
    // 0 or a negative count becomes 1 and 12000 becomes 9999, the most that DC_COPIES reports.
    if (in.dmFields & DM_COPIES)
        mode.dmCopies = short(std::clamp<int>(in.dmCopies, 1, 9999));
    if ((in.dmFields & DM_COLLATE) && (in.dmCollate == 0 || in.dmCollate == 1))
        mode.dmCollate = in.dmCollate;
}

// The print system's page-setup dialog on the settings: IDOK or IDCANCEL.
int AskPageSetup(const PrinterRecord& printer, DEVMODEW& mode)
{
    std::function<int(DEVMODEW&)> answer;
    {
        // Copied out so that the answer runs without the lock; the mutex is not recursive, and an
        // answer that called one of the test setters would otherwise block itself.
        std::lock_guard<std::mutex> guard(printerOverrideLock);
        answer = pageSetupAnswer;
    }
    // The answer edits the settings in place, and what it leaves there is not checked by
    // MergeDevMode.
    if (answer)
        return answer(mode);
    const QPrinterInfo info = QPrinterInfo::printerInfo(
        QString::fromUtf16(printer.name.data(), static_cast<qsizetype>(printer.name.size())));
    QPrinter qprinter(info);
    // Qt does not know the PDF file printer, so its name gives a null info, and the dialog is
    // shown for PDF output instead.
    if (info.isNull())
        qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setPageLayout(QPageLayout(QPageSize(QPageSize::id(mode.dmPaperSize)),
                                       mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait,
                                       QMarginsF()));
    qprinter.setCopyCount(mode.dmCopies);
    QPageSetupDialog dialog(&qprinter);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QPageLayout layout = qprinter.pageLayout();
    DEVMODEW chosen = mode;
    // Only these two are read back, so only they are marked; the merge leaves copies and collation
    // as they were, and drops a chosen paper that the printer does not list.
    chosen.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    chosen.dmPaperSize = short(layout.pageSize().windowsId());
    chosen.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    MergeDevMode(printer, mode, chosen);
    return IDOK;
}

// What a printer HANDLE points to. Made by OpenPrinterW, deleted by ClosePrinter, and to be read
// only while it is in openHandles.
struct PrinterHandle
{
    std::u16string name;
};
std::mutex handlesLock;
std::set<PrinterHandle*> openHandles;

// The pointer is looked up in the set before it is followed, so null, a closed handle or a foreign
// value gives nullopt. The name is returned as a copy because another thread may close the handle
// once the lock is released.
std::optional<std::u16string> HandleName(HANDLE printer)
{
    std::lock_guard<std::mutex> guard(handlesLock);
    auto* handle = static_cast<PrinterHandle*>(printer);
    if (!openHandles.count(handle))
        return std::nullopt;
    return handle->name;
}

// With test printers installed, an empty test default means there is no default printer; Qt's is
// not asked.
std::u16string DefaultPrinterName()
{
    {
        std::lock_guard<std::mutex> guard(printerOverrideLock);
        if (testPrinters)
            return testDefault;
    }
    return FromQt(QPrinterInfo::defaultPrinterName());
}

// Bytes a text takes in the caller's buffer (none when empty).
size_t TextBytes(const std::u16string& text)
{
    return text.empty() ? 0 : (text.size() + 1) * sizeof(WCHAR);
}
} // namespace

namespace
{
// The level-2 records of the printers, then their DEVMODEWs, then their
// texts; FALSE with ERROR_INSUFFICIENT_BUFFER when `size` is too small.
BOOL WriteRecords(const std::vector<PrinterRecord>& printers, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    // This sum must match what is written below, or the texts would run past the buffer. Two
    // printers with only the names "A" and "Bcd" add 4 + 8 = 12 bytes of text to their fixed
    // parts.
    size_t bytes = printers.size() * (sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW));
    for (const PrinterRecord& p : printers)
        bytes += TextBytes(p.name) + TextBytes(p.driver) + TextBytes(p.comment) + TextBytes(p.location);
    *needed = DWORD(bytes);
    // `needed` is already set here, so a caller can ask with a null buffer first and call again
    // with one of that size.
    if (!buffer || size < bytes)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    auto* modes = reinterpret_cast<DEVMODEW*>(buffer + printers.size() * sizeof(PRINTER_INFO_2W));
    auto* texts = reinterpret_cast<WCHAR*>(buffer + printers.size() * (sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW)));
    // Copies a text with its terminator to the next free place and moves that place on. An empty
    // text gives a null pointer and takes no room, as TextBytes counts it.
    auto place = [&texts](const std::u16string& text) -> LPWSTR {
        if (text.empty())
            return nullptr;
        WCHAR* at = texts;
        std::memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        texts += text.size() + 1;
        return at;
    };
    for (size_t i = 0; i < printers.size(); ++i)
    {
        PRINTER_INFO_2W& r = records[i];
        // The members not set below then read as null or 0, whatever the caller's buffer held.
        std::memset(&r, 0, sizeof r);
        r.pPrinterName = place(printers[i].name);
        r.pDriverName = place(printers[i].driver);
        r.pComment = place(printers[i].comment);
        r.pLocation = place(printers[i].location);
        r.Attributes = PRINTER_ATTRIBUTE_LOCAL | (printers[i].isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
        r.Status = printers[i].status;
        modes[i] = DefaultDevMode(printers[i]);
        // This and the text pointers lead into the caller's own buffer: they hold as long as it
        // does, and a byte copy of the buffer would still point into the first one.
        r.pDevMode = &modes[i];
    }
    return TRUE;
}
} // namespace

BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size)
{
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = DefaultPrinterName();
    if (name.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counted in characters with the terminator, not in bytes: "Office" wants 7. `size` gets this
    // number on success as well as when the buffer is too small.
    const DWORD wanted = DWORD(name.size() + 1);
    if (!buffer || *size < wanted)
    {
        *size = wanted;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), wanted * sizeof(WCHAR));
    *size = wanted;
    return TRUE;
}

BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned)
{
    // Only this machine's printers can be listed, so naming a server or provider is refused.
    if (!needed || !returned || name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returned = 0;
    if (level != 2)
    {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<PrinterRecord> printers;
    // Either flag gives the whole list, as local printers and connections are not told apart.
    // PRINTER_ENUM_DEFAULT counts only when neither is set; with none of the three the list stays
    // empty.
    if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))
        printers = Printers();
    else if (flags & PRINTER_ENUM_DEFAULT)
        for (PrinterRecord& p : Printers())
            if (p.isDefault)
                printers.push_back(std::move(p));
    if (!WriteRecords(printers, buffer, size, needed))
        return FALSE;
    *returned = DWORD(printers.size());
    return TRUE;
}

BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void*)
{
    if (!printer || !name || !FindPrinter(name))
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // FindPrinter has released its own lock by now, so the two mutexes are never held together
    // here. The caller owns the handle until ClosePrinter.
    auto* handle = new PrinterHandle{name};
    std::lock_guard<std::mutex> guard(handlesLock);
    openHandles.insert(handle);
    *printer = handle;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer)
{
    std::lock_guard<std::mutex> guard(handlesLock);
    auto* handle = static_cast<PrinterHandle*>(printer);
    // Erasing comes first and decides: a handle closed twice, or never opened, is not in the set
    // and so is never deleted.
    if (!openHandles.erase(handle))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete handle;
    return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    const std::optional<std::u16string> name = HandleName(printer);
    if (!name || !needed)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 2)
    {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The printer may have gone since it was opened; the handle is then still valid, but the name
    // no longer finds a record.
    const std::optional<PrinterRecord> record = FindPrinter(*name);
    if (!record)
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    return WriteRecords({*record}, buffer, size, needed);
}

LONG DocumentPropertiesW(HWND, HANDLE printer, LPCWSTR, DEVMODEW* out, const DEVMODEW* in, DWORD mode)
{
    const std::optional<std::u16string> name = HandleName(printer);
    const std::optional<PrinterRecord> record = name ? FindPrinter(*name) : std::nullopt;
    if (!record)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // A mode of 0 only asks how large a buffer the settings need.
    if (mode == 0)
        return LONG(sizeof(DEVMODEW));
    // The order matters: defaults first, the caller's settings over them, then the dialog, which
    // so opens on what the caller passed in.
    DEVMODEW settings = DefaultDevMode(*record);
    if ((mode & DM_IN_BUFFER) && in)
        MergeDevMode(*record, settings, *in);
    LONG result = IDOK;
    if (mode & DM_IN_PROMPT)
        result = AskPageSetup(*record, settings);
    // A cancelled dialog leaves the caller's structure untouched. Since all work is done on a
    // local copy, `in` and `out` may be the same structure.
    if ((mode & DM_OUT_BUFFER) && out && result == IDOK)
        *out = settings;
    return result;
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW*)
{
    const std::optional<PrinterRecord> record = device ? FindPrinter(device) : std::nullopt;
    if (!record)
        return -1;
    // The three paper queries go through the same list in the same order, so entry i of codes,
    // names and sizes is the same paper. With a null output they only give the count, for the
    // caller to size its array.
    const int count = int(record->papers.size());
    switch (capability)
    {
    case DC_PAPERS:
        if (output)
            for (int i = 0; i < count; ++i)
                reinterpret_cast<WORD*>(output)[i] = WORD(record->papers[std::size_t(i)]);
        return count;
    case DC_PAPERNAMES:
        if (output)
            for (int i = 0; i < count; ++i)
            {
                const QString name = QPageSize(QPageSize::id(record->papers[std::size_t(i)])).name();
                WCHAR* at = output + i * kPaperNameLength;
                // Each name has a fixed slot of kPaperNameLength characters. Filling it with zeros
                // and copying at most one character less keeps even a cut name terminated.
                std::memset(at, 0, kPaperNameLength * sizeof(WCHAR));
                std::memcpy(at, name.utf16(), std::min<std::size_t>(name.size(), kPaperNameLength - 1) * sizeof(WCHAR));
            }
        return count;
    case DC_PAPERSIZE:
        if (output)
            for (int i = 0; i < count; ++i)
            {
                const QSizeF mm = QPageSize(QPageSize::id(record->papers[std::size_t(i)])).size(QPageSize::Millimeter);
                // In tenths of a millimetre, as in DefaultDevMode: A4 becomes {2100, 2970}.
                reinterpret_cast<POINT*>(output)[i] = POINT{qRound(mm.width() * 10), qRound(mm.height() * 10)};
            }
        return count;
    case DC_COPIES: return 9999;
    case DC_ORIENTATION: return 90;
    default: return -1;
    }
}

bool win::RunPrinterSetup()
{
    std::function<int()> setup;
    {
        // The hook is copied so that the lock is not held for as long as the setup program is
        // open.
        std::lock_guard<std::mutex> guard(printerOverrideLock);
        setup = printerSetup;
    }
    if (!setup)
        setup = [] { return win32::RunProgramAndWait({"system-config-printer"}); };
    // The program runs on a thread of its own; this one handles its windows' messages meanwhile.
    std::atomic<int> status{STILL_ACTIVE};
    // The thread writes to `status` and calls `setup`, both locals of this function, so it must be
    // joined before the function returns. STILL_ACTIVE in `status` means that it has not finished.
    std::thread waiter([&] { status = setup(); });
    while (status == int(STILL_ACTIVE))
    {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Looked at again because dispatching messages may have taken a while: a program that
        // ended meanwhile costs no further wait. While it runs, messages are picked up about every
        // 100 ms.
        if (status == int(STILL_ACTIVE))
            ::Sleep(100);
    }
    waiter.join();
    // Any status from 0 up counts as success, a program's nonzero exit code included; only a
    // negative one is a failure.
    return status >= 0;
}

namespace win::test
{
void SetPrinterSetup(std::function<int()> setup)
{
    std::lock_guard<std::mutex> guard(printerOverrideLock);
    printerSetup = std::move(setup);
}

void SetPageSetupAnswer(std::function<int(DEVMODEW&)> answer)
{
    std::lock_guard<std::mutex> guard(printerOverrideLock);
    pageSetupAnswer = std::move(answer);
}

// List and default change under one lock, so no reader sees the new list with the old default. The
// default is not looked up in the list: a name missing there marks no record as default, though
// GetDefaultPrinterW still returns it.
void SetPrinters(std::vector<TestPrinter> printers, std::u16string defaultPrinter)
{
    std::lock_guard<std::mutex> guard(printerOverrideLock);
    testPrinters = std::move(printers);
    testDefault = std::move(defaultPrinter);
}

void UseSystemPrinters()
{
    std::lock_guard<std::mutex> guard(printerOverrideLock);
    testPrinters.reset();
    testDefault.clear();
}
} // namespace win::test

// Only test printers can have this set; the print system's printers, the PDF file printer and
// unknown names give false.
bool win::PrinterTakesJpeg(const std::u16string& name)
{
    for (const PrinterRecord& p : Printers())
        if (p.name == name)
            return p.takesJpeg;
    return false;
}

// A test printer's value replaces the caller's `printSystems`, even when it is 0; -1 and unknown
// names hand the caller's value back.
int win::PrinterRasterCaps(const std::u16string& name, int printSystems)
{
    for (const PrinterRecord& p : Printers())
        if (p.name == name && p.rasterCaps >= 0)
            return p.rasterCaps;
    return printSystems;
}

bool win::IsKnownPrinter(const std::u16string& name)
{
    for (const PrinterRecord& p : Printers())
        if (p.name == name)
            return true;
    return false;
}
