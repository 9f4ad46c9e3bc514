#include "Products/Lumio/print/PrintSettings.h"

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
const std::u16string kSettingsKey = u"Software\\Vor Systems\\Lumio\\120\\PrintOptions";

std::string N(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

class PrintSettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        folder = lumiotest::MakeTempFolder("print-settings");
        ASSERT_FALSE(folder.empty());
        ::setenv("LUMIO_REGISTRY_DIR", folder.c_str(), 1);
        win32::CloseRegistryHives();
        resources = win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/Lumio12.lrs");
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        lumiotest::RemoveFolder(folder);
    }
    std::u16string Key(const std::u16string& below) const { return kSettingsKey + u"\\" + below; }
    // The stored value as the registry holds it.
    struct Stored
    {
        bool found = false;
        DWORD type = 0;
        std::string bytes;
        std::u16string Text() const
        {
            return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2).c_str();
        }
        DWORD Dword() const
        {
            DWORD value = 0;
            std::memcpy(&value, bytes.data(), std::min<std::size_t>(4, bytes.size()));
            return value;
        }
    };
    Stored Read(const std::u16string& keyPath, const char16_t* name)
    {
        Stored stored;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return stored;
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS)
        {
            stored.bytes.resize(size);
            RegQueryValueExW(key, name, nullptr, &stored.type, reinterpret_cast<BYTE*>(stored.bytes.data()), &size);
            stored.found = true;
        }
        RegCloseKey(key);
        return stored;
    }
    void PutDword(const std::u16string& keyPath, const char16_t* name, DWORD value)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetDWORD(name, value);
    }
    void PutText(const std::u16string& keyPath, const char16_t* name, const std::u16string& text)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetString(name, text.c_str());
    }
    template <class T> void PutBinary(const std::u16string& keyPath, const char16_t* name, const T& value)
    {
        CSettingsKey(HKEY_CURRENT_USER, keyPath.c_str()).SetBinary(name, &value, sizeof value);
    }
    PrintSettings ReadFullPage()
    {
        PrintSettings record = PrintSettings::FullPageDefaults(resources);
        ReadFullPageSettings(CSettingsKey(HKEY_CURRENT_USER, Key(u"FullPage").c_str()), record);
        return record;
    }
    PrintSettings ReadPreset(const std::u16string& path, bool files)
    {
        PrintSettings record = PrintSettings::ContactSheetDefaults(resources);
        ReadContactSheetSettings(CSettingsKey(HKEY_CURRENT_USER, path.c_str()), record, files);
        return record;
    }

    std::string folder;
    HINSTANCE resources = nullptr;
};

