// The browse frame's workspaces: named layouts kept under HKCU
// "...\Lumio\120\<language>\<name>" by pointing the window kit's base there
// and having each part write (or read) its state, the base then pointed
// back at the automatic workspace so that the kit's own saving never goes
// into a named one.
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserPopupMenus.h"

#include "Common/foundation/FeatureFlags.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/Workspace.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/ViewOrderCommands.h"
#include "Products/Lumio/edit/developmode/WorkspaceProfiles.h"

#include <string>

namespace browserworkspaces
{
// The ID of a text, not a fixed name: loading and saving both point the base back at whatever this
// text reads, so the two must go on using the same ID.
constexpr UINT kTextAutomaticWorkspace = 2387;
constexpr UINT kTextProduct = 1034; // the product's name, the message boxes' caption
constexpr WCHAR kBrowserSection[] = u"Browser";
constexpr WCHAR kLastWorkspaceValue[] = u"LastWorkspaceName";
constexpr WCHAR kCalendarDefaultSizeValue[] = u"CalendarDefaultSize";

std::u16string WorkspaceText(UINT id) { return LoadAppString(id).GetString(); }

void SetProductText(const WCHAR* value, const std::u16string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return; // left unwritten, without a message
    // The size is in bytes and includes the terminator: "0" is two characters, so 4 bytes are
    // written.
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}
} // namespace browserworkspaces

// Gives an empty string when the application, its product description or the language code is
// missing, so callers can build a path without checking for null.
std::u16string CBrowserFrame::GetWorkspaceLanguage()
{
    CLumioApp* app = GetLumioApp();
    const ProductDescription* product = app ? app->GetProductDescription() : nullptr;
    return product && product->languageCode.GetString() ? product->languageCode.GetString() : u"";
}

// Redirects later reads and writes of the window kit to the named workspace. The base is shared by
// the whole kit, so whoever points it at a named workspace has to point it back when done.
void CBrowserFrame::PointWorkspaceAt(const std::u16string& name)
{
    if (CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace())
    {
        CString base;
        base.Format(u"%s\\%s\\%s", kWorkspaceVersion, GetWorkspaceLanguage().c_str(), name.c_str());
        workspace->SetRegistryBase(base.GetString());
    }
}

// Returns TRUE if at least one of tool bar, keyboard or docking layout was read, and FALSE for an
// empty name or when there is no kit workspace. Once the base has been moved there is no early
// return, so it is put back even if nothing was found.
BOOL CBrowserFrame::LoadWorkspace(const std::u16string& name)
{
    using namespace browserworkspaces;
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace || name.empty())
        return FALSE;
    if (listMaximized)
        SetListMaximized(FALSE);
    PointWorkspaceAt(name);
    // Asked for after the base has moved, as the path has to lie under the named workspace.
    const CString section = workspace->GetRegSectionPath(kBrowserSection);
    BOOL loaded = FALSE;
    // The buttons are tidied only after a stored tool bar was read, since it may bring back
    // buttons that no longer apply.
    if (CLumioToolBar* bar = GetLumioToolBar(); bar && bar->LoadState(section.GetString()))
    {
        RemoveStalePlugInButtons();
        PruneToolBar();
        loaded = TRUE;
    }
    // The call stands on the left of the || so that it runs even when an earlier part has loaded.
    // Swapped round, a loaded tool bar would keep the keyboard and docking states from being read.
    loaded = LoadKeyboardState() || loaded;
    loaded = LoadDockingLayout() || loaded;
    PointWorkspaceAt(WorkspaceText(kTextAutomaticWorkspace));
    LayoutChrome();
    UpdateToolBarStates();
    Note(u"browser workspace loaded " + name + (loaded ? u"" : u" (nothing)"));
    return loaded;
}

// Writes the window's current state under the name, replacing what an earlier save stored there.
// With tell set, a maximized list is first restored and the user gets a message at the end;
// LoadPredefinedWorkspace saves silently and restores the list itself.
BOOL CBrowserFrame::SaveWorkspace(const std::u16string& name, BOOL tell)
{
    using namespace browserworkspaces;
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace || name.empty())
        return FALSE;
    PointWorkspaceAt(name);
    if (tell && listMaximized)
        SetListMaximized(FALSE);
    // These three write to wherever the base points, so they have to stay between the two
    // PointWorkspaceAt calls.
    SaveWorkspaceState();
    SaveKeyboardState();
    SaveDockingLayout();
    // The key marks the workspace as there, whatever was written below it.
    HKEY kept = nullptr;
    const std::u16string key = GetWorkspaceKey() + u"\\" + name;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &kept, nullptr) ==
        ERROR_SUCCESS)
        RegCloseKey(kept);
    // Put back before the message box, whose message loop may let other code run while it is open.
    PointWorkspaceAt(WorkspaceText(kTextAutomaticWorkspace));
    Note(u"browser workspace saved " + name);
    if (tell)
    {
        CString text;
        text.Format(LoadAppString(kTextWorkspaceSaved).GetString(), name.c_str());
        MessageBoxW(hwnd, text.GetString(), WorkspaceText(kTextProduct).c_str(), MB_OK | MB_ICONINFORMATION);
    }
    return TRUE;
}

