/*
 * Checks how print settings pass between records in memory and the registry: full-page and
 * contact-sheet records, custom paper sizes, the current print format and the dialog's placement.
 * The tests share a fixture that points the registry at a temporary folder and loads the language
 * library before each test. Values go in either through the product's write functions or as raw
 * values put there by helpers, and come back either through the product's read functions or as raw
 * bytes. The raw paths let a test pin the stored type and feed in values the product would not
 * write itself. Each read through the fixture fills a fresh record, so a field that nothing stored
 * has touched shows its default.
 */
#include "Products/Lumio/print/PrintSettings.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace print_settings_test
{
// Root of everything the tests store. The full-page record and the presets lie in keys below it,
// while CurPrintFormat and the dialog's placement are read from this key itself.
const std::u16string kSettingsKey = u"Software\\Vor Systems\\Lumio\\120\\PrintOptions";

// The three overloads turn UTF-16 into UTF-8, so that expectations compare with plain literals and
// failures print readable text. The pointer overload needs a terminated, non-null string, because
// the view it builds looks for the terminator.
std::string N(const std::u16string& text) { return win32::Utf16ToUtf8(text); }
std::string N(const CString& text) { return win32::Utf16ToUtf8(std::u16string_view(text.GetString())); }
std::string N(const WCHAR* text) { return win32::Utf16ToUtf8(std::u16string_view(text)); }

// Gives each test its own registry folder, and offers raw access to stored values beside the
// product's own readers. The tests take absence of a value to mean that they have not written it,
// so they depend on this isolation.
class PrintSettingsStore : public ::testing::Test
{
protected:
    // The registry variable is set before the hives are closed, so that hives opened afterwards
    // belong to this test's folder. The resource module is loaded and made the default before any
    // record is built, because the records take their font from it.
    void SetUp() override
    {
        win::test::InitGui();
        folder = lumiotest::MakeTempFolder("print-settings");
        // A fatal assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_FALSE(folder.empty());
        ::setenv("LUMIO_REGISTRY_DIR", folder.c_str(), 1);
        win32::CloseRegistryHives();
        resources = win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/Lumio12.lrs");
        ASSERT_NE(resources, nullptr);
        // The records' default font comes from the language library.
        win::SetDefaultResourceModule(resources);
        UseLanguageLibraryStrings();
    }
    // Closes the hives first, while their folder still exists, and only then drops the variable
    // and deletes the folder.
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        lumiotest::RemoveFolder(folder);
    }
    // Joins a path below the settings root: Key(u"FullPage") is the root, a backslash and
    // FullPage.
    std::u16string Key(const std::u16string& below) const { return kSettingsKey + u"\\" + below; }
    // The stored value as the registry holds it.
    struct Stored
    {
        // Stays false when either the key or the value is missing. A value that exists with no
        // bytes is still found, which separates it from an absent one.
        bool found = false;
        DWORD type = 0;
        std::string bytes;
        // The final c_str() cuts the text at its first terminator, which the registry counts among
        // the stored bytes. "Before" is stored as 14 bytes, which make 7 units, and 6 remain after
        // the cut.
        std::u16string Text() const
        {
            return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2).c_str();
        }
        DWORD Dword() const
        {
            DWORD value = 0;
            // Copies at most four bytes, so a shorter value leaves the remaining bytes zero and a
            // longer one cannot overrun the variable.
            std::memcpy(&value, bytes.data(), std::min<std::size_t>(4, bytes.size()));
            return value;
        }
    };
    // Opens the key for reading only, which never creates it, so asking for a value that should be
    // absent leaves the store as it was.
    Stored Read(const std::u16string& keyPath, const char16_t* name)
    {
        Stored stored;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return stored;
        DWORD size = 0;
        // The first query passes no buffer and only learns the type and size; the second fills a
        // buffer of exactly that size.
        if (RegQueryValueExW(key, name, nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS)
        {
            stored.bytes.resize(size);
            RegQueryValueExW(key, name, nullptr, &stored.type, reinterpret_cast<BYTE*>(stored.bytes.data()), &size);
            stored.found = true;
        }
        RegCloseKey(key);
        return stored;
    }
    // This helper and the two below write one value through a temporary key object that lasts
    // until the end of the statement. They bypass the record writers, so a test can store a wrong
    // type or an out-of-range number.
    void PutDword(const std::u16string& keyPath, const char16_t* name, DWORD value)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetDWORD(name, value);
    }
    void PutText(const std::u16string& keyPath, const char16_t* name, const std::u16string& text)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetString(name, text.c_str());
    }
    // Stores the object's own bytes, so T must be a plain structure without pointers or owned
    // memory, such as SIZE.
    template <class T> void PutBinary(const std::u16string& keyPath, const char16_t* name, const T& value)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetBinary(name, &value, sizeof value);
    }
    // Reads into a newly made record, so values left over from an earlier read cannot hide a field
    // that was not read.
    FullPagePrintSettings ReadFullPage()
    {
        FullPagePrintSettings record;
        ReadFullPageSettings(CSettingsKey(HKEY_CURRENT_USER, Key(u"FullPage").c_str()), record);
        return record;
    }
    // The flag tells the reader whether the preset is for sheets written to files, which changes
    // the fallbacks for missing lengths.
    ContactSheetSettings ReadPreset(const std::u16string& path, bool files)
    {
        ContactSheetSettings record;
        ReadContactSheetSettings(CSettingsKey(HKEY_CURRENT_USER, path.c_str()), record, files);
        return record;
    }

    std::string folder;
    HINSTANCE resources = nullptr;
};

