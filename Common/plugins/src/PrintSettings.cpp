#include "Common/plugins/PrintSettings.h"

#include "Common/foundation/TextConvert.h"

namespace
{
constexpr UINT kDefaultFontFaceText = 13302;
constexpr int kDefaultFontHeight = 12;
} // namespace

LOGFONTW DefaultPrintFont()
{
    const CWideString face = LoadResourceString(nullptr, kDefaultFontFaceText);
    LOGFONTW font{};
    HFONT made = CreateFontW(kDefaultFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_ROMAN,
                             face.GetText() ? face.GetText() : u"");
    if (made)
    {
        GetObjectW(made, sizeof font, &font);
        DeleteObject(made);
    }
    return font;
}

FullPagePrintSettings::FullPagePrintSettings()
{
    fntCaption = fntHeader = fntFooter = DefaultPrintFont();
}

ContactSheetSettings::ContactSheetSettings()
{
    fntCaption = fntHeader = fntFooter = DefaultPrintFont();
}
