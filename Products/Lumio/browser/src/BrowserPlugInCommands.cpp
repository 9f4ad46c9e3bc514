/*
 * Connects menu commands to plug-ins: their panes, their help, their own commands, and the
 * settings and quarantine dialogs. OnCmdMsg tries these groups in a fixed order and passes an ID
 * that none of them knows to next. A pane's docking bar is made on first use and kept in bars
 * under its command ID, so later calls find it again. The frame supplies the selection, the owner
 * window and the layout, and a command that reports a change makes the frame rescan.
 */
#include "Products/Lumio/browser/BrowserPlugInCommands.h"
#include "CommandAnswer.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/CommandPlugIn.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/DevicePlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PanePlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/PlugInSettings.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/dock/DockManager.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/PaneExtensions.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>
#include <string>

namespace
{
std::u16string Number(long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The docking pane around a plug-in's pane window: the window fills it;
// its close button asks the plug-in first.
class CPlugInPaneBar : public CLumioDockingControlBar
{
public:
    CPlugInPaneBar(CPaneExtensions& panes, UINT id) : panes(panes), id(id) {}

    BOOL OnPressCloseButton() override
    {
        // A plug-in that refuses to close keeps its bar open. When the pane has no window there is
        // nobody to ask and the bar closes directly.
        if (const HWND window = panes.GetPaneWindow(id); window && !panes.ClosePaneWindow(window))
        {
            NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + u" stays");
            return FALSE;
        }
        NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + u" closed");
        return CLumioDockingControlBar::OnPressCloseButton();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The base class handles the message first, so the client area read below is the one after
        // its own layout.
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE)
            if (const HWND window = panes.GetPaneWindow(id))
            {
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                ::MoveWindow(window, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
            }
        return result;
    }

private:
    // Held by reference: the pane list must outlive every bar made for it.
    CPaneExtensions& panes;
    UINT id;
};

// The size a plug-in pane docks with (96 DPI).
constexpr SIZE kPaneSize{240, 320};
// The FTP pane plug-in keeps the place it floats at.
constexpr const char16_t* kFtpPanePlugIn = u"wsftpVorPX.lpx";

// Both bounds are inclusive and the ranges do not overlap, so an ID belongs to one kind at most.
// The distance from the first bound is the plug-in's place in its table: 2713 is an encoder with
// index 2.
constexpr PlugInHelpRange kHelpRanges[] = {
    {2679, 2710, PLUGIN_DECODERS, IDP_MISSING},  // IMAGE_DECODER_HELP_FIRST
    {2711, 2740, PLUGIN_ENCODERS, IEP_MISSING},  // IMAGE_ENCODER_HELP_FIRST
    {2741, 2760, PLUGIN_PANES, PXP_MISSING},     // PANE_EXTENSION_HELP_FIRST
    {2761, 2790, PLUGIN_COMMANDS, CXP_MISSING},  // COMMAND_EXTENSION_HELP_FIRST
    {2791, 2820, PLUGIN_DEVICES, DCP_MISSING},   // CAMERA_HELP_FIRST
    {2821, 2850, PLUGIN_ARCHIVES, AMP_MISSING},  // ARCHIVE_HELP_FIRST
};

// The help of the n-th plug-in of a table (its own order); 1 when there is none.
template <class Table> int32_t HelpOf(Table& table, int n, HWND owner)
{
    // A range can be longer than its table, so an ID may point past the last plug-in.
    if (n < 0 || n >= table.GetCount())
        return 1;
    return table.GetAt(n)->Help(reinterpret_cast<intptr_t>(owner), /*b=*/1, /*c=*/0);
}

// Takes either kind of slash: C:\PlugIns\a.lpx gives a.lpx. A path without a slash comes back
// whole.
std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
} // namespace

