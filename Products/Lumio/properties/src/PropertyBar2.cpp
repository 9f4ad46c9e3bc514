/*
 * Runs the pane that shows and edits the properties of the browser's selected entries, as tabs
 * over a scrolling host. The pane keeps its own table of the selection, which the host asks for
 * when it lays out pages. Notifications enter through Update(), are posted to the window, and lead
 * to RefreshAll(), which rebuilds the tabs, swaps the host's pages if the tab changed, reloads the
 * pages and lays them out. Open edits are committed before the selection is replaced. The child
 * windows are made late, on a size or paint message while visible, so code that can run earlier
 * checks contentsCreated, host or tabStrip.
 */
#include "Products/Lumio/properties/PropertyBar2.h"

#include "Common/items/DirEntry.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Scrolling.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"
#include "Products/Lumio/properties/PropsAudioDlg.h"
#include "Products/Lumio/properties/PropsDatabaseDlg.h"
#include "Products/Lumio/properties/PropsFileDlg.h"
#include "Products/Lumio/properties/PropsInfoPages.h"
#include "Products/Lumio/properties/PropsMetadataPages.h"
#include "Products/Lumio/app/GenericOptions.h"

namespace
{
CString LoadText(UINT id)
{
    WCHAR text[256] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return CString(text);
}
} // namespace

// ---- the page host ------------------------------------------------------------------------------

void CPropsScrollingWnd::AddPage(CPropertyDialog* page)
{
    // Null pages and pages already listed are ignored. The order of the calls is the order in
    // which LayoutPages() stacks the pages from top to bottom.
    if (page && std::find(pages.begin(), pages.end(), page) == pages.end())
        pages.push_back(page);
}

void CPropsScrollingWnd::RemoveAllPages()
{
    const int position = GetScrollPosition();
    if (position != 0)
    {
        // Scrolling has moved the child windows, so they are moved back before the bar goes to 0;
        // otherwise places and bar would disagree. At position 120 the children stand 120 pixels
        // higher and come down by 120.
        ScrollChildrenBy(position);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = 0;
        SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
    }
    for (CPropertyDialog* page : pages)
        if (page->GetSafeHwnd())
            page->ShowWindow(SW_HIDE);
    pages.clear();
}

int CPropsScrollingWnd::SumPageHeights(const CDirRefTable& selection)
{
    int total = 0;
    for (CPropertyDialog* page : pages)
        if (page->IsApplicable(selection))
            total += page->GetPageHeight();
    return total;
}

int CPropsScrollingWnd::HeightOf(CPropertyDialog* page, int clientHeight)
{
    // A page that reports kFillHost takes the client height less 5, so 395 in a host 400 high.
    const int h = page->GetPageHeight();
    return h == CPropertyDialog::kFillHost ? clientHeight - 5 : h;
}

// Stacks the pages that apply to the selection and hides the rest. restorePosition names a scroll
// position to come back to; 0 asks for none, and it is honoured just when the total height changed
// in this call.
void CPropsScrollingWnd::LayoutPages(int restorePosition)
{
    CDirRefTable selection;
    pane->GetSelection(selection);
    const int total = SumPageHeights(selection);
    const bool changed = total != contentHeight;
    contentHeight = total;
    const int oldPosition = UpdateScrollRange();
    int position = oldPosition;
    // After a change of content the old position means nothing, so children and bar go back to the
    // top before the pages are placed.
    if (changed)
    {
        const int now = GetScrollPosition();
        ScrollChildrenBy(now);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = 0;
        SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
        position = 0;
    }
    RECT client{};
    GetClientRect(&client);
    // Children sit in client coordinates, so in a scrolled host the stack starts above the top
    // edge: at position 50 the first page is placed at y = -50.
    int y = client.top - position;
    for (CPropertyDialog* page : pages)
    {
        if (!page->GetSafeHwnd())
            continue;
        if (!page->IsApplicable(selection))
        {
            page->ShowWindow(SW_HIDE);
            continue;
        }
        const int h = HeightOf(page, client.bottom - client.top);
        page->SetWindowPos(nullptr, client.left, y, client.right - client.left, h, SWP_NOACTIVATE | SWP_NOZORDER);
        page->ShowWindow(SW_SHOWNA);
        y += page->GetPageHeight();
    }
    if (restorePosition != 0 && changed)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
        int target = restorePosition;
        // A page size larger than the range leaves nothing to scroll, so the target becomes 0; a
        // target past the end is pulled back inside the range.
        if (int(info.nPage) > info.nMax)
            target = 0;
        else if (restorePosition > info.nMax - int(info.nPage) + 1)
            target = info.nMax - int(info.nPage);
        ScrollChildrenBy(-target);
        info.fMask = SIF_POS;
        info.nPos = target;
        SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
    }
}