TEST_F(PrintSettingsStore, startsFromTheDefaultsOfEachRecordWithTheFontOfItsText)
{
    const FullPagePrintSettings page = ReadFullPage(); // nothing stored: the defaults stand
    const ContactSheetSettings sheet = ReadPreset(Key(u"Presets\\PrintContactSheet\\Default"), false);
    // A generic lambda, because the two records are separate types that use the same member names.
    // The grid counts are checked outside it, since their names differ between the records.
    const auto shared = [](const auto* r) {
        EXPECT_FLOAT_EQ(r->MarginLeft, 1.0f);
        EXPECT_FLOAT_EQ(r->MarginBottom, 1.0f);
        EXPECT_EQ(r->netDPI, 0);
        EXPECT_EQ(r->fMaintainAspect, 1);
        EXPECT_FLOAT_EQ(r->gamma, 1.2f);
        EXPECT_FLOAT_EQ(r->xSize, 6.0f);
        EXPECT_EQ(r->fInches, 1);
        EXPECT_EQ(r->HeaderNumLines, 1);
        EXPECT_EQ(r->bCaptionNumLines, 0);
        EXPECT_EQ(r->capAlign, 1);
        EXPECT_EQ(r->nFilter, -1);
        EXPECT_EQ(r->bUseExifPrinting, 0);
        for (const LOGFONTW* font : {&r->fntCaption, &r->fntHeader, &r->fntFooter})
        {
            EXPECT_EQ(N(font->lfFaceName), "Times New Roman") << "text 13302";
            EXPECT_EQ(font->lfHeight, 12) << "points";
            EXPECT_EQ(font->lfWeight, FW_NORMAL);
            EXPECT_EQ(font->lfQuality, ANTIALIASED_QUALITY);
            // The high four bits of this byte hold the font family and the low ones the pitch, so
            // the mask compares the family alone.
            EXPECT_EQ(font->lfPitchAndFamily & 0xF0, FF_ROMAN);
        }
    };
    shared(&page);
    shared(&sheet);
    EXPECT_EQ(page.nThumbsCols, 5);
    EXPECT_EQ(page.nThumbRows, 5);
    EXPECT_EQ(sheet.iThumbColumns, 5);
    EXPECT_EQ(sheet.iThumbRows, 5);
    EXPECT_EQ(page.nPosition, 1);
    EXPECT_EQ(page.nSize, 6);
    EXPECT_FLOAT_EQ(page.xThumbSpacing, 0.1f);
    EXPECT_EQ(page.iLastUsedFormat, -1);
    EXPECT_EQ(page.iLastUsedLayout, -1);
    EXPECT_FLOAT_EQ(sheet.xThumbSpacing, 0.5f);
    EXPECT_FLOAT_EQ(sheet.yFrameThickness, 0.25f);
    EXPECT_EQ(sheet.fUseFrameSolidColor, 1);
    EXPECT_EQ(sheet.fUseBkgndSolidColor, 1);
    // A COLORREF holds red in its lowest byte: 0xFFD7D7 has blue at FF and green and red at D7, so
    // it is a light blue.
    EXPECT_EQ(sheet.clrFrame, COLORREF(0xFFD7D7));
    EXPECT_EQ(sheet.clrDropShadow, COLORREF(0xBBBBBB));
    EXPECT_EQ(sheet.clrColorMatte, COLORREF(0xFFAEAE));
    EXPECT_EQ(sheet.clrEdgeFade, COLORREF(0xCACAFF));
    EXPECT_EQ(sheet.clrBKGND, COLORREF(0xFFFFFF));
    EXPECT_EQ(sheet.siOutputPage.cx, 1000);
    EXPECT_EQ(sheet.siOutputPage.cy, 1000);
    EXPECT_EQ(sheet.dwFormatID, DWORD(0x47504A));
}

