/*
 * Seeds the text settings with the stock system font's face name and a size scaled from its height
 * by 72 over the screen's vertical pixels per inch.
 */
#include "Products/Lumio/edit/engine/DrawingToolSettings.h"

#include "Platform/windows/Gdi.h"

DrawingToolSettings::DrawingToolSettings()
{
    LOGFONTW font{};
    if (GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(font), &font) == 0)
        return;
    faceName = font.lfFaceName;
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (pixelsPerInch > 0)
        fontSize = -MulDiv(font.lfHeight, 72, pixelsPerInch);
}
