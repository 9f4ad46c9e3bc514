// The print dialog's setting records: their defaults (the contact sheet
// written as a 1000 x 1000 JPEG, the common font) and the contact sheet's
// copy of its printer block.
#include "Common/plugins/PrintSettings.h"

#include <gtest/gtest.h>

namespace print_settings_test {

TEST(PrintSettings, theDefaultsAreTheDialogsFirstRun)
{
    const FullPagePrintSettings page;
    EXPECT_FLOAT_EQ(page.MarginLeft, 1.0f);
    EXPECT_FLOAT_EQ(page.gamma, 1.2f);
    EXPECT_EQ(page.nPosition, 1);
    EXPECT_EQ(page.nSize, 6);
    EXPECT_FLOAT_EQ(page.xThumbSpacing, 0.1f);
    EXPECT_EQ(page.nThumbsCols, 5);
    EXPECT_EQ(page.nFilter, -1);
    EXPECT_EQ(page.iLastUsedLayout, -1);
    EXPECT_TRUE(page.LastDevMode.empty());
    EXPECT_EQ(page.fntCaption.lfHeight, 12);
    EXPECT_EQ(page.fntCaption.lfWeight, FW_NORMAL);
    EXPECT_EQ(page.fntHeader.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(page.fntFooter.lfPitchAndFamily & 0xF0, FF_ROMAN);

    const ContactSheetSettings sheet;
    EXPECT_EQ(sheet.siOutputPage.cx, 1000);
    EXPECT_EQ(sheet.siOutputPage.cy, 1000);
    EXPECT_EQ(sheet.dwFormatID, 0x47504Au) << "the letters J, P, G from the lowest byte up";
    EXPECT_FLOAT_EQ(sheet.xThumbSpacing, 0.5f);
    EXPECT_FLOAT_EQ(sheet.xFrameThickness, 0.25f);
    EXPECT_EQ(sheet.sheetFlags, 7);
    EXPECT_EQ(sheet.fUseFrameSolidColor, 1);
    EXPECT_EQ(sheet.fUseBkgndSolidColor, 1);
    EXPECT_EQ(sheet.clrFrame, 0xFFD7D7u);
    EXPECT_EQ(sheet.clrDropShadow, 0xBBBBBBu);
    EXPECT_EQ(sheet.clrColorMatte, 0xFFAEAEu);
    EXPECT_EQ(sheet.clrEdgeFade, 0xCACAFFu);
    EXPECT_EQ(sheet.clrBKGND, 0xFFFFFFu);
    EXPECT_EQ(sheet.nFilter, -1);
    EXPECT_EQ(std::u16string(sheet.fntCaption.lfFaceName), std::u16string(page.fntCaption.lfFaceName));
}

TEST(PrintSettings, aContactSheetCopyDuplicatesThePrinterBlockOrDropsOne)
{
    ContactSheetSettings with;
    with.LastDevMode.bytes = {1, 2, 3, 4};
    with.strHdrText = u"Trip";
    with.iMaxColumns = 8;
    ContactSheetSettings copy;
    copy = with;
    EXPECT_EQ(copy.LastDevMode.bytes, with.LastDevMode.bytes);
    EXPECT_NE(copy.LastDevMode.bytes.data(), with.LastDevMode.bytes.data()) << "a block of its own";
    EXPECT_EQ(copy.strHdrText, with.strHdrText);
    EXPECT_EQ(copy.iMaxColumns, 8);

    const ContactSheetSettings without;
    copy = without;
    EXPECT_TRUE(copy.LastDevMode.empty()) << "no block from a record without one";
    EXPECT_EQ(copy.iMaxColumns, 0);
}
} // namespace print_settings_test