TEST_F(PrintSettingsStore, startsFromTheDefaultsOfEachRecordWithTheFontOfItsText)
{
    const PrintSettings page = ReadFullPage(); // nothing stored: the defaults stand
    const PrintSettings sheet = ReadPreset(Key(u"Presets\\PrintContactSheet\\Default"), false);
    for (const PrintSettings* r : {&page, &sheet})
    {
        EXPECT_FLOAT_EQ(r->marginLeft, 1.0f);
        EXPECT_FLOAT_EQ(r->marginBottom, 1.0f);
        EXPECT_EQ(r->netDPI, 0);
        EXPECT_EQ(r->maintainAspect, 1);
        EXPECT_FLOAT_EQ(r->gamma, 1.2f);
        EXPECT_FLOAT_EQ(r->xSize, 6.0f);
        EXPECT_EQ(r->thumbColumns, 5);
        EXPECT_EQ(r->thumbRows, 5);
        EXPECT_EQ(r->inches, 1);
        EXPECT_EQ(r->headerLines, 1);
        EXPECT_EQ(r->exactCaptionLines, 0);
        EXPECT_EQ(r->captionAlign, 1);
        EXPECT_EQ(r->filter, -1);
        EXPECT_EQ(r->useExifPrinting, 0);
        for (const LOGFONTW* font : {&r->captionFont, &r->headerFont, &r->footerFont})
        {
            EXPECT_EQ(N(font->lfFaceName), "Times New Roman") << "text 13302";
            EXPECT_EQ(font->lfHeight, 12) << "points";
            EXPECT_EQ(font->lfWeight, FW_NORMAL);
            EXPECT_EQ(font->lfQuality, ANTIALIASED_QUALITY);
            EXPECT_EQ(font->lfPitchAndFamily, FF_ROMAN);
        }
    }
    EXPECT_EQ(page.position, 1);
    EXPECT_EQ(page.sizeKind, 6);
    EXPECT_FLOAT_EQ(page.xThumbSpacing, 0.1f);
    EXPECT_EQ(page.lastUsedFormat, -1);
    EXPECT_EQ(page.lastUsedLayout, -1);
    EXPECT_FLOAT_EQ(sheet.xThumbSpacing, 0.5f);
    EXPECT_FLOAT_EQ(sheet.yFrameThickness, 0.25f);
    EXPECT_EQ(sheet.frameSolidColour, 1);
    EXPECT_EQ(sheet.backgroundSolidColour, 1);
    EXPECT_EQ(sheet.frameColour, COLORREF(0xFFD7D7));
    EXPECT_EQ(sheet.shadowColour, COLORREF(0xBBBBBB));
    EXPECT_EQ(sheet.matteColour, COLORREF(0xFFAEAE));
    EXPECT_EQ(sheet.edgeFadeColour, COLORREF(0xCACAFF));
    EXPECT_EQ(sheet.backgroundColour, COLORREF(0xFFFFFF));
    EXPECT_EQ(sheet.outputPage.cx, 1000);
    EXPECT_EQ(sheet.outputPage.cy, 1000);
    EXPECT_EQ(sheet.formatId, DWORD(0x47504A));
}

