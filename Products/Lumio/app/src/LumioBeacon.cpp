#include "Products/Lumio/app/LumioBeacon.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"

namespace
{
constexpr const WCHAR* kHelpFile = u"Lumio12.chm";

// A Yes/No question over `parent` with a text of the language library.
bool AskYesNo(HWND parent, UINT text)
{
    return MessageBoxW(parent, LoadAppString(text).GetString(), LoadAppString(kTextAppTitle).GetString(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}
} // namespace

CLumioBeacon::CLumioBeacon(IAppInfo* info, const WCHAR* httpsServer, const WCHAR* httpServer, const WCHAR* dataFolder)
    : CBeaconBase(info, httpsServer, httpServer, dataFolder)
{
}

CLumioBeacon::~CLumioBeacon() = default;

typBCResult CLumioBeacon::OnBrowserHome(HWND owner, CStdStrW* url)
{
    CStdStrW page;
    int value = 0;
    RunExchange(owner, kBeaconStatusDefault, kBeaconOperationHomePage, &value, &page);
    if (url)
        *url = page;
    return BC_OK;
}

BOOL CLumioBeacon::RunExchange(HWND parent, long status, long operation, int* value, CStdStrW* text)
{
    // Once the user agreed in this run, the standard exchange is not repeated
    // (the home page excepted).
    if (GetLastStatus() == kBeaconStatusDefault && status == kBeaconStatusDefault && GetHasConnected() == 1 &&
        operation != kBeaconOperationHomePage)
        return FALSE;

    int valueLocal = 0;
    int& exchanged = value ? *value : valueLocal;
    CStdStrW work = text ? *text : CStdStrW();
    CBasicProgress progress(AfxGetResourceHandle(), parent);
    SetLastStatus(status);

    DWORD flags = 0;
    int goOn = 1;
    int succeeded = 0;
    if (status == kBeaconStatusUpdateCheck)
    {
        CCheckForUpdates check(appInfo);
        succeeded = check.CheckForUpdates(&progress, this, &work, operation);
    }
    else
    {
        // The user is asked before the first exchange of a run (unless the
        // library's bypass setting says not to), whether or not the computer
        // is on-line: the exchange uploads the user's profile.
        succeeded = StandardConnection(&progress, status, operation, &work, &exchanged, &flags, &goOn,
                                       /*force=*/0, /*noQuestion=*/0);
    }
    if (text)
        *text = work;
    lastReplyFlags = flags;

    if (!succeeded || !goOn)
    {
        SetHasConnected(0);
        return FALSE;
    }
    if (status != kBeaconStatusDefault)
        return TRUE;

    UINT question = 0;
    long followUp = 0;
    if (flags & kBeaconReplyOffers)
    {
        question = kTextOffersQuestion;
        followUp = kBeaconStatusOffers;
    }
    else if (flags & kBeaconReplyUpdateOffer)
    {
        question = kTextUpdateQuestion;
        followUp = kBeaconStatusUpdateCheck;
    }
    if (question && AskYesNo(parent, question))
    {
        // The follow-up uploads nothing, so the library hands back no flags:
        // an update of the library is still the one the first reply offered.
        const DWORD offered = flags;
        CStdStrW more;
        const int second = StandardConnection(&progress, followUp, kBeaconOperationFollowUp, &more, &exchanged, &flags,
                                              &goOn, /*force=*/1, /*noQuestion=*/0);
        lastReplyFlags = flags;
        if ((!second || !goOn) && ((flags | offered) & kBeaconReplyComponentUpdate) &&
            AskYesNo(parent, kTextUpdateBeaconQuestion))
            UpdateBeacon(parent);
    }
    return TRUE;
}

BOOL CLumioBeacon::GetServiceList(IProgress* progress, CStdStrW* text, DWORD* value, int noQuestion)
{
    if (text)
        text->clear();
    return CBeaconBase::GetServiceList(progress, text, value, noQuestion) != 0;
}

CStdStrW BeaconDataFolder()
{
    const std::string folder = win32::UserDataDir() + "/Vor Systems/Lumio/12.0/VorBeacon";
    win32::MakeFolders(folder);
    return win32::Utf8ToUtf16(folder);
}

int ShowBeaconHelp(HWND window, UINT kind, unsigned long context)
{
    if (kind == kBeaconHelpNone)
        return kBeaconHelpRefused;
    const std::u16string program = CLumioApp::ProgramPath();
    const std::u16string file = program.substr(0, program.find_last_of(u'/') + 1) + kHelpFile;
    UINT command = HH_DISPLAY_TOPIC;
    DWORD_PTR data = 0;
    switch (kind)
    {
    case kBeaconHelpContext:
        command = HH_HELP_CONTEXT;
        data = context;
        break;
    case kBeaconHelpContents: command = HH_DISPLAY_TOC; break;
    case kBeaconHelpControl:
        command = HH_TP_HELP_WM_HELP;
        data = context;
        break;
    default: break;
    }
    return ::HtmlHelpW(window, file.c_str(), command, data) ? 1 : 0;
}

void BeaconHelpCallback(HWND window, UINT kind, unsigned long context) { ShowBeaconHelp(window, kind, context); }
