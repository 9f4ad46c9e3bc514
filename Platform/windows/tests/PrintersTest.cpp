// The printer list and the default printer: the two-call sizing, the texts
// placed after the records, the default printer alone, and the print
// system's own answer agreeing with itself.

#include "Platform/windows/Printers.h"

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
