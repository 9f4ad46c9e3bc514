// The combo box's edit box with path completion.

#include "Common/foundation/ComboAutoComplete.h"

#include <string>

bool EnableAutoComplete(HWND combo, DWORD flags)
{
    if (!IsWindow(combo))
        return false;
    // An extended combo box names its edit box; a plain one has it as a child.
    auto edit = reinterpret_cast<HWND>(SendMessageW(combo, CBEM_GETEDITCONTROL, 0, 0));
    for (HWND child = edit ? nullptr : GetWindow(combo, GW_CHILD); child && !edit;
         child = GetWindow(child, GW_HWNDNEXT))
    {
        WCHAR cls[16] = {};
        if (GetClassNameW(child, cls, 16) > 0 && std::u16string(cls) == u"Edit")
            edit = child;
    }
    return edit && SHAutoComplete(edit, flags) == S_OK;
}
