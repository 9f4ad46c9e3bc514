// The group dialog: its pages in tabs, the calls it passes to the active
// page, the last used tab and the layout of its window.
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/effects/FilterCatalog.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kTitlePoints = 11;
// The page rectangle's left edge and its margin at the right.
constexpr int kPageLeft = 7, kPageRightMargin = 4, kSizeRightMargin = 8;
} // namespace

// Asked for afresh on each call, unlike pageTabs.groupColor, which holds a copy that
// OnSysColorChange has to renew.
COLORREF CTabCtrlTitle::GetBackColor() const { return panelcolors::PageColor(); }

// TCN_SELCHANGING arrives while the old tab is still selected and TCN_SELCHANGE once the new one
// is, so the first handler deals with the outgoing page and the second with the incoming one.
// SetCurSel sends neither, which is why SelectPage shows the page itself.
BEGIN_MESSAGE_MAP(CTabFilterSheet, CDialog)
ON_NOTIFY(TCN_SELCHANGING, kGroupPageTabsId, OnSelChanging)
ON_NOTIFY(TCN_SELCHANGE, kGroupPageTabsId, OnSelChange)
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CTabFilterSheet::CTabFilterSheet(const std::u16string& name) : CDialog(kGroupTemplate, nullptr), groupName(name)
{
    pages.reserve(32);
}

CTabFilterSheet::~CTabFilterSheet()
{
    // The window goes first, while the tab controls and the title font, destroyed after this body
    // as members, still exist.
    if (m_hWnd)
        DestroyWindow();
}

void CTabFilterSheet::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Attaches the tab controls to their windows. This first happens inside CDialog::OnInitDialog;
    // until then pageTabs.m_hWnd is null, and several methods test for that.
    DDX_Control(pDX, kGroupPageTabsId, pageTabs);
    DDX_Control(pDX, kGroupTitleTabId, titleTab);
}

// A page's place in the list is also its tab index. Add pages before the window is created,
// because only OnInitDialog inserts tabs and creates page windows. The sheet keeps the bare
// pointer and deletes no page, neither in its destructor nor in KeepOnlyActivePage.
void CTabFilterSheet::AddPage(CTabFilterPage* page)
{
    if (page)
        pages.push_back(page);
}

// Any index outside the list gives null, including the -1 that GetCurSel returns when no tab is
// selected.
CTabFilterPage* CTabFilterSheet::GetPage(int index) const
{
    return index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : nullptr;
}

// Nearly every forwarded call starts here, so callers must expect null. Before the tab control
// exists, the page noted by SelectPage counts as active, or the first if none was noted;
// afterwards the tab control's selection decides.
CTabFilterPage* CTabFilterSheet::GetActivePage()
{
    if (pages.empty())
        return nullptr;
    if (!pageTabs.m_hWnd)
        return GetPage(pendingPage >= 0 ? pendingPage : 0);
    return GetPage(pageTabs.GetCurSel());
}

// Finds the catalog entry by its title, loaded from the string resources, so that text must match
// the catalog's. Without a host or a catalog the answer is FALSE.
BOOL CTabFilterSheet::IsFilterAvailable(UINT textId)
{
    CFilterCatalog* catalog = host ? host->GetGroupCatalog() : nullptr;
    if (!catalog)
        return FALSE;
    WCHAR title[kFilterNameLength] = {};
    LoadStringW(AfxGetResourceHandle(), textId, title, kFilterNameLength);
    FilterEntry* entry = catalog->FindEntryByTitle(title);
    if (!entry || entry->unavailable)
        return FALSE;
    if (entry->needsHostPermission && !host->IsAvailable(0))
        return FALSE;
    return TRUE;
}

// ---- IFilterBase ----------------------------------------------------------------------------------

int CTabFilterSheet::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Kept for later calls. ShowPage loads presets only when there is a host, so this call has to
    // come before the window is created.
    host = filterHost;
    info->infoFlags = 6;
    info->renderFlags = 7;
    wcsncpy_s(info->title, kFilterTitleLength, groupName.c_str(), _TRUNCATE);
    return 1;
}

