/*
 * Runs the dialog in which the user gathers still pictures for the screen saver. OnInitDialog
 * fills the child list from the browser's selection and the saved list file, and AddPaths adds
 * further files to it later. OnOK reads the list back, writes it with finished header and footer
 * texts, and enters or removes the screen saver in the XScreenSaver configuration. The list
 * reports selection changes by a window message, which keeps the Remove button's state in step.
 */
#include "Products/Lumio/slideshow/creator/NimboDlg.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellRoutines.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "Products/Lumio/slideshow/creator/NimboData.h"
#include "Products/Lumio/slideshow/creator/NimboFileList.h"
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include <utility>

namespace
{
// The local path object keeps the text alive until it is copied into the result. A null entry or
// null text gives an empty string, which callers treat as unusable.
std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    return path.GetText() ? path.GetText() : u"";
}

bool Holds(const CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetAt(i) == entry)
            return true;
    return false;
}

// The buffer starts zeroed, so an id that cannot be loaded gives an empty text; a longer string is
// cut to 1023 characters.
std::u16string LoadText(UINT id)
{
    WCHAR text[1024] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, text, 1024);
    return text;
}
} // namespace

// The base class is initialised first, so options.parent is read before std::move empties options.
// Paths that the caller left empty get the user's defaults here, and the other methods rely on
// them being filled.
CNimboDlg::CNimboDlg(NimboDlgOptions options) : CDialog(IDD, options.parent), given(std::move(options))
{
    if (given.listFile.empty())
        given.listFile = nimbo::ListFilePath();
    if (given.screenSaverConfig.empty())
        given.screenSaverConfig = nimbo::ScreenSaverConfigPath();
    if (given.programFolder.empty())
        given.programFolder = win32::Utf8ToUtf16(win32::ProgramDir());
}

// The list holds a pointer to this dialog as its owner, so it goes first, while the other members
// and the CDialog part still exist.
CNimboDlg::~CNimboDlg() { list.reset(); }

// A callback given by the caller decides; without one, a presenter is made just to ask for the
// device.
bool CNimboDlg::Direct3D()
{
    if (given.direct3D)
        return given.direct3D();
    CD3DSlideShow probe;
    return probe.IsDeviceAvailable() != 0;
}

std::u16string CNimboDlg::ScreenSaverPath() { return nimbo::ScreenSaverProgram(given.programFolder, Direct3D()); }

void CNimboDlg::Tell(UINT text) { ::MessageBoxW(m_hWnd, LoadText(text).c_str(), u"", MB_OK | MB_ICONINFORMATION); }

void CNimboDlg::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, kSetAsDefault, setAsDefault); }

BOOL CNimboDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list takes the placeholder's place.
    RECT place{};
    // The placeholder's rectangle comes in screen coordinates and is turned into the dialog's own,
    // as the list is created inside it. Without a placeholder the rectangle stays empty.
    if (HWND placeholder = ::GetDlgItem(m_hWnd, kListPlace))
    {
        ::GetWindowRect(placeholder, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        ::ShowWindow(placeholder, SW_HIDE);
    }
    // With acceptDrops at 0 the list refuses drops, and its SetEntries replaces the content
    // instead of adding to it, which AddPaths relies on.
    list = std::make_unique<CNimboFileList>(
        NimboFileListOptions{.host = given.host, .owner = this, .rect = place, .acceptDrops = 0, .id = kList});

    // The browser's still pictures first, then the saved ones still there.
    CDirRefTable entries;
    for (int i = 0; i < given.selection.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = given.selection.GetAt(i);
        const std::u16string path = PathOf(entry);
        if (!path.empty() && IsStillImageFile(path.c_str()) && !Holds(entries, entry))
            entries.Add(entry);
    }
    // Without a host there is no database to look entries up in, so the saved records are passed
    // over.
    CDataManager* data = given.host ? given.host->GetDatabase() : nullptr;
    for (const nimbo::ListRecord& saved : nimbo::ReadList(given.listFile))
    {
        if (!data || !FileExists(saved.path.c_str()))
            continue;
        const DirEntryRefCountPtr entry = data->GetDirEntry(saved.path.c_str());
        if (!entry.IsNull() && !Holds(entries, entry))
            entries.Add(entry);
    }
    list->SetEntries(entries);
    if (CFileListCtrl* control = list->GetList())
        control->ResetItemCount(0);

    CSlideShowOptions settings(given.registryKey, kSection);
    // Has to be set before UpdateData(FALSE), which copies it into the check box.
    setAsDefault = settings.GetSetAsDefaultScreenSaver() ? 1 : 0;
    UpdateData(FALSE);
    UpdateRemove();
    return TRUE;
}

void CNimboDlg::UpdateRemove()
{
    CDirRefTable selected;
    if (list)
        list->GetSelectedEntries(selected);
    if (HWND remove = ::GetDlgItem(m_hWnd, kRemove))
        ::EnableWindow(remove, selected.GetCount() > 0);
}