// Starts from the selection count and then lets each requirement take the permission away; no
// later test gives it back. The record's requirement bits choose which tests matter.
bool PlugInCommandAllowed(const CXP_CommandInfo& record, const CSelectionProperties& properties,
                          const CDirRefTable& entries)
{
    const uint32_t needs = record.requirements;
    const int count = properties.GetCount();
    bool enabled = count > 0 || (needs & CXP_REQUIRE_ALLOW_EMPTY);
    // With one entry selected the first half can apply, with two or more the second. An empty
    // selection is touched by neither.
    if ((count == 1 && (needs & CXP_REQUIRE_NOT_ONE)) || (count > 1 && (needs & CXP_REQUIRE_NOT_SEVERAL)))
        enabled = false;
    const struct
    {
        uint32_t bit;
        bool disables;
    } tests[] = {
        {CXP_REQUIRE_NO_FILES, properties.AnyFile() != FALSE},
        {CXP_REQUIRE_NO_FOLDERS, properties.AnyFolder() != FALSE},
        {CXP_REQUIRE_NO_ROOTS, properties.AnyVolumeRoot() != FALSE},
        {CXP_REQUIRE_PICTURES, !properties.AllPictures()},
        {CXP_REQUIRE_WRITABLE, properties.AnyReadOnly() != FALSE},
        {CXP_REQUIRE_ACCEPTS_FILES, !properties.AnyAcceptsFiles()},
    };
    // The conditions were all worked out when the table was built. Those whose bit the record does
    // not set are ignored.
    for (const auto& test : tests)
        if ((needs & test.bit) && test.disables)
            enabled = false;
    // One that cannot be written back: disabled whatever the types say.
    if ((needs & CXP_REQUIRE_ENCODABLE) && properties.AnyNotEncodable())
        return false;
    // Finding a type may mean reading the file, so that is left until the cheaper tests have
    // passed, and is done only for commands that list types.
    if (!enabled || !(needs & CXP_REQUIRE_IMAGE_TYPES))
        return enabled;
    constexpr int kMostTypes = 16;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            break;
        DWORD type = 0;
        // The type the decoders give the file (read from it when not known yet).
        entry->GetImageType(&type, /*loadPolicy=*/AccessDefault);
        bool listed = false;
        // The list ends at its first 0 or after 16 types. With types 5, 9 and 0, a file of type 9
        // matches at the second and one of type 7 disables the command. An entry whose type stays
        // 0 cannot match, because the loop stops before comparing a 0.
        for (int k = 0; k < kMostTypes && record.imageTypes[k] != 0 && !listed; ++k)
            listed = record.imageTypes[k] == type;
        if (!listed)
            return false;
    }
    return true;
}

const PlugInHelpRange* FindPlugInHelpRange(UINT id)
{
    for (const PlugInHelpRange& range : kHelpRanges)
        if (id >= range.first && id <= range.last)
            return &range;
    return nullptr;
}

CBrowserPlugInCommands::CBrowserPlugInCommands(const BrowserPlugInCommandsOptions& options)
    : frame(*options.frame), commands(*options.commands), panes(options.panes), next(options.next)
{
}

CBrowserPlugInCommands::~CBrowserPlugInCommands() = default;

// Null until ShowPane has made the bar. The bar stays owned by bars.
CLumioDockingControlBar* CBrowserPlugInCommands::GetPaneBar(UINT id) const
{
    const auto it = bars.find(id);
    return it == bars.end() ? nullptr : it->second.get();
}