// Every value comes back as it was written, stored in its own type: decimals
// as "%.8f" texts, flags and counts as DWORDs, fonts, colours and sizes as
// their bytes; device settings always keep one copy.
TEST_F(PrintSettingsStore, writesEachValueInItsTypeAndReadsTheRecordBack)
{
    // Many of the values differ from the defaults pinned by the first test, such as 300 against 0
    // for netDPI and 8 against 1 for nPosition. A field that is not written or not read therefore
    // shows up in the comparison.
    FullPagePrintSettings page;
    page.MarginLeft = 1.5f;
    page.MarginTop = 0.25f;
    page.netDPI = 300;
    page.nPosition = 8;
    page.nSize = 7;
    page.nThumbsCols = -3;
    page.fUseCaption = 1;
    page.fntHeader.lfHeight = 18;
    page.hdrAlign = 2;
    page.LastPrinter = u"Office printer";
    page.strHdrText = u"<File:Name> \u00e9t\u00e9";
    page.clrCaption = 0x123456;
    page.fIsAutoRotate = 1;
    page.CustomFormats = u"4.000000 6.000000";
    page.nFilter = 3;
    page.iLastUsedLayout = 12;
    DEVMODEW device{};
    device.dmSize = sizeof device;
    device.dmCopies = 7;
    device.dmOrientation = DMORIENT_LANDSCAPE;
    // Takes the bytes from the structure's start to one past its end. dmSize equals that length
    // and dmDriverExtra is zero, so the block is as long as it claims and is accepted when read
    // back.
    page.LastDevMode.bytes.assign(reinterpret_cast<const BYTE*>(&device), reinterpret_cast<const BYTE*>(&device + 1));
    {
        CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
        WriteFullPageSettings(key, page);
    }
    const std::u16string full = Key(u"FullPage");
    EXPECT_EQ(Read(full, u"MarginLeft").type, DWORD(REG_SZ));
    EXPECT_EQ(N(Read(full, u"MarginLeft").Text()), "1.50000000");
    EXPECT_EQ(N(Read(full, u"gamma").Text()), "1.20000005") << "a float's value, eight places";
    EXPECT_EQ(Read(full, u"netDPI").type, DWORD(REG_DWORD));
    // A negative count is stored sign-extended to 32 bits, as 0xFFFFFFFD, and not as its low 16
    // bits alone.
    EXPECT_EQ(Read(full, u"nThumbsCols").Dword(), DWORD(-3));
    EXPECT_EQ(Read(full, u"fntHeader").type, DWORD(REG_BINARY));
    // A LOGFONTW is five 4-byte numbers, eight single bytes and a face name of 32 two-byte units:
    // 20 + 8 + 64 = 92.
    EXPECT_EQ(Read(full, u"fntHeader").bytes.size(), 92u);
    EXPECT_EQ(Read(full, u"clrCaption").bytes.size(), 4u);
    const Stored devMode = Read(full, u"LastDevMode");
    // Must be fatal, because the copy below reads a full DEVMODEW from these bytes.
    ASSERT_EQ(devMode.bytes.size(), sizeof(DEVMODEW));
    DEVMODEW storedDevice{};
    std::memcpy(&storedDevice, devMode.bytes.data(), sizeof storedDevice);
    EXPECT_EQ(storedDevice.dmCopies, 1) << "the stored copy has one copy";
    EXPECT_EQ(storedDevice.dmOrientation, DMORIENT_LANDSCAPE);

    const FullPagePrintSettings back = ReadFullPage();
    EXPECT_FLOAT_EQ(back.MarginLeft, 1.5f);
    EXPECT_FLOAT_EQ(back.MarginTop, 0.25f);
    EXPECT_EQ(back.netDPI, 300);
    EXPECT_EQ(back.nPosition, 8);
    EXPECT_EQ(back.nSize, 7);
    EXPECT_EQ(back.nThumbsCols, -3);
    EXPECT_EQ(back.fUseCaption, 1);
    EXPECT_EQ(back.fntHeader.lfHeight, 18);
    EXPECT_EQ(N(back.fntHeader.lfFaceName), "Times New Roman");
    EXPECT_EQ(back.hdrAlign, 2);
    EXPECT_EQ(N(back.LastPrinter), "Office printer");
    EXPECT_EQ(N(back.strHdrText), N(page.strHdrText));
    EXPECT_EQ(back.clrCaption, COLORREF(0x123456));
    EXPECT_EQ(back.fIsAutoRotate, 1);
    EXPECT_EQ(N(back.CustomFormats), "4.000000 6.000000");
    EXPECT_EQ(back.nFilter, 3);
    EXPECT_EQ(back.iLastUsedLayout, 12);
    EXPECT_EQ(back.LastDevMode.size(), sizeof(DEVMODEW));

    // A contact-sheet preset: its own names for the grid, the values only
    // it has, and texts written only when set.
    ContactSheetSettings sheet;
    sheet.iThumbColumns = 8;
    sheet.iThumbRows = 2;
    sheet.fUseFrame = 1;
    sheet.fUseDropShadow = 1;
    sheet.siThumbFrame = SIZE{120, 90};
    sheet.clrFrame = 0x00FF00;
    sheet.siOutputPage = SIZE{1600, 1200};
    // The letters lie lowest byte first: 0x50 is P, 0x4E is N and 0x47 is G.
    sheet.dwFormatID = 0x474E50; // "PNG"
    sheet.fImageMap = 1;
    sheet.strPresetName = u"Holiday";
    const std::u16string preset = Key(u"Presets\\PrintContactSheet\\Holiday");
    {
        CSettingsKey key(HKEY_CURRENT_USER, preset.c_str());
        WriteContactSheetSettings(key, sheet);
    }
    EXPECT_EQ(Read(preset, u"iThumbColumns").Dword(), 8u);
    // The contact sheet stores its column count as iThumbColumns, so the full-page name must not
    // appear in a preset.
    EXPECT_FALSE(Read(preset, u"nThumbsCols").found);
    EXPECT_EQ(Read(preset, u"siThumbFrame").bytes.size(), 8u);
    EXPECT_EQ(Read(preset, u"dwFormatID").Dword(), 0x474E50u);
    EXPECT_EQ(N(Read(preset, u"strPresetName").Text()), "Holiday");
    for (const char16_t* unset : {u"strFrameImageFN", u"strBkgndImageFN", u"strLastOutputFilePath",
                                  u"strLastOutputImageMap"})
        EXPECT_FALSE(Read(preset, unset).found) << N(unset) << ": written only when set";
    const ContactSheetSettings sheetBack = ReadPreset(preset, false);
    EXPECT_EQ(sheetBack.iThumbColumns, 8);
    EXPECT_EQ(sheetBack.iThumbRows, 2);
    EXPECT_EQ(sheetBack.fUseFrame, 1);
    EXPECT_EQ(sheetBack.fUseDropShadow, 1);
    EXPECT_EQ(sheetBack.siThumbFrame.cx, 120);
    EXPECT_EQ(sheetBack.siThumbFrame.cy, 90);
    EXPECT_EQ(sheetBack.clrFrame, COLORREF(0x00FF00));
    EXPECT_EQ(sheetBack.siOutputPage.cx, 1600);
    EXPECT_EQ(sheetBack.dwFormatID, DWORD(0x474E50));
    EXPECT_EQ(sheetBack.fImageMap, 1);
    EXPECT_EQ(N(sheetBack.strPresetName), "Holiday");
}