LRESULT CPropsScrollingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = CScrollingWnd::WindowProc(message, wParam, lParam);
    // A new width has to reach the pages, and a fill page needs the new height too. Changing the
    // scroll range can show or hide the bar and so cause this message itself; IsUpdatingRange()
    // leaves those out.
    if (message == WM_SIZE && !IsUpdatingRange())
    {
        RECT client{};
        GetClientRect(&client);
        for (CPropertyDialog* page : pages)
        {
            if (!page->GetSafeHwnd())
                continue;
            RECT at{};
            page->GetWindowRect(&at);
            ScreenToClient(&at);
            page->SetWindowPos(nullptr, at.left, at.top, client.right - client.left,
                               HeightOf(page, client.bottom - client.top), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
        }
    }
    return r;
}

// ---- the pane ---------------------------------------------------------------------------------------

CPropertyBar2::CPropertyBar2(CDataManager* dataManager, IBrowser* frameHost)
    : dataManager(dataManager), frameHost(frameHost)
{
    // The result is remembered, so that the destructor detaches the pane just when attaching
    // succeeded.
    if (frameHost)
        attached = frameHost->Attach(this) != 0;
}

CPropertyBar2::~CPropertyBar2()
{
    if (attached && frameHost)
        frameHost->Detach(this);
    // The pages before the host they live in, the host before the strip.
    catalogPage.reset();
    // The host's list may still point to these pages until host.reset(), so nothing in between may
    // walk that list.
    exifPage.reset();
    iptcPage.reset();
    customPage.reset();
    exifSummaryPage.reset();
    filePage.reset();
    imagePage.reset();
    audioPage.reset();
    mediaAudioPage.reset();
    mediaVideoPage.reset();
    noSelectionPage.reset();
    host.reset();
    tabStrip.reset();
}

void CPropertyBar2::GetFirstSelected(DirEntryRefCountPtr& out) const
{
    out = selection.GetCount() > 0 ? selection.GetAt(0) : DirEntryRefCountPtr();
}

void CPropertyBar2::GetHostItems(CDirRefTable& out)
{
    out = CDirRefTable();
    if (frameHost)
        frameHost->GetEntries(kItemsFileList, &out, 1);
}

void CPropertyBar2::NotifyEntriesChanged(bool recompute)
{
    if (!frameHost)
        return;
    frameHost->AnnounceEntriesChanged(selection);
    if (recompute)
        frameHost->ComputeSelectionProperties(selection);
}

void CPropertyBar2::ShowEntriesInFileList(const CDirRefTable& entries)
{
    // The browser goes to the folder, where the list shows it among its kin.
    if (frameHost && entries.GetCount() > 0)
        frameHost->BrowseFolders(entries, /*keepSelection=*/0, 0);
}

void CPropertyBar2::NotifyEntriesModified()
{
    if (frameHost)
        frameHost->EntriesModified(selection);
}

// One writable or null entry is enough for false. An empty selection gives true, since the loop
// finds nothing against it.
bool CPropertyBar2::IsSelectionReadOnly() const
{
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = selection.GetAt(i);
        if (e.IsNull() || !e->IsReadOnly(/*loadPolicy=*/0))
            return false;
    }
    return true;
}

bool CPropertyBar2::IsEditingInPane() const
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !(GetStyle() & WS_VISIBLE))
        return false;
    // Walks from the focused window up through its parents and looks for a direct child with the
    // caption field's id. The focus therefore counts on the catalog page itself as well as on a
    // control nested in it.
    for (HWND w = ::GetFocus(); w; w = ::GetParent(w))
        if (::GetDlgItem(w, CPropsDatabaseDlg::kCaption))
            return true;
    return false;
}