// Goes back to the default workspace, takes the list out of its groups and records the default as
// the last one used. Loading may find nothing stored; the remaining steps run all the same.
void CBrowserFrame::ResetWorkspace()
{
    using namespace browserworkspaces;
    if (!IsFeatureAvailable(CBrowserPopupMenus::kWorkspacesFeature))
        return;
    const std::u16string defaults = WorkspaceText(kTextDefaultWorkspace);
    LoadWorkspace(defaults);
    // The list leaves its groups (the view lays itself out again).
    int32_t groupedBy = -1;
    // The value stays -1 without options, and -1 is also taken as not grouped, so no command goes
    // to the view. The lock is released at the end of the statement, before the view is called.
    if (COptions* store = GetOptions())
        store->GetFileListOptions().Lock()->GetGroupingFieldTag(groupedBy);
    if (groupedBy != -1)
        if (IBrowserFolderView* view = GetFolderView())
            view->OnCommand(browse::kGroupByNone);
    SetProductText(kCalendarDefaultSizeValue, u"0");
    SetProductText(kLastWorkspaceValue, defaults);
}

// The workspace's registry key decides the path taken. If the key is missing, the layout is
// arranged here and saved, which creates the key, so the next call loads the stored layout with
// any changes saved to it since.
void CBrowserFrame::LoadPredefinedWorkspace()
{
    const std::u16string name = LoadAppString(kTextPredefinedWorkspace).GetString();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (GetWorkspaceKey() + u"\\" + name).c_str(), 0, KEY_READ, &key) ==
        ERROR_SUCCESS)
    {
        RegCloseKey(key);
        LoadWorkspace(name);
        return;
    }
    // Made once: the folders with the favourites behind them, and the main tool bar.
    if (listMaximized)
        SetListMaximized(FALSE);
    // Every pane is hidden first, so what was open before does not get into the saved layout. The
    // delay flag is set for these calls and those below, and one LayoutChrome follows them.
    for (const auto& pane : panes)
        pane->ShowControlBar(FALSE, /*delay=*/TRUE, /*activate=*/FALSE);
    // The folders pane comes first and is activated; the favourites pane is shown without
    // activation, which leaves the folders in front.
    for (const UINT id : {kFolders, kFavourites})
        if (CLumioDockingControlBar* pane = GetPane(id))
            pane->ShowControlBar(TRUE, /*delay=*/TRUE, /*activate=*/id != kFavourites);
    if (HWND tools = GetToolBar())
        ShowWindow(tools, SW_SHOW);
    LayoutChrome();
    SaveWorkspace(name, /*tell=*/FALSE);
}

// TRUE means the ID belongs to the workspaces, even when the feature is off, the chooser was
// cancelled or the key can't be read. FALSE leaves the command to others.
BOOL CBrowserFrame::OnWorkspaceCommand(UINT id)
{
    using namespace browserworkspaces;
    if (id == kResetCommand || id == kResetAgainCommand)
    {
        ResetWorkspace();
        return TRUE;
    }
    if (id == kPredefinedWorkspaceCommand)
    {
        LoadPredefinedWorkspace();
        return TRUE;
    }
    if (id == kManageWorkspacesCommand)
    {
        if (!IsFeatureAvailable(CBrowserPopupMenus::kWorkspacesFeature))
            return TRUE;
        // The chooser: a stored workspace is loaded, a new name has the
        // window's layout saved under it.
        CSelectProfileDlg chooser(CWnd::FromHandle(hwnd), GetWorkspaceKey());
        if (chooser.DoModal() == IDOK && !chooser.GetName().IsEmpty())
        {
            const std::u16string name = chooser.GetName().GetString();
            if (chooser.IsExistingWorkspace())
                LoadWorkspace(name);
            else
                SaveWorkspace(name, /*tell=*/TRUE);
        }
        return TRUE;
    }
    if (id >= CBrowserPopupMenus::kFirstWorkspace && id <= CBrowserPopupMenus::kLastWorkspace)
    {
        if (!IsFeatureAvailable(CBrowserPopupMenus::kWorkspacesFeature))
            return TRUE;
        // The menu's item stands for the key of that index now.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, GetWorkspaceKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return TRUE;
        // A registry key name has at most 255 characters, so 256 leaves room for the terminator.
        WCHAR name[256] = {};
        DWORD length = 256;
        // The index is the distance from the first ID: kFirstWorkspace + 2 reads the third subkey.
        // An index past the last subkey fails, and the command then does nothing.
        const LSTATUS found = RegEnumKeyExW(key, id - CBrowserPopupMenus::kFirstWorkspace, name, &length, nullptr,
                                            nullptr, nullptr, nullptr);
        RegCloseKey(key);
        if (found == ERROR_SUCCESS)
        {
            LoadWorkspace(name);
            SetProductText(kLastWorkspaceValue, name);
        }
        return TRUE;
    }
    return FALSE;
}
