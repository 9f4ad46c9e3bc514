#include "Products/Lumio/app/OptionsExclusionListDlg.h"

#include "Common/items/FolderBrowser.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "OptionValues.h"

#include <algorithm>

namespace
{
constexpr WCHAR kSeparator = u'/';

// A folder path as the list shows it: without a trailing separator, except
// for the root of the file system.
CString ListedPath(CString path)
{
    if (path.GetLength() > 1 && path[path.GetLength() - 1] == kSeparator)
        path = path.Left(path.GetLength() - 1);
    return path;
}
} // namespace

BEGIN_MESSAGE_MAP(COptionsExclusionListDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsExclusionListDlg::kAdd, OnAdd)
ON_BN_CLICKED(COptionsExclusionListDlg::kRemove, OnRemove)
ON_BN_CLICKED(COptionsExclusionListDlg::kReset, OnReset)
ON_BN_CLICKED(COptionsExclusionListDlg::kRemovable, OnAlwaysExcludeRemovable)
ON_BN_CLICKED(COptionsExclusionListDlg::kCD, OnAlwaysExcludeCD)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

COptionsExclusionListDlg::COptionsExclusionListDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_browser(browser)
{
    auto group = m_options->GetFileListOptions();
    auto guard = group.Lock();
    m_removable = m_loadedRemovable = guard->alwaysExcludeRemovableDrives;
    m_cd = m_loadedCD = guard->alwaysExcludeCDDrives;
}

CString COptionsExclusionListDlg::ProgramDataFolder()
{
    return options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\data");
}

void COptionsExclusionListDlg::DoDataExchange(CDataExchange* dx)
{
    COptionsDlgTemplate::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Check(dx, kRemovable, m_removable);
    DDX_Check(dx, kCD, m_cd);
}

BOOL COptionsExclusionListDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    SetWindowText(m_title);
    return TRUE;
}

std::vector<CString> COptionsExclusionListDlg::GetLines() const
{
    std::vector<CString> lines;
    const int count = m_list.m_hWnd ? m_list.GetCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        CString line;
        m_list.GetText(i, line);
        lines.push_back(line);
    }
    return lines;
}

void COptionsExclusionListDlg::EnableRemove(BOOL on)
{
    if (CWnd* remove = GetDlgItem(kRemove))
        remove->EnableWindow(on);
}

// ---- filling -----------------------------------------------------------------------------------

void COptionsExclusionListDlg::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (show && !m_filled)
        FillList();
}

void COptionsExclusionListDlg::FillList()
{
    IDataManager* manager = DataManager();
    std::vector<IDataManager::FolderRoot> roots;
    if (manager && manager->GetFolderRoots(roots))
    {
        const CString dataFolder = ProgramDataFolder();
        for (const IDataManager::FolderRoot& root : roots)
        {
            std::vector<CString> paths;
            manager->GetExclusionPaths(root.id, paths);
            for (CString relative : paths)
            {
                if (!relative.IsEmpty())
                    relative = relative.Left(relative.GetLength() - 1);
                IDataManager::Folder folder;
                if (!manager->GetFolderForRootPath(root.id, relative, folder))
                    continue;
                // The program's own data, archives and the edited pictures'
                // originals and developed folders are never the user's choice.
                if (folder.archive || folder.path.Find(dataFolder) == 0 || !folder.catalogued ||
                    folder.originals || folder.developed)
                    continue;
                m_list.AddString(folder.path);
                m_listed.push_back(folder.path);
            }
        }
    }
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    else
        EnableRemove(FALSE);
    m_filled = 1;
}

// ---- the exclusions ----------------------------------------------------------------------------

BOOL COptionsExclusionListDlg::ExcludeEntry(const CString& folder, BOOL exclude)
{
    if (folder.IsEmpty() || !m_browser)
        return FALSE;
    if (!m_browser->ExcludeFolder(this, exclude, folder, /*showMessages=*/TRUE, /*skipChecks=*/FALSE))
        return FALSE;
    IDataManager* manager = DataManager();
    if (exclude && manager)
    {
        // A listed folder that now lies inside an excluded one leaves the list.
        for (int i = 0; i < m_list.GetCount(); ++i)
        {
            CString line;
            m_list.GetText(i, line);
            IDataManager::Folder entry;
            if (manager->GetFolder(line, entry) && entry.parentExcluded)
            {
                m_list.DeleteString(UINT(i));
                --i;
            }
        }
    }
    return TRUE;
}

