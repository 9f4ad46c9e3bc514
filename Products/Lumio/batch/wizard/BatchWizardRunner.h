// The batch process wizard as the browser's and the viewer's command 10576:
// InstallBatchWizard hands the batch tools' runner the wizard's run, and
// the processing error log of the browser's quick operations its viewer,
// the log dialog. User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include <string>
#include <vector>

namespace batchwizard
{
void InstallBatchWizard();
// The log dialog (modal, over `owner`) titled with the caption, listing a
// processing error log's entries.
void ShowProcessingErrorLog(HWND owner, const std::u16string& caption,
                            const std::vector<CImageProcessingErrorLog::Entry>& entries);
} // namespace batchwizard
