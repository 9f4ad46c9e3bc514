// The browser's Help menu: the program's help file at the topic of the pane
// in use (2211; the file list's topic 28 while the view filter browses
// selectively, 20 otherwise), What's New (2210, topic 13), the contents
// (2872), the release notes beside the program (21297), the start-up wizard
// (21513, feature 4), signing out of the online service (21674) and the
// service's pages (2023 support, 2209 subscription, 2874, 21683-21685,
// 22147; feature 0), whose addresses the online service gives. Only an http
// or https address is opened, with the desktop's program for it; anything
// else shows message 21077.
//
// The frame owns one among its frame commands; `next` gets every other
// command. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <string>

class CBrowserFrame;

struct BrowserHelpCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserHelpCommands : public CCmdTarget
{
public:
    static constexpr UINT kWhatsNew = 2210;     // HELP_WHATSNEW
    static constexpr UINT kContents = 2211;     // HELP_CONTENTS
    static constexpr UINT kTableOfContents = 2872;
    static constexpr UINT kReleaseNotes = 21297;
    static constexpr UINT kStartupWizard = 21513;
    static constexpr UINT kSignOut = 21674;
    // The service pages' commands and their page numbers.
    struct ServicePage
    {
        UINT command;
        int page;
    };
    static constexpr ServicePage kServicePages[] = {
        {2023, 2},   // HELP_TECHNICALSUPPORT
        {2209, 10},  // UPDATES_SUBSCRIBE
        {2874, 15},  {21683, 30}, {21684, 31}, {21685, 32}, {22147, 33},
    };
    // What the service is asked for a page.
    static constexpr long kServicePageRequest = 2;
    // A page's address that cannot be opened.
    static constexpr UINT kTextCannotOpen = 21077;
    // The help file's topics by the pane in use.
    static constexpr DWORD kTopicWhatsNew = 13;
    static constexpr DWORD kTopicSelectiveList = 28;
    static constexpr DWORD kTopicList = 20;
    // The online frame's sign-out message.
    static constexpr UINT kOnlineSignOutMessage = 0x83FF;

    explicit CBrowserHelpCommands(const BrowserHelpCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The topic HELP_CONTENTS opens for a focus area and the view filter's
    // mode; 0 for the table of contents.
    static DWORD TopicOfArea(int focusArea, DWORD viewMode);
    void ShowContents();
    // Asks the online service for the page's address and opens it: 1 when
    // an address came (opened, or refused with message 21077), 0 when the
    // service gave none.
    int OpenServicePage(int page);
    // Opens the address with the desktop when it is an http or https one;
    // else message 21077. Whether it was handed to the desktop.
    bool OpenServiceAddress(const std::u16string& address);
    // Signs the user out: the online frame's sign-out, else the next start
    // does not sign in (HKCU "...\VorOnline": OnlineLoggedInStateAtLaunch 0,
    // OnlineFlags with bit 2).
    void SignOut();

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
