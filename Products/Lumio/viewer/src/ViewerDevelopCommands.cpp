// The develop-settings commands outside develop mode: the clipboard's
// settings pasted over the entry's, a global preset applied, a turn
// recorded, the stored settings applied again, the original restored. Each
// change is stored with the file, its developed preview made at once or
// queued, and the picture shown again with it.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Platform/windows/MessageBox.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "FrameSupport.h"

#include <memory>

using viewer::frame::kDevelopFeature;

bool CViewerFrame::IsItemDevelopable(const DirEntryRefCountPtr& entry)
{
    // The answer is false for a null entry, an archive member and an image without an asset. A
    // shortcut that doesn't resolve is judged as itself, because target keeps the entry it started
    // with.
    if (entry.IsNull())
        return false;
    // A shortcut is judged by the file it stands for.
    DirEntryRefCountPtr target = entry;
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr resolved;
        entry->GetShortcutTarget(resolved, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        if (!resolved.IsNull())
            target = resolved;
    }
    return target->IsImage() && !viewer::frame::IsArchiveMember(target) && target->GetAsset() != nullptr;
}

// Asks the same question as IsItemDevelopable but tells the user when the answer is no, so a
// caller that gets false just returns without a message of its own. The wording depends on whether
// the develop feature is available.
bool CViewerFrame::ConfirmDevelopAllowed(const DirEntryRefCountPtr& entry)
{
    if (IsItemDevelopable(entry))
        return true;
    ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(),
                       IsFeatureAvailable(kDevelopFeature) ? kTextCannotDevelop : kTextCannotEdit,
                       kCaptionCannotDevelop, MB_OK | MB_ICONWARNING);
    return false;
}

// Every settings change in these commands ends here. True means that the settings were stored; it
// says nothing of the preview, which may have failed or been skipped. With generateNow false no
// preview is made or queued.
bool CViewerFrame::ApplyDevelopSettings(const DirEntryRefCountPtr& entry, const std::u16string& xml, bool generateNow)
{
    if (entry.IsNull())
        return false;
    CLumioApp* app = GetLumioApp();
    CBackgroundEngine* engine = app ? app->GetBackgroundEngine() : nullptr;
    // Preview work still waiting for this entry is cancelled before the new settings are stored,
    // since it was asked for under the old ones.
    if (engine)
    {
        CDirRefTable one;
        one.Add(entry);
        engine->CancelRIPGenerationFor(one);
    }
    CAsset* asset = entry->GetAsset();
    // An entry without an asset takes the same path as a failed store: the user is told, and
    // neither the preview nor the picture on show is touched.
    if (!asset || !asset->SetDevelopSettings({.text = xml.c_str(), .entry = entry, .cache = nullptr, .regenerate = true}))
    {
        ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextStoreFailed, kCaptionApplying, MB_OK);
        return false;
    }
    bool madeNow = false;
    if (generateNow)
    {
        // The thumbnail options' sizes: the largest display size and the cell.
        int32_t largest = 0, cellWidth = 0, cellHeight = 0;
        if (COptions* options = viewer.GetOptions())
        {
            // The options stay locked only inside this block, so the lock is gone before the slow
            // development below. Without options the three sizes stay 0.
            auto thumbnails = options->GetThumbnailOptions().Lock();
            largest = thumbnails->maxDisplayThumbSize;
            thumbnails->GetThumbSize(cellWidth, cellHeight, /*small=*/false);
        }
        // Empty settings get no preview in either branch, so clearing them only stores the empty
        // text and shows the picture again. A developable entry is rendered here while the user
        // waits; another one goes to the background engine, where a task id of 0 or more counts as
        // queued.
        if (IsItemDevelopable(entry) && !xml.empty())
        {
            const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            CImageProxyUtil proxy(data);
            madeNow = proxy.Develop(entry, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, /*option=*/0);
            previewsMade += madeNow ? 1 : 0;
            SetCursor(before);
        }
        else if (engine && !xml.empty())
        {
            pendingTaskId = engine->QueueRIPGeneration(entry, {DWORD(cellWidth), DWORD(cellHeight), DWORD(largest), DWORD(largest)});
            previewsQueued += pendingTaskId >= 0 ? 1 : 0;
        }
    }
    // The picture shown again with the settings, when it is the one on show.
    if (IndexOfEntry(entry) == current)
        OpenPicture();
    if (pane)
        pane->RefreshItemById(entry->GetUniqueID());
    (void)madeNow;
    return true;
}

// Lays the flagged settings of params over the stored ones and applies the result to the current
// entry. Null params means no settings at all: the XML stays empty, flags are not read, and
// ApplyDevelopSettings stores the empty text.
bool CViewerFrame::MergeDevelopSettingsOnShown(const CDevelopParams* params, const CDevelopSettingsFlags& flags)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !EntryPresent(current))
        return false;
    std::u16string xml;
    if (params)
    {
        auto merged = std::make_unique<CDevelopParams>();
        // The stored settings are read into merged first, so that what the flags leave out keeps
        // its stored value. With nothing stored, merged starts from a newly constructed
        // CDevelopParams.
        const CWideString stored = StoredSettings(entry);
        if (stored.GetLength() > 0)
            DevelopParamsFromXML(stored.GetText(), *merged);
        ::CopyDevelopSettings(*params, *merged, flags);
        CWideString text;
        DevelopParamsToXML(*merged, text);
        // A string can't be built from a null pointer, so a null text becomes an empty one.
        xml = text.GetText() ? text.GetText() : u"";
    }
    return ApplyDevelopSettings(entry, xml, /*generateNow=*/true);
}