// Every value comes back as it was written, stored in its own type: decimals
// as "%.8f" texts, flags and counts as DWORDs, fonts, colours and sizes as
// their bytes; device settings always keep one copy.
TEST_F(PrintSettingsStore, writesEachValueInItsTypeAndReadsTheRecordBack)
{
    PrintSettings page = PrintSettings::FullPageDefaults(resources);
    page.marginLeft = 1.5f;
    page.marginTop = 0.25f;
    page.netDPI = 300;
    page.position = 8;
    page.sizeKind = 7;
    page.thumbColumns = -3;
    page.useCaption = 1;
    page.headerFont.lfHeight = 18;
    page.headerAlign = 2;
    page.lastPrinter = u"Office printer";
    page.headerText = u"<File:Name> \u00e9t\u00e9";
    page.captionColour = 0x123456;
    page.autoRotate = 1;
    page.customFormats = u"4.000000 6.000000";
    page.filter = 3;
    page.lastUsedLayout = 12;
    DEVMODEW device{};
    device.dmSize = sizeof device;
    device.dmCopies = 7;
    device.dmOrientation = DMORIENT_LANDSCAPE;
    page.lastDevMode.assign(reinterpret_cast<const BYTE*>(&device), reinterpret_cast<const BYTE*>(&device + 1));
    {
        CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
        WriteFullPageSettings(key, page);
    }
    const std::u16string full = Key(u"FullPage");
    EXPECT_EQ(Read(full, u"MarginLeft").type, DWORD(REG_SZ));
    EXPECT_EQ(N(Read(full, u"MarginLeft").Text()), "1.50000000");
    EXPECT_EQ(N(Read(full, u"gamma").Text()), "1.20000005") << "a float's value, eight places";
    EXPECT_EQ(Read(full, u"netDPI").type, DWORD(REG_DWORD));
    EXPECT_EQ(Read(full, u"nThumbsCols").Dword(), DWORD(-3));
    EXPECT_EQ(Read(full, u"fntHeader").type, DWORD(REG_BINARY));
    EXPECT_EQ(Read(full, u"fntHeader").bytes.size(), 92u);
    EXPECT_EQ(Read(full, u"clrCaption").bytes.size(), 4u);
    const Stored devMode = Read(full, u"LastDevMode");
    ASSERT_EQ(devMode.bytes.size(), sizeof(DEVMODEW));
    DEVMODEW storedDevice{};
    std::memcpy(&storedDevice, devMode.bytes.data(), sizeof storedDevice);
    EXPECT_EQ(storedDevice.dmCopies, 1) << "the stored copy has one copy";
    EXPECT_EQ(storedDevice.dmOrientation, DMORIENT_LANDSCAPE);

    const PrintSettings back = ReadFullPage();
    EXPECT_FLOAT_EQ(back.marginLeft, 1.5f);
    EXPECT_FLOAT_EQ(back.marginTop, 0.25f);
    EXPECT_EQ(back.netDPI, 300);
    EXPECT_EQ(back.position, 8);
    EXPECT_EQ(back.sizeKind, 7);
    EXPECT_EQ(back.thumbColumns, -3);
    EXPECT_EQ(back.useCaption, 1);
    EXPECT_EQ(back.headerFont.lfHeight, 18);
    EXPECT_EQ(N(back.headerFont.lfFaceName), "Times New Roman");
    EXPECT_EQ(back.headerAlign, 2);
    EXPECT_EQ(back.lastPrinter, u"Office printer");
    EXPECT_EQ(back.headerText, page.headerText);
    EXPECT_EQ(back.captionColour, COLORREF(0x123456));
    EXPECT_EQ(back.autoRotate, 1);
    EXPECT_EQ(back.customFormats, u"4.000000 6.000000");
    EXPECT_EQ(back.filter, 3);
    EXPECT_EQ(back.lastUsedLayout, 12);
    EXPECT_EQ(back.lastDevMode.size(), sizeof(DEVMODEW));

    // A contact-sheet preset: its own names for the grid, the values only
    // it has, and texts written only when set.
    PrintSettings sheet = PrintSettings::ContactSheetDefaults(resources);
    sheet.thumbColumns = 8;
    sheet.thumbRows = 2;
    sheet.useFrame = 1;
    sheet.dropShadow = 1;
    sheet.thumbFrame = SIZE{120, 90};
    sheet.frameColour = 0x00FF00;
    sheet.outputPage = SIZE{1600, 1200};
    sheet.formatId = 0x474E50; // "PNG"
    sheet.imageMap = 1;
    sheet.presetName = u"Holiday";
    const std::u16string preset = Key(u"Presets\\PrintContactSheet\\Holiday");
    {
        CSettingsKey key(HKEY_CURRENT_USER, preset.c_str());
        WriteContactSheetSettings(key, sheet);
    }
    EXPECT_EQ(Read(preset, u"iThumbColumns").Dword(), 8u);
    EXPECT_FALSE(Read(preset, u"nThumbsCols").found);
    EXPECT_EQ(Read(preset, u"siThumbFrame").bytes.size(), 8u);
    EXPECT_EQ(Read(preset, u"dwFormatID").Dword(), 0x474E50u);
    EXPECT_EQ(N(Read(preset, u"strPresetName").Text()), "Holiday");
    for (const char16_t* unset : {u"strFrameImageFN", u"strBkgndImageFN", u"strLastOutputFilePath",
                                  u"strLastOutputImageMap"})
        EXPECT_FALSE(Read(preset, unset).found) << N(unset) << ": written only when set";
    const PrintSettings sheetBack = ReadPreset(preset, false);
    EXPECT_EQ(sheetBack.thumbColumns, 8);
    EXPECT_EQ(sheetBack.thumbRows, 2);
    EXPECT_EQ(sheetBack.useFrame, 1);
    EXPECT_EQ(sheetBack.dropShadow, 1);
    EXPECT_EQ(sheetBack.thumbFrame.cx, 120);
    EXPECT_EQ(sheetBack.thumbFrame.cy, 90);
    EXPECT_EQ(sheetBack.frameColour, COLORREF(0x00FF00));
    EXPECT_EQ(sheetBack.outputPage.cx, 1600);
    EXPECT_EQ(sheetBack.formatId, DWORD(0x474E50));
    EXPECT_EQ(sheetBack.imageMap, 1);
    EXPECT_EQ(sheetBack.presetName, u"Holiday");
}

