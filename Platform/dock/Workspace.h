// The kit's workspace and its two managers: where the bars' saved states and
// the frames' keyboard shortcuts are kept, and the named pop-up menus.
//
// The workspace keeps everything below HKCU "<registry key>\<registry base>"
// (the application's key, "Software\Vor Systems\Lumio" for the program, and
// a base the program sets once, per version and language):
//
//     CBCGPWorkspace workspace;                      // the application's
//     workspace.SetRegistryRoot(u"Software\\Vor Systems\\Lumio");
//     workspace.SetRegistryBase(u"120\\1033\\Workspace");
//     bar.SaveState(workspace.GetRegSectionPath(u"Browser"));
//     workspace.InitKeyboardManager();
//     GetKeyboardManager()->SaveAcceleratorState(workspace.GetRegSectionPath(u"Browser"), frameId, table);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/windows/Resource.h"

#include <map>
#include <memory>

class CBCGPKeyboardManager;
class CBCGPContextMenuManager;

class CBCGPWorkspace
{
public:
    CBCGPWorkspace();
    virtual ~CBCGPWorkspace();
    CBCGPWorkspace(const CBCGPWorkspace&) = delete;
    CBCGPWorkspace& operator=(const CBCGPWorkspace&) = delete;

    // The HKCU key the workspace lives below.
    void SetRegistryRoot(LPCWSTR key) { m_registryRoot = key ? key : u""; }
    // The base below that key ("" clears it); FALSE for a base with an empty step.
    BOOL SetRegistryBase(LPCWSTR base);
    const CString& GetRegistryBase() const { return m_registryBase; }
    // "<registry key>\<registry base>\<section>" (the section may be empty).
    CString GetRegSectionPath(LPCWSTR section = u"") const;

    // The managers, made once each; the first workspace made is the one
    // `GetWorkspace` answers.
    BOOL InitKeyboardManager();
    BOOL InitContextMenuManager();
    static CBCGPWorkspace* GetWorkspace();

private:
    CString m_registryRoot;
    CString m_registryBase;
};

// The frames' keyboard shortcuts, saved and loaded by frame id.
class CBCGPKeyboardManager
{
public:
    // Writes the table's entries under "<profile>\Keyboard-<frameId>"; an
    // empty or missing table removes what was saved. FALSE when it cannot write.
    BOOL SaveAcceleratorState(LPCWSTR profile, UINT frameId, HACCEL table);
    // A new table of what was saved (the caller destroys it), or null.
    HACCEL LoadAcceleratorState(LPCWSTR profile, UINT frameId);
};

// The named pop-up menus of the program.
class CBCGPContextMenuManager
{
public:
    ~CBCGPContextMenuManager();
    // Loads menu `resourceId` of the resource module under `name`; FALSE
    // without such a menu.
    BOOL AddMenu(LPCWSTR name, UINT resourceId);
    // The menu's pop-up (its first sub-menu), or null.
    HMENU GetMenuById(UINT resourceId) const;
    HMENU GetMenuByName(LPCWSTR name) const;
    // Shows the pop-up at the screen point; with `ownMessage` the command
    // chosen is returned, else it goes to `owner` as WM_COMMAND and 0 is returned.
    UINT TrackPopupMenu(HMENU popup, int x, int y, HWND owner, BOOL ownMessage = FALSE);

private:
    std::map<CString, UINT> m_names;
    std::map<UINT, HMENU> m_menus;
};

// The managers the workspace made; null before.
CBCGPKeyboardManager* GetKeyboardManager();
CBCGPContextMenuManager* GetContextMenuManager();