// Takes the present entries, appends the new ones that are not there yet and sets the whole table
// again. Refused paths do not stop the others; one message at the end covers them.
void CNimboDlg::AddPaths(const std::vector<std::u16string>& paths)
{
    if (!list)
        return;
    CDataManager* data = given.host ? given.host->GetDatabase() : nullptr;
    CDirRefTable entries;
    list->GetEntries(entries);
    bool rejected = false;
    for (const std::u16string& path : paths)
    {
        const DirEntryRefCountPtr entry = data ? data->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
        if (entry.IsNull() || !IsStillImageFile(PathOf(entry).c_str()))
        {
            rejected = true;
            continue;
        }
        if (!Holds(entries, entry))
            entries.Add(entry);
    }
    list->SetEntries(entries);
    if (CFileListCtrl* control = list->GetList())
        control->ResetItemCount(0);
    UpdateRemove();
    if (rejected)
        Tell(kTextNotStill);
}

void CNimboDlg::OnAdd()
{
    std::vector<std::u16string> paths;
    bool ok = false;
    if (given.choosePaths)
        ok = given.choosePaths(paths);
    else if (given.host)
    {
        // The request keeps a bare pointer to this text, so title must live until Run has
        // returned.
        const std::string title = win32::Utf16ToUtf8(LoadText(kTextAddTitle));
        CXP_SelectRequest request{};
        request.size = CXP_SELECT_REQUEST_SIZE;
        request.title = title.c_str();
        request.value28 = -1;
        CCXSelectItemsDialog dialog(&request, given.host, this);
        ok = dialog.Run(/*unicodeCheck=*/false, paths) == IDOK;
    }
    if (ok)
        AddPaths(paths);
}

void CNimboDlg::OnSettings()
{
    // Both presenters are made; the dialog previews on the one that can run.
    COldSlideShow fallback(/*randomDissolve=*/0);
    CD3DSlideShow direct;
    const bool direct3D = given.direct3D ? given.direct3D() : direct.IsDeviceAvailable() != 0;
    CSlideShowOptions settings(given.registryKey, kSection);
    // The dialog gets a bare pointer to one of the presenters, so both are declared before it and
    // outlive it.
    CSlideShowDlg dialog({.parent = this,
                          .presenter = direct3D ? static_cast<CSlideShow*>(&direct) : &fallback,
                          .direct3D = direct3D,
                          .data = given.host ? given.host->GetDatabase() : nullptr,
                          .expansion = given.expansion,
                          .registryKey = given.registryKey});
    dialog.SetOptions(settings);
    dialog.SetScreenSaverMode();
    dialog.DoModal();
}

void CNimboDlg::OnOK()
{
    if (!UpdateData(TRUE) || !list)
        return;
    CDirRefTable entries;
    list->GetEntries(entries);
    // With fewer than two entries the dialog stays open and neither the list nor the settings are
    // written.
    if (entries.GetCount() < 2)
    {
        Tell(kTextTooFew);
        return;
    }
    CSlideShowOptions settings(given.registryKey, kSection);
    const std::u16string header = settings.GetUseHeader() ? settings.GetHeaderText() : std::u16string();
    const std::u16string footer = settings.GetUseFooter() ? settings.GetFooterText() : std::u16string();
    CDataManager* data = given.host ? given.host->GetDatabase() : nullptr;
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    // Tags are replaced for the given picture here, so the list file holds finished texts. A
    // header or footer that is switched off arrives empty and stays empty.
    auto expand = [&](const std::u16string& text, const DirEntryRefCountPtr& entry) {
        if (text.empty())
            return std::u16string();
        CWideString out;
        CMetadataUtility::ExpandMetadataTags(handler, text.c_str(), out, entry, given.expansion);
        return std::u16string(out.GetText() ? out.GetText() : u"");
    };
    std::vector<nimbo::ListRecord> records;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        const std::u16string path = PathOf(entry);
        if (path.empty() || !GetPlugInManager().CanDecodeExtensionOf(path.c_str()))
            continue;
        records.push_back({path, expand(header, entry), expand(footer, entry)});
    }
    // A failing write leaves what was written; the rest goes on.
    nimbo::WriteList(given.listFile, records);

    settings.SetSetAsDefaultScreenSaver(setAsDefault);
    const bool direct3D = Direct3D();
    const std::u16string program = nimbo::ScreenSaverProgram(given.programFolder, direct3D);
    // Both names are needed for removal, because the entry may stem from a time when the other
    // presenter was the one available.
    const std::vector<std::u16string> ours = {nimbo::ScreenSaverProgram(given.programFolder, true),
                                              nimbo::ScreenSaverProgram(given.programFolder, false)};
    // With the box cleared, the configuration is changed only if one of our two programs is the
    // current saver, so another saver the user has chosen stays selected.
    if (setAsDefault)
        nimbo::InstallScreenSaver(given.screenSaverConfig, program);
    else if (nimbo::IsCurrentScreenSaver(given.screenSaverConfig, ours[0]) ||
             nimbo::IsCurrentScreenSaver(given.screenSaverConfig, ours[1]))
        nimbo::InstallScreenSaver(given.screenSaverConfig, u"", ours);
    EndDialog(IDOK);
}

// Handled clicks return TRUE and do not reach the base class; other commands, OK among them, are
// left to it.
BOOL CNimboDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kAdd: OnAdd(); return TRUE;
        case kRemove:
            if (list)
                list->RemoveSelected();
            UpdateRemove();
            return TRUE;
        case kSettings: OnSettings(); return TRUE;
        case kHelp: HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpContext); return TRUE;
        default: break;
        }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CNimboDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NIMBO_SELECTION_CHANGED)
    {
        UpdateRemove();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