// What the fields hold of stored values: their width, their range, and a
// value of the wrong type or an empty one leaving the field alone.
TEST_F(PrintSettingsStore, readsEachValueAtItsWidthAndReplacesValuesOutOfRange)
{
    const std::u16string full = Key(u"FullPage");
    const std::u16string preset = Key(u"Presets\\PrintContactSheet\\Default");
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
        PutDword(full, c.name, c.stored);
        PutDword(preset, c.name, c.stored);
        const PrintSettings page = ReadFullPage();
        const PrintSettings sheet = ReadPreset(preset, false);
        const auto field = [&](const PrintSettings& r) {
            const std::u16string name = c.name;
            if (name == u"netDPI")
                return int(r.netDPI);
            if (name == u"nFilter")
                return r.filter;
            if (name == u"nPosition")
                return int(r.position);
            return int(r.useCaption);
        };
        EXPECT_EQ(field(page), c.fullPage);
        EXPECT_EQ(field(sheet), c.sheet);
    }
    // The 16-bit grid counts: sign-extended from the low 16 bits.
    PutDword(full, u"nThumbRows", 0x1FFFE);
    EXPECT_EQ(ReadFullPage().thumbRows, -2);

    // Wrong types and values without bytes: the field keeps its value.
    PutText(full, u"nThumbsCols", u"9");
    CSettingsKey(HKEY_CURRENT_USER, full.c_str()).SetBinary(u"fntCaption", "", 0);
    const PrintSettings kept = ReadFullPage();
    EXPECT_EQ(kept.thumbColumns, 5);
    EXPECT_EQ(N(kept.captionFont.lfFaceName), "Times New Roman");
    // A decimal that is no number, or an empty text (its terminator is a
    // byte read), reads as the run time reads it: 0.
    PutText(full, u"MarginRight", u"");
    EXPECT_FLOAT_EQ(ReadFullPage().marginRight, 0.0f);
    PutText(full, u"MarginTop", u"wide");
    PutText(full, u"xSize", u" 4.5in");
    EXPECT_FLOAT_EQ(ReadFullPage().marginTop, 0.0f);
    EXPECT_FLOAT_EQ(ReadFullPage().xSize, 4.5f);

    // An output page side outside 1..3000 is 1000.
    PutBinary(preset, u"siOutputPage", SIZE{0, 5000});
    EXPECT_EQ(ReadPreset(preset, false).outputPage.cx, 1000);
    EXPECT_EQ(ReadPreset(preset, false).outputPage.cy, 1000);
    PutBinary(preset, u"siOutputPage", SIZE{3000, 1});
    EXPECT_EQ(ReadPreset(preset, false).outputPage.cx, 3000);
    EXPECT_EQ(ReadPreset(preset, false).outputPage.cy, 1);
}

TEST_F(PrintSettingsStore, leavesTheStoredTextWhenANewOneIsTooLongAndReadsThePrinterNameUpTo260)
{
    PrintSettings page = PrintSettings::FullPageDefaults(resources);
    page.headerText = u"Before";
    CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
    WriteFullPageSettings(key, page);
    page.headerText = std::u16string(2048, u'h');
    page.footerText = std::u16string(2047, u'f');
    WriteFullPageSettings(key, page);
    EXPECT_EQ(N(Read(Key(u"FullPage"), u"strHdrText").Text()), "Before") << "2048 characters are not written";
    EXPECT_EQ(ReadFullPage().footerText.size(), 2047u);

    PutText(Key(u"FullPage"), u"LastPrinter", std::u16string(260, u'p'));
    EXPECT_EQ(ReadFullPage().lastPrinter.size(), 260u);
    PutText(Key(u"FullPage"), u"LastPrinter", std::u16string(261, u'p'));
    EXPECT_TRUE(ReadFullPage().lastPrinter.empty()) << "a longer name does not fit and is not read";
}

