/*
 * Carries out the browser's print commands and keeps their menu items enabled or disabled.
 * OnCmdMsg turns a command id into a print mode and goes to Print or RunPrintLayout; ids it does
 * not know travel on to the next target. Print filters the selection, builds a request from
 * application and colour settings and gives both to the runner set through SetPrintDialogRunner,
 * which is shared by the whole process. RunPrintLayout uses no runner: it starts the first
 * available layout plug-in through the command host.
 */
#include "Products/Lumio/browser/BrowserPrintCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace print_commands
{
// Held as a function-local static, so it exists from the first call on. It starts empty, and an
// empty runner means that no dialog is installed.
PrintDialogRunner& Runner()
{
    static PrintDialogRunner runner;
    return runner;
}

// In order of preference: ChoosePrintLayoutPlugIn takes the first one that is loaded.
constexpr const char16_t* kLayoutPlugIns[] = {u"CX_Tessellon31.lpx", u"CX_Tessellon3.lpx"};
constexpr const char16_t* kPrintOptionsKey = u"\\PrintOptions";
constexpr int kColorManagementFeature = 9;

std::u16string PrintNumber(long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace print_commands

// Hands back the runner it replaces, so that a caller can install one for a while and restore the
// former afterwards. An empty runner takes the dialog away.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner previous = std::move(print_commands::Runner());
    print_commands::Runner() = std::move(runner);
    return previous;
}

// Reduces a selection to what a print dialog can be given: images with a local path, and shortcuts
// replaced by their targets. The result may be empty, which Print takes as nothing to do.
CDirRefTable CollectPrintEntries(const CDirRefTable& selection)
{
    CDirRefTable kept;
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = selection.GetAt(i);
        if (entry.IsNull() || !entry->IsImage() || selectionproperties::IsAudio(*entry.Get()))
            continue;
        CWideString local;
        if (!entry->GetLocalPath(local, /*flags=*/0) || local.GetLength() == 0)
            continue;
        if (entry->IsShortcut())
        {
            DirEntryRefCountPtr target;
            entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
            // A shortcut whose target cannot be found is left out without a message.
            if (target.IsNull())
                continue;
            entry = target;
        }
        kept.Add(entry);
    }
    return kept;
}

std::u16string ChoosePrintLayoutPlugIn(const std::function<bool(const std::u16string& fileName)>& loaded)
{
    for (const char16_t* name : print_commands::kLayoutPlugIns)
        if (loaded(name))
            return name;
    return {};
}

// The frame must be set, since it is dereferenced here. The command host and the next target may
// be null; both are tested before use.
CBrowserPrintCommands::CBrowserPrintCommands(const BrowserPrintCommandsOptions& options)
    : frame(*options.frame), commands(options.commands), next(options.next)
{
}

// Nothing is enabled for an empty selection or when one of the files is missing. Print and print
// layout then need one picture, the other commands need pictures throughout: with a picture and a
// text file selected, kPrint is enabled and kPrintMode1 is not.
bool CBrowserPrintCommands::Enabled(UINT id)
{
    CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
    if (!p || p->GetCount() == 0 || !p->AllExist())
        return false;
    switch (id)
    {
    case kPrint:
    case kPrintLayout: return p->AnyPicture() != FALSE;
    case kContactSheet: return IsFeatureAvailable(kContactSheetFeature) && p->AllPictures();
    default: return p->AllPictures() != FALSE;
    }
}

BOOL CBrowserPrintCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // Stays -1 for kPrintLayout, which goes to RunPrintLayout and has no mode.
    int mode = -1;
    switch (id)
    {
    case kPrint: mode = 0; break;
    case kPrintMode1: mode = 1; break;
    case kPrintMode2: mode = 2; break;
    case kContactSheet: mode = 3; break;
    case kPrintMode4: mode = 4; break;
    case kPrintLayout: break;
    default: return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    }
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        static_cast<CCmdUI*>(extra)->Enable(Enabled(id) ? TRUE : FALSE);
        return TRUE;
    }
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    // With handler information requested, the framework is asking whether the command has a
    // handler, not invoking it. The answer is TRUE and nothing may run.
    if (!handlerInfo)
    {
        if (id == kPrintLayout)
            RunPrintLayout();
        else
            Print(mode);
    }
    return TRUE;
}

