// The browser's acquire commands: 2532 runs the acquire (scan) wizard and,
// after Finish with "browse the pictures" on, shows the destination with the
// scanned files selected; 2538 runs the phone photo wizard over a phone copy
// engine made for the run (its settings and the seen-files database saved
// when the engine goes), then refreshes the folder tree; the engine's finish
// opens the destination through the frame.
//
// The frame owns one in its chain of frame commands; `next` gets every
// other command. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"
#include "Platform/win32/Types.h"

class CBrowserFrame;

struct BrowserAcquireCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserAcquireCommands : public CCmdTarget
{
public:
    static constexpr UINT ID_SCAN = 2532;
    static constexpr UINT ID_PHONE_PHOTOS = 2538;

    explicit CBrowserAcquireCommands(const BrowserAcquireCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The wizard's result (ID_WIZFINISH after Finish).
    INT_PTR RunPhoneWizard();
    // The acquire wizard with its start value (1 from the menu and from the
    // device import when devices hold no files, 0 for a device notice); its
    // result (ID_WIZFINISH after Finish).
    INT_PTR RunAcquireWizard(int startValue);

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
