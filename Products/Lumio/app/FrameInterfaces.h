// What the Options dialog and its pages ask of the frame that opens them:
// the frame's window and its data manager. The browser and viewer frames
// implement IBrowser; until they exist, tests and callers give their own.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <vector>

class CWnd;

// The frame's catalog access as the pages use it (the property pickers'
// context). Opaque here.
class IDataManager;

class IBrowser
{
public:
    virtual ~IBrowser() = default;
    // The frame's main window: the parent of the Options dialog.
    virtual CWnd* GetMainWnd() = 0;
    virtual IDataManager* GetDataManager() = 0;
};
