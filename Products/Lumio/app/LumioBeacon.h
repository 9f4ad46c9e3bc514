// The program's side of the online-service library (`libVorBeacon71U.so`):
// `CLumioBeacon`, its client, derived from the library's `CBeaconBase`, and
// the help routine the library calls from its dialogs.
//
// The application keeps one client (`CLumioApp::GetBeacon`), made on first
// use and deleted first when the program ends. A service exchange runs on
// the user-interface thread behind a progress window over its parent and
// then asks the user what the service's reply flags offer:
//
//     if (CLumioBeacon* beacon = static_cast<CLumioBeacon*>(GetLumioApp()->GetBeacon(TRUE)))
//     {
//         int value = 0;
//         CStdStrW page;
//         if (beacon->RunExchange(frame, kBeaconStatusDefault, operation, &value, &page)) ...
//     }
#pragma once

#include "Common/VorBeacon/Beacon.h"
#include "Platform/win32/Types.h"

// Statuses and operations the program passes to the service.
constexpr long kBeaconStatusDefault = 0;      // the standard exchange
constexpr long kBeaconStatusUpdateCheck = 3;  // the update check
constexpr long kBeaconStatusOffers = 6;       // the follow-up when the service offers more
constexpr long kBeaconOperationFollowUp = 2;  // the operation of the follow-up exchange
constexpr long kBeaconOperationHomePage = 12; // the pop-up browser's home page

// What the library's pop-up browser tells the window that owns it.
constexpr UINT WM_BEACON_POPUP_CLOSING = 0x418; // it closes
constexpr UINT WM_BEACON_POPUP_CONNECT = 0x419; // the user asks to connect

// Reply flags the program reacts to after an exchange.
constexpr DWORD kBeaconReplyUpdateOffer = 0x20;    // an update of the program: question 1438
constexpr DWORD kBeaconReplyOffers = 0x40;         // further offers: question 1437
constexpr DWORD kBeaconReplyComponentUpdate = 0x80; // an update of the library itself: question 1436

// The questions' texts in the program's language library.
enum BeaconText : UINT
{
    kTextUpdateBeaconQuestion = 1436,
    kTextOffersQuestion = 1437,
    kTextUpdateQuestion = 1438,
};

// Kinds of help the library asks for.
enum BeaconHelpKind : UINT
{
    kBeaconHelpNone = 0,
    kBeaconHelpContext = 1,
    kBeaconHelpContents = 11,
    kBeaconHelpControl = 12,
};
// The answer of the help routine for kind 0.
constexpr int kBeaconHelpRefused = -12;

class CLumioBeacon : public CBeaconBase
{
public:
    // The library's base with the application information, no server names
    // of its own (the settings' or the built-in ones) and the data folder.
    CLumioBeacon(IAppInfo* info, const WCHAR* httpsServer, const WCHAR* httpServer, const WCHAR* dataFolder);
    ~CLumioBeacon() override;

    // The service's home page for its pop-up browser: an exchange with
    // status 0 and operation 12; the result is always BC_OK.
    typBCResult OnBrowserHome(HWND owner, CStdStrW* url) override;

    // One exchange with the service behind a progress window over `parent`:
    // the update check for status 3, else the library's standard connection.
    // After a successful standard exchange (status 0) the user is asked
    // about the offers the reply flags name, and on Yes a follow-up exchange
    // runs; when that fails and the service offers a newer library, the user
    // may update it. FALSE, doing nothing, for status 0 again after an agreed
    // connection unless the home page is asked for; FALSE after a failed
    // exchange, which marks the process as not connected. `value` and `text`
    // (in and out) may be null.
    BOOL RunExchange(HWND parent, long status, long operation, int* value, CStdStrW* text);

    // The library's service list into `text` (emptied first); TRUE when it answered.
    BOOL GetServiceList(IProgress* progress, CStdStrW* text, DWORD* value, int noQuestion);

    // The reply flags of the last exchange RunExchange ran.
    DWORD GetLastReplyFlags() const { return lastReplyFlags; }

private:
    DWORD lastReplyFlags = 0;
};

// The folder the library keeps its files in:
// "<application data>/Vor Systems/Lumio/12.0/VorBeacon", made when missing.
CStdStrW BeaconDataFolder();

// The help the library asks for from its dialogs: "Lumio12.chm" beside the
// program through HTML Help (kind 1 the context, 11 the contents, 12 the
// control's help, 0 nothing and -12, any other kind the default topic).
// Returns what HTML Help returned, as a number (0 when it refused).
int ShowBeaconHelp(HWND window, UINT kind, unsigned long context);
// The same in the shape of the library's help callback.
void BeaconHelpCallback(HWND window, UINT kind, unsigned long context);