CPrintJobSettings MakePrintRequest(HWND owner, CLumioColorManager* colour)
{
    CPrintJobSettings request;
    request.resources = AfxGetResourceHandle();
    request.owner = owner;
    request.title = LoadAppString(kTextAppTitle).GetString();
    CLumioApp* app = GetLumioApp();
    request.settingsKey = (app ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY)) + print_commands::kPrintOptionsKey;
    request.helpFile = HelpFilePath;
    request.colorFeature = IsFeatureAvailable(print_commands::kColorManagementFeature) ? 1 : 0;
    // Without a colour manager, or with it disabled, the colour part of the request keeps its
    // initial values.
    if (colour && colour->IsEnabled())
    {
        PrintColorSettings& c = request.color;
        c.enabled = 1;
        c.inputProfile = colour->GetInputProfile().GetString();
        c.monitorProfile = colour->GetMonitorProfile().GetString();
        c.proofProfile = colour->GetProofProfile().GetString();
        c.printerProfile = colour->GetPrinterProfile().GetString();
        c.proof = colour->IsProofEnabled() ? 1 : 0;
        // Depends on c.proof from the line above: proofing has a rendering intent of its own.
        c.renderingIntent = c.proof ? colour->GetProofIntent() : colour->GetBasicIntent();
        c.useEmbeddedProfile = request.colorFeature && colour->UsesEmbeddedProfiles() ? 1 : 0;
    }
    return request;
}

int RunInstalledPrintDialog(int mode, const CPrintJobSettings& request, const CDirRefTable& entries,
                            CDataManager* data)
{
    return print_commands::Runner() ? print_commands::Runner()(mode, request, entries, data) : 0;
}

CPrintJobSettings CBrowserPrintCommands::MakeRequest(int)
{
    return MakePrintRequest(frame.GetSafeHwnd(), frame.GetColorManager());
}

// Returns 0 when there is nothing to print or the contact sheet feature is off, otherwise the
// dialog's own result. With no runner installed the journal entry is all that happens, and the
// result is 1.
int CBrowserPrintCommands::Print(int mode)
{
    constexpr int kContactSheetMode = 3;
    if (mode == kContactSheetMode && !IsFeatureAvailable(kContactSheetFeature))
        return 0;
    const CDirRefTable selection = frame.ActiveListSelection();
    // The contact sheet gets the selection as it stands, shortcuts included; the other modes get
    // the filtered entries.
    const CDirRefTable entries = mode == kContactSheetMode ? selection : CollectPrintEntries(selection);
    if (entries.GetCount() == 0)
        return 0;
    const CPrintJobSettings request = MakeRequest(mode);
    NoteFrameJournal(u"browser print " + print_commands::PrintNumber(mode) + u" " +
                     print_commands::PrintNumber(entries.GetCount()) + u" " + request.settingsKey);
    if (print_commands::Runner())
        return RunInstalledPrintDialog(mode, request, entries, frame.GetDatabase());
    return 1;
}

int CBrowserPrintCommands::RunPrintLayout()
{
    if (!commands)
        return 0;
    const std::u16string plugIn = ChoosePrintLayoutPlugIn(
        [this](const std::u16string& name) { return commands->HasCommand(name, /*commandIndex=*/0) != FALSE; });
    if (plugIn.empty())
        return 0;
    NoteFrameJournal(u"browser print layout " + plugIn);
    // Adding 1 keeps 0 free for nothing having been started: a plug-in result of 0 becomes 1, and
    // -1 becomes 0.
    return commands->InvokeByFileName(frame.GetSafeHwnd(), frame.ActiveListSelection(), plugIn, &frame) + 1;
}
