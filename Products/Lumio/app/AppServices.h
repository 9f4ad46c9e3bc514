// What the option groups need of the application and of layers that come
// later: the language library's texts, the colour-management hand-over of
// the application object and the shelf-disc identification mode.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <functional>

// Text `id` of the resource library (AfxGetResourceHandle); empty when
// missing.
CString LoadAppString(UINT id);

// The colour-management settings a colour group hands the application each
// time it loads.
struct ColorManagementSettings
{
    CString inputProfile;
    CString monitorProfile;
    int32_t intent = 0;
    int32_t enabled = 0; // colour management on for views and previews both
    int32_t useEmbedded = 0;
};
using ColorManagementSink = std::function<void(const ColorManagementSettings&)>;
// The application installs its receiver (it hands the settings to the open
// catalog's colour transform); without one the settings go nowhere.
void SetColorManagementSink(ColorManagementSink sink);
void ApplyColorManagementSettings(const ColorManagementSettings& settings);

// The automatic update component: one update check at once, owned by a
// window (it lets the user accept the agreement and records
// "AgreementAccepted"). The component installs its runner; without one the
// check does nothing.
using UpdateCheckRunner = std::function<void(HWND owner)>;
void SetUpdateCheckRunner(UpdateCheckRunner runner);
void RunUpdateCheck(HWND owner);

// The process-wide shelf-disc identification mode.
void SetShelfDiscIdMode(int32_t mode);
int32_t GetShelfDiscIdMode();
