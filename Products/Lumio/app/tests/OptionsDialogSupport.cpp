#include "OptionsDialogSupport.h"

namespace optionstest
{
BEGIN_MESSAGE_MAP(ScriptedOptionsDlg, COptionsDlg)
ON_MESSAGE(ScriptedOptionsDlg::kRunScript, OnRunScript)
ON_MESSAGE(ScriptedOptionsDlg::kRunStep, OnRunStep)
END_MESSAGE_MAP()
} // namespace optionstest