// What the fields hold of stored values: their width, their range, and a
// value of the wrong type or an empty one leaving the field alone.
TEST_F(PrintSettingsStore, readsEachValueAtItsWidthAndReplacesValuesOutOfRange)
{
    const std::u16string full = Key(u"FullPage");
    const std::u16string preset = Key(u"Presets\\PrintContactSheet\\Default");
    // The cases show that a value is narrowed before its range is checked. For netDPI, 0x10000 +
    // 72 is far above the limit of 600, yet reads as 72 because only the low 16 bits count, while
    // 601 becomes 0. For nFilter, 0x00020002 reads as 2 and 6 is still accepted, but 7 and -2 give
    // -1. The values 0x105 and 0x201 read as their low bytes, 5 and 1.
    const struct
    {
        const char16_t* name;
        DWORD stored;
        int fullPage;  // what the full-page record reads
        int sheet;     // what the contact-sheet record reads (same name)
    } cases[] = {
        {u"netDPI", 601, 0, 0},          {u"netDPI", 600, 600, 600},       {u"netDPI", DWORD(-1), 0, 0},
        {u"netDPI", 0x10000 + 72, 72, 72}, {u"nFilter", 7, -1, -1},        {u"nFilter", DWORD(-2), -1, -1},
        {u"nFilter", 6, 6, 6},           {u"nFilter", 0x0001FFFF, -1, -1}, {u"nFilter", 0x00020002, 2, 2},
        {u"nPosition", 0x105, 5, 5},     {u"fUseCaption", 0x201, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(N(c.name) + " " + std::to_string(c.stored));
        // The same number goes to both keys, since both records store these fields under the same
        // names. Each case overwrites the one before it, and fields set by earlier cases stay
        // stored.
        PutDword(full, c.name, c.stored);
        PutDword(preset, c.name, c.stored);
        const FullPagePrintSettings page = ReadFullPage();
        const ContactSheetSettings sheet = ReadPreset(preset, false);
        // Picks the member by its stored name. The returns must agree on one type, hence the casts
        // to int. A name without a branch of its own falls through to fUseCaption, so a new kind
        // of case needs a new branch.
        const auto field = [&](const auto& r) {
            // Made a string object because comparing two character pointers would compare
            // addresses and not the text.
            const std::u16string name = c.name;
            if (name == u"netDPI")
                return int(r.netDPI);
            if (name == u"nFilter")
                return r.nFilter;
            if (name == u"nPosition")
                return int(r.nPosition);
            return int(r.fUseCaption);
        };
        EXPECT_EQ(field(page), c.fullPage);
        EXPECT_EQ(field(sheet), c.sheet);
    }
    // The 16-bit grid counts: sign-extended from the low 16 bits.
    PutDword(full, u"nThumbRows", 0x1FFFE);
    // Of 0x1FFFE the low 16 bits are 0xFFFE, which is -2 as a signed number. The negative count is
    // read as it stands and not replaced by the default.
    EXPECT_EQ(ReadFullPage().nThumbRows, -2);

    // Wrong types and values without bytes: the field keeps its value.
    PutText(full, u"nThumbsCols", u"9");
    CSettingsKey(HKEY_CURRENT_USER, full.c_str()).SetBinary(u"fntCaption", "", 0);
    const FullPagePrintSettings kept = ReadFullPage();
    // The text "9" is not converted to a number: its type is wrong for a count, so the default of
    // 5 remains.
    EXPECT_EQ(kept.nThumbsCols, 5);
    EXPECT_EQ(N(kept.fntCaption.lfFaceName), "Times New Roman");
    // A decimal that is no number, or an empty text (its terminator is a
    // byte read), reads as the run time reads it: 0.
    PutText(full, u"MarginRight", u"");
    EXPECT_FLOAT_EQ(ReadFullPage().MarginRight, 0.0f);
    PutText(full, u"MarginTop", u"wide");
    PutText(full, u"xSize", u" 4.5in");
    EXPECT_FLOAT_EQ(ReadFullPage().MarginTop, 0.0f);
    // Leading space is skipped and parsing stops at the first character that cannot belong to the
    // number, so " 4.5in" gives 4.5.
    EXPECT_FLOAT_EQ(ReadFullPage().xSize, 4.5f);

    // An output page side outside 1..3000 is 1000.
    PutBinary(preset, u"siOutputPage", SIZE{0, 5000});
    EXPECT_EQ(ReadPreset(preset, false).siOutputPage.cx, 1000);
    EXPECT_EQ(ReadPreset(preset, false).siOutputPage.cy, 1000);
    // Both ends of the permitted range, 3000 and 1, are kept as stored.
    PutBinary(preset, u"siOutputPage", SIZE{3000, 1});
    EXPECT_EQ(ReadPreset(preset, false).siOutputPage.cx, 3000);
    EXPECT_EQ(ReadPreset(preset, false).siOutputPage.cy, 1);
}

TEST_F(PrintSettingsStore, leavesTheStoredTextWhenANewOneIsTooLongAndReadsThePrinterNameUpTo260)
{
    FullPagePrintSettings page;
    page.strHdrText = u"Before";
    CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
    WriteFullPageSettings(key, page);
    // The two lengths sit on either side of the limit. The header's 2048 characters are refused,
    // so the value from the first write survives; the footer's 2047 make 2048 units with the
    // terminator and are written.
    page.strHdrText = CString(std::u16string(2048, u'h').c_str());
    page.strFtrText = CString(std::u16string(2047, u'f').c_str());
    WriteFullPageSettings(key, page);
    EXPECT_EQ(N(Read(Key(u"FullPage"), u"strHdrText").Text()), "Before") << "2048 characters are not written";
    EXPECT_EQ(ReadFullPage().strFtrText.GetLength(), 2047);

    PutText(Key(u"FullPage"), u"LastPrinter", std::u16string(260, u'p'));
    EXPECT_EQ(ReadFullPage().LastPrinter.GetLength(), 260);
    PutText(Key(u"FullPage"), u"LastPrinter", std::u16string(261, u'p'));
    // The record is new, so an empty name means that nothing was read, not even the first 260
    // characters.
    EXPECT_TRUE(ReadFullPage().LastPrinter.IsEmpty()) << "a longer name does not fit and is not read";
}

TEST_F(PrintSettingsStore, aPresetOfFileSheetsFallsBackToPixelValuesWhereAPrintedOneKeepsItsDefaults)
{
    // Both passes store the same single value under different preset kinds, so the differences in
    // the lengths come from the flag and the path alone.
    for (const bool files : {false, true})
    {
        SCOPED_TRACE(files ? "written to files" : "printed");
        const std::u16string path = Key(files ? u"Presets\\OutputContactSheet\\Default" : u"Presets\\PrintContactSheet\\Default");
        PutDword(path, u"iThumbColumns", 4); // the preset exists, its lengths are missing
        const ContactSheetSettings sheet = ReadPreset(path, files);
        EXPECT_FLOAT_EQ(sheet.MarginLeft, files ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(sheet.MarginBottom, files ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(sheet.xThumbSpacing, files ? 30.0f : 0.5f);
        EXPECT_FLOAT_EQ(sheet.yFrameThickness, files ? 1.0f : 0.25f);
        EXPECT_EQ(sheet.iThumbColumns, 4);
    }
    // Stored values win over the fallbacks.
    PutText(Key(u"Presets\\OutputContactSheet\\Default"), u"MarginLeft", u"12.00000000");
    // The file-sheet fallback for this margin is 0, so 12 can only have come from the stored text.
    EXPECT_FLOAT_EQ(ReadPreset(Key(u"Presets\\OutputContactSheet\\Default"), true).MarginLeft, 12.0f);
}

TEST_F(PrintSettingsStore, choosesThePresetKeyByLaunchKindAndName)
{
    ContactSheetSettings named;
    named.strPresetName = u"Proofs";
    const ContactSheetSettings unnamed;
    const std::u16string k = kSettingsKey;
    // The launch kind picks the branch: 0 and 2 lead to PrintContactSheet, 3 to
    // OutputContactSheet. Loading uses the record's name, or Default when it has none. Saving as
    // default goes to Default even for a named record, so "Proofs" loads from its own key but is
    // saved to Default in the second case.
    const struct
    {
        int launchKind;
        const ContactSheetSettings* record;
        bool asDefault;
        std::u16string load, save;
    } cases[] = {
        {0, &named, false, k + u"\\Presets\\PrintContactSheet\\Proofs", k + u"\\Presets\\PrintContactSheet\\Proofs"},
        {2, &named, true, k + u"\\Presets\\PrintContactSheet\\Proofs", k + u"\\Presets\\PrintContactSheet\\Default"},
        {3, &named, false, k + u"\\Presets\\OutputContactSheet\\Proofs", k + u"\\Presets\\OutputContactSheet\\Proofs"},
        {3, &unnamed, true, k + u"\\Presets\\OutputContactSheet\\Default", k + u"\\Presets\\OutputContactSheet\\Default"},
        {2, &unnamed, false, k + u"\\Presets\\PrintContactSheet\\Default", u""}, // no name: nothing written
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.launchKind);
        // Loading takes no asDefault argument: the flag affects only where a preset is saved.
        EXPECT_EQ(N(ContactSheetPresetToLoad(k, c.launchKind, *c.record)), N(c.load));
        EXPECT_EQ(N(ContactSheetPresetToSave(k, c.launchKind, *c.record, c.asDefault)), N(c.save));
    }
}

TEST_F(PrintSettingsStore, readsCustomFormatsAndTheLastFormatAsTheyAreChecked)
{
    // The second entry is dropped because one of its sides is zero; the valid entry before it is
    // kept.
    const auto sizes = ParseCustomFormats(u"4.000000 6.000000|0 5");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_DOUBLE_EQ(sizes[0].first, 4.0);
    EXPECT_DOUBLE_EQ(sizes[0].second, 6.0);
    EXPECT_TRUE(ParseCustomFormats(u"").empty());
    // Three ways for an entry to fail: a single number, text that is no number, and a zero side.
    EXPECT_TRUE(ParseCustomFormats(u"5|x y|3 0").empty());
    // Empty entries between separators are skipped, so these four pieces give two sizes.
    EXPECT_EQ(ParseCustomFormats(u"|2.5 3.5||8 10").size(), 2u);
    EXPECT_EQ(N(FormatCustomFormats({{4, 6}, {2.5, 3.5}})), "4.000000 6.000000|2.500000 3.500000");
    EXPECT_EQ(FormatCustomFormats({}), u"");

    // Closing the dialog writes "CustomFormats" alone.
    FullPagePrintSettings page;
    page.CustomFormats = FormatCustomFormats({{4, 6}}).c_str();
    {
        CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
        WriteCustomFormats(key, page);
    }
    EXPECT_EQ(N(Read(Key(u"FullPage"), u"CustomFormats").Text()), "4.000000 6.000000");
    // The record also holds a margin, so its absence from the store shows that only the one value
    // was written.
    EXPECT_FALSE(Read(Key(u"FullPage"), u"MarginLeft").found);

    const struct
    {
        // Only 1, 2 and 4 are read as stored. The case of 3 giving 1 shows that the check is not a
        // plain range from 1 to 4.
        DWORD stored;
        int read;
    } formats[] = {{1, 1}, {2, 2}, {3, 1}, {4, 4}, {0, 1}, {5, 1}};
    for (const auto& f : formats)
    {
        PutDword(kSettingsKey, u"CurPrintFormat", f.stored);
        EXPECT_EQ(ReadCurrentPrintFormat(CSettingsKey(HKEY_CURRENT_USER, kSettingsKey.c_str())), f.read) << f.stored;
    }
}

TEST_F(PrintSettingsStore, placesTheDialogOnTheScreenAtLeastAtItsMinimumSize)
{
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The expected widths below start from 768, so the test needs a work area at least that wide.
    ASSERT_GE(work.right - work.left, 768) << "the test screen holds the dialog";
    const auto placed = [&] { return ReadPrintWindowPlacement(CSettingsKey(HKEY_CURRENT_USER, kSettingsKey.c_str())); };
    const PrintWindowPlacement none = placed();
    EXPECT_EQ(none.rect.left, work.left) << "nothing stored: the work area";
    EXPECT_EQ(none.rect.right, work.right);
    EXPECT_TRUE(none.maximized);

    // A rectangle that fails a check is replaced as a whole by the minimum size at the origin; its
    // good sides are not kept. The size cases miss by one unit, 767 against 768 and 560 against
    // 561. The last case is 770 by 563 and comes back unchanged.
    const struct
    {
        const char* what;
        RECT stored, placed;
    } cases[] = {
        {"off the screen to the right", {5000, 10, 5900, 700}, {0, 0, 768, 561}},
        {"left of the screen", {-20, 10, 800, 600}, {0, 0, 768, 561}},
        {"above the screen", {10, -1, 800, 600}, {0, 0, 768, 561}},
        {"too narrow", {0, 0, 767, 600}, {0, 0, 768, 561}},
        {"too low", {0, 0, 780, 560}, {0, 0, 768, 561}},
        {"on the screen", {1, 2, 771, 565}, {1, 2, 771, 565}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PrintWindowPlacement stored;
        stored.rect = c.stored;
        // Differs from the maximized state returned when nothing is stored, so the check at the
        // end of the loop shows that the flag was read.
        stored.maximized = FALSE;
        {
            CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey.c_str());
            WritePrintWindowPlacement(key, stored);
        }
        const PrintWindowPlacement p = placed();
        EXPECT_EQ(p.rect.left, c.placed.left);
        EXPECT_EQ(p.rect.top, c.placed.top);
        // The expected size is limited to that of the work area, so the test also holds on a small
        // screen: with a work area 540 high, a 561 high dialog at the top is expected to end at
        // 540.
        EXPECT_EQ(p.rect.right, std::min(c.placed.right, c.placed.left + (work.right - work.left)));
        EXPECT_EQ(p.rect.bottom, std::min(c.placed.bottom, c.placed.top + (work.bottom - work.top)));
        EXPECT_FALSE(p.maximized);
    }
}
// A printer's stored settings count only when the block holds its own
// header and the length that header gives: a short one (an older driver's,
// or a damaged value) is ignored, never read or written past its end; a
// whole one is written with one copy.
TEST_F(PrintSettingsStore, ignoresAPrintersSettingsShorterThanTheyClaim)
{
    DEVMODEW device{};
    device.dmSize = sizeof device;
    device.dmDriverExtra = 16;
    device.dmCopies = 7;
    device.dmPaperSize = DMPAPER_A5;
    // The fill value stays in the 16 driver bytes after the structure is copied over the front, so
    // later checks can tell whether they survived.
    std::vector<BYTE> whole(sizeof device + 16, 0xAB);
    std::memcpy(whole.data(), &device, sizeof device);
    struct Case
    {
        std::size_t length;
        bool kept;
    };
    // The block claims sizeof device + 16 bytes. Ten bytes do not hold the structure, sizeof
    // device lacks the driver's part, and + 15 is one byte short. The whole block must stay last,
    // because the code after the loop reads what this case left stored.
    const Case cases[] = {{10, false}, {sizeof device, false}, {sizeof device + 15, false}, {sizeof device + 16, true}};
    const std::u16string preset = Key(u"Presets\\PrintContactSheet\\Default");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        CSettingsKey(HKEY_CURRENT_USER, preset.c_str()).SetBinary(u"LastDevMode", whole.data(), DWORD(c.length));
        CSettingsKey(HKEY_CURRENT_USER, Key(u"FullPage").c_str()).SetBinary(u"LastDevMode", whole.data(), DWORD(c.length));
        const ContactSheetSettings sheet = ReadPreset(preset, false);
        // A rejected block leaves the field empty; it is not cut down to the part that is there.
        EXPECT_EQ(sheet.LastDevMode.size(), c.kept ? c.length : 0u);
        EXPECT_EQ(ReadFullPage().LastDevMode.size(), c.kept ? c.length : 0u);
    }
    // Written with one copy, the driver's bytes as they were.
    ContactSheetSettings sheet = ReadPreset(preset, false);
    // Fatal, because the rest of the test compares against a complete block.
    ASSERT_EQ(sheet.LastDevMode.size(), whole.size());
    CSettingsKey out(HKEY_CURRENT_USER, Key(u"Presets\\PrintContactSheet\\Copy").c_str());
    WriteContactSheetSettings(out, sheet);
    const Stored stored = Read(Key(u"Presets\\PrintContactSheet\\Copy"), u"LastDevMode");
    ASSERT_EQ(stored.bytes.size(), whole.size());
    DEVMODEW back{};
    std::memcpy(&back, stored.bytes.data(), sizeof back);
    EXPECT_EQ(back.dmCopies, 1);
    EXPECT_EQ(back.dmPaperSize, DMPAPER_A5);
    // The last byte belongs to the driver's part, so it shows that this part was written along
    // with the structure.
    EXPECT_EQ(BYTE(stored.bytes.back()), 0xAB);
    // A record given a short block writes it unchanged.
    sheet.LastDevMode.bytes.assign(10, 0x11);
    WriteContactSheetSettings(out, sheet);
    // Ten bytes end before the place of dmCopies, so setting the copy count would write outside
    // the block. The value also replaces the longer one stored above, with no old bytes left
    // behind it.
    EXPECT_EQ(Read(Key(u"Presets\\PrintContactSheet\\Copy"), u"LastDevMode").bytes, std::string(10, '\x11'));
}

} // namespace print_settings_test
