/*
 * Finds the places pictures can be imported from, names them for the user and lets one be chosen.
 * ChooseImportSource leads: for a folder it opens the folder browser, otherwise
 * GatherImportSources collects the drives of the wanted type that hold pictures, plus the cameras
 * with files. No candidate ends in a message, a single one is taken without asking, and several go
 * to the selection dialog. Candidates and device ids are two lists with the same order and length,
 * because a camera's candidate carries its display name where others carry a path.
 */
#include "Products/Lumio/acquire/ImportSourceSelection.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderBrowser.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/ScanControl.h"
#include "Platform/devices/DeviceSource.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/WIAController.h"
#include "Products/Lumio/acquire/WIAEntry.h"
#include "Products/Lumio/acquire/src/ImportText.h"
#include "Products/Lumio/app/AppServices.h"

#include <memory>

namespace
{
// In characters. A longer drive list is not cut short: DriveRoots then returns no drives.
constexpr DWORD kDriveListLimit = 4096;

// Stops a drive's listing at the first file the import would list (a
// picture or a movie): one is enough to offer the drive.
class FirstImportableQuit final : public CQuitThread
{
public:
    // Keeps a reference to the table, so the table has to outlive the use of this object.
    explicit FirstImportableQuit(const CDirRefTable& found) : found(found) {}
    // Remembers how far it has looked, so each entry is tested once however often it is called.
    // With 5 entries at the first call and 8 at the next, the second call tests only indexes 5 to
    // 7. After a find the answer stays TRUE.
    BOOL IsQuitRequested() override
    {
        for (; looked < found.GetCount() && !seen; ++looked)
            seen = IsImportableEntry(found.GetAt(looked));
        return seen ? TRUE : FALSE;
    }
    bool Seen() const { return seen; }

private:
    const CDirRefTable& found;
    int looked = 0;
    bool seen = false;
};

// Whether a drive holds anything the import lists: the listing keeps every
// entry, the stop looks at each as it comes (the walk runs on this thread).
bool HoldsPictures(CDataManager* catalog, const std::u16string& root)
{
    // Declared before the quit object, which refers to it.
    CDirRefTable found;
    const ExtensionSet movies{u".mov", u".qt"};
    auto quit = std::make_shared<FirstImportableQuit>(found);
    BrowseFolderWithMessage(catalog, root.c_str(), found, quit,
                            /*foldersAndExtensionsOnly=*/0, /*recurse=*/1, /*includeArchives=*/0, /*quiet=*/1,
                            /*imagesOnly=*/0, /*keepAll=*/1, /*keepShortcutImages=*/0, &movies);
    quit->IsQuitRequested(); // the entries after the last look
    return quit->Seen();
}

std::vector<std::u16string> DriveRoots()
{
    std::vector<WCHAR> buffer(kDriveListLimit);
    // The result is 0 on failure, and the needed size when the buffer is too small; both give an
    // empty list.
    const DWORD length = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    std::vector<std::u16string> roots;
    if (length == 0 || length >= buffer.size())
        return roots;
    // The names follow one another, each ended by a zero, with one more zero after the last. The
    // names "a" and "bc" are stored as a, 0, b, c, 0, 0: at moves on by 2, then by 3, and stops at
    // the final zero.
    for (const WCHAR* at = buffer.data(); *at; at += wcslen(at) + 1)
        roots.emplace_back(at);
    return roots;
}

// A root without a known device gives default facts, so callers can read kind and name without a
// test.
devices::DeviceFacts FactsOfRoot(const std::u16string& root)
{
    const std::string device = win32::DeviceOfRoot(root.c_str());
    return device.empty() ? devices::DeviceFacts() : devices::FactsOfBlockDevice(device);
}

// Slashes at the end are dropped first: "/a/b/" gives "b". A lone "/" is kept by the loop and then
// gives an empty string, since nothing follows the slash.
std::u16string LastComponent(const std::u16string& path)
{
    std::u16string p = path;
    while (p.size() > 1 && p.back() == u'/')
        p.pop_back();
    const size_t slash = p.find_last_of(u'/');
    return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

// An empty path becomes "/".
std::u16string WithSlash(std::u16string path)
{
    if (path.empty() || path.back() != u'/')
        path += u'/';
    return path;
}


// A camera's identifier behind its display name.
std::u16string DeviceIdOf(const DirEntryRefCountPtr& device)
{
    // An entry that is no camera gives an empty id, which ChooseImportSource treats as no source
    // chosen.
    auto* camera = dynamic_cast<CWIAEntry*>(device.Get());
    return camera ? camera->GetDeviceId() : std::u16string();
}

// The device must not be null; only a null text is turned into an empty string.
std::u16string DisplayNameOf(const DirEntryRefCountPtr& device)
{
    const CWideString shown = device->GetDisplayName();
    return shown.GetText() ? shown.GetText() : u"";
}
} // namespace

// A camera's name is used as it stands, a folder becomes "name (location)", and a drive's root
// becomes "label (mount point)". A mapped path is shown by its remote name when it has one.
std::u16string GetImportSourceName(const std::u16string& path, int kind)
{
    if (kind == kImportSourceCamera)
        return path;
    const std::u16string remote = win32::RemoteNameOf(path.c_str());
    const std::u16string shown = remote.empty() ? path : remote;
    // A network server alone: "//server".
    if (kind == kImportSourceFolder && shown.size() > 2 && shown.compare(0, 2, u"//") == 0 &&
        shown.find(u'/', 2) == std::u16string::npos)
        return shown;
    const bool root = win32::IsVolumeRoot(path.c_str());
    // A folder that is itself a local volume's root is named like a drive, further down; one with
    // a remote name stays here even if it is a root.
    if (kind == kImportSourceFolder && (!root || !remote.empty()))
    {
        std::u16string location;
        if (!remote.empty())
        {
            // The server is what lies between the two leading slashes and the next one. In
            // "//server/share/photos" that slash is at 8, so 6 characters from 2 give "server",
            // and the whole name is "photos (server)".
            const size_t end = remote.find(u'/', 2);
            location = remote.substr(2, end == std::u16string::npos ? std::u16string::npos : end - 2);
        }
        else
        {
            WCHAR volume[MAX_PATH] = {};
            // If this fails the location stays empty, and the folder's own name is returned alone.
            if (GetVolumePathNameW(path.c_str(), volume, MAX_PATH))
                location = volume;
        }
        const std::u16string last = LastComponent(remote.empty() ? path : remote);
        if (location.empty())
            return last;
        if (last.empty())
            return location;
        return last + u" (" + location + u")";
    }
    // A drive's root: its label, else its disk's name, then "(<mount point>)".
    const std::u16string mountPoint = WithSlash(path);
    WCHAR label[MAX_PATH] = {};
    std::u16string name;
    if (GetVolumeInformationW(mountPoint.c_str(), label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0))
        name = importtext::Trim(label);
    // A label that is missing or blank gives way to the name the disk reports.
    if (name.empty())
        name = importtext::Trim(win32::Utf8ToUtf16(FactsOfRoot(mountPoint).name));
    // A label "CARD" at "/media/card" gives "CARD (/media/card/)"; without any name only
    // "(/media/card/)" remains.
    return (name.empty() ? u"" : name + u" ") + u"(" + mountPoint + u")";
}

// The kind selects among the drives only. Cameras are added whatever it is, so a candidate's kind
// can differ from the one asked for.
std::vector<TDevice> GatherImportSources(int kind, CDataManager* catalog, bool* devicesSeen,
                                         std::vector<std::u16string>* deviceIds)
{
    std::vector<TDevice> candidates;
    std::vector<std::u16string> ids;
    for (const std::u16string& root : DriveRoots())
    {
        if (int(GetDriveTypeW(root.c_str())) != kind)
            continue;
        // Floppy drives are left out before the listing, which would have to read the disk.
        if (FactsOfRoot(root).kind == devices::DeviceKind::Floppy)
            continue;
        if (HoldsPictures(catalog, root))
        {
            candidates.push_back({root, kind, 0});
            // A drive has no device id; the empty entry keeps both lists in step.
            ids.emplace_back();
        }
    }
    CWIAController* wia = CWIAController::GetInstance(catalog);
    wia->Refresh();
    const std::vector<DirEntryRefCountPtr> cameras = wia->GetDevices();
    // Reported before the cameras are checked for files, so the caller can tell a connected but
    // empty camera from no camera at all.
    if (devicesSeen)
        *devicesSeen = !cameras.empty();
    for (const DirEntryRefCountPtr& camera : cameras)
    {
        CDirRefTable items;
        wia->CollectFiles(camera, items);
        if (items.GetCount() > 0)
        {
            candidates.push_back({DisplayNameOf(camera), kImportSourceCamera, 0});
            ids.push_back(DeviceIdOf(camera));
        }
    }
    // The controller is given back only after the last camera has been read.
    CWIAController::ReleaseInstance();
    if (deviceIds)
        *deviceIds = std::move(ids);
    return candidates;
}

// The kind is read as the wish and written back as the choice. Path and name are set along with
// it, and when the user cancels none of the three has been changed. For a camera the path receives
// the device id and the name its display name.
int ChooseImportSource(const ChooseImportSourceArgs& args)
{
    int& kind = *args.kind;
    std::vector<TDevice> candidates;
    std::vector<std::u16string> ids; // a camera's device id per candidate
    if (kind == kImportSourceFolder)
    {
        LPITEMIDLIST chosen = nullptr;
        if (!::BrowseForFolder(args.parent, LoadAppString(IDS_SOURCE_FOLDER_TITLE), nullptr, &chosen,
                               /*newFolderButton=*/false) ||
            !chosen)
        {
            ShellFree(chosen);
            return kNoSourceChosen;
        }
        WCHAR path[MAX_PATH] = {};
        const BOOL known = SHGetPathFromIDListW(chosen, path);
        ShellFree(chosen);
        // Places in the shell that are no real folder have no path and count as no choice. The
        // item list has already been freed by then, on either outcome.
        if (!known)
            return kNoSourceChosen;
        candidates.push_back({path, kImportSourceFolder, 0});
        ids.emplace_back();
    }
    else
    {
        HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        bool devicesSeen = false;
        // Drives and cameras are searched on this thread, which can take a while, hence the wait
        // cursor.
        candidates = GatherImportSources(kind, args.catalog, &devicesSeen, &ids);
        ::SetCursor(previous);
        // The caller gets its own result for cameras without files, and the general message below
        // is not shown.
        if (devicesSeen && candidates.empty())
            return kDevicesWithoutFiles;
    }
    if (candidates.empty())
    {
        MessageBoxW(args.parent, LoadAppString(IDS_SOURCE_NOTHING_FOUND).GetString(), u"Lumio",
                    MB_OK | MB_ICONINFORMATION);
        return kNoSourceChosen;
    }
    if (candidates.size() == 1)
    {
        const TDevice& only = candidates.front();
        kind = only.kind;
        *args.path = only.kind == kImportSourceCamera ? ids.front() : only.path;
        *args.name = only.kind == kImportSourceCamera ? only.path : GetImportSourceName(only.path, only.kind);
        return args.path->empty() ? kNoSourceChosen : kSourceChosen;
    }
    CImportDeviceSelectDlg select(CWnd::FromHandle(args.parent), kind);
    select.SetDevices(candidates);
    if (select.DoModal() != IDOK)
        return kNoSourceChosen;
    kind = select.GetChosenKind();
    *args.name = select.GetChosenText();
    // The dialog checks the index against its copy of the candidates, which is as long as ids.
    const int index = select.GetChosenIndex();
    *args.path = kind == kImportSourceCamera ? ids[size_t(index)] : select.GetChosenPath();
    return args.path->empty() ? kNoSourceChosen : kSourceChosen;
}

// ---- the choice among several --------------------------------------------------------------------

CImportDeviceSelectDlg::CImportDeviceSelectDlg(CWnd* parent, int kind) : CDialog(kTemplate, parent), chosenKind(kind) {}

// Before DoModal there is no window yet, so the copy is just kept and OnInitDialog fills the list
// from it. If the dialog is already visible, the list is refilled at once.
void CImportDeviceSelectDlg::SetDevices(const std::vector<TDevice>& candidates)
{
    devices = candidates;
    if (GetSafeHwnd() && ::IsWindowVisible(GetSafeHwnd()))
        Fill();
}

// Empties the list first, so it can be called repeatedly. The first row is selected, and OK works
// without a click.
void CImportDeviceSelectDlg::Fill()
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const TDevice& device : devices)
        ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(GetImportSourceName(device.path, device.kind).c_str()));
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
}

