// The printers from Qt's printer list; tests install their own.

#include "Platform/windows/Printers.h"

#include "GdiObjects.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/TestHarness.h"

#include <QPrinterInfo>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct PrinterRecord
{
    std::u16string name;
    std::u16string driver;
    std::u16string comment;
    std::u16string location;
    bool isDefault = false;
};

std::mutex printerOverrideLock;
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
        std::lock_guard<std::mutex> guard(printerOverrideLock);
        if (testPrinters)
        {
            for (const win::test::TestPrinter& p : *testPrinters)
                out.push_back({p.name, p.driver, {}, {}, !testDefault.empty() && p.name == testDefault});
            return out;
        }
    }
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        out.push_back({FromQt(info.printerName()), FromQt(info.makeAndModel()), FromQt(info.description()),
                       FromQt(info.location()), info.isDefault()});
    // After the print system's printers, the one that writes PDF files.
    out.push_back({win::kFilePrinterName, {}, {}, {}, false});
    return out;
}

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
    if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))
        printers = Printers();
    else if (flags & PRINTER_ENUM_DEFAULT)
        for (PrinterRecord& p : Printers())
            if (p.isDefault)
                printers.push_back(std::move(p));
    size_t bytes = printers.size() * sizeof(PRINTER_INFO_2W);
    for (const PrinterRecord& p : printers)
        bytes += TextBytes(p.name) + TextBytes(p.driver) + TextBytes(p.comment) + TextBytes(p.location);
    *needed = DWORD(bytes);
    if (!buffer || size < bytes)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    auto* texts = reinterpret_cast<WCHAR*>(buffer + printers.size() * sizeof(PRINTER_INFO_2W));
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
        std::memset(&r, 0, sizeof r);
        r.pPrinterName = place(printers[i].name);
        r.pDriverName = place(printers[i].driver);
        r.pComment = place(printers[i].comment);
        r.pLocation = place(printers[i].location);
        r.Attributes = PRINTER_ATTRIBUTE_LOCAL | (printers[i].isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    }
    *returned = DWORD(printers.size());
    return TRUE;
}

namespace win::test
{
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

bool win::IsKnownPrinter(const std::u16string& name)
{
    for (const PrinterRecord& p : Printers())
        if (p.name == name)
            return true;
    return false;
}