// Makes the bar if needed, starts the plug-in's window in it, then shows it. Returns 0 when the ID
// has no pane, the bar cannot be created or the plug-in does not start.
int CBrowserPlugInCommands::ShowPane(UINT id)
{
    CPaneInfo* pane = panes ? panes->FindByCommandId(id) : nullptr;
    if (!pane)
        return 0;
    // The lookup adds an empty slot for a new ID, which is why a failed Create has to erase it.
    // The reference is dead after that erase, so the method returns at once.
    std::unique_ptr<CLumioDockingControlBar>& bar = bars[id];
    if (!bar)
    {
        // Kept in a local until it is created and docked, so bars does not hold a half-made bar.
        auto made = std::make_unique<CPlugInPaneBar>(*panes, id);
        if (!made->Create(pane->GetName().GetString(), CWnd::FromHandle(frame.GetSafeHwnd()),
                          RECT{0, 0, kPaneSize.cx, kPaneSize.cy}, id, WS_CHILD | WS_CLIPCHILDREN))
        {
            bars.erase(id);
            return 0;
        }
        frame.GetDockManager()->AddControlBar(made.get());
        made->EnableDocking(CBRS_ALIGN_ANY);
        made->DockControlBar(CBCGPDockingControlBar::kEdgeRight);
        bar = std::move(made);
    }
    int shown = 1;
    // A pane that still has its window is shown again without starting the plug-in a second time.
    if (!pane->GetWindow())
        shown = panes->StartPaneByCommand(bar->GetSafeHwnd(), id);
    if (!shown)
    {
        // The bar is hidden but stays in bars, so the next call tries the plug-in again without
        // building a new one.
        bar->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
        frame.RelayoutPanes();
        NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + u" failed");
        return 0;
    }
    // A floating pane opens over the browser, no larger than 800 x 600.
    if (bar->IsFloating() && _wcsicmp(FileNameOf(pane->GetPlugInPath().GetString()).c_str(), kFtpPanePlugIn) != 0)
    {
        // The client area is turned into screen coordinates, as the floating window is placed on
        // the screen and not inside the browser.
        RECT client{};
        ::GetClientRect(frame.GetSafeHwnd(), &client);
        ::MapWindowPoints(frame.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        const RECT place = FloatingPaneRect(client);
        ::MoveWindow(bar->GetRootWindow(), place.left, place.top, place.right - place.left, place.bottom - place.top,
                     TRUE);
    }
    bar->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
    // The layout is renewed after the bar's visibility has changed, both here and on the failing
    // path, so that it reflects the new state.
    frame.RelayoutPanes();
    NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + (shown ? u" shown" : u" failed"));
    return shown;
}

// The two fixed commands come first, then panes, help ranges and plug-in commands. For a fixed
// command, a code other than update or command gives FALSE without asking next.
BOOL CBrowserPlugInCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (id == kPlugInSettings)
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        {
            if (!extra)
                return FALSE;
            static_cast<CCmdUI*>(extra)->Enable(GetPlugInResourceModule() != nullptr);
            return TRUE;
        }
        if (code != static_cast<int>(CN_COMMAND))
            return FALSE;
        // With handlerInfo set the caller only wants to know whether the command is handled: the
        // answer is TRUE and no dialog opens.
        if (!handlerInfo)
            ShowPlugInSettings();
        return TRUE;
    }
    if (id == kQuarantinedFiles)
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        {
            if (!extra)
                return FALSE;
            static_cast<CCmdUI*>(extra)->Enable(GetPlugInQuarantine() != nullptr);
            return TRUE;
        }
        if (code != static_cast<int>(CN_COMMAND))
            return FALSE;
        if (!handlerInfo)
            ShowQuarantinedFiles();
        return TRUE;
    }
    // The pane list may be null, in which case pane IDs fall through to the later groups.
    if (panes && panes->FindByCommandId(id))
        return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] { ShowPane(id); });
    if (FindPlugInHelpRange(id))
        return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] { ShowPlugInHelp(id); });
    if (!commands.FindByCommandId(id))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        // The maker's own plug-ins' commands have no requirements to read.
        const CXP_CommandInfo* record = commands.FindCommandRecord(id);
        bool allowed = CCmdExtInfoTable::IsKnownCommandId(id) != FALSE;
        // A command that is neither known by its ID nor has a record stays disabled.
        if (!allowed && record)
        {
            // When the frame has no properties, an empty set stands in, and the command is allowed
            // only if its record accepts an empty selection.
            CSelectionProperties* properties = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
            CSelectionProperties none;
            allowed = PlugInCommandAllowed(*record, properties ? *properties : none, frame.ActiveSelection());
        }
        static_cast<CCmdUI*>(extra)->Enable(allowed ? TRUE : FALSE);
        return TRUE;
    }
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    if (!handlerInfo)
        RunCommand(id);
    return TRUE;
}