std::vector<CPropertyDialog*> CPropertyBar2::AllPages() const
{
    // The order the pages refresh in.
    std::vector<CPropertyDialog*> all;
    // Pages of tabs not on show are included, so RefreshAll() brings them up to date too and a tab
    // switch needs no reload.
    for (CPropertyDialog* p : std::initializer_list<CPropertyDialog*>{
             audioPage.get(), catalogPage.get(), filePage.get(), imagePage.get(), exifPage.get(), iptcPage.get(),
             mediaAudioPage.get(),
             mediaVideoPage.get(), exifSummaryPage.get(), noSelectionPage.get(), customPage.get()})
        if (p)
            all.push_back(p);
    return all;
}

std::vector<CPropertyDialog*> CPropertyBar2::PagesOfTab(int tab) const
{
    std::vector<CPropertyDialog*> pages;
    switch (tab)
    {
    case kTabNoSelection: pages = {noSelectionPage.get()}; break;
    case kTabCatalog: pages = {catalogPage.get()}; break;
    case kTabFile:
        pages = {filePage.get(),      imagePage.get(),      audioPage.get(),
                 mediaAudioPage.get(), mediaVideoPage.get(), exifSummaryPage.get()};
        break;
    case kTabExif: pages = {exifPage.get()}; break;
    case kTabIptc: pages = {iptcPage.get()}; break;
    case kTabCustom: pages = {customPage.get()}; break;
    default: break;
    }
    std::erase(pages, nullptr);
    return pages;
}

void CPropertyBar2::CreateContents()
{
    if (contentsCreated || !GetSafeHwnd())
        return;
    // Set before the children are made, because creating and placing them can send messages to
    // WindowProc(), which would otherwise start this method again.
    contentsCreated = true;
    tabStrip = std::make_unique<CPropertyTabCtrl>();
    tabStrip->Create(this, kTabStripId);
    CreatePages();
    if (frameHost)
    {
        // The saved tab and the selection must be in place before RefreshAll(), which picks the
        // tab and fills the pages from them.
        if (COptions* options = frameHost->GetOptions())
            preferredTab = options->GetPropertiesOptions().Lock()->GetDefaultTab();
        selection = CDirRefTable();
        frameHost->GetEntries(kItemsSelection, &selection, 1);
    }
    RefreshAll(true);
    LayoutChildren();
}

void CPropertyBar2::CreatePages()
{
    host = std::make_unique<CPropsScrollingWnd>(this);
    host->Create(this, u"ScrolWnd", WS_CHILD | WS_VISIBLE | WS_VSCROLL, kHostId);
    catalogPage = std::make_unique<CPropsDatabaseDlg>(this, dataManager);
    filePage = std::make_unique<CPropsFileDlg>(this);
    imagePage = std::make_unique<CPropsImageDlg>(this);
    audioPage = std::make_unique<CPropsAudioDlg>(this);
    mediaAudioPage = std::make_unique<CPropsMediaAudioDlg>(this);
    mediaVideoPage = std::make_unique<CPropsMediaVideoDlg>(this);
    noSelectionPage = std::make_unique<CPropsNoSel>(this);
    exifPage = std::make_unique<CPropsExifDlg>(this, frameHost, /*summary=*/0);
    iptcPage = std::make_unique<CPropsIptcDlg>(this, frameHost);
    customPage = std::make_unique<CPropsCustomDlg>(this, frameHost);
    exifSummaryPage = std::make_unique<CPropsExifDlg>(this, frameHost, /*summary=*/1);
    for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{
             catalogPage.get(), filePage.get(), imagePage.get(), audioPage.get(), mediaAudioPage.get(),
             mediaVideoPage.get(), exifPage.get(), iptcPage.get(), customPage.get(), exifSummaryPage.get(), noSelectionPage.get()})
    {
        // The first GetPageHeight() measures the window while it still has its template size and
        // keeps that value; once LayoutPages() has stretched a page, the measure would be wrong.
        if (page->CreatePage(host.get()))
            page->GetPageHeight();
    }
    // A page whose window could not be made is skipped everywhere.
    auto keep = [](auto& page) {
        if (!page->GetSafeHwnd())
            page.reset();
    };
    keep(catalogPage);
    keep(filePage);
    keep(imagePage);
    keep(audioPage);
    keep(mediaAudioPage);
    keep(mediaVideoPage);
    keep(noSelectionPage);
    keep(exifPage);
    keep(iptcPage);
    keep(customPage);
    keep(exifSummaryPage);
}