int CTabFilterSheet::CreateFilterWindow(CWnd* parent, CWnd** window, int create)
{
    // Creating the dialog runs OnInitDialog, so the pages are built when Create returns. A
    // repeated call finds m_hWnd set and only hands back the pointer; with create at 0, the sheet
    // returned may have no window yet.
    if (create && !m_hWnd)
        Create(kGroupTemplate, parent);
    if (window)
        *window = this;
    return 1;
}

void CTabFilterSheet::SetPageImage(CDIBPtr picture)
{
    if (CTabFilterPage* page = GetActivePage())
        page->SetPageImage(picture);
}

BOOL CTabFilterSheet::RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int scaleNum,
                                          int scaleDen, IP_ProgressCallback progress, void* context,
                                          const RenderOptions& options)
{
    // With no active page the result is FALSE and output is left untouched.
    CTabFilterPage* page = GetActivePage();
    if (!page)
        return FALSE;
    if (page->HasPresetControls())
        page->ValidatePresetSelection();
    return page->RenderFilteredImage(input, output, rect, scaleNum, scaleDen, progress, context, options);
}

void CTabFilterSheet::GetFilterName(WCHAR* buffer, int current)
{
    // Emptied first, so the caller gets a terminated string even when there is no page to fill it.
    buffer[0] = 0;
    if (CTabFilterPage* page = GetActivePage())
        page->GetFilterName(buffer, current);
}

void CTabFilterSheet::GetPresetKeyName(WCHAR* buffer)
{
    buffer[0] = 0;
    if (CTabFilterPage* page = GetActivePage())
        page->GetPresetKeyName(buffer);
}

int CTabFilterSheet::SetParameters(const FilterRecord* record, int variant)
{
    // The return value is 1 even when the record or the page is null and nothing was set, so it
    // doesn't tell whether parameters were applied.
    CTabFilterPage* page = GetActivePage();
    if (record && page)
    {
        const CPreset entry(CWideString(record->name.c_str()), CWideString(record->parameters.c_str()));
        page->SetParameters(&entry, variant);
    }
    return 1;
}

int CTabFilterSheet::GetParameters(FilterRecord* record, int variant)
{
    CTabFilterPage* page = GetActivePage();
    if (record && page)
    {
        CPreset entry;
        page->GetParameters(&entry, variant);
        // GetText can return null, and assigning a null character pointer to a string is
        // undefined, so an empty text takes its place.
        record->parameters = entry.GetParameters().GetText() ? entry.GetParameters().GetText() : u"";
        WCHAR name[kFilterNameLength] = {};
        // The name is asked for with 1 whatever variant the parameters were read with.
        page->GetFilterName(name, /*currentVariant=*/1);
        record->name = name;
    }
    return 1;
}

int CTabFilterSheet::GetParameterString(FilterRecord* record, int mainView)
{
    // The active page's current parameters: the engine keys its renders on
    // them, so a page's ordinary change (a slider, a typed value) renders again.
    (void)mainView;
    return GetParameters(record, /*variant=*/0);
}

int CTabFilterSheet::GetDefaultPresets(void* list)
{
    CTabFilterPage* page = GetActivePage();
    if (list && page)
        page->GetDefaultPresets(static_cast<IDefaultConfigListSet*>(list));
    return 1;
}

void CTabFilterSheet::SelectPage(int index)
{
    if (!m_hWnd)
    {
        // Only noted, without a range check. OnInitDialog checks it against the pages and falls
        // back to the last used tab if it doesn't fit.
        pendingPage = index;
        return;
    }
    if (!GetPage(index))
        return;
    // The selection changes first because GetActivePage reads it, so calls made while the page is
    // being shown reach the new page. No notification follows, so a selection made here isn't
    // written as the last used tab.
    pageTabs.SetCurSel(index);
    ShowOnly(index);
    ShowPage(index);
}

