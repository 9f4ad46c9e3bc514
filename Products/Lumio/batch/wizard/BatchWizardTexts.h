// What the batch wizard's pages and dialogs share: their help topic, a text
// of the program's resources by number, a button's small icon and the run's
// profile.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

class CBatchContext;
class CBatchProfile;

namespace batchwizard
{
constexpr UINT kHelpTopic = 1500;
// The pages' caption and header texts.
constexpr UINT kWizardCaption = 10704;
constexpr UINT kOutputTitle = 10763, kOutputSubtitle = 10764;
constexpr UINT kProgressTitle = 10765, kProgressSubtitle = 10730;
constexpr UINT kFinishTitle = 10731;
inline constexpr const WCHAR* kHelpFile = u"Lumio12.chm";

// A text of the resource module by number (empty when there is none).
CString WizardText(UINT id);
// The program's 16 x 16 icon put on a button of the dialog (shared: never
// destroyed); null when the icon is missing.
HICON SetButtonIcon(HWND dialog, int button, UINT icon);
// The run's profile: the profile manager's current one, else its default
// (null without a context).
CBatchProfile* CurrentProfile(CBatchContext* context);
} // namespace batchwizard