// A title set in the options wins; if it is empty or there are no options, the program's own text
// is used.
CString CPropertyBar2::CustomTabTitle() const
{
    COptions* options = frameHost ? frameHost->GetOptions() : nullptr;
    if (options)
    {
        auto handle = options->GetGenericOptions();
        const CString title = handle.Lock()->propertyPaneTitle;
        if (!title.IsEmpty())
            return title;
    }
    return LoadText(CGenericOptions::kPaneTitleString);
}

void CPropertyBar2::CommitListEdits()
{
    for (CPropsListPage* page : std::initializer_list<CPropsListPage*>{exifPage.get(), iptcPage.get(), customPage.get(),
                                                                      exifSummaryPage.get()})
        if (page)
            page->CommitEdit();
}

void CPropertyBar2::LayoutChildren()
{
    if (!tabStrip || !host)
        return;
    RECT client{};
    GetClientRect(&client);
    // The strip keeps its height at the bottom and the host takes the rest: with 300 pixels and a
    // strip of 24, the strip starts at 276. In a pane lower than the strip the host gets 0, not a
    // negative height.
    const int h = tabStrip->GetStripHeight();
    tabStrip->SetWindowPos(nullptr, client.left, client.bottom - h, client.right - client.left, h,
                           SWP_NOACTIVATE | SWP_NOZORDER);
    host->SetWindowPos(nullptr, client.left, client.top, client.right - client.left,
                       std::max<int>(0, client.bottom - h - client.top), SWP_NOACTIVATE | SWP_NOZORDER);
    tabStrip->Invalidate();
}

void CPropertyBar2::RebuildTabs()
{
    if (!tabStrip)
        return;
    // Drawing is off while tabs are removed and added, to avoid flicker; both ways out below have
    // to switch it on again.
    tabStrip->SetRedraw(FALSE);
    tabStrip->RemoveAllTabs();
    const CString caption = LoadText(kTextCaption);
    if (selection.GetCount() == 0)
    {
        tabStrip->AddTab(LoadText(kTextNoSelection), kTabNoSelection);
        tabStrip->SelectByValue(kTabNoSelection);
        // preferredTab stays untouched, so the user's tab comes back with the next selection that
        // offers it.
        currentTab = kTabNoSelection;
        tabStrip->SetRedraw(TRUE);
        tabStrip->Invalidate();
        SetWindowText(caption.GetString());
        return;
    }
    int mask = 0;
    const struct
    {
        int tab;
        CPropertyDialog* page;
        UINT text;
    } order[] = {{kTabCatalog, catalogPage.get(), kTextCatalog},
                 {kTabFile, filePage.get(), kTextFile},
                 {kTabExif, exifPage.get(), kTextExif},
                 {kTabIptc, iptcPage.get(), kTextIptc},
                 {kTabCustom, customPage.get(), 0}};
    // The file page alone decides whether the file tab appears, although PagesOfTab() puts further
    // pages under it.
    for (const auto& t : order)
        if (t.page && t.page->IsApplicable(selection))
        {
            tabStrip->AddTab(t.tab == kTabCustom ? CustomTabTitle() : LoadText(t.text), t.tab);
            mask |= t.tab;
        }
    // Tab ids serve as bits of the mask, so one test tells whether the preferred tab is offered.
    // If not, the first tab is shown, but preferredTab keeps its value: a user on the EXIF tab
    // returns there once that page applies again.
    if (mask & preferredTab)
    {
        tabStrip->SelectByValue(preferredTab);
        currentTab = preferredTab;
    }
    else if (tabStrip->GetTabCount() > 0)
    {
        tabStrip->SetSelectedIndex(0);
        currentTab = tabStrip->GetSelectedValue();
    }
    else
        currentTab = 0;
    CString label;
    tabStrip->GetSelectedLabel(label);
    SetWindowText((caption + CString(u" - ") + label).GetString());
    tabStrip->SetRedraw(TRUE);
    tabStrip->Invalidate();
}

