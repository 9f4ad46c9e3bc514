// The overlay pages' blend-mode list.
#include "OverlayPageSupport.h"

#include "Platform/windows/Controls.h"

namespace
{
// The blend modes' names, in list order (normal .. luminosity).
constexpr UINT kBlendNames[15] = {26994, 26080, 26079, 26084, 26085, 26081, 26086, 26077,
                                  26078, 26083, 26082, 26796, 26933, 26991, 26087};
} // namespace

void overlaypages::FillBlendModeList(CComboBox& combo)
{
    combo.ResetContent();
    for (UINT id : kBlendNames)
        combo.AddString(Text(id).GetString());
    combo.SetCurSel(0);
}
