// The frame's develop services: the groups a copy takes, an entry's settings
// text, the crop and output profile its settings name, the copy to the
// clipboard through the areas dialog, and the question before a picture of
// more than 8 bits a sample is edited.
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirRefTable.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Platform/icm/Icm.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/MessageBox.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Common/foundation/FeatureFlags.h"
#include "FrameSupport.h"

#include <cstring>
#include <memory>

// Restores the flags that say which setting groups a copy takes, packed as bits in one DWORD under
// the user's product key. FromBits here and ToBits in SaveDevelopFlags must agree on the layout,
// or stored choices come back as different groups.
void CViewerFrame::LoadDevelopFlags()
{
    CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    developFlags.FromBits(key.GetDWORD(kDevelopFlagsValue, 0));
}

void CViewerFrame::SaveDevelopFlags()
{
    CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    key.SetDWORD(kDevelopFlagsValue, developFlags.ToBits());
}

CWideString CViewerFrame::GetEntryDevelopSettingsText(const DirEntryRefCountPtr& entry)
{
    // The item model keeps a camera raw's settings in its companion and the
    // settings of a file the encoders write with its kept original.
    return StoredSettings(entry);
}

// Answers false, not an error, when there is no current entry, its settings text is empty or the
// text doesn't parse. Only a parsed, nonzero cropActive gives true.
bool CViewerFrame::HasDevelopCrop()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return false;
    const CWideString text = GetEntryDevelopSettingsText(entry);
    auto params = std::make_unique<CDevelopParams>();
    return text.GetLength() > 0 && DevelopParamsFromXML(text.GetText(), *params) && params->cropActive != 0;
}

// Resolves the profile named in the current entry's settings to a path on this machine. The path
// is cleared first, so whenever this returns false the caller holds an empty string and can put
// its own fallback there.
bool CViewerFrame::GetDevelopOutputProfile(std::u16string& path)
{
    path.clear();
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    const CWideString text = GetEntryDevelopSettingsText(entry);
    if (text.GetLength() == 0)
        return false;
    auto params = std::make_unique<CDevelopParams>();
    if (!DevelopParamsFromXML(text.GetText(), *params))
        return false;
    // The name counts only while its use switch is on; a name left behind with the switch off is
    // ignored.
    if (!params->colorProfileUseColorProfile || !params->colorProfileProfileName[0])
        return false;
    // Only the file's name counts: the settings travel between machines.
    std::u16string name = params->colorProfileProfileName;
    // "C:\profiles\wide.icc" becomes "wide.icc", and a bare name passes unchanged. A name ending
    // in a separator becomes empty and is refused below.
    if (const size_t slash = name.find_last_of(u"/\\"); slash != std::u16string::npos)
        name.erase(0, slash + 1);
    if (name.empty())
        return false;
    path = icm::LocateColorProfile(name.c_str());
    // When the lookup finds nothing, the path is put together from the system colour folder and
    // the name. Nothing checks that this file exists, so a true result promises a path, not a
    // readable profile.
    if (path.empty())
    {
        WCHAR folder[MAX_PATH] = {};
        // GetColorDirectoryW takes the buffer size in bytes, not characters, hence sizeof rather
        // than MAX_PATH.
        DWORD size = sizeof folder;
        if (GetColorDirectoryW(nullptr, folder, &size))
            path = std::u16string(folder) + u"/" + name;
    }
    return !path.empty();
}

bool CViewerFrame::CopyEntryDevelopSettings(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    const CWideString text = GetEntryDevelopSettingsText(entry);
    auto params = std::make_unique<CDevelopParams>();
    // Checked before the dialog opens, so the user is never asked to choose areas for an entry
    // that has no usable settings.
    if (text.GetLength() == 0 || !DevelopParamsFromXML(text.GetText(), *params))
        return false;
    CDevelopCopySettingsDlg dialog(CWnd::FromHandle(viewer.GetSafeHwnd()));
    dialog.m_flags = developFlags;
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached only after OK, so Cancel leaves the earlier choice intact. The new choice stays in
    // the frame even if the clipboard copy then fails; writing it to the registry is left to
    // SaveDevelopFlags.
    developFlags = dialog.m_flags;
    return CopyDevelopSettingsToClipboard(*params, developFlags, viewer.GetSafeHwnd()) != FALSE;
}

