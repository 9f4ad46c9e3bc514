/*
 * Carries out the browse frame's help commands: help topics, release notes, service web pages, the
 * start-up wizard and signing out of the online service. OnCmdMsg is the way in; it matches the
 * command id, wraps the action in a callback for AnswerHelpCommand, and passes unknown ids to the
 * next handler. A service page goes from there to OpenServicePage, which asks the beacon for the
 * address, and on to OpenServiceAddress, which checks the scheme before opening it. Signing out
 * goes to a running online frame if this browser has one, otherwise into the registry.
 */
#include "Products/Lumio/browser/BrowserHelpCommands.h"
#include "CommandAnswer.h"

#include "Common/VorBeacon/Beacon.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FrameRegistry.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioBeacon.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <cwctype>

namespace help_commands
{
// The features of the service pages and the start-up wizard.
constexpr int kServiceFeature = 0;
constexpr int kWizardFeature = 4;
// The view filter's selective browsing bit.
constexpr DWORD kModeSelective = 0x10;
// The online service's settings, and the sign-out's bit.
constexpr const char16_t* kOnlineKey = u"Software\\Vor Systems\\Lumio\\120\\VorOnline";
constexpr DWORD kOnlineFlagSignedOut = 0x4;
constexpr const char16_t* kReleaseNotes = u"ReleaseNotes.rtf";

// Digits and the minus sign are plain ASCII, so widening them one by one gives correct UTF-16: -12
// becomes u"-12".
std::u16string HelpNumber(long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Compares the text before the first colon, ignoring case, so "HTTPS:" followed by anything passes
// and "file:" does not. Only the scheme is judged, not the rest of the address.
bool HasWebScheme(const std::u16string& address)
{
    const size_t colon = address.find(u':');
    // Something must follow the colon: for "http:" the colon is at 4 and the size is 5, so 4 + 1
    // >= 5 refuses it.
    if (colon == std::u16string::npos || colon + 1 >= address.size())
        return false;
    std::u16string scheme = address.substr(0, colon);
    for (char16_t& c : scheme)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return scheme == u"http" || scheme == u"https";
}

// Passes every command as enabled, so conditions such as an available feature are tested inside
// the callbacks, when the command runs.
BOOL AnswerHelpCommand(int code, void* extra, void* handlerInfo, const std::function<void()>& run)
{
    return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, run);
}
} // namespace help_commands

// options.frame is dereferenced at once and must not be null. next may be null, which ends the
// chain here.
CBrowserHelpCommands::CBrowserHelpCommands(const BrowserHelpCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserHelpCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    using namespace help_commands;
    // The table of service pages is searched before the switch, so an id listed in it never
    // reaches the cases below.
    for (const ServicePage& page : kServicePages)
        if (page.command == id)
            return AnswerHelpCommand(code, extra, handlerInfo, [this, page] {
                // Tested when the command runs; without the feature nothing is opened and no
                // message appears.
                if (IsFeatureAvailable(kServiceFeature))
                    OpenServicePage(page.page);
            });
    switch (id)
    {
    case kContents: return AnswerHelpCommand(code, extra, handlerInfo, [this] { ShowContents(); });
    case kWhatsNew:
        return AnswerHelpCommand(code, extra, handlerInfo,
                                 [] { ::HtmlHelpW(nullptr, HelpFilePath.c_str(), HH_HELP_CONTEXT, kTopicWhatsNew); });
    case kTableOfContents:
        return AnswerHelpCommand(code, extra, handlerInfo,
                                 [] { ::HtmlHelpW(nullptr, HelpFilePath.c_str(), HH_DISPLAY_TOC, 0); });
    case kReleaseNotes:
        return AnswerHelpCommand(code, extra, handlerInfo, [] {
            WCHAR self[MAX_PATH] = {};
            ::GetModuleFileNameW(nullptr, self, MAX_PATH);
            std::u16string path = self;
            path = path.substr(0, path.find_last_of(u'/') + 1) + kReleaseNotes;
            win::OpenFileExternally(path.c_str());
        });
    case kStartupWizard:
        return AnswerHelpCommand(code, extra, handlerInfo, [this] {
            if (IsFeatureAvailable(kWizardFeature))
                if (CLumioApp* app = GetLumioApp())
                    app->RunStartupWizard(frame.GetSafeHwnd(), /*viewer=*/0, /*catalogFound=*/0);
        });
    case kSignOut: return AnswerHelpCommand(code, extra, handlerInfo, [this] { SignOut(); });
    // With no next handler the result is FALSE, which tells the caller that the command was not
    // handled.
    default: return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    }
}

