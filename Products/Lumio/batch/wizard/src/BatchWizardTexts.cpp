// What the batch wizard's pages share (BatchWizardTexts.h).
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

namespace batchwizard
{
CString WizardText(UINT id) { return CString(batchtools::ToolText(id).c_str()); }

// Returns the loaded icon, or null when the resource is not found, and then the button is left as
// it was. LoadIconW gives a shared handle, so nobody has to destroy it.
HICON SetButtonIcon(HWND dialog, int button, UINT icon)
{
    HICON handle = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon));
    if (handle)
        ::SendMessageW(::GetDlgItem(dialog, button), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(handle));
    return handle;
}

// The context's own profile wins over the manager's default. Without a context or a manager the
// answer is null, so callers must check it.
CBatchProfile* CurrentProfile(CBatchContext* context)
{
    BatchProfileManager* profiles = context ? context->GetProfileManager() : nullptr;
    if (!profiles)
        return nullptr;
    return context->GetProfile() ? context->GetProfile() : profiles->GetDefaultProfile();
}
} // namespace batchwizard