void CTabFilterSheet::KeepOnlyActivePage()
{
    // Held as a pointer, since the indexes and the tab selection change while the others are
    // removed.
    CTabFilterPage* keep = GetActivePage();
    // Runs from the back so that a removal doesn't shift entries still to be visited, and tab i
    // stays matched to pages[i]. With three pages and the second active, 2 goes, 1 stays, 0 goes,
    // and the kept page ends at index 0, which is then selected.
    for (int i = int(pages.size()) - 1; i >= 0; --i)
        if (pages[size_t(i)] != keep)
        {
            if (pages[size_t(i)]->m_hWnd)
                pages[size_t(i)]->ShowWindow(SW_HIDE);
            if (pageTabs.m_hWnd)
                pageTabs.DeleteItem(i);
            pages.erase(pages.begin() + i);
        }
    // PageRect tests the same count and leaves out the strip's height.
    if (pageTabs.m_hWnd && pages.size() < 2)
        pageTabs.ShowWindow(SW_HIDE);
    SelectPage(0);
}

void CTabFilterSheet::OnUndoRedo()
{
    if (CTabFilterPage* page = GetActivePage())
        page->OnUndoRedo();
}

BOOL CTabFilterSheet::CanApply(int stayOpen)
{
    CTabFilterPage* page = GetActivePage();
    // With no page there is nothing to object, so applying is allowed; the preset calls below
    // answer FALSE in the same case.
    return page ? page->CanApply(stayOpen) : TRUE;
}

BOOL CTabFilterSheet::LoadPresets(const WCHAR* key)
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->LoadPresets(key) : FALSE;
}

BOOL CTabFilterSheet::SavePresets()
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->SavePresets() : FALSE;
}

BOOL CTabFilterSheet::LoadDefaultPresets()
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->LoadDefaultPresets() : FALSE;
}

void CTabFilterSheet::StoreLastUsedPreset()
{
    if (CTabFilterPage* page = GetActivePage(); page && page->HasPresetControls())
        page->StoreLastUsedPreset();
}

void CTabFilterSheet::SetHistogramImage(CDIBPtr picture)
{
    if (CTabFilterPage* page = GetActivePage())
        page->SetHistogramImage(picture);
}

void CTabFilterSheet::OnSourceImageChanged()
{
    if (CTabFilterPage* page = GetActivePage())
        page->OnSourceImageChanged();
}

int CTabFilterSheet::GetHelpContextId()
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->GetHelpContextId() : 0;
}

void CTabFilterSheet::SelectLastUsedPreset()
{
    if (CTabFilterPage* page = GetActivePage())
        page->SelectLastUsedPreset();
}

void CTabFilterSheet::SetOptionString(std::u16string text)
{
    if (CTabFilterPage* page = GetActivePage())
        page->SetOptionString(CString(text.c_str()));
}

void CTabFilterSheet::SetOptionValue(int value)
{
    if (CTabFilterPage* page = GetActivePage())
        page->SetOptionValue(value);
}

BOOL CTabFilterSheet::IsApplyPending()
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->IsApplyPending() : FALSE;
}

BOOL CTabFilterSheet::IsModified()
{
    CTabFilterPage* page = GetActivePage();
    // The condition covers both tests: only a page in a develop group is asked. Other groups, and
    // a sheet without an active page, count as modified.
    return page && GetGroupKind() == kGroupDevelop ? page->IsModified() : TRUE;
}

int CTabFilterSheet::GetRenderMode()
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->GetRenderMode() : kRenderModeNormal;
}

void CTabFilterSheet::OnHostCommand()
{
    if (CTabFilterPage* page = GetActivePage())
        page->OnHostCommand();
}

void CTabFilterSheet::ShowPopupPreview()
{
    if (CTabFilterPage* page = GetActivePage())
        page->ShowPopupPreview();
}

int CTabFilterSheet::HandlePopupKey(int key)
{
    CTabFilterPage* page = GetActivePage();
    return page ? page->HandlePopupKey(key) : 0;
}

void CTabFilterSheet::SetDevelopOption(int a, int b)
{
    if (CTabFilterPage* page = GetActivePage())
        page->SetDevelopOption(a, b);
}

void CTabFilterSheet::FreeSelectionContext(CSelectionMask* selection)
{
    if (CTabFilterPage* page = GetActivePage())
        page->FreeSelectionContext(selection);
}

void CTabFilterSheet::GetState(GroupState* out)
{
    *out = state;
    CFilterCatalog* catalog = host ? host->GetGroupCatalog() : nullptr;
    FilterCategory* category = catalog ? catalog->FindCategory(state.name) : nullptr;
    // The live tab replaces the stored page only for a category that remembers its tab, and only
    // once the tab control exists. Otherwise page and flag stay as copied from state.
    if (category && category->remembersTab && pageTabs.m_hWnd)
    {
        out->page = pageTabs.GetCurSel();
        out->flag = 1;
    }
}

