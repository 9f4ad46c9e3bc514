#include "Products/Lumio/app/OptionsDlg.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/OptionsBrowserPages.h"
#include "Products/Lumio/app/OptionsColorMgtDlg.h"
#include "Products/Lumio/app/OptionsDatabaseDlg.h"
#include "Products/Lumio/app/OptionsDisplayDitherDlg.h"
#include "Products/Lumio/app/OptionsFileListPages.h"
#include "Products/Lumio/app/OptionsFileMgmtDlg.h"
#include "Products/Lumio/app/OptionsNewDisplayDlg.h"
#include "Products/Lumio/app/OptionsOnlineDlg.h"
#include "Products/Lumio/app/OptionsPanePages.h"
#include "Products/Lumio/app/OptionsThumbnailAppearance.h"
#include "Products/Lumio/app/OptionsTreePages.h"
#include "Products/Lumio/app/OptionsViewerPages.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <algorithm>
#include <type_traits>

namespace
{
const WCHAR kLastOptionPage[] = u"LastOptionPage";
const WCHAR kLastOptionPageName[] = u"LastOptionPageName";

// Feature switches that gate pages.
constexpr int kOnlineFeature = 0;
constexpr int kColorManagementFeature = 9;
constexpr int kPropertyPaneFeature = 27;
constexpr int kUserInterfaceFeature = 28;
constexpr int kCalendarFeature = 36;
// The dither page shows at this screen depth or less.
constexpr int kDitherDepth = 16;

bool Always() { return true; }
std::function<bool()> Feature(int index)
{
    return [index] { return IsFeatureAvailable(index) != 0; };
}

template <class Page> std::function<COptionsDlgTemplate*(COptionsDlg&)> Make()
{
    return [](COptionsDlg& dialog) -> COptionsDlgTemplate* {
        if constexpr (std::is_constructible_v<Page, COptions*>)
            return new Page(dialog.GetOptionsStore());
        else
            return new Page(nullptr, dialog.GetOptionsStore());
    };
}
} // namespace

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_NOTIFY(TVN_SELCHANGINGW, COptionsDlg::kPageTree, OnSelChanging)
ON_NOTIFY(TVN_SELCHANGEDW, COptionsDlg::kPageTree, OnSelChanged)
ON_COMMAND(COptionsDlg::kDefaultsCommand, OnRestoreDefaults)
ON_COMMAND(COptionsDlg::kHelpCommand, OnHelp)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

const std::vector<COptionsDlg::PageEntry>& COptionsDlg::PageTable()
{
    // Pages without a factory are not part of this build yet.
    static const std::vector<PageEntry> table = {
        {136, 1016, -1, Always, 101000, Make<COptionsNewDisplayDlg>()},
        {132, 1021, -1, [] { return ScreenColorDepth() <= kDitherDepth; }, 101000, Make<COptionsDisplayDitherDlg>()},
        {126, 1014, -1, Always, 102000, Make<COptionsNewBrowserDlg>()},
        {10543, 143, 2, Always, 102100, Make<COptionsQuickSearchDlg>()},
        {135, 1027, -1, Always, 103000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsNewFilelistDlg(&d, d.GetOptionsStore(), d.GetDataManager());
         }},
        {124, 1029, 4, Always, 103100,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsNewThumbnailDisplayDlg(&d, d.GetOptionsStore(), d.GetDataManager());
         }},
        {176, 1434, 4, Always, 103200, Make<COptionsThumbnailAppearance>()},
        {138, 1031, 4, Always, 103300,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsDetailsDlg(&d, d.GetOptionsStore(), d.GetDataManager());
         }},
        {134, 1030, -1, Feature(kUserInterfaceFeature), 104000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsNewUIDlg(nullptr, d.GetOptionsStore(), d.GetBrowser());
         }},
        {151, 984, -1, Always, 105000, Make<COptionsFolderDlg>()},
        {130, 1013, -1, Always, 106000, Make<COptionsCategoriesDlg>()},
        {131, 1012, -1, Feature(kCalendarFeature), 107000, Make<COptionsCalendarDlg>()},
        {10532, 103, -1, Always, 109000, Make<COptionsBurnBasketDlg>()},
        {10546, 1033, -1, Feature(kPropertyPaneFeature), 113000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsPropertyPaneDlg(nullptr, d.GetOptionsStore(), d.GetDataManager());
         }},
        {125, 1026, -1, Always, 108000, Make<COptionsNewFileMgmtDlg>()},
        {172, 1032, -1, Feature(kColorManagementFeature), 111000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsColorMgtDlg(nullptr, d.GetOptionsStore(), /*standAlone=*/FALSE);
         }},
        {127, 1053, -1, Always, 110000,
         [](COptionsDlg& d) -> COptionsDlgTemplate* {
             return new COptionsNewDatabaseDlg(nullptr, d.GetOptionsStore(), d.GetBrowser());
         }},
        {129, 1022, -1, Always, 112000, Make<COptionsNewViewerDlg>()},
        {128, 1023, 17, Always, 112100, Make<COptionsNewViewerWndDlg>()},
        {21276, 0, -1, Always, 114200, Make<COptionsProcessModeDlg>()},
        {21908, 21905, -1, Feature(kOnlineFeature), 114100, Make<COptionsLumioOnlineDlg>()},
    };
    return table;
}