TEST_F(PrintSettingsStore, aPresetOfFileSheetsFallsBackToPixelValuesWhereAPrintedOneKeepsItsDefaults)
{
    for (const bool files : {false, true})
    {
        SCOPED_TRACE(files ? "written to files" : "printed");
        const std::u16string path = Key(files ? u"Presets\\OutputContactSheet\\Default" : u"Presets\\PrintContactSheet\\Default");
        PutDword(path, u"iThumbColumns", 4); // the preset exists, its lengths are missing
        const PrintSettings sheet = ReadPreset(path, files);
        EXPECT_FLOAT_EQ(sheet.marginLeft, files ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(sheet.marginBottom, files ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(sheet.xThumbSpacing, files ? 30.0f : 0.5f);
        EXPECT_FLOAT_EQ(sheet.yFrameThickness, files ? 1.0f : 0.25f);
        EXPECT_EQ(sheet.thumbColumns, 4);
    }
    // Stored values win over the fallbacks.
    PutText(Key(u"Presets\\OutputContactSheet\\Default"), u"MarginLeft", u"12.00000000");
    EXPECT_FLOAT_EQ(ReadPreset(Key(u"Presets\\OutputContactSheet\\Default"), true).marginLeft, 12.0f);
}

TEST_F(PrintSettingsStore, choosesThePresetKeyByLaunchKindAndName)
{
    PrintSettings named = PrintSettings::ContactSheetDefaults(resources);
    named.presetName = u"Proofs";
    const PrintSettings unnamed = PrintSettings::ContactSheetDefaults(resources);
    const std::u16string k = kSettingsKey;
    const struct
    {
        int launchKind;
        const PrintSettings* record;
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
        EXPECT_EQ(N(ContactSheetPresetToLoad(k, c.launchKind, *c.record)), N(c.load));
        EXPECT_EQ(N(ContactSheetPresetToSave(k, c.launchKind, *c.record, c.asDefault)), N(c.save));
    }
}

TEST_F(PrintSettingsStore, readsCustomFormatsAndTheLastFormatAsTheyAreChecked)
{
    const auto sizes = ParseCustomFormats(u"4.000000 6.000000|0 5");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_DOUBLE_EQ(sizes[0].first, 4.0);
    EXPECT_DOUBLE_EQ(sizes[0].second, 6.0);
    EXPECT_TRUE(ParseCustomFormats(u"").empty());
    EXPECT_TRUE(ParseCustomFormats(u"5|x y|3 0").empty());
    EXPECT_EQ(ParseCustomFormats(u"|2.5 3.5||8 10").size(), 2u);
    EXPECT_EQ(N(FormatCustomFormats({{4, 6}, {2.5, 3.5}})), "4.000000 6.000000|2.500000 3.500000");
    EXPECT_EQ(FormatCustomFormats({}), u"");

    // Closing the dialog writes "CustomFormats" alone.
    PrintSettings page = PrintSettings::FullPageDefaults(resources);
    page.customFormats = FormatCustomFormats({{4, 6}});
    {
        CSettingsKey key(HKEY_CURRENT_USER, Key(u"FullPage").c_str());
        WriteCustomFormats(key, page);
    }
    EXPECT_EQ(N(Read(Key(u"FullPage"), u"CustomFormats").Text()), "4.000000 6.000000");
    EXPECT_FALSE(Read(Key(u"FullPage"), u"MarginLeft").found);

    const struct
    {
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
    ASSERT_GE(work.right - work.left, 768) << "the test screen holds the dialog";
    const auto placed = [&] { return ReadPrintWindowPlacement(CSettingsKey(HKEY_CURRENT_USER, kSettingsKey.c_str())); };
    const PrintWindowPlacement none = placed();
    EXPECT_EQ(none.rect.left, work.left) << "nothing stored: the work area";
    EXPECT_EQ(none.rect.right, work.right);
    EXPECT_TRUE(none.maximized);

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
        stored.maximized = FALSE;
        {
            CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey.c_str());
            WritePrintWindowPlacement(key, stored);
        }
        const PrintWindowPlacement p = placed();
        EXPECT_EQ(p.rect.left, c.placed.left);
        EXPECT_EQ(p.rect.top, c.placed.top);
        EXPECT_EQ(p.rect.right, std::min(c.placed.right, c.placed.left + (work.right - work.left)));
        EXPECT_EQ(p.rect.bottom, std::min(c.placed.bottom, c.placed.top + (work.bottom - work.top)));
        EXPECT_FALSE(p.maximized);
    }
}
} // namespace print_settings_test