void CTabFilterSheet::RedEyeStep()
{
    if (CTabFilterPage* page = GetActivePage())
        page->RedEyeStep();
}

void CTabFilterSheet::SelectionsCommand()
{
    if (CTabFilterPage* page = GetActivePage())
        page->SelectionsCommand();
}

// ---- the sheet's own ------------------------------------------------------------------------------

void CTabFilterSheet::GetTitle(WCHAR* buffer)
{
    buffer[0] = 0;
    if (CTabFilterPage* page = GetActivePage())
        page->GetFilterName(buffer, 0);
}

void CTabFilterSheet::SetSchemeColors(BOOL on)
{
    // Pages receive this flag in OnInitDialog, just before they are created. A later call
    // recolours the two tab controls and changes OnCtlColor, but isn't passed on to existing
    // pages.
    schemeColors = on;
    pageTabs.SetUseColors(on);
    titleTab.SetUseColors(on);
}

// Each group has one DWORD value, named after the group, under the current user's key. Whatever
// can't be used gives tab 0.
int CTabFilterSheet::ReadLastUsedTab(const std::u16string& group, int pageCount)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLastUsedTabKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof(value);
    const LSTATUS read =
        RegQueryValueExW(key, group.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The range test matters because the number of pages may differ from when the value was
    // stored: a stored 4 with three pages gives 0. A value such as 0xFFFFFFFF turns negative in
    // the cast and is refused too.
    if (read != ERROR_SUCCESS || type != REG_DWORD || int(value) < 0 || int(value) >= pageCount)
        return 0;
    return int(value);
}

