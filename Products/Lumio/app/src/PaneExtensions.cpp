/*
 * Hosts the panes that plug-ins offer for the browser window. Init attaches to the browser as an
 * observer and builds one CPaneInfo for each pane record of the usable plug-ins, giving each a
 * command id. Starting a pane loads its plug-in, raises the plug-in's use count and keeps the
 * window it returns; closing asks the pane first, destroys the window and lowers the count again.
 * Folder changes reach visible panes through a registered window message.
 */
#include "Products/Lumio/app/PaneExtensions.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/PlugInHostServices.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <algorithm>
#include <cstring>

namespace
{
// A field that is filled to its full width may have no terminator, so the length is bounded by the
// width before the text is converted.
CString FieldText(const char* field, size_t width)
{
    return CString(pluginhost::FromPlugInText(std::string(field, strnlen(field, width)).c_str()));
}

// Gives back one use, and unloads the plug-in when no other pane holds it.
void Release(PX_PlugIn& plugIn)
{
    if (plugIn.useCount > 0)
        --plugIn.useCount;
    if (plugIn.useCount == 0)
        plugIn.Unload();
}
} // namespace

// The tests run in order of precedence, so combined flags take the first match: 0x14 gives 1
// through the 0x30 test although 0x4 is set, 0x0C gives 1 through 0x8, and 0x05 gives 2 through
// 0x4. No flags at all also gives 1, while unknown bits alone, such as 0x40, give 0.
int PanePlacement(uint32_t flags)
{
    if ((flags & 0x30) || flags == 0)
        return 1;
    if (flags & 0x8)
        return 1;
    if (flags & 0x4)
        return 2;
    if (flags & 0x3)
        return 1;
    return 0;
}

// ---- CPaneInfo ---------------------------------------------------------------------------------------------------

PXP_PaneInfo CPaneInfo::GetRecord() const
{
    // Starts zeroed, so a bad index gives an empty record and a plug-in record shorter than the
    // structure leaves the remaining fields at zero. A longer one is cut to the structure's size.
    PXP_PaneInfo record{};
    const PXP_PlugInInfoHost* info = plugIn->Info();
    if (!info || paneIndex < 0 || paneIndex >= static_cast<int>(info->paneRecords.size()))
        return record;
    const std::vector<uint8_t>& bytes = info->paneRecords[static_cast<size_t>(paneIndex)];
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

CString CPaneInfo::GetName() const
{
    const PXP_PaneInfo record = GetRecord();
    return FieldText(record.name, sizeof record.name);
}

CString CPaneInfo::GetDescription() const
{
    const PXP_PaneInfo record = GetRecord();
    return FieldText(record.description, sizeof record.description);
}

BOOL CPaneInfo::IsVisible() const { return window && IsWindow(window) && IsWindowVisible(window); }

HICON CPaneInfo::GetIcon(BOOL large) const { return plugIn->GetIcon(large); }

CString CPaneInfo::GetPlugInPath() const { return CString(plugIn->path); }

// Returns 1 only when the plug-in answered 0 and supplied a live window, which is then stretched
// over the parent's client area.
int CPaneInfo::Start(IBrowser* host, HWND parent)
{
    PXP_StartInfo block{};
    block.version = PXP_START_VERSION;
    block.paneIndex = paneIndex;
    block.parent = parent;
    block.message = message;
    pluginhost::FillPaneServices(block);
    block.host = host;
    if (plugIn->Load() != PLUGIN_LOADED)
        return 0;
    // Counted before the plug-in is called. The count is given back by Release below on failure,
    // or by Close once the pane has a window.
    ++plugIn->useCount;
    const int32_t result = plugIn->StartPane(&block);
    if (result == 0 && block.window && IsWindow(static_cast<HWND>(block.window)))
    {
        window = static_cast<HWND>(block.window);
        RECT client{};
        GetClientRect(parent, &client);
        SetWindowPos(window, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                     SWP_SHOWWINDOW | SWP_NOZORDER);
        InvalidateRect(window, nullptr, TRUE);
        return 1;
    }
    Release(*plugIn);
    return 0;
}

// The notification lives on this stack frame, which is enough because SendMessageW returns only
// after the pane has handled it.
LRESULT CPaneInfo::Notify(uint32_t code)
{
    PXP_Notification notification{sizeof(PXP_Notification), code};
    return SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(&notification));
}

// Two questions: an answer of 0 to the first means the pane has no objection and may go at once.
// Otherwise the second one decides, and there 0 means no.
BOOL CPaneInfo::CanClose()
{
    if (!window)
        return TRUE;
    if (Notify(PXP_NOTIFY_MAY_CLOSE) == 0)
        return TRUE;
    return Notify(PXP_NOTIFY_ASK_CLOSE) != 0;
}

// Returns 0 both for a pane without a window and for one that refuses, so a caller that must tell
// them apart has to look at the window afterwards.
int CPaneInfo::Close()
{
    if (!window || !CanClose())
        return 0;
    // The window goes before Release, which may unload the plug-in whose code is behind it.
    DestroyWindow(window);
    window = nullptr;
    Release(*plugIn);
    return 1;
}