// Keeps the client area's top left corner and cuts width and height separately. A client area from
// (100, 50) to (1400, 950) gives (100, 50) to (900, 650); a smaller one is used whole.
RECT FloatingPaneRect(const RECT& client)
{
    const SIZE most = CBrowserPlugInCommands::kMostFloatingPane;
    return RECT{client.left, client.top, client.left + std::min<LONG>(client.right - client.left, most.cx),
                client.top + std::min<LONG>(client.bottom - client.top, most.cy)};
}

int CBrowserPlugInCommands::ShowPlugInHelp(UINT id)
{
    const PlugInHelpRange* range = FindPlugInHelpRange(id);
    if (!range)
        return 1;
    // The ID was found in this range, so the difference is not negative: 2745 in the pane range
    // gives 4, the fifth pane plug-in.
    const int n = static_cast<int>(id - range->first);
    const HWND owner = frame.GetSafeHwnd();
    CPlugInManager& manager = GetPlugInManager();
    // Stays 1 when the table has no plug-in at that place, the same value HelpOf returns for it.
    int32_t answer = 1;
    switch (range->kind)
    {
    case PLUGIN_DECODERS:
    {
        DecoderTable table;
        manager.CopyDecoderPlugIns(table);
        answer = HelpOf(table, n, owner);
        break;
    }
    case PLUGIN_ENCODERS:
    {
        EncoderTable table;
        // Encoders are fetched with all set to false, so the index counts within that narrower
        // list.
        manager.GetEncoderPlugIns(table, /*all=*/false);
        answer = HelpOf(table, n, owner);
        break;
    }
    case PLUGIN_PANES:
    {
        PaneTable table;
        manager.CopyPanePlugIns(table);
        answer = HelpOf(table, n, owner);
        break;
    }
    case PLUGIN_COMMANDS:
    {
        CommandTable table;
        manager.CopyCommandPlugIns(table);
        answer = HelpOf(table, n, owner);
        break;
    }
    case PLUGIN_DEVICES:
    {
        DeviceTable table;
        manager.CopyDevicePlugIns(table);
        answer = HelpOf(table, n, owner);
        break;
    }
    case PLUGIN_ARCHIVES:
    {
        ArchiveTable table;
        manager.CopyArchivePlugIns(table);
        answer = HelpOf(table, n, owner);
        break;
    }
    default: break;
    }
    // Every answer is journalled, including those that show no message.
    NoteFrameJournal(u"browser plug-in help " + Number(static_cast<long>(id)) + u" " + Number(answer));
    // Only the kind's own answer for a missing help entry is told.
    if (answer == range->noHelpAnswer)
        ::MessageBoxW(owner, LoadAppString(kTextNoHelp).GetString(), LoadAppString(kCaptionNoHelp).GetString(),
                      MB_OK);
    return answer;
}

int CBrowserPlugInCommands::ShowQuarantinedFiles()
{
    CQuarantine* quarantine = GetPlugInQuarantine();
    // -1 stands for having no quarantine to show.
    const int result = quarantine ? quarantine->ShowQuarantineDialog(frame.GetSafeHwnd()) : -1;
    NoteFrameJournal(u"browser quarantine " + Number(result));
    return result;
}

int CBrowserPlugInCommands::ShowPlugInSettings()
{
    // The leading :: is needed: without it the name would be looked up as this member and not as
    // the global function.
    const int result = ::ShowPlugInSettings(GetPlugInResourceModule(), frame.GetSafeHwnd(), &HelpBridge,
                                            /*kindMask=*/PLUGIN_ALL_KINDS);
    NoteFrameJournal(u"browser plug-in settings " + Number(result));
    return result;
}

int CBrowserPlugInCommands::RunCommand(UINT id)
{
    // The selection is taken once, so the journal's count and the entries the plug-in receives are
    // the same.
    const CDirRefTable selection = frame.ActiveSelection();
    NoteFrameJournal(u"browser plug-in command " + Number(static_cast<long>(id)) + u" on " +
                     Number(selection.GetCount()));
    const int changed = commands.InvokeByCommandId(frame.GetSafeHwnd(), selection, id, &frame);
    // Any nonzero result counts as a change, and the browser then reads its entries again. With 0
    // the rescan is spared.
    if (changed)
        frame.Rescan();
    return changed;
}