void CTabFilterSheet::WriteLastUsedTab(const std::u16string& group, int tab)
{
    HKEY key = nullptr;
    // Opens the key or creates it if absent. On failure the tab simply isn't remembered.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kLastUsedTabKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = DWORD(tab);
    RegSetValueExW(key, group.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

// ---- showing pages --------------------------------------------------------------------------------

void CTabFilterSheet::ShowOnly(int index)
{
    // Pages whose window doesn't exist are skipped. An index outside the list hides them all.
    for (int i = 0; i < int(pages.size()); ++i)
        if (pages[size_t(i)]->m_hWnd)
            pages[size_t(i)]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
}

// Brings one page to life: its window, then its tool, then its info to the host, then its presets.
// It doesn't hide the other pages, so callers that switch pages run ShowOnly first.
void CTabFilterSheet::ShowPage(int index)
{
    CTabFilterPage* page = GetPage(index);
    if (!page)
        return;
    if (page->m_hWnd)
    {
        page->ShowWindow(SW_SHOW);
        // Over the tab control's body: the tabs sit at the top of the Z order for their place in the
        // tab order, and here a sibling on top covers the siblings under it.
        ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Paired with DeactivateTool, which OnSelChanging calls for the page being left.
    page->ActivateTool();
    FilterInfo info;
    page->GetFilterInfo(&info, host);
    if (host)
    {
        // The sheet's own GetFilterInfo reports fixed flags, so the host learns the active page's
        // own info here, on each switch.
        host->ApplyFilterInfo(info, FALSE);
        // The page's presets, or its built-in ones when none are stored.
        WCHAR key[kFilterNameLength] = {};
        page->GetPresetKeyName(key);
        if (!page->LoadPresets(key))
            page->LoadDefaultPresets();
    }
    WCHAR name[kFilterNameLength] = {};
    page->GetFilterName(name, 0);
    // These two pages are recognised by comparing the name with their resource titles. LoadStringW
    // returns 0 on failure, and such a title is skipped rather than compared as an empty text.
    for (UINT text : {kTextTextPage, kTextWatermarkPage})
    {
        WCHAR other[kFilterNameLength] = {};
        if (LoadStringW(AfxGetResourceHandle(), text, other, kFilterNameLength) > 0 && wcscmp(name, other) == 0)
            page->ValidatePresetSelection();
    }
}

RECT CTabFilterSheet::PageRect()
{
    RECT r{};
    GetClientRect(&r);
    // With FALSE, AdjustRect turns the outer rectangle into the display area below the tabs.
    pageTabs.AdjustRect(FALSE, &r);
    if (titleBar)
    {
        RECT title{};
        ::GetWindowRect(titleTab.m_hWnd, &title);
        r.top += title.bottom - title.top;
    }
    r.left = kPageLeft;
    r.right -= kPageRightMargin;
    if (pages.size() < 2)
    {
        // No tab strip: the page starts where its header would.
        RECT probe{0, 0, 100, 100};
        pageTabs.AdjustRect(FALSE, &probe);
        // The probe's top starts at 0, so after AdjustRect it holds the header's height. If that
        // is 24, r.top moves up by 22 and the page starts 2 pixels below the title, or below the
        // client's top when there is no title bar.
        r.top -= probe.top - 2;
    }
    return r;
}

BOOL CTabFilterSheet::OnInitDialog()
{
    // Must come first: it runs DoDataExchange, which attaches the tab controls used from here on.
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (!titleBar)
    {
        titleTab.ShowWindow(SW_HIDE);
        RECT tabs{};
        ::GetWindowRect(pageTabs.m_hWnd, &tabs);
        // With the title hidden, the tab control grows up to the top edge while its bottom stays
        // put: one spanning 20 to 300 becomes 0 to 300.
        ScreenToClient(&tabs);
        ::MoveWindow(pageTabs.m_hWnd, tabs.left, 0, tabs.right - tabs.left, tabs.bottom, FALSE);
    }
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i)
    {
        CTabFilterPage* page = pages[size_t(i)];
        FilterInfo info;
        page->GetFilterInfo(&info, host);
        // One page asking for full height switches the whole sheet to that layout.
        if (info.infoFlags & kInfoFullHeight)
            fullHeight = TRUE;
        page->InitAccelerators(host ? UINT(host->GetAcceleratorId()) : 0);
        pageTabs.InsertItem(i, info.title);
        page->SetSchemeColors(schemeColors && page->UsesSchemeColors());
        page->CreatePage(this);
        if (page->m_hWnd)
        {
            // Measured before the page is fitted to the sheet, so tallestPage holds the greatest
            // height the pages were created with. GetNeededHeight relies on that.
            RECT made{};
            ::GetWindowRect(page->m_hWnd, &made);
            tallestPage = std::max(tallestPage, int(made.bottom - made.top));
            const RECT r = PageRect();
            ::SetWindowPos(page->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
            page->ShowWindow(SW_HIDE);
            UxTheme_EnableThemeDialogTexture(page->m_hWnd, ETDT_ENABLETAB);
        }
        // Selected before ShowPage, so that GetActivePage answers with this page while it is being
        // set up.
        pageTabs.SetCurSel(i);
        ShowPage(i);
        if (i < count - 1 && host)
            page->DeactivateTool();
    }
    // Tabs narrower than the control: the control shrinks to them, centred.
    if (count > 0)
    {
        RECT last{}, tabs{}, client{};
        pageTabs.GetItemRect(count - 1, &last);
        ::GetWindowRect(pageTabs.m_hWnd, &tabs);
        ScreenToClient(&tabs);
        GetClientRect(&client);
        // If the last tab ends at 180 in a control 300 wide, the width becomes 182; in a client
        // area of 320 the left edge is then (320 - 182) / 2 = 69.
        if (last.right + 2 < tabs.right - tabs.left)
        {
            const int width = last.right + 2;
            ::MoveWindow(pageTabs.m_hWnd, (client.right - width) / 2, tabs.top, width, tabs.bottom - tabs.top, FALSE);
        }
    }
    WCHAR title[kFilterNameLength] = {};
    GetTitle(title);
    titleTab.InsertItem(0, title);
    pageTabs.ShowWindow(count >= 2 ? SW_SHOW : SW_HIDE);
    if (fullHeight && GetParent())
    {
        RECT parent{};
        GetParent()->GetClientRect(&parent);
        // A change of size sends WM_SIZE, and OnSize then lays out the tabs and pages for full
        // height. The lower bound of 0 covers a parent shorter than the margin.
        SetWindowPos(nullptr, 0, 0, parent.right, std::max(0L, long(parent.bottom - kFullHeightMargin)),
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    ::SetWindowPos(pageTabs.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    {
        RECT client{};
        titleTab.GetClientRect(&client);
        // Makes the single title tab as wide as its control.
        titleTab.SetMinTabWidth(client.right);
    }
    if (fullHeight)
        titleTab.ShowWindow(SW_HIDE);
    // Places among the pages added, so the sheet's own selection, not a group's translation.
    if (pendingPage >= 0 && GetPage(pendingPage))
        CTabFilterSheet::SelectPage(pendingPage);
    else
        CTabFilterSheet::SelectPage(ReadLastUsedTab(groupName, count));
    // From here on the tab control holds the selection.
    pendingPage = -1;
    pageTabs.SetUseColors(schemeColors);
    titleTab.SetUseColors(schemeColors);
    CreateDialogFont(titleFont, kTitlePoints, FALSE);
    // The control uses the font without copying it, so titleFont has to be a member that lasts as
    // long as the window.
    titleTab.SetFont(&titleFont);
    pageTabs.groupColor = panelcolors::PageColor();
    return TRUE;
}

void CTabFilterSheet::OnSelChanging(NMHDR*, LRESULT* result)
{
    // The old tab is still selected, so the presets saved and the tool deactivated belong to the
    // page being left. The result of 0 lets the switch go ahead.
    SavePresets();
    if (host)
        host->SavePreviewBarState();
    if (CTabFilterPage* page = GetActivePage())
        page->DeactivateTool();
    *result = 0;
}

void CTabFilterSheet::OnSelChange(NMHDR*, LRESULT* result)
{
    const int index = pageTabs.GetCurSel();
    ShowOnly(index);
    ShowPage(index);
    // Written only here, so just a switch made by the user is remembered.
    WriteLastUsedTab(groupName, index);
    if (host)
    {
        // Counterpart of SavePreviewBarState in OnSelChanging; the preview is refreshed after the
        // new page and its presets are in place.
        host->RestorePreviewBarState();
        host->RefreshPreview(FALSE);
    }
    *result = 0;
}

int CTabFilterSheet::GetNeededHeight()
{
    if (!m_hWnd || tallestPage == 0)
        return 0;
    RECT client{};
    GetClientRect(&client);
    const RECT page = PageRect();
    // The space above the page, the tallest page and the space below it. With a client height of
    // 300, a page rectangle from 40 to 290 and a tallest page of 320, that is 40 + 320 + 10 = 370.
    return int(page.top) + tallestPage + int(client.bottom - page.bottom);
}

void CTabFilterSheet::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the controls are attached or any page is measured, hence the
    // tests.
    if (!fullHeight && pageTabs.m_hWnd && tallestPage > 0)
    {
        // Made taller for a tall page: the pages follow.
        const RECT r = PageRect();
        for (CTabFilterPage* page : pages)
            if (page->m_hWnd)
                ::SetWindowPos(page->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!fullHeight || !pageTabs.m_hWnd)
        return;
    ::MoveWindow(pageTabs.m_hWnd, 0, 0, cx, cy, TRUE);
    RECT inner{};
    pageTabs.GetClientRect(&inner);
    // The tab control was just moved to 0, 0, so its client coordinates also serve for the pages,
    // which are children of the sheet. Here they cover the whole control, tabs included, except
    // for a margin at the right.
    for (CTabFilterPage* page : pages)
        if (page->m_hWnd)
            ::MoveWindow(page->m_hWnd, inner.left, inner.top, inner.right - inner.left - kSizeRightMargin,
                         inner.bottom - inner.top, TRUE);
}

HBRUSH CTabFilterSheet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (!schemeColors)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The text colours go into the device context, while the returned brush fills the control's
    // background. Windows doesn't free that brush.
    pDC->SetBkColor(panelcolors::PanelColor());
    pDC->SetTextColor(panelcolors::TextColor());
    return panelcolors::PanelBrush();
}

void CTabFilterSheet::OnSysColorChange()
{
    // Renews the copy taken in OnInitDialog, before the base class handles the message.
    pageTabs.groupColor = panelcolors::PageColor();
    CDialog::OnSysColorChange();
}