DWORD COptionsDlg::HelpTopicOf(UINT pageId)
{
    for (const PageEntry& e : PageTable())
        if (e.pageId == pageId)
            return e.helpTopic;
    return kDefaultHelpTopic;
}

int COptionsDlg::ScreenColorDepth()
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    int bits = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    if (bits == 15)
        bits = 16;
    return std::min(bits, 24);
}

COptionsDlg::COptionsDlg(options_frame::IBrowser* browser, COptions* options, int openedFromBrowser)
    : CDialog(IDD, browser ? browser->GetMainWnd() : nullptr), m_options(options),
      m_dataManager(browser ? browser->GetDataManager() : nullptr), m_browser(browser),
      m_openedFromBrowser(openedFromBrowser)
{
}

COptionsDlg::~COptionsDlg() = default;

// ---- opening ----------------------------------------------------------------------------

BOOL COptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    PrepareLayout();
    // Items, by table index, to hang children under.
    const auto& table = Pages();
    std::vector<HTREEITEM> items(table.size(), nullptr);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const PageEntry& e = table[i];
        if (!e.make || !e.shown())
            continue;
        HTREEITEM parent = TVI_ROOT;
        if (e.parent >= 0)
        {
            if (items[size_t(e.parent)])
                parent = items[size_t(e.parent)];
            else if (table[size_t(e.parent)].make)
                continue; // its parent page is not shown
            // else the parent page is not built yet: the page stands at the root
        }
        items[i] = AddPage(e.make(*this), parent);
    }
    LoadLastPage();
    SelectPageById(m_pageTree.GetRootItem());
    return TRUE;
}

void COptionsDlg::PrepareLayout()
{
    m_pageTree.Attach(::GetDlgItem(m_hWnd, kPageTree));
    if (CWnd* title = GetDlgItem(kPageTitle))
    {
        LOGFONTW font{};
        HFONT current = reinterpret_cast<HFONT>(title->SendMessage(WM_GETFONT));
        ::GetObjectW(current ? static_cast<HGDIOBJ>(current) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof font,
                     &font);
        font.lfHeight *= 2;
        font.lfWeight = FW_BOLD;
        font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        font.lfQuality = ANTIALIASED_QUALITY;
        font.lfPitchAndFamily = FF_SWISS;
        m_titleFont.CreateFontIndirect(&font);
        title->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_titleFont.m_hObject)), TRUE);
    }
    if (CWnd* placeholder = GetDlgItem(kPagePlaceholder))
    {
        placeholder->GetWindowRect(&m_pageRect);
        ScreenToClient(&m_pageRect);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_images = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 1);
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kPageIcon)))
        ImageList_AddIcon(m_images, icon);
    m_pageTree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
}

HTREEITEM COptionsDlg::AddPage(COptionsDlgTemplate* page, HTREEITEM parent)
{
    // The title is given as the item's text (the tree keeps its own copy).
    CString title = page->GetTitle();
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<WCHAR*>(static_cast<const WCHAR*>(title));
    insert.item.iImage = insert.item.iSelectedImage = 0;
    insert.item.state = insert.item.stateMask = TVIS_EXPANDED;
    insert.item.lParam = reinterpret_cast<LPARAM>(page);
    HTREEITEM item = m_pageTree.InsertItem(&insert);
    if (parent != TVI_ROOT)
        m_pageTree.Expand(parent, TVE_EXPAND);
    if (m_startPage != 0 && page->GetPageId() == UINT(m_startPage))
        m_pageTree.SelectItem(item);
    return item;
}

void COptionsDlg::LoadLastPage()
{
    if (m_startPage != 0)
        return;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD value = 0, type = 0, size = sizeof value;
        if (::RegQueryValueExW(key, kLastOptionPage, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            m_startPage = int(value);
        ::RegCloseKey(key);
    }
    if (m_startPage == 0)
        m_startPage = m_openedFromBrowser ? kBrowserPage : kViewerPage;
}

BOOL COptionsDlg::SelectPageById(HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = m_pageTree.GetNextSiblingItem(item))
    {
        COptionsDlgTemplate* page = PageOf(item);
        if (page && page->GetPageId() == UINT(m_startPage))
        {
            m_pageTree.SelectItem(item);
            return TRUE;
        }
        if (SelectPageById(m_pageTree.GetChildItem(item)))
            return TRUE;
    }
    return FALSE;
}

// ---- pages ------------------------------------------------------------------------------

COptionsDlgTemplate* COptionsDlg::PageOf(HTREEITEM item) const
{
    return item ? reinterpret_cast<COptionsDlgTemplate*>(m_pageTree.GetItemData(item)) : nullptr;
}

std::vector<HTREEITEM> COptionsDlg::AllItems() const
{
    std::vector<HTREEITEM> items;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = m_pageTree.GetNextSiblingItem(item))
        {
            items.push_back(item);
            walk(m_pageTree.GetChildItem(item));
        }
    };
    walk(m_pageTree.GetRootItem());
    return items;
}