// Runs one command on the current entry. False covers an unknown id, a refusal, a missing entry
// and a failed step alike, so the caller can't tell them apart.
bool CViewerFrame::RunDevelopSettingsCommand(UINT id)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!IsFeatureAvailable(kDevelopFeature) || entry.IsNull() || !EntryPresent(current))
        return false;
    if (id == kPasteDevelopSettings)
    {
        if (!ConfirmDevelopAllowed(entry))
            return false;
        auto params = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        // The flags are cleared first, so that after the paste they mark just what the clipboard
        // carried, and the merge leaves the entry's other settings alone.
        carried.SetAll(0);
        if (!PasteDevelopSettings(*params, carried))
            return false;
        return MergeDevelopSettingsOnShown(params.get(), carried);
    }
    if (id >= CDevelopPresetMenu::kFirstPresetCommand && id <= CDevelopPresetMenu::kLastPresetCommand)
    {
        const std::vector<CPreset>& presets = presetMenu.GetPresetsForCommand();
        // The inverse of the numbering in FillPresetsMenu: kFirstPresetCommand + 3 gives n = 3 and
        // so presets[3]. The id may lie in the range and still be past the end of the list, hence
        // the size check.
        const size_t n = id - CDevelopPresetMenu::kFirstPresetCommand;
        if (n >= presets.size() || presets[n].GetParameters().GetLength() == 0)
            return false;
        if (!ConfirmDevelopAllowed(entry))
            return false;
        auto params = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        carried.SetAll(0);
        if (!::DevelopParamsFromXMLSelective(presets[n].GetParameters().GetText(), *params, carried))
            return false;
        return MergeDevelopSettingsOnShown(params.get(), carried);
    }
    if (id == kResetDevelopSettings)
    {
        // For a raw in edit mode the reset means undoing all edits; the stored settings are
        // neither read nor written.
        if (entry->IsRaw() && viewer.GetEditState() == Viewer::Editing)
        {
            Undo(/*all=*/true);
            return true;
        }
        // The stored settings applied again: the developed preview is made anew.
        const CWideString stored = StoredSettings(entry);
        auto params = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        carried.SetAll(0);
        if (stored.GetLength() == 0 || !::DevelopParamsFromXMLSelective(stored.GetText(), *params, carried))
            return false;
        // Unsaved changes are dropped only once the stored settings have been read successfully,
        // so a reset that can't be done leaves them in place.
        DiscardChanges();
        return MergeDevelopSettingsOnShown(params.get(), carried);
    }
    if (id == kRestoreOriginal || id == kRestoreOriginalAgain)
    {
        COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
        // A false answer from the hook ends the command before the file or its settings are
        // touched.
        if (originals && !originals->InvokeHook(viewer.GetSafeHwnd()))
            return false;
        CAsset* asset = entry->GetAsset();
        if (asset && asset->IsWritableFormat() && originals)
        {
            // A picture the encoders write: its kept original comes back.
            StopLoader();
            background.Stop();
            const bool restored = originals->RestoreOriginal(entry, nullptr) > 0;
            ReloadImage(/*refit=*/true, /*keepZoom=*/false);
            return restored;
        }
        // Otherwise the settings go: the file shows as its camera made it.
        CDevelopSettingsFlags all;
        // The null params clear the settings, so the flags passed along have no effect.
        return MergeDevelopSettingsOnShown(nullptr, all);
    }
    return false;
}

bool CViewerFrame::RecordDevelopRotation(int angle)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !IsItemDevelopable(entry))
        return false;
    auto turn = std::make_unique<CDevelopParams>();
    turn->rotationActive = 1;
    // Quarter turns are stored as 1 for 90 and -1 for 270 or -90; any other angle, 180 included,
    // is stored as 2.
    turn->rotationRotate90 = angle == 90 ? 1 : angle == 270 || angle == -90 ? -1 : 2;
    const CWideString stored = StoredSettings(entry);
    CWideString turned;
    // The turn is worked into the stored XML rather than replacing it, so it adds to the settings
    // already there. An entry without settings starts from an empty text.
    if (!RotateDevelopSettingsXML(stored.GetText() ? stored.GetText() : u"", turned, *turn))
        return false;
    return ApplyDevelopSettings(entry, turned.GetText() ? turned.GetText() : u"", /*generateNow=*/true);
}

void CViewerFrame::FillPresetsMenu(HMENU popup)
{
    if (!popup)
        return;
    // Only a popup that already holds the placeholder or a preset command is rebuilt; other menus
    // passed in are left as they are.
    bool here = false;
    for (int i = 0, n = GetMenuItemCount(popup); i < n && !here; ++i)
    {
        const UINT id = GetMenuItemID(popup, i);
        here = id == kPresetsPlaceholder ||
               (id >= CDevelopPresetMenu::kFirstPresetCommand && id <= CDevelopPresetMenu::kLastPresetCommand);
    }
    if (!here)
        return;
    while (GetMenuItemCount(popup) > 0)
        DeleteMenu(popup, 0, MF_BYPOSITION);
    const std::vector<CPreset>& presets = presetMenu.GetPresets();
    // The list is cut off at the last id of the preset range, so that no item gets an id
    // RunDevelopSettingsCommand would not take for a preset.
    for (size_t i = 0; i < presets.size() && i <= CDevelopPresetMenu::kLastPresetCommand - CDevelopPresetMenu::kFirstPresetCommand; ++i)
        AppendMenuW(popup, MF_STRING, CDevelopPresetMenu::kFirstPresetCommand + UINT(i), presets[i].GetName().GetText());
    // The greyed placeholder also lets the next call recognise the emptied popup as the presets
    // menu.
    if (presets.empty())
        AppendMenuW(popup, MF_STRING | MF_GRAYED, kPresetsPlaceholder, LoadAppString(kTextNoPresets).GetString());
}