// Gathers one request for the current entry and hands it to the registered runner. It returns
// false without starting anything if the feature is off, there is no entry or no runner is set;
// otherwise the runner's nonzero result means true.
bool CViewerFrame::OpenRawProcessingOptions(const std::u16string& settings)
{
    if (!IsFeatureAvailable(viewer::kRawProcessingOptionsFeature))
        return false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    const viewer::RawOptionsRunner runner = viewer::GetRawOptionsRunner();
    if (entry.IsNull() || !runner)
        return false;
    CDirRefTable files;
    files.Add(entry);
    viewer::RawOptionsRequest request;
    // The request only points at this local table, so the pointer is good no longer than this
    // call.
    request.files = &files;
    request.dataManager = data;
    if (CLumioApp* app = GetLumioApp())
        request.productKey = app->GetProductKey();
    request.settings = settings;
    request.owner = viewer.GetSafeHwnd();
    // The settings' output profile, else the colour manager's.
    if (!GetDevelopOutputProfile(request.outputProfile))
        if (CLumioColorManager* colour = viewer.GetColorManager())
        {
            const CString profile = colour->GetInputProfile();
            request.outputProfile = profile.GetString() ? profile.GetString() : u"";
        }
    // The picture's full size, then the size the settings develop it to
    // (its turns, straightening, perspective and crop).
    if (std::unique_ptr<Image> opened(viewer::frame::OpenEntryFile(entry, u"OpenRawProcessingOptions")); opened)
    {
        // Must come before ReadInfo: the geometry is applied further down, and a size already
        // developed would have it applied twice.
        opened->SetUseDevelopSize(false);
        if (opened->ReadInfo())
        {
            request.width = opened->GetOriginalWidth(opened->GetCurrentPage());
            request.height = opened->GetOriginalHeight(opened->GetCurrentPage());
        }
    }
    if (!settings.empty() && request.width > 0 && request.height > 0)
    {
        auto params = std::make_unique<CDevelopParams>();
        if (ReadDevelopGeometry(settings.c_str(), *params))
        {
            CDevelopState state;
            state.isRaw = entry->IsRaw() != 0;
            const SIZE developed = CalcDevelopOutputSize(request.width, request.height, DevelopSizeStandard, *params, state);
            // If 6000 x 4000 develops to 4000 x 3000, the request carries 4000 x 3000. A zero or
            // negative side keeps the full 6000 x 4000.
            if (developed.cx > 0 && developed.cy > 0)
                request.width = developed.cx, request.height = developed.cy;
        }
    }
    // Raised only around the runner, after the last early return, so no exit above can leave it
    // set.
    modalDialogUp = true;
    const int started = runner(request);
    modalDialogUp = false;
    return started != 0;
}

// True means the edit may go on. An index out of range or a file that can't be opened or read also
// gives true, so the question is asked only about a picture known to have high bit depth.
bool CViewerFrame::ConfirmHighBitDepthEdit(int index)
{
    if (index < 0 || index >= entries.GetCount())
        return true;
    std::unique_ptr<Image> opened(viewer::frame::OpenEntryFile(entries.GetAt(index), u"ConfirmHighBitDepthEdit"));
    if (!opened || !opened->ReadInfo())
        return true;
    // With the feature available, even a high bit depth page passes without a question.
    if (!opened->IsHighBitDepth(opened->GetCurrentPage()) || IsFeatureAvailable(kHighBitDepthFeature))
        return true;
    return ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextHighBitDepth, kCaptionHighBitDepth,
                              MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}