COptionsDlgTemplate* COptionsDlg::FindPage(UINT pageId)
{
    for (HTREEITEM item : AllItems())
        if (COptionsDlgTemplate* page = PageOf(item); page && page->GetPageId() == pageId)
            return page;
    return nullptr;
}

COptionsDlgTemplate* COptionsDlg::GetSelectedPage()
{
    return PageOf(m_pageTree.GetSelectedItem());
}

BOOL COptionsDlg::SelectPage(UINT pageId)
{
    for (HTREEITEM item : AllItems())
        if (COptionsDlgTemplate* page = PageOf(item); page && page->GetPageId() == pageId)
            return m_pageTree.SelectItem(item) && m_pageTree.GetSelectedItem() == item;
    return FALSE;
}

void COptionsDlg::CreatePageWindow(COptionsDlgTemplate* page)
{
    if (!page || page->m_hWnd)
        return;
    if (!page->Create(page->m_lpszTemplateName, this)) // the page's own template, its id
        return;
    page->ShowWindow(SW_HIDE);
    CWnd* placeholder = GetDlgItem(kPagePlaceholder);
    page->SetWindowPos(placeholder, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                       m_pageRect.bottom - m_pageRect.top, SWP_NOACTIVATE);
}

void COptionsDlg::OnSelChanging(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    COptionsDlgTemplate* leaving = PageOf(change->itemOld.hItem);
    *result = leaving && leaving->m_hWnd && !leaving->ValidateOptions() ? TRUE : FALSE;
}

void COptionsDlg::OnSelChanged(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    COptionsDlgTemplate* page = PageOf(change->itemNew.hItem);
    CreatePageWindow(page);
    if (page)
        SetDlgItemText(kPageTitle, page->GetTitle());
    if (COptionsDlgTemplate* old = PageOf(change->itemOld.hItem); old && old->m_hWnd && old != page)
        old->ShowWindow(SW_HIDE);
    if (page && page->m_hWnd)
        page->ShowWindow(SW_SHOW);
    *result = 0;
}

// ---- closing ----------------------------------------------------------------------------

BOOL COptionsDlg::ValidatePages()
{
    for (HTREEITEM item : AllItems())
    {
        COptionsDlgTemplate* page = PageOf(item);
        if (page && page->m_hWnd && !page->ValidateOptions())
        {
            m_pageTree.SelectItem(item);
            return FALSE;
        }
    }
    return TRUE;
}

void COptionsDlg::SaveLastPage()
{
    COptionsDlgTemplate* page = GetSelectedPage();
    if (!page)
        return;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return; // not created here
    const DWORD id = page->GetPageId();
    ::RegSetValueExW(key, kLastOptionPage, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof id);
    const CString& title = page->GetTitle();
    ::RegSetValueExW(key, kLastOptionPageName, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const WCHAR*>(title)),
                     DWORD((title.GetLength() + 1) * sizeof(WCHAR)));
    ::RegCloseKey(key);
}

void COptionsDlg::SavePages()
{
    for (HTREEITEM item : AllItems())
    {
        COptionsDlgTemplate* page = PageOf(item);
        if (!page || !page->m_hWnd)
            continue; // never shown: neither loaded nor saved
        page->UpdateData(TRUE);
        page->SaveOptions();
        if (page->IsModified())
            page->AddChangeFlags(&m_changeFlags);
    }
}

void COptionsDlg::OnOK()
{
    if (!ValidatePages())
        return;
    SaveLastPage();
    SavePages();
    bool modified = false;
    for (HTREEITEM item : AllItems())
        if (COptionsDlgTemplate* page = PageOf(item); page && page->IsModified())
            modified = true;
    EndDialog(modified ? IDOK : IDCANCEL);
}

void COptionsDlg::OnCancel()
{
    SaveLastPage();
    EndDialog(IDCANCEL);
}

void COptionsDlg::OnRestoreDefaults()
{
    const CString question = LoadAppString(kDefaultsQuestion);
    CString caption;
    GetWindowText(caption);
    if (::MessageBoxW(m_hWnd, question, caption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    for (HTREEITEM item : AllItems())
    {
        COptionsDlgTemplate* page = PageOf(item);
        if (!page)
            continue;
        CreatePageWindow(page);
        if (!page->m_hWnd)
            continue;
        page->SetDefaults();
        page->UpdateData(FALSE);
    }
}

void COptionsDlg::OnHelp()
{
    COptionsDlgTemplate* page = GetSelectedPage();
    const DWORD topic = HelpTopicOf(page ? page->GetPageId() : 0);
    ::HtmlHelpW(nullptr, HelpFilePath.c_str(), HH_HELP_CONTEXT, topic);
}

void COptionsDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_titleFont.DeleteObject();
    for (HTREEITEM item : AllItems())
    {
        COptionsDlgTemplate* page = PageOf(item);
        if (!page)
            continue;
        if (page->m_hWnd)
            page->DestroyWindow();
        delete page;
        m_pageTree.SetItemData(item, 0);
    }
    m_pageTree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = nullptr;
    m_pageTree.Detach();
}