void COptionsExclusionListDlg::OnAdd()
{
    LPITEMIDLIST chosen = nullptr;
    if (!::BrowseForFolder(m_hWnd, LoadAppString(kBrowseTitle), nullptr, &chosen, /*newFolderButton=*/false) ||
        !chosen)
        return;
    WCHAR path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListW(chosen, path);
    ShellFree(chosen);
    IDataManager* manager = DataManager();
    IDataManager::Folder folder;
    if (!named || !manager || !manager->GetFolder(path, folder))
        return;
    if (!ExcludeEntry(folder.path, TRUE))
        return;
    m_list.AddString(ListedPath(folder.path));
    if (m_list.GetCount() == 1)
        m_list.SetCurSel(0);
    EnableRemove(TRUE);
}

void COptionsExclusionListDlg::OnRemove()
{
    const int selected = m_list.GetCurSel();
    CString line;
    if (selected >= 0)
        m_list.GetText(selected, line);
    if (!line.IsEmpty())
    {
        IDataManager* manager = DataManager();
        IDataManager::Folder folder;
        if (!manager || !manager->GetFolder(line, folder) || !ExcludeEntry(folder.path, FALSE))
            return;
        m_list.DeleteString(UINT(selected));
        m_list.SetCurSel(std::max(selected - 1, 0));
    }
    if (m_list.GetCount() == 0)
        EnableRemove(FALSE);
}

void COptionsExclusionListDlg::OnReset()
{
    if (::MessageBoxW(m_hWnd, LoadAppString(kResetQuestion), LoadAppString(kTitle), MB_YESNO | MB_ICONEXCLAMATION) !=
        IDYES)
        return;
    IDataManager* manager = DataManager();
    if (!manager || !m_browser)
        return;
    std::vector<CString> table;
    for (const CString& line : GetLines())
    {
        IDataManager::Folder folder;
        if (manager->GetFolder(line, folder))
            table.push_back(folder.path);
    }
    if (!m_browser->ExcludeFolders(this, FALSE, table, /*showMessages=*/FALSE, /*skipChecks=*/FALSE))
        return;
    table.clear();
    for (const IDataManager::Folder& folder : manager->CollectDefaultExcludedFolders())
        table.push_back(folder.path);
    if (m_browser->ExcludeFolders(this, TRUE, table, /*showMessages=*/FALSE, /*skipChecks=*/FALSE))
    {
        m_list.ResetContent();
        m_listed.clear();
        for (const CString& path : table)
            m_list.AddString(path);
    }
    if (m_list.GetCount() > 0)
    {
        EnableRemove(TRUE);
        m_list.SetCurSel(0);
    }
}

void COptionsExclusionListDlg::OnAlwaysExcludeRemovable()
{
    OnAlwaysExclude(m_removable, kRemovable, kRemovableQuestion, kRemovableType);
}

void COptionsExclusionListDlg::OnAlwaysExcludeCD()
{
    OnAlwaysExclude(m_cd, kCD, kCDQuestion, kCDType);
}

void COptionsExclusionListDlg::OnAlwaysExclude(int& value, int control, UINT question, const WCHAR* type)
{
    UpdateData(TRUE);
    const BOOL on = IsDlgButtonChecked(control) == BST_CHECKED;
    if (on && AfxMessageBox(LoadAppString(question), MB_YESNO | MB_ICONWARNING) != IDYES)
    {
        CheckDlgButton(control, BST_UNCHECKED);
        value = 0;
        return;
    }
    IDataManager* manager = DataManager();
    std::vector<IDataManager::FolderRoot> roots;
    if (!manager || !m_browser || !manager->GetFolderRoots(roots))
        return;
    std::vector<CString> table;
    for (const IDataManager::FolderRoot& root : roots)
    {
        IDataManager::Folder folder;
        if (root.type.CompareNoCase(type) == 0 && manager->GetFolderForRootPath(root.id, CString(), folder))
            table.push_back(folder.path);
    }
    m_browser->ExcludeFolders(this, on, table, /*showMessages=*/FALSE, /*skipChecks=*/TRUE);
}

// ---- closing -----------------------------------------------------------------------------------

void COptionsExclusionListDlg::SaveOptions()
{
    UpdateData(TRUE);
    {
        auto group = m_options->GetFileListOptions();
        auto guard = group.Lock();
        if (m_removable != m_loadedRemovable)
        {
            guard->alwaysExcludeRemovableDrives = m_removable;
            SetModified();
        }
        if (m_cd != m_loadedCD)
        {
            guard->alwaysExcludeCDDrives = m_cd;
            SetModified();
        }
    }
    const std::vector<CString> lines = GetLines();
    if (m_listed.size() != lines.size())
        SetModified();
    else
        for (const CString& listed : m_listed)
            if (std::none_of(lines.begin(), lines.end(),
                             [&](const CString& line) { return line == listed; }))
            {
                SetModified();
                break;
            }
}

void COptionsExclusionListDlg::OnOK()
{
    SaveOptions();
    EndDialog(IDOK);
}