// Returns 0 for an area without a topic of its own. The view mode matters only for the file list:
// mode 0x12 has bit 0x10 set and gives the selective topic, mode 0x03 gives the ordinary one.
DWORD CBrowserHelpCommands::TopicOfArea(int focusArea, DWORD viewMode)
{
    switch (focusArea)
    {
    case CBrowserFrame::kFocusFolders: return 21;
    case CBrowserFrame::kFocusCategories: return 22;
    case CBrowserFrame::kFocusCalendar: return 23;
    case CBrowserFrame::kFocusImageBasket: return 27;
    case CBrowserFrame::kFocusBurnBasket: return 70;
    case CBrowserFrame::kFocusList: return (viewMode & help_commands::kModeSelective) ? kTopicSelectiveList : kTopicList;
    case CBrowserFrame::kFocusSearch: return 24;
    case CBrowserFrame::kFocusProperties: return 26;
    default: return 0;
    }
}

void CBrowserHelpCommands::ShowContents()
{
    // The scope can be null; mode 0 then leads the file list to its ordinary topic.
    const IViewFilterScope* scope = frame.GetViewFilterScope();
    const DWORD topic = TopicOfArea(frame.GetCurrentFocusArea(), scope ? scope->GetMode() : 0);
    // Focus in the folders opens topic 21 directly, while an area with topic 0 falls back to the
    // table of contents.
    if (topic != 0)
        ::HtmlHelpW(frame.GetSafeHwnd(), HelpFilePath.c_str(), HH_HELP_CONTEXT, topic);
    else
        ::HtmlHelpW(frame.GetSafeHwnd(), HelpFilePath.c_str(), HH_DISPLAY_TOC, 0);
    NoteFrameJournal(u"browser help topic " + help_commands::HelpNumber(static_cast<long>(topic)));
}

// Returns 1 once the service has supplied an address, even if opening it then fails, as
// OpenServiceAddress tells the user about that itself. Returns 0 without a beacon, after a failed
// exchange or for an empty address.
int CBrowserHelpCommands::OpenServicePage(int page)
{
    CLumioApp* app = GetLumioApp();
    // The cast gives null when the application's beacon is of another class, which is handled like
    // having none.
    auto* beacon = app ? dynamic_cast<CLumioBeacon*>(app->GetBeacon(TRUE)) : nullptr;
    if (!beacon)
        return 0;
    int value = 0;
    CStdStrW address;
    if (!beacon->RunExchange(frame.GetSafeHwnd(), kServicePageRequest, page, &value, &address))
        return 0;
    const std::u16string text = address.c_str();
    // Written before the test for empty text, so an empty answer also leaves a trace in the
    // journal.
    NoteFrameJournal(u"browser service page " + help_commands::HelpNumber(page) + u" " + text);
    if (text.empty())
        return 0;
    OpenServiceAddress(text);
    return 1;
}

bool CBrowserHelpCommands::OpenServiceAddress(const std::u16string& address)
{
    // Only a web page: an address of another kind (a file, a program's own
    // scheme) from the service is refused.
    if (help_commands::HasWebScheme(address) && win::OpenUrlExternally(address.c_str()))
        return true;
    ::MessageBoxW(frame.GetSafeHwnd(), LoadAppString(kTextCannotOpen).GetString(), u"", MB_OK | MB_ICONERROR);
    return false;
}

// Tries the live route first: the online frame grouped with this browser gets the message and
// nothing is written here. Only when no such window exists are the registry values set for the
// next start.
void CBrowserHelpCommands::SignOut()
{
    using namespace help_commands;
    if (CLumioApp* app = GetLumioApp())
        for (int i = 0; i < app->GetFrameRegistry().GetGroupCount(); ++i)
        {
            const CBrowserViewerTreo* group = app->GetFrameRegistry().GetGroup(i);
            // Groups of other browser frames are passed over by comparing the frame pointer, and
            // the online frame must still have a window to receive the message.
            if (group && group->browser == &frame && group->onlineFrame && group->onlineFrame->GetSafeHwnd())
            {
                ::SendMessageW(group->onlineFrame->GetSafeHwnd(), kOnlineSignOutMessage, 1, 0);
                NoteFrameJournal(u"browser sign out online frame");
                return;
            }
        }
    HKEY key = nullptr;
    // Creates the key if it is missing, so signing out also works for a user without stored online
    // settings.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kOnlineKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    DWORD flags = 0xFFFFFFFFu, size = sizeof flags, type = 0;
    // A failed read puts all bits back to one, whatever the query left in flags.
    if (RegQueryValueExW(key, u"OnlineFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) != ERROR_SUCCESS)
        flags = 0xFFFFFFFFu;
    // Adds the one bit and keeps the others: stored flags of 0x1 become 0x5, while the fallback
    // 0xFFFFFFFF stays as it is.
    flags |= kOnlineFlagSignedOut;
    const DWORD loggedIn = 0;
    RegSetValueExW(key, u"OnlineLoggedInStateAtLaunch", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&loggedIn),
                   sizeof loggedIn);
    RegSetValueExW(key, u"OnlineFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
    RegCloseKey(key);
    NoteFrameJournal(u"browser sign out at the next start");
}
