// The printer list and the default printer: the two-call sizing, the texts
// placed after the records, the default printer alone, and the print
// system's own answer agreeing with itself.

#include "Platform/windows/Printers.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printers_test {

namespace
{
using win::test::TestPrinter;

class Printers : public ::testing::Test
{
protected:
    void TearDown() override { win::test::UseSystemPrinters(); }
    // The printers of `flags`, through the two calls a caller makes.
    static std::vector<std::pair<std::u16string, std::u16string>> List(DWORD flags, std::vector<BYTE>* keep = nullptr)
    {
        DWORD needed = 0, count = 7;
        EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count));
        EXPECT_EQ(count, 0u);
        std::vector<BYTE> buffer(needed + 16);
        if (needed > 0)
        {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
            DWORD shortNeeded = 0;
            EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, buffer.data(), needed - 1, &shortNeeded, &count));
            EXPECT_EQ(shortNeeded, needed);
        }
        EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count));
        std::vector<std::pair<std::u16string, std::u16string>> out;
        const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
        {
            // Every text lies inside the part of the buffer the call asked for.
            for (LPWSTR text : {records[i].pPrinterName, records[i].pDriverName})
                if (text)
                {
                    EXPECT_GE(reinterpret_cast<const BYTE*>(text), buffer.data() + count * sizeof(PRINTER_INFO_2W));
                    EXPECT_LE(reinterpret_cast<const BYTE*>(text + std::u16string(text).size() + 1),
                              buffer.data() + needed);
                }
            out.push_back({records[i].pPrinterName ? records[i].pPrinterName : u"<null>",
                           records[i].pDriverName ? records[i].pDriverName : u"<null>"});
        }
        if (keep)
            *keep = std::move(buffer);
        return out;
    }
};

TEST_F(Printers, listEveryPrinterWithItsDriverAndTheDefaultOneAlone)
{
    win::test::SetPrinters({{u"Office", u"HP LaserJet 4"}, {u"Lab photo", u""}, {u"Proofs", u"Epson Stylus"}},
                           u"Proofs");
    using Row = std::pair<std::u16string, std::u16string>;
    EXPECT_EQ(List(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS),
              (std::vector<Row>{{u"Office", u"HP LaserJet 4"}, {u"Lab photo", u"<null>"}, {u"Proofs", u"Epson Stylus"}}));
    EXPECT_EQ(List(PRINTER_ENUM_DEFAULT), (std::vector<Row>{{u"Proofs", u"Epson Stylus"}}));

    WCHAR name[8] = {};
    DWORD size = 3;
    EXPECT_FALSE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 7u) << "six characters and the terminator";
    EXPECT_TRUE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(std::u16string(name), u"Proofs");

    // No default printer.
    win::test::SetPrinters({{u"Office", u"HP"}}, u"");
    size = 8;
    EXPECT_FALSE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(List(PRINTER_ENUM_DEFAULT).empty());
}

TEST_F(Printers, refuseOtherLevelsAndServersByName)
{
    win::test::SetPrinters({{u"Office", u"HP"}}, u"Office");
    DWORD needed = 0, count = 0;
    BYTE buffer[512];
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, buffer, sizeof buffer, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    WCHAR server[] = u"\\\\printserver";
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, server, 2, buffer, sizeof buffer, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Printers, thePrintSystemsDefaultIsOneOfItsPrinters)
{
    win::test::UseSystemPrinters();
    const auto all = List(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
    const auto defaults = List(PRINTER_ENUM_DEFAULT);
    WCHAR name[1024] = {};
    DWORD size = 1024;
    if (GetDefaultPrinterW(name, &size))
    {
        ASSERT_EQ(defaults.size(), 1u);
        EXPECT_EQ(defaults[0].first, std::u16string(name));
        bool listed = false;
        for (const auto& printer : all)
            listed = listed || printer.first == name;
        EXPECT_TRUE(listed);
    }
    else
    {
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_TRUE(defaults.empty());
    }
}
} // namespace

} // namespace printers_test

namespace printers_test {
// A printer's handle, its record with status and settings, the settings
// merged and put right, the papers it has, and the set-up program run
// while the window messages keep coming.
TEST_F(Printers, openAPrinterAndAskItsStatusSettingsAndPapers)
{
    win::test::SetPrinters({{u"Office", u"HP LaserJet 4", PRINTER_STATUS_OFFLINE, {DMPAPER_LETTER, DMPAPER_A5}, DMPAPER_A5},
                            {u"Photo", u"", 0, {}, 0}},
                           u"Office");
    HANDLE handle = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"office", &handle, nullptr)) << "names are exact";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    ASSERT_TRUE(OpenPrinterW(u"Office", &handle, nullptr));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(handle, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(handle, 2, buffer.data(), needed, &needed));
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(record->pPrinterName), u"Office");
    EXPECT_EQ(record->Status, DWORD(PRINTER_STATUS_OFFLINE));
    ASSERT_NE(record->pDevMode, nullptr);
    const auto* defaults = static_cast<const DEVMODEW*>(record->pDevMode);
    EXPECT_EQ(defaults->dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(defaults->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(defaults->dmCopies, 1);
    EXPECT_EQ(std::u16string(defaults->dmDeviceName), u"Office");

    // Merged over the defaults: a paper it has not and copies out of range are put right.
    DEVMODEW in = *defaults, out{};
    in.dmPaperSize = DMPAPER_A3;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmCopies = 20000;
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmCopies, 9999);
    // The page-setup dialog's answer, and its cancel.
    win::test::SetPageSetupAnswer([](DEVMODEW& mode) {
        mode.dmPaperSize = DMPAPER_LETTER;
        return IDOK;
    });
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &out, &in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_LETTER);
    win::test::SetPageSetupAnswer([](DEVMODEW&) { return IDCANCEL; });
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &out, &in, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_LETTER) << "a cancelled dialog writes nothing";
    win::test::SetPageSetupAnswer(nullptr);
    EXPECT_TRUE(ClosePrinter(handle));
    EXPECT_FALSE(ClosePrinter(handle)) << "closed once";

    // The papers, their names and sizes; a printer that names none has the file printer's.
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, nullptr, nullptr), 2);
    WORD codes[2] = {};
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes), nullptr), 2);
    EXPECT_EQ(codes[0], WORD(DMPAPER_LETTER));
    EXPECT_EQ(codes[1], WORD(DMPAPER_A5));
    WCHAR names[2 * kPaperNameLength] = {};
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERNAMES, names, nullptr), 2);
    EXPECT_EQ(std::u16string(names + kPaperNameLength), u"A5");
    POINT sizes[2] = {};
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes), nullptr), 2);
    EXPECT_EQ(sizes[1].x, 1480);
    EXPECT_EQ(sizes[1].y, 2100);
    EXPECT_GE(DeviceCapabilitiesW(u"Photo", nullptr, DC_PAPERS, nullptr, nullptr), 8);
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_PAPERS, nullptr, nullptr), -1);

    // The set-up program's stand-in adds a printer; the list has it afterwards.
    win::test::SetPrinters({}, u"");
    win::test::SetPrinterSetup([] {
        win::test::SetPrinters({{u"Added", u""}}, u"Added");
        return 0;
    });
    EXPECT_TRUE(win::RunPrinterSetup());
    EXPECT_TRUE(OpenPrinterW(u"Added", &handle, nullptr));
    ClosePrinter(handle);
    win::test::SetPrinterSetup([] { return -1; });
    EXPECT_FALSE(win::RunPrinterSetup()) << "a program that did not start";
    win::test::SetPrinterSetup(nullptr);
}
} // namespace printers_test