// RebuildTabs() may change currentTab, so callers hand over the earlier value. The two differ
// after a user's switch and also when the selection no longer offers the old tab. If they are
// equal, the pages stay in place.
void CPropertyBar2::ShowTab(int previousTab, bool setFocus)
{
    RebuildTabs();
    if (!host || previousTab == currentTab)
        return;
    // Read before RemoveAllPages(), which sets the position to 0. The catalog and file tabs
    // remember theirs; the other tabs open at the top.
    const int position = host->GetScrollPosition();
    if (previousTab == kTabCatalog)
        catalogTabScroll = position;
    else if (previousTab == kTabFile)
        fileTabScroll = position;
    host->RemoveAllPages();
    for (CPropertyDialog* page : PagesOfTab(currentTab))
        host->AddPage(page);
    if (setFocus)
        SetFocus();
    host->LayoutPages(currentTab == kTabCatalog ? catalogTabScroll : currentTab == kTabFile ? fileTabScroll : 0);
}

void CPropertyBar2::RefreshAll(bool includeNoSelection)
{
    // The argument is the tab from before the rebuild, so ShowTab() notices if the rebuild moves
    // to another one.
    ShowTab(currentTab, false);
    for (CPropertyDialog* page : AllPages())
        if (page != noSelectionPage.get() || includeNoSelection)
            page->UpdateFromSelection();
    if (host)
        host->LayoutPages(0);
}

void CPropertyBar2::RelayoutPages()
{
    if (host)
        host->LayoutPages(0);
}

void CPropertyBar2::OnTabChanged()
{
    // currentTab still names the old tab here, although the strip has already moved on, so it is
    // saved before it is overwritten.
    const int previous = currentTab;
    currentTab = tabStrip->GetSelectedValue();
    // The placeholder tab must not replace the preference, which SavePreferredTab() writes to the
    // options.
    if (currentTab != kTabNoSelection)
        preferredTab = currentTab;
    ShowTab(previous, true);
}

void CPropertyBar2::SelectCatalogTab()
{
    if (tabStrip)
        tabStrip->SelectAndNotify(kTabCatalog);
}

void CPropertyBar2::ReapplyCurrentTab()
{
    if (tabStrip && tabStrip->GetSelectedIndex() >= 0)
        tabStrip->SelectAndNotify(tabStrip->GetSelectedValue());
}

void CPropertyBar2::SelectNextTab()
{
    if (tabStrip)
        tabStrip->SelectNext();
}

void CPropertyBar2::SavePreferredTab()
{
    if (!frameHost)
        return;
    if (COptions* options = frameHost->GetOptions())
        options->GetPropertiesOptions().Lock()->SetDefaultTab(preferredTab);
}

void CPropertyBar2::ReloadSelection(bool folderChanged)
{
    if (!frameHost)
        return;
    selection = CDirRefTable();
    // The current folder is taken when asked for; if the browser returns none, the list's
    // selection serves instead.
    if (folderChanged)
        frameHost->GetEntries(kItemsCurrentFolder, &selection, 1);
    if (selection.GetCount() == 0)
        frameHost->GetEntries(kItemsSelection, &selection, 1);
}

void CPropertyBar2::OnUpdateNotification(int code)
{
    const bool visible = (GetStyle() & WS_VISIBLE) != 0;
    // Open edits belong to the entries still in the selection, so they are committed before it is
    // cleared or replaced below.
    if (visible && catalogPage)
        catalogPage->CommitPendingEdits();
    if (visible)
        CommitListEdits();
    // The list reloaded: what was selected is gone.
    if (code == kUpdateListingArrived)
        selection = CDirRefTable();
    if (code == kUpdateOptions)
        ReapplyCurrentTab();
    // A hidden pane skips the reload; WM_SHOWWINDOW fetches the selection and refreshes when the
    // pane is shown.
    if (visible && contentsCreated)
    {
        ReloadSelection(code == kUpdateCurrentEntrySet);
            RefreshAll(true);
    }
}