// Only an answer of exactly 1 counts as handled. Hidden panes and plug-ins without this entry are
// passed over, so the message goes on as usual.
int CPaneInfo::PreTranslateMessage(MSG* msg)
{
    if (!IsVisible() || !plugIn->BoundEntry(PX_PlugIn::PreTranslateMessageEntry))
        return 0;
    return plugIn->PreTranslateMessage(reinterpret_cast<intptr_t>(window), reinterpret_cast<intptr_t>(msg)) == 1;
}

// ---- CPaneExtensions ---------------------------------------------------------------------------------------------

CPaneExtensions::~CPaneExtensions()
{
    if (host)
        host->Detach(this);
}

void CPaneExtensions::Init(IBrowser* browser)
{
    // Init may be called again with another browser; the old one must stop notifying this object
    // first.
    if (host)
        host->Detach(this);
    host = browser;
    if (host)
        host->Attach(this);
    // The same name gives the same number to every caller in the session, so a plug-in can
    // register it for itself and recognise the message.
    message = RegisterWindowMessageW(u"" PXP_NOTIFICATION_NAME);
    panes.clear();
    PaneTable plugIns;
    GetPlugInManager().CopyPanePlugIns(plugIns);
    for (int p = 0; p < plugIns.GetCount(); ++p)
    {
        PX_PlugIn* plugIn = plugIns.GetAt(p);
        const PXP_PlugInInfoHost* info = plugIn ? plugIn->Info() : nullptr;
        if (!plugIn || !(plugIn->flags.load() & PIF_USABLE) || !info || info->paneRecords.empty())
            continue;
        for (size_t i = 0; i < info->paneRecords.size(); ++i)
        {
            // Ids follow the position in the whole list, not in one plug-in: after a plug-in with
            // two panes, the next one's first pane gets kFirstCommandId + 2.
            auto pane = std::make_unique<CPaneInfo>(plugIn, static_cast<int>(i),
                                                    kFirstCommandId + static_cast<UINT>(panes.size()), 0, 0, message);
            const PXP_PaneInfo record = pane->GetRecord();
            pane->iconIndex = record.iconIndex;
            pane->placement = PanePlacement(record.placementFlags);
            panes.push_back(std::move(pane));
        }
    }
}

CPaneInfo* CPaneExtensions::FindByCommandId(UINT id) const
{
    // Only the low word is compared, so a WM_COMMAND parameter with a notification code in its
    // high word still matches.
    for (const auto& pane : panes)
        if (pane->commandId == (id & 0xFFFF))
            return pane.get();
    return nullptr;
}

CPaneInfo* CPaneExtensions::FindByWindow(HWND window) const
{
    for (const auto& pane : panes)
        if (window && pane->window == window)
            return pane.get();
    return nullptr;
}

int CPaneExtensions::StartPaneByCommand(HWND parent, UINT id)
{
    CPaneInfo* pane = FindByCommandId(id);
    return pane ? pane->Start(host, parent) : 0;
}

HWND CPaneExtensions::GetPaneWindow(UINT id) const
{
    const CPaneInfo* pane = FindByCommandId(id);
    return pane ? pane->window : nullptr;
}

int CPaneExtensions::PreTranslateMessage(MSG* msg)
{
    for (const auto& pane : panes)
        if (pane->PreTranslateMessage(msg))
            return 1;
    return 0;
}

// Returns 1 when the window may go, which includes a window that belongs to no pane here.
int CPaneExtensions::ClosePaneWindow(HWND window)
{
    CPaneInfo* pane = FindByWindow(window);
    if (!pane)
        return 1;
    // Close answers 0 also for a pane without a window; only a refusal keeps it.
    return pane->Close() || !pane->window ? 1 : 0;
}

void CPaneExtensions::NotifyFolderChanged()
{
    // Hidden panes are not told, and nothing is kept for them to catch up on later.
    for (const auto& pane : panes)
        if (pane->IsVisible())
            pane->Notify(PXP_NOTIFY_FOLDER_CHANGED);
}

int CPaneExtensions::Update(Observable*, UpdateType* what)
{
    // The browser tells its observers the folder it now shows as
    // kUpdateCurrentEntrySet (kUpdateFolderChanged carries its list's
    // selection instead).
    if (what && what->kind == kUpdateCurrentEntrySet)
        NotifyFolderChanged();
    return 0;
}

std::vector<PlugInMenuCommand> CPaneExtensions::GetMenuItems() const
{
    std::vector<PlugInMenuCommand> out;
    for (const auto& pane : panes)
        out.push_back(PlugInMenuCommand{.name = pane->GetName().GetString(),
                                        .command = pane->commandId,
                                        .kind = pane->placement,
                                        .plugInFile = pane->plugIn->FileName()});
    return out;
}