BOOL CImportDeviceSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list is tied to all four sides, while the two buttons are tied to the bottom right
    // corner.
    layout.AddById(this, kList, CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kTop |
                                    CDlgItemResizer::kBottom);
    layout.AddById(this, IDOK, CDlgItemResizer::kRight | CDlgItemResizer::kBottom);
    layout.AddById(this, IDCANCEL, CDlgItemResizer::kRight | CDlgItemResizer::kBottom);
    Fill();
    return TRUE;
}

// The choice is copied into members before the dialog ends, because ChooseImportSource reads it
// after DoModal, when the list box no longer exists.
void CImportDeviceSelectDlg::OnOK()
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    const int selected = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    // With nothing selected the list answers -1; the dialog then stays open.
    if (selected < 0 || selected >= int(devices.size()))
        return;
    chosenIndex = selected;
    chosenKind = devices[size_t(selected)].kind;
    chosenPath = devices[size_t(selected)].path;
    const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(selected), 0));
    // One character more than the text, for the zero that LB_GETTEXT writes; the resize below
    // takes it off again. A failed length of -1 counts as 0.
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    ::SendMessageW(list, LB_GETTEXT, WPARAM(selected), LPARAM(text.data()));
    text.resize(size_t(std::max(length, 0)));
    chosenText = text;
    EndDialog(IDOK);
}

LRESULT CImportDeviceSelectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A double click on a row does the same as selecting it and pressing OK.
    if (message == WM_COMMAND && LOWORD(wParam) == kList && HIWORD(wParam) == LBN_DBLCLK)
    {
        OnOK();
        return 0;
    }
    // The handle is tested because the layout works on the dialog's controls. The message still
    // goes on to the base class.
    if (message == WM_SIZE && GetSafeHwnd())
        layout.Resize(this);
    return CDialog::WindowProc(message, wParam, lParam);
}