// Turns notifications into posted messages, so the work runs after the notifier has returned. The
// pointer is not kept: a posted message carries the kind at most.
int CPropertyBar2::Update(Observable*, UpdateType* what)
{
    if (!what || !GetSafeHwnd())
        return 0;
    switch (what->kind)
    {
    case kUpdateFolderChanged:
    case kUpdateCurrentEntrySet:
    case kUpdateListingArrived:
    case kUpdateAfterFileCommand: PostMessage(PBM_UPDATE, WPARAM(what->kind), 0); break;
    case kUpdateEntriesChanged:
    case kUpdateEntriesModified:
        if (IsWindowVisible())
            PostMessage(PBM_REFRESHPAGES, 0, 0);
        PostMessage(PBM_REFRESHLISTS, 0, 0);
        break;
    case kUpdateOptions:
        if (static_cast<OptionsUpdatedUT*>(what)->changeFlags & kPropertiesOptionsChanged)
            PostMessage(PBM_UPDATE, WPARAM(what->kind), 0);
        break;
    case kUpdateCatalogContentChanged: PostMessage(PBM_REFRESHLISTS, 0, 0); break;
    default: break;
    }
    return 0;
}

// Makes Page Up and Page Down step through the browser's images; CPropertyDialog passes its keys
// here as well. True means the key is used up, even without a browser to send it to.
bool CPropertyBar2::HandlePaneKeys(const MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return false;
    if (msg->wParam != VK_NEXT && msg->wParam != VK_PRIOR)
        return false;
    // The focus to the pane and back commits an open edit.
    HWND had = ::GetFocus();
    ::SetFocus(GetSafeHwnd());
    if (had && IsWindow(had))
        ::SetFocus(had);
    if (frameHost)
        ::SendMessageW(frameHost->GetHostWindow(), WM_COMMAND, MAKEWPARAM(msg->wParam == VK_NEXT ? kNextImage : kPrevImage, 0),
                       0);
    return true;
}

BOOL CPropertyBar2::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && HandlePaneKeys(msg))
        return TRUE;
    return CLumioDockingControlBar::PreTranslateMessage(msg);
}

LRESULT CPropertyBar2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case PBM_UPDATE: OnUpdateNotification(int(wParam)); return 0;
    case PBM_REFRESHPAGES:
        if (contentsCreated)
        {
            // Unlike PBM_UPDATE this keeps the selection already held; open list edits are
            // committed before the pages are refilled from it.
            CommitListEdits();
            ShowTab(currentTab, false);
            for (CPropertyDialog* page : AllPages())
                if (page != noSelectionPage.get())
                    page->UpdateFromSelection();
            if (host)
                host->LayoutPages(0);
        }
        return 0;
    case PBM_REFRESHLISTS:
        if (catalogPage)
            catalogPage->ReloadKeywordList();
        return 0;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTabStripId && header->code == UINT(TCN_SELCHANGE))
        {
            OnTabChanged();
            return 0;
        }
        break;
    }
    case WM_SHOWWINDOW:
        if (wParam && contentsCreated)
        {
            if (frameHost)
            {
                selection = CDirRefTable();
                frameHost->GetEntries(kItemsSelection, &selection, 1);
            }
            RefreshAll(true);
        }
        break;
    case WM_DESTROY:
        if (destroyed)
            return 0;
        destroyed = 1;
        break;
    // The host and the strip cover the client area, so erasing it first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_CONTEXTMENU: return 0;
    case WM_MOUSEWHEEL:
        if (!host || !host->GetSafeHwnd())
            return 0;
        // On the three list tabs the list scrolls by itself and gets the wheel; on other tabs the
        // whole host scrolls. The current tab decides, not the window that has the focus.
        if (CPropsListPage* page = currentTab == kTabExif   ? static_cast<CPropsListPage*>(exifPage.get())
                                   : currentTab == kTabIptc ? static_cast<CPropsListPage*>(iptcPage.get())
                                   : currentTab == kTabCustom ? static_cast<CPropsListPage*>(customPage.get())
                                                              : nullptr)
        {
            page->ForwardWheel(wParam, lParam);
            return 0;
        }
        if (host && host->GetSafeHwnd())
            return ::SendMessageW(host->GetSafeHwnd(), WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    default: break;
    }
    const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && contentsCreated)
    {
        // The remembered positions belong to the layout of the old size and are dropped.
        fileTabScroll = catalogTabScroll = 0;
        LayoutChildren();
    }
    // A pane shown as a tab of another may hear no WM_SHOWWINDOW.
    if (!contentsCreated && (message == WM_SIZE || message == WM_PAINT) && IsWindowVisible())
        CreateContents();
    return r;
}
