// The host side of pane plug-ins: CPaneExtensions gives every pane of every
// usable pane plug-in a command id (2601 on, in plug-in order), starts a
// pane's window in a parent the host gives (the start block with its
// fourteen host services, PlugInHostServices.h), sizes it into that parent,
// lets the panes see messages before the host translates them, tells the
// visible panes when the window changes folder, and closes a pane only with
// its consent (notification codes 1 and 2). A plug-in stays loaded while
// one of its panes is open.
//
//     CPaneExtensions panes;
//     panes.Init(browser);               // the browser's IBrowser
//     panes.StartPaneByCommand(dock, 2601);
//     ...
//     panes.ClosePaneWindow(panes.GetPaneWindow(2601));
//
// User-interface thread only. Entries point at the plug-in manager's
// plug-ins, which must outlive the collection.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/plugins/PanePlugIn.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <memory>
#include <vector>

class IBrowser;

// Where a pane is offered, from its record's placement flags: 1 the pane
// menu, 2 the second group, 0 none.
int PanePlacement(uint32_t placementFlags);

class CPaneInfo
{
public:
    CPaneInfo(PX_PlugIn* plugIn, int paneIndex, UINT commandId, int iconIndex, int placement, UINT message)
        : plugIn(plugIn), paneIndex(paneIndex), commandId(commandId), iconIndex(iconIndex), placement(placement),
          message(message)
    {
    }

    UINT GetCommandId() const { return commandId; }
    CString GetName() const;
    CString GetDescription() const;
    int GetPlacement() const { return placement; }
    HWND GetWindow() const { return window; }
    BOOL IsVisible() const;
    HICON GetIcon(BOOL large) const;
    CString GetPlugInPath() const;
    // The pane's record as the host reads it (a shorter record's tail zero).
    PXP_PaneInfo GetRecord() const;

    // Starts the pane's window in `parent`, filling its client area: 1 when
    // the plug-in made it.
    int Start(IBrowser* host, HWND parent);
    // Whether the pane agrees to close (asked with codes 1, then 2).
    BOOL CanClose();
    // Closes the pane when it agrees: 1 when it closed.
    int Close();
    // The plug-in's answer for a message while the pane shows: 1 consumed.
    int PreTranslateMessage(MSG* msg);
    // Sends the pane a notification code; its answer.
    LRESULT Notify(uint32_t code);

    PX_PlugIn* plugIn;
    int paneIndex;
    UINT commandId;
    int iconIndex;
    int placement;
    UINT message;
    HWND window = nullptr;
};

class CPaneExtensions : public Observer, public IPaneExtensionTable
{
public:
    static constexpr UINT kFirstCommandId = 2601;

    CPaneExtensions() = default;
    ~CPaneExtensions();
    CPaneExtensions(const CPaneExtensions&) = delete;
    CPaneExtensions& operator=(const CPaneExtensions&) = delete;

    // Keeps the host, listens to it, registers the notification message and
    // collects the panes.
    void Init(IBrowser* host);
    int StartPaneByCommand(HWND parent, UINT id);
    HWND GetPaneWindow(UINT id) const;
    CPaneInfo* FindByCommandId(UINT id) const;
    // The pane that owns the window, or null.
    CPaneInfo* FindByWindow(HWND window) const;
    int PreTranslateMessage(MSG* msg);
    // 0 when the pane owning the window refused to close, else 1.
    int ClosePaneWindow(HWND window);
    void NotifyFolderChanged();
    UINT GetMessageId() const { return message; }
    int GetCount() const { return static_cast<int>(panes.size()); }
    CPaneInfo* GetAt(int i) const { return panes[static_cast<size_t>(i)].get(); }

    // The browser's notice that it shows another folder reaches the
    // visible panes.
    int Update(Observable* from, UpdateType* what) override;
    // ---- IPaneExtensionTable: the panes' menu items ----
    std::vector<PlugInMenuCommand> GetMenuItems() const override;

private:
    std::vector<std::unique_ptr<CPaneInfo>> panes;
    IBrowser* host = nullptr;
    UINT message = 0;
};
