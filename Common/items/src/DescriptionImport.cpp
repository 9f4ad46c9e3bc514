#include "Common/items/DescriptionImport.h"

#include "Common/foundation/DescriptionFile.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ItemsTexts.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <memory>

namespace descriptionimport
{
constexpr WCHAR kDescriptionFileName[] = u"descript.ion";
constexpr WCHAR kAnyDescriptionFile[] = u"*.ion";
constexpr int kAssetIdAddFolder = 2; // GetAssetID: the file's folder comes into the catalog

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// The last component and the part before it ("/a/b/descript.ion" gives
// "/a/b" and "descript.ion").
void SplitAtLastSlash(const std::u16string& path, std::u16string& folder, std::u16string& name)
{
    const size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
    {
        folder.clear();
        name = path;
        return;
    }
    folder = slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// The sub-folders of a folder as the file system lists them.
std::vector<std::u16string> SubFolders(const std::u16string& folder)
{
    std::vector<std::u16string> out;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = pathutil::JoinPath<char16_t>(folder, u"*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do
    {
        const std::u16string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..")
            out.push_back(pathutil::JoinPath<char16_t>(folder, name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return out;
}

bool FileExistsAt(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "descript.ion" in the folder, else its first "*.ion" file; empty for none.
std::u16string FindDescriptionFile(const std::u16string& folder)
{
    const std::u16string standard = pathutil::JoinPath<char16_t>(folder, kDescriptionFileName);
    if (FileExistsAt(standard))
        return standard;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pathutil::JoinPath<char16_t>(folder, kAnyDescriptionFile).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    std::u16string first;
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            first = pathutil::JoinPath<char16_t>(folder, std::u16string(found.cFileName));
    while (first.empty() && FindNextFileW(find, &found));
    FindClose(find);
    return first;
}
} // namespace descriptionimport

CImportDescriptionDlg::CImportDescriptionDlg(CWnd* parent) : CDialog(IDD_IMPORT_DESCRIPTIONS, parent) {}

CImportDescriptionDlg::~CImportDescriptionDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

void CImportDescriptionDlg::OnCancel()
{
    cancelFlag = 1;
    DestroyWindow();
}

// ---- the dialog -------------------------------------------------------------------------------

bool CImportDescriptionDlg::ShowDialog(HWND parent)
{
    parentWindow = parent;
    if (parent)
    {
        ::UpdateWindow(parent);
        ::EnableWindow(parent, FALSE);
    }
    win::DialogTemplate dialogTemplate;
    if (!win::LoadDialogTemplate(ItemsLibraryTexts(), MAKEINTRESOURCEW(IDD_IMPORT_DESCRIPTIONS), dialogTemplate) ||
        !CreateIndirect(dialogTemplate, parent ? CWnd::FromHandle(parent) : nullptr))
        return false;
    ShowWindow(SW_SHOW);
    return true;
}

void CImportDescriptionDlg::EnableParent()
{
    if (parentWindow)
        ::EnableWindow(parentWindow, TRUE);
}

void CImportDescriptionDlg::SetProgressRange(int count)
{
    if (HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_IMPORT_DESCRIPTIONS_PROGRESS) : nullptr)
        ::SendMessageW(bar, PBM_SETRANGE32, 0, count);
}

void CImportDescriptionDlg::SetProgressPos(int position)
{
    if (HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_IMPORT_DESCRIPTIONS_PROGRESS) : nullptr)
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void CImportDescriptionDlg::HideStatus()
{
    if (HWND status = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_IMPORT_DESCRIPTIONS_STATUS) : nullptr)
        ::ShowWindow(status, SW_HIDE);
}

void CImportDescriptionDlg::ShowStatus(const CWideString& text)
{
    if (HWND status = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_IMPORT_DESCRIPTIONS_STATUS) : nullptr)
    {
        ::SetWindowTextW(status, text.GetText() ? text.GetText() : u"");
        ::ShowWindow(status, SW_SHOW);
    }
}

bool CImportDescriptionDlg::PumpMessages()
{
    MSG msg;
    while (!cancelFlag && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Left for the loop that owns the thread.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!m_hWnd || !::IsDialogMessageW(m_hWnd, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (!cancelFlag)
        return true;
    EnableParent();
    return false;
}

void CImportDescriptionDlg::WaitForClose()
{
    if (m_hWnd)
    {
        if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL))
            ::SetWindowTextW(cancel, LoadItemsString(IDS_IMPORT_DESCRIPTIONS_CLOSE).GetText());
    }
    MSG msg;
    while (!cancelFlag && m_hWnd && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
        if (!::IsDialogMessageW(m_hWnd, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    cancelFlag = 1;
}

// ---- applying one description file ------------------------------------------------------------

bool CImportDescriptionDlg::ListFolder(const WCHAR* folder, CDirRefTable& out)
{
    return dataManager &&
           BrowseFolderWithMessage(dataManager, folder, out, /*quit=*/nullptr, /*foldersAndExtensionsOnly=*/0,
                                   /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0,
                                   /*keepAll=*/1, /*keepShortcutImages=*/0, /*extensions=*/nullptr);
}

bool CImportDescriptionDlg::ApplyDescriptions(const CDirRefTable& entries, const WCHAR* descriptionPath, bool pump,
                                              int* applied, bool moveBarByEntry)
{
    const DescriptionFile descriptions(descriptionPath, /*hidden=*/0, /*oem=*/0, /*readNow=*/1);
    if (!descriptions.IsLoaded())
        return true;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (pump && !PumpMessages())
            return false;
        DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        const std::u16string path = descriptionimport::Text(entry->GetPath(FALSE).GetText());
        if (path.empty())
            continue;
        std::u16string folder, name;
        descriptionimport::SplitAtLastSlash(path, folder, name);
        const char* description = descriptions.GetDescription(win32::Utf16ToUtf8(name).c_str());
        if (description)
        {
            DirEntryRefCountPtr target = entry;
            if (entry->IsShortcut())
                entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
            if (!target.IsNull())
            {
                target->GetAssetID(descriptionimport::kAssetIdAddFolder);
                const std::u16string caption = win32::Utf8ToUtf16(description);
                if (target->SetCaption(caption.c_str(), /*mode=*/0, /*noMark=*/0) && applied)
                    ++*applied;
            }
        }
        if (moveBarByEntry)
            SetProgressPos(i + 1);
    }
    return true;
}

// ---- the imports ------------------------------------------------------------------------------

void CImportDescriptionDlg::ImportFolder(HWND parent, CDataManager* manager, const WCHAR* descriptionPath)
{
    dataManager = manager;
    if (!ShowDialog(parent))
    {
        EnableParent();
        return;
    }
    std::u16string folder, name;
    descriptionimport::SplitAtLastSlash(descriptionimport::Text(descriptionPath), folder, name);
    CDirRefTable entries;
    if (ListFolder(folder.c_str(), entries))
    {
        SetProgressRange(entries.GetCount());
        HideStatus();
        int applied = 0;
        if (!ApplyDescriptions(entries, descriptionPath, /*pump=*/true, &applied, /*moveBarByEntry=*/true))
            return;
        ++progressCounter;
        // The status control's own text is the format of the count.
        WCHAR format[256] = {};
        if (HWND status = ::GetDlgItem(m_hWnd, IDC_IMPORT_DESCRIPTIONS_STATUS))
            ::GetWindowTextW(status, format, 256);
        ShowStatus(CWideString(win32::Format(format, applied).c_str()));
    }
    WaitForClose();
    EnableParent();
}

void CImportDescriptionDlg::ImportOneFolder(const std::u16string& folder)
{
    CDirRefTable entries;
    const std::u16string description = folder + descriptionimport::Text(descriptionFileName.GetText());
    if (ListFolder(folder.c_str(), entries) &&
        !ApplyDescriptions(entries, description.c_str(), /*pump=*/true, nullptr, /*moveBarByEntry=*/false))
        return;
    if (cancelFlag)
        return;
    ++progressCounter;
    SetProgressPos(progressCounter);
}

void CImportDescriptionDlg::WalkTree(const std::u16string& folder, bool import, int* count)
{
    for (const std::u16string& sub : descriptionimport::SubFolders(folder))
    {
        if (cancelFlag)
            return;
        WalkTree(sub, import, count);
        if (cancelFlag)
            return;
        if (import)
            ImportOneFolder(sub);
        else
            ++*count;
    }
}

void CImportDescriptionDlg::ImportTree(HWND parent, CDataManager* manager, const WCHAR* descriptionPath)
{
    dataManager = manager;
    std::u16string folder, name;
    descriptionimport::SplitAtLastSlash(descriptionimport::Text(descriptionPath), folder, name);
    descriptionFileName = CWideString((u"/" + name).c_str());

    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    int count = 1;
    WalkTree(folder, /*import=*/false, &count);
    ::SetCursor(previous);

    if (!ShowDialog(parent))
    {
        EnableParent();
        return;
    }
    SetProgressRange(count);
    HideStatus();
    WalkTree(folder, /*import=*/true, nullptr);
    // The chosen folder last, also after a cancel (it then ends at once).
    ImportOneFolder(folder);
    if (!cancelFlag)
    {
        ShowStatus(CWideString(
            win32::Format(LoadItemsString(IDS_IMPORT_DESCRIPTIONS_FOLDERS).GetText(), count).c_str()));
        WaitForClose();
    }
    EnableParent();
}

void CImportDescriptionDlg::ImportFolderList(const std::vector<CWideString>& folders, const WCHAR* folderBase,
                                             const WCHAR* descriptionBase, CProgressWindow* progress)
{
    bool foundOne = false;
    int done = 0;
    for (const CWideString& entry : folders)
    {
        if (progress && !progress->PumpMessages())
            return;
        const std::u16string name = descriptionimport::Text(entry.GetText());
        // An absolute name is the description folder itself.
        const std::u16string descriptionFolder =
            !name.empty() && name.front() == u'/' ? name : pathutil::JoinPath<char16_t>(descriptionimport::Text(descriptionBase), name);
        const std::u16string descriptionFile = descriptionimport::FindDescriptionFile(descriptionFolder);
        ++done;
        if (descriptionFile.empty())
        {
            if (foundOne && progress)
                progress->SetPos(done, static_cast<int>(folders.size()));
            continue;
        }
        if (!foundOne && progress)
        {
            progress->SetText(LoadItemsString(IDS_IMPORT_DESCRIPTIONS_LIST).GetText());
            progress->SetSubRange(0, static_cast<int>(folders.size()), static_cast<int>(folders.size()));
        }
        foundOne = true;
        if (progress)
            progress->SetDetailText(descriptionFile.c_str());
        const std::u16string listed =
            !name.empty() && name.front() == u'/' ? name : pathutil::JoinPath<char16_t>(descriptionimport::Text(folderBase), name);
        CDirRefTable entries;
        if (ListFolder(listed.c_str(), entries))
            ApplyDescriptions(entries, descriptionFile.c_str(), /*pump=*/false, nullptr, /*moveBarByEntry=*/false);
        if (progress)
            progress->SetPos(done, static_cast<int>(folders.size()));
    }
}
