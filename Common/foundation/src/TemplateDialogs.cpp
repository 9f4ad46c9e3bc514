#include "Common/foundation/TemplateDialogs.h"

#include "Platform/win32/CodePage.h"
#include "Platform/windows/Gdi.h"

#include <cstdlib>

namespace
{
// The face of the default user-interface font (of the system font when there
// is none) and, for size 0, its own point size; "System" and 10 when neither
// can be read.
void SetSystemFont(win::DialogTemplate& dialog, WORD points)
{
    LOGFONTW font{};
    bool read = GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == sizeof font ||
                GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font) == sizeof font;
    if (!read || !font.lfFaceName[0])
    {
        dialog.fontFace = u"System";
        dialog.fontPoints = points ? points : 10;
        return;
    }
    dialog.fontFace = font.lfFaceName;
    if (points == 0)
    {
        HDC screen = GetDC(nullptr);
        int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ReleaseDC(nullptr, screen);
        points = static_cast<WORD>(std::abs(font.lfHeight) * 72 / (dpi > 0 ? dpi : 96));
    }
    dialog.fontPoints = points;
}
} // namespace

bool SystemUsesDoubleByteCharsets()
{
    UINT acp = GetACP();
    return acp == 932 || acp == 936 || acp == 949 || acp == 950 || acp == 1361;
}

void AdjustTemplateFont(win::DialogTemplate& dialog, bool doubleByteSystem)
{
    if (dialog.fontFace.empty())
        SetSystemFont(dialog, 0);
    else if (doubleByteSystem && dialog.fontFace == u"MS Shell Dlg")
        SetSystemFont(dialog, dialog.fontPoints == 8 ? 0 : dialog.fontPoints);
}

bool LoadDialogTemplateWithSystemFont(HINSTANCE instance, LPCWSTR name, win::DialogTemplate& dialog)
{
    if (!instance || !win::LoadDialogTemplate(instance, name, dialog))
        return false;
    AdjustTemplateFont(dialog, SystemUsesDoubleByteCharsets());
    return true;
}

INT_PTR RunDialogFromTemplate(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    win::DialogTemplate dialog;
    if (!LoadDialogTemplateWithSystemFont(instance, name, dialog))
        return -1;
    return DialogBoxIndirectParamW(instance, &dialog, owner, proc, param);
}
