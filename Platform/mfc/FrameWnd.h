// CFrameWnd and CToolBar: the least of the framework's frame window and
// control bar that the program's small stand-alone windows use.
//
// A frame is a top-level window (its owner given as the parent) that deletes
// its object after its window is gone, as framework frames do. A tool bar is
// a "ToolbarWindow32" loaded from a toolbar resource of the resource module
// (the button size, then the commands, 0 a separator) with the bitmap of the
// same number as its images, side by side, magenta transparent. Its buttons'
// states come from the command-update handlers of a target
// (ON_UPDATE_COMMAND_UI), run by UpdateButtons.
#pragma once

#include "Platform/mfc/ControlBarStyles.h"
#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/ToolBarCtrl.h"
#include "Platform/mfc/Wnd.h"

#include <vector>

// The standard control id of a frame's tool bar.
#define AFX_IDW_TOOLBAR 0xE800

class CFrameWnd : public CWnd
{
public:
    // The system's default place and size.
    static const CRect rectDefault;

    // A top-level frame; `pParentWnd` is its owner.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, void* pContext = nullptr);

protected:
    // Frames own themselves: the object goes with its window.
    void PostNcDestroy() override;
};

class CToolBar : public CToolBarCtrl
{
public:
    ~CToolBar() override;
    // `dwCtrlStyle`: TBSTYLE_ bits; `dwStyle`: window and CBRS_ bits.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // The buttons and images of toolbar resource `nIDResource`; FALSE when
    // the resource or its bitmap is missing.
    BOOL LoadToolBar(UINT nIDResource);
    // The command of the button at `nIndex` (0 for a separator).
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // Enables the buttons as `target`'s command-update handlers say.
    void UpdateButtons(CCmdTarget* target);
    CSize GetButtonImageSize() const { return imageSize; }
    UINT GetResourceId() const { return resourceId; }

protected:
    // Builds the image list again from the resource's bitmap.
    BOOL LoadImages();

    UINT resourceId = 0;
    CSize imageSize;
    std::vector<UINT> commands;
    HIMAGELIST images = nullptr;
};
