// The program's customisation sheet over the kit's (its Toolbars page): when
// it ends it hands the frame and its kind back to the application, which
// gives the frame's category shortcuts (commands 8000 to 9500) to every other
// open frame of that kind (`CLumioApp::OnCustomizationDone`).
//
//     auto* sheet = new CLumioToolbarCustomize(frame, CLumioToolbarCustomize::kBrowserFrame);
//     if (!sheet->Create()) delete sheet;   // else it deletes itself
#pragma once

#include "Platform/dock/ToolbarCustomize.h"

class CLumioToolbarCustomize : public CBCGPToolbarCustomize
{
public:
    // The frame kinds the sheet hands back.
    static constexpr int kBrowserFrame = 0;
    static constexpr int kViewerFrame = 1;

    CLumioToolbarCustomize(CWnd* frame, int frameKind) : CBCGPToolbarCustomize(frame), frameKind(frameKind) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int frameKind;
};
