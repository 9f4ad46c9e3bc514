#include "OptionsDialogSupport.h"

namespace optionstest
{
BEGIN_MESSAGE_MAP(ScriptedOptionsDlg, COptionsDlg)
ON_MESSAGE(ScriptedOptionsDlg::kRunScript, OnRunScript)
END_MESSAGE_MAP()
} // namespace optionstest
