// The batch wizard's main page: its controls, the operation list and pages,
// the profiles, the tabs, Next and Cancel. The preview is BatchPreview.cpp,
// the host interfaces BatchPageHost.cpp.
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "BatchPreviewResult.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Levels.h"
#include "Common/ui/AlphaBitmap.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/batch/engine/BatchEngine.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"
#include "Products/Lumio/batch/tools/BatchToolRunner.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/wizard/BatchFileList.h"
#include "Products/Lumio/batch/wizard/BatchPopupProgress.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "Products/Lumio/edit/view/LayerModel.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

#include <algorithm>

namespace
{
CString Text(UINT id)
{
    WCHAR buffer[1024] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    return CString(buffer);
}

// The list's operation rows (1 to 13) and their name texts, in type order.
constexpr UINT kOperationNames[kBatchOperationCount] = {10627, 10628, 10629, 21324, 21242, 21325, 10631,
                                                        21239, 10633, 10632, 10634, 10635, 10636};
constexpr int kSourceRow = 0;
constexpr int kFinalRow = 14;
constexpr DWORD kMenuAlign = TPM_LEFTBUTTON;
} // namespace

namespace
{
BatchOperationPageMaker pageMakers[kBatchOperationCount] = {};
}

void SetBatchOperationPageMaker(int type, BatchOperationPageMaker maker)
{
    if (type >= 0 && type < kBatchOperationCount)
        pageMakers[type] = maker;
}

std::unique_ptr<CTabFilterPageEx> CreateBatchOperationPage(int type)
{
    if (type < 0 || type >= kBatchOperationCount || !pageMakers[type])
        return nullptr;
    return pageMakers[type]();
}

CBatchPlusOperation* BatchOperationSettings(CBatchProfile* p, int type)
{
    if (!p)
        return nullptr;
    switch (type)
    {
    case kBatchRotate: return &p->m_rotate;
    case kBatchCrop: return &p->m_crop;
    case kBatchResize: return &p->m_resize;
    case kBatchColor: return &p->m_color;
    case kBatchChannelMixer: return &p->m_channelMixer;
    case kBatchSepia: return &p->m_sepia;
    case kBatchExposure: return &p->m_exposure;
    case kBatchLCE: return &p->m_lce;
    case kBatchNoiseRemoval: return &p->m_noiseRemoval;
    case kBatchSharpness: return &p->m_sharpness;
    case kBatchVignette: return &p->m_vignette;
    case kBatchTextOverlay: return &p->m_textOverlay;
    case kBatchImageOverlay: return &p->m_imageOverlay;
    default: return nullptr;
    }
}

BEGIN_MESSAGE_MAP(CBatchProcessMainPage, CPropertyPage)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(WM_USER + 1, OnPreviousFile)
ON_MESSAGE(WM_USER + 2, OnNextFile)
ON_MESSAGE(CBatchProcessMainPage::kPreviewDoneMessage, OnPreviewDone)
ON_BN_CLICKED(CBatchProcessMainPage::kDeleteProfile, OnDeleteProfile)
ON_BN_CLICKED(CBatchProcessMainPage::kProfileMenu, OnProfileMenu)
ON_BN_CLICKED(CBatchProcessMainPage::kReset, OnResetAll)
ON_COMMAND(CBatchProcessMainPage::kCommandSave, OnSaveProfile)
ON_COMMAND(CBatchProcessMainPage::kCommandSaveAs, OnSaveProfileAs)
ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

CBatchProcessMainPage::CBatchProcessMainPage(IBrowser* host, CBatchContext* context, CDirRefTable* entries)
    : CPropertyPage(kTemplate), context(context), entries(entries), host(host)
{
    makePage = &CreateBatchOperationPage;
}

CBatchProcessMainPage::~CBatchProcessMainPage()
{
    // No render reaches the page any more: stop, then wait for the thread's very end.
    previewStopped = 1;
    renderPending = 1;
    {
        std::unique_lock lock(renderLock);
        renderEnded.wait(lock, [this] { return threadsAlive == 0; });
    }
    if (renderThread && ThreadLib::IsThread(renderThread))
        ThreadLib::TerminateThread(renderThread);
    cancelSemaphore.Close();
    if (deleteIcon)
        ::DestroyIcon(deleteIcon);
    if (menuIcon)
        ::DestroyIcon(menuIcon);
    layerManager.reset();
    mailbox.reset();
    sourcePicture = inputPicture = resultPicture = finalPicture = sizeReference = CDIBPtr();
    if (popupProgress && popupProgress->GetSafeHwnd())
        popupProgress->DestroyWindow();
    popupProgress.reset();
    if (fileList && fileList->GetSafeHwnd())
        fileList->DestroyWindow();
    fileList.reset();
    for (auto& [type, page] : pages)
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
    pages.clear();
}

void CBatchProcessMainPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, kOperationList, operationList);
    DDX_Control(pDX, kProfileCombo, profileCombo);
    DDX_Control(pDX, kDeleteProfile, deleteProfileButton);
    DDX_Control(pDX, kProfileMenu, profileMenuButton);
    DDX_Control(pDX, kTabs, tabs);
    DDX_Control(pDX, kStaticA, staticA);
    DDX_Control(pDX, kStaticB, staticB);
    DDX_Control(pDX, kOperationCaption, operationCaption);
    DDX_Control(pDX, kPageArea, pageAreaStatic);
    DDX_Control(pDX, kReset, resetButton);
}

BOOL CBatchProcessMainPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    tabs.InsertItem(0, Text(kTextOperationsTab).GetString());
    tabs.InsertItem(1, Text(kTextFilesTab).GetString());

    if (!fileList && entries)
    {
        fileList = std::make_unique<CBatchProcessFileListDlg>(host, entries, &tabs);
        if (fileList->Create(CBatchProcessFileListDlg::kTemplate, &tabs))
        {
            fileList->ShowWindow(SW_HIDE);
            PlaceFileList();
            static_cast<Observable*>(fileList.get())->Attach(this);
        }
        else
            fileList.reset();
    }
    CreatePreview();

    resizer.AddById(this, kPreviewFrame, CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kTop |
                                            CDlgItemResizer::kBottom);
    if (previewTabs)
        resizer.Add(previewTabs.get(), CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kTop |
                                           CDlgItemResizer::kBottom);
    resizer.Add(&tabs, CDlgItemResizer::kLeft | CDlgItemResizer::kTop | CDlgItemResizer::kBottom);

    // The statics move onto the tab control where they stand.
    for (CWnd* child : {static_cast<CWnd*>(&staticA), static_cast<CWnd*>(&staticB), static_cast<CWnd*>(&operationCaption)})
    {
        CRect r;
        child->GetWindowRect(&r);
        ::SetParent(child->GetSafeHwnd(), tabs.GetSafeHwnd());
        tabs.ScreenToClient(&r);
        child->MoveWindow(r.left, r.top, r.Width(), r.Height());
    }
    FillOperationList();

    deleteIcon = LoadSizedIcon(AfxGetResourceHandle(), kIconDelete, 16, 16);
    menuIcon = LoadSizedIcon(AfxGetResourceHandle(), kIconMenu, 16, 16);
    if (deleteIcon)
        deleteProfileButton.SetIcon(deleteIcon);
    if (menuIcon)
        profileMenuButton.SetIcon(menuIcon);

    SelectTab(0);
    LoadProfileNames();

    completionSemaphore.Unlock();
    if (entries && entries->GetCount() > 0)
        ShowPicture(entries->GetAt(0));
    initialised = 1;
    return TRUE;
}

void CBatchProcessMainPage::PlaceFileList()
{
    if (!fileList || !fileList->GetSafeHwnd())
        return;
    CRect client, first;
    tabs.GetClientRect(&client);
    tabs.GetItemRect(0, &first);
    client.top = first.bottom;
    client.DeflateRect(5, 5);
    fileList->MoveWindow(client.left, client.top, std::max<int>(0, client.Width()), std::max<int>(0, client.Height()));
}

void CBatchProcessMainPage::FillOperationList()
{
    operationList.SetRedraw(FALSE);
    operationList.SetExtendedStyle(operationList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    CRect client;
    operationList.GetClientRect(&client);
    operationList.InsertColumn(0, u"Operations", LVCFMT_LEFT, client.Width());
    for (int row = 0; row < kRowCount; ++row)
    {
        int type = row - 1;
        CString text;
        if (row == kSourceRow)
        {
            type = kBatchSourceRow;
            text = Text(kTextSourceRow);
        }
        else if (row == kFinalRow)
        {
            type = kBatchResultRow;
            text = Text(kTextFinalRow);
        }
        else
            text = CString(win32::Format(u"%d. %s", row, Text(kOperationNames[row - 1]).GetString()).c_str());
        operationList.InsertRow(row, text.GetString());
        operationList.SetRowData(row, static_cast<DWORD>(type));
        if (row == kSourceRow || row == kFinalRow)
        {
            // A fixed box that takes no changes.
            operationList.SetCellCheck(row, 0, 1);
            operationList.LockCellCheck(row, 0);
        }
        else
            operationList.SetCellCheck(row, 0, 0);
    }
    operationList.SetRedraw(TRUE);
}

int CBatchProcessMainPage::RowOfType(int type) const
{
    if (type == kBatchSourceRow)
        return kSourceRow;
    if (type == kBatchResultRow)
        return kFinalRow;
    return type >= 0 && type < kBatchOperationCount ? type + 1 : -1;
}

int CBatchProcessMainPage::SelectedRow() { return operationList.GetFirstSelected(); }

void CBatchProcessMainPage::SelectRow(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    operationList.SelectRow(row);
    operationList.EnsureVisible(row, FALSE);
}

CString CBatchProcessMainPage::ProfileKeyPath()
{
    CString path = Text(kTextProfileKey);
    if (path.GetLength() > MAX_PATH)
        path = path.Left(MAX_PATH);
    return path;
}

void CBatchProcessMainPage::LoadProfileNames()
{
    BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr;
    if (!manager)
        return;
    CStringArray names;
    manager->GetProfileNames(names);
    // The last used one, stored by the finish page.
    WCHAR stored[253 / sizeof(WCHAR) + 1] = {};
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKeyPath().GetString(), 0, nullptr, 0,
                          KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        DWORD size = sizeof stored - sizeof(WCHAR), type = 0;
        ::RegQueryValueExW(key, u"LastUsedProfile", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
        ::RegCloseKey(key);
    }
    profileCombo.ResetContent();
    int chosen = 0;
    for (int i = 0; i < names.GetSize(); ++i)
    {
        profileCombo.AddString(names[i].GetString());
        if (names[i].CompareNoCase(CString(stored)) == 0)
            chosen = i;
    }
    if (names.GetSize() > 0)
    {
        profileCombo.SetCurSel(chosen);
        OnProfileChosen();
    }
    else
    {
        SelectRow(kFinalRow);
        deleteProfileButton.EnableWindow(FALSE);
    }
}

void CBatchProcessMainPage::SetRowChecks()
{
    for (int type = 0; type < kBatchOperationCount; ++type)
        operationList.SetCellCheck(RowOfType(type), 0, IsOperationActivated(type) ? 1 : 0);
}

void CBatchProcessMainPage::LoadProfileAt(int index)
{
    BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr;
    if (!manager || index < 0)
        return;
    CString name;
    profileCombo.GetLBText(index, name);
    if (!manager->LoadProfile(name))
        return;
    if (context)
        context->GetEngine()->SetProfile(manager->GetCurrentProfile());
    SetRowChecks();
    SelectRow(kFinalRow);
    RequestPreview(0, 1, 1, 1);
}

void CBatchProcessMainPage::OnProfileChosen() { LoadProfileAt(profileCombo.GetCurSel()); }

void CBatchProcessMainPage::OnDeleteProfile()
{
    BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr;
    const int index = profileCombo.GetCurSel();
    if (!manager || index < 0)
        return;
    CString name;
    profileCombo.GetLBText(index, name);
    const std::u16string ask = win32::Format(Text(kTextAskDelete).GetString(), name.GetString());
    if (AfxMessageBox(ask.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!manager->DeleteProfile(name))
    {
        AfxMessageBox(win32::Format(Text(kTextDeleteFailed).GetString(), name.GetString()).c_str(), MB_OK);
        return;
    }
    profileCombo.DeleteString(index);
    profileCombo.Invalidate();
    if (profileCombo.GetCount() == 0)
    {
        for (int type = 0; type < kBatchOperationCount; ++type)
            operationList.SetCellCheck(RowOfType(type), 0, 0);
        if (context)
            context->GetEngine()->SetHilightOperation(-1);
        SelectRow(kFinalRow);
        deleteProfileButton.EnableWindow(FALSE);
    }
    else
    {
        profileCombo.SetCurSel(0);
        OnProfileChosen();
    }
}

void CBatchProcessMainPage::OnProfileMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(kProfileMenuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CRect r;
    GetWindowRect(&r);
    popup->TrackPopupMenu(kMenuAlign, r.left, r.bottom, this);
}

void CBatchProcessMainPage::OnSaveProfile()
{
    const int index = profileCombo.GetCurSel();
    BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr;
    if (index < 0)
    {
        OnSaveProfileAs();
        return;
    }
    CString name;
    profileCombo.GetLBText(index, name);
    if (!manager || !manager->SaveCurrentProfile(name))
        AfxMessageBox(Text(kTextSaveFailed).GetString(), MB_OK);
}

void CBatchProcessMainPage::OnSaveProfileAs()
{
    CString name;
    bool ok = false;
    if (askProfileName)
        ok = askProfileName(name);
    else
    {
        CDialogBatchProcessProfileSaveAs dialog(this);
        ok = dialog.DoModal() == IDOK;
        name = dialog.name;
    }
    if (!ok)
        return;
    // A stored name that begins with the new one is refused.
    if (profileCombo.FindString(-1, name.GetString()) != CB_ERR)
    {
        AfxMessageBox(Text(kTextNameTaken).GetString(), MB_OK);
        return;
    }
    BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr;
    if (!manager || !manager->SaveCurrentProfileAs(name))
    {
        AfxMessageBox(Text(kTextSaveFailed).GetString(), MB_OK);
        return;
    }
    const int index = profileCombo.AddString(name.GetString());
    profileCombo.SetCurSel(index);
    deleteProfileButton.EnableWindow(TRUE);
}

void CBatchProcessMainPage::OnResetAll()
{
    KillTimer(kTimerRender);
    renderPending = 1;
    profileCombo.SetCurSel(-1);
    if (BatchProfileManager* manager = context ? context->GetProfileManager() : nullptr)
    {
        manager->ResetCurrentProfile();
        if (context)
            context->GetEngine()->SetProfile(manager->GetCurrentProfile());
    }
    for (int type = 0; type < kBatchOperationCount; ++type)
    {
        operationList.SetCellCheck(RowOfType(type), 0, 0);
        SetOperationActivated(type, 0);
        if (CBatchPlusOperation* settings = GetOperationSettings(type))
            settings->SetDefaults();
    }
    if (SelectedRow() == kFinalRow)
        RequestPreview(0, 1, 0, 1);
    else
        SelectRow(kFinalRow);
}

void CBatchProcessMainPage::SelectTab(int tab)
{
    if (tabs.GetSafeHwnd() && tabs.GetCurSel() != tab)
        tabs.SetCurSel(tab);
    const int show = tab == 0 ? SW_SHOW : SW_HIDE;
    for (CWnd* w : {static_cast<CWnd*>(&operationList), static_cast<CWnd*>(&profileCombo),
                    static_cast<CWnd*>(&deleteProfileButton), static_cast<CWnd*>(&profileMenuButton),
                    static_cast<CWnd*>(&staticA), static_cast<CWnd*>(&staticB), static_cast<CWnd*>(&resetButton)})
        if (w->GetSafeHwnd())
            w->ShowWindow(show);
    CTabFilterPageEx* page = GetPage(currentType);
    if (tab == 0)
    {
        const int row = SelectedRow();
        operationCaption.ShowWindow(row > kSourceRow && row < kFinalRow && currentType != kBatchSepia ? SW_SHOW : SW_HIDE);
        if (page)
            page->ShowWindow(SW_SHOW);
        if (fileList)
            fileList->ShowWindow(SW_HIDE);
        if (lastType == kBatchResultRow)
            currentType = lastType;
    }
    else
    {
        operationCaption.ShowWindow(SW_HIDE);
        if (page)
            page->ShowWindow(SW_HIDE);
        lastType = currentType;
        if (fileList)
        {
            PlaceFileList();
            fileList->ShowWindow(SW_SHOW);
        }
    }
}

BOOL CBatchProcessMainPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kOperationList) && hdr->code == LVN_ITEMCHANGED)
    {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (change->iItem >= 0 && (change->uChanged & LVIF_STATE) &&
            ((change->uNewState ^ change->uOldState) & (LVIS_FOCUSED | LVIS_SELECTED)) &&
            (change->uNewState & LVIS_SELECTED))
        {
            const int type = static_cast<int>(operationList.GetRowData(change->iItem));
            if (type != currentType || (type == kBatchSourceRow && !showSource) ||
                (type == kBatchResultRow && !showFinal))
                ShowOperation(type);
        }
    }
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kTabs) && hdr->code == TCN_SELCHANGE)
        SelectTab(tabs.GetCurSel());
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT CBatchProcessMainPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == XListCtrlCheckboxClickedMessage())
        return OnCheckBoxMessage(wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kProfileCombo)
    {
        OnProfileChosen();
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

LRESULT CBatchProcessMainPage::OnCheckBoxMessage(WPARAM wParam, LPARAM)
{
    OnCheckBoxClicked(static_cast<int>(wParam));
    return 0;
}

void CBatchProcessMainPage::OnCheckBoxClicked(int row)
{
    channelMixerNeedsInput = 1;
    if (CTabFilterPageEx* lce = GetPage(kBatchLCE))
        lce->OnPreviewSourceChanged();
    CBatchEngine* engine = context ? context->GetEngine() : nullptr;
    if (engine)
        if (CBatchBaseFilter* filter = engine->GetFilter(kBatchLCE))
            filter->ResetAutoSettings();
    const int type = row >= 0 && row < kRowCount ? static_cast<int>(operationList.GetRowData(row)) : -3;
    if (type >= 0 && type < kBatchOperationCount)
        SetOperationActivated(type, operationList.GetCellCheck(row, 0) == 1 ? 1 : 0);
    const bool above = row < SelectedRow();
    CTabFilterPageEx* page = GetPage(currentType);
    if (page && page->UsesPreviewTool() && !page->AllowsPreviewNavigation())
    {
        if (type == currentType)
            SetViewControls(operationList.GetCellCheck(row, 0) != 1 && above);
        if (currentType < type)
            return;
    }
    if (showFinal)
        RequestPreview(0, above ? 1 : 0, -1, 1);
    else
        RequestPreview(0, above ? 1 : 0, 1, -1);
}

void CBatchProcessMainPage::SetViewControls(bool enabled)
{
    if (!previewTabs)
        return;
    previewTabs->EnableZoomBar(enabled);
    previewTabs->EnableHoldButton(enabled);
}

int CBatchProcessMainPage::IsOperationActivated(int type)
{
    CBatchPlusOperation* settings = GetOperationSettings(type);
    return settings ? settings->IsActivated() : 0;
}

CBatchPlusOperation* CBatchProcessMainPage::GetOperationSettings(int type)
{
    return context ? BatchOperationSettings(context->GetProfile(), type) : nullptr;
}

void CBatchProcessMainPage::SetOperationActivated(int type, int activated)
{
    CBatchPlusOperation* settings = GetOperationSettings(type);
    if (settings && settings->IsActivated() != activated)
        settings->SetActivated(activated);
}

CTabFilterPageEx* CBatchProcessMainPage::GetPage(int type) const
{
    auto it = pages.find(type);
    return it == pages.end() ? nullptr : it->second.get();
}

CTabFilterPageEx* CBatchProcessMainPage::MakePage(int type)
{
    std::unique_ptr<CTabFilterPageEx> page = makePage ? makePage(type) : nullptr;
    if (!page)
        return nullptr;
    // A page may ask for a preview while it is made (its OnInitDialog); the
    // shown page is still the one the user leaves, which that request would
    // store and so switch on. Showing the new page asks for the preview.
    struct Making
    {
        bool& flag;
        ~Making() { flag = false; }
    } making{makingPage = true};
    PageDescriptor descriptor;
    if (!page->AttachHost(&descriptor, this))
        return nullptr;
    page->SetBatchHost(this);
    if (!page->CreatePage(this) || !page->GetSafeHwnd())
        return nullptr;
    page->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    page->SetWindowPos(nullptr, pageArea.left, pageArea.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitPageToRoom(*page);
    page->LoadSettings(GetOperationSettings(type), /*noPreview=*/TRUE);
    CTabFilterPageEx* made = page.get();
    pages[type] = std::move(page);
    return made;
}

bool CBatchProcessMainPage::ActivatePage(int type)
{
    if (CTabFilterPageEx* old = GetPage(currentType))
    {
        old->DeactivateTool();
        old->ShowWindow(SW_HIDE);
    }
    CTabFilterPageEx* page = type >= 0 ? GetPage(type) : nullptr;
    if (!page)
    {
        currentType = -1;
        return false;
    }
    currentType = type;
    if (!page->UsesPreviewTool())
        page->ActivateTool();
    page->LoadSettings(GetOperationSettings(type), /*noPreview=*/FALSE);
    page->ShowWindow(SW_SHOW);
    return true;
}

void CBatchProcessMainPage::ShowOperation(int type)
{
    if (type == kBatchSourceRow || type == kBatchResultRow)
    {
        if (!showSource && !showFinal)
        {
            SetViewControls(true);
            lastType = currentType == kBatchSourceRow ? 0 : currentType;
            ActivatePage(-1);
            if (previewTabs)
                previewTabs->ShowOneTab();
        }
        if (type == kBatchSourceRow && !showSource)
        {
            if (previewTabs)
                previewTabs->SetTab0Label(Text(kTextSourceRow).GetString(), TRUE);
            showSource = 1;
            showFinal = 0;
            RequestPreview(0, -1, -1, -1);
        }
        if (type == kBatchResultRow && !showFinal)
        {
            if (previewTabs)
                previewTabs->SetTab0Label(Text(kTextFinalRow).GetString(), TRUE);
            showSource = 0;
            showFinal = 1;
            RequestPreview(0, 0, -1, 1);
        }
        operationCaption.ShowWindow(SW_HIDE);
        if (previewTabs)
        {
            previewTabs->SelectTab(CBatchViewTabManager::Tab0(), TRUE);
            previewTabs->GetTabs().EnableWindow(FALSE);
        }
        return;
    }
    showSource = showFinal = 0;
    operationCaption.ShowWindow(type == kBatchSepia ? SW_HIDE : SW_SHOW);
    if (previewTabs)
    {
        previewTabs->ShowTwoTabs();
        previewTabs->SelectTab(CBatchViewTabManager::Tab1(), TRUE);
        previewTabs->GetTabs().EnableWindow(TRUE);
    }
    if (!GetPage(type))
        MakePage(type);
    if (ActivatePage(type))
    {
        WCHAR title[CTabFilterPageEx::kTitleLength] = {};
        GetPage(type)->GetPageTitle(title, 0);
        operationCaption.SetWindowText(title);
        if (previewTabs)
        {
            previewTabs->SetTab0Label(title, FALSE);
            previewTabs->SetTab1Label(title, FALSE);
        }
        CTabFilterPageEx* page = GetPage(type);
        SetViewControls(!page->UsesPreviewTool() || page->AllowsPreviewNavigation() ||
                        operationList.GetCellCheck(SelectedRow(), 0) != 1);
    }
    else
    {
        // No page: the caption still names the operation.
        currentType = type;
        operationCaption.SetWindowText(Text(kOperationNames[type]).GetString());
    }
    operationCaption.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    if (type == kBatchChannelMixer)
        channelMixerNeedsInput = 1;
    if (type == kBatchLCE)
    {
        if (CTabFilterPageEx* lce = GetPage(kBatchLCE))
            lce->OnPreviewSourceChanged();
        if (CBatchEngine* engine = context ? context->GetEngine() : nullptr)
            if (CBatchBaseFilter* filter = engine->GetFilter(kBatchLCE))
                filter->ResetAutoSettings();
    }
    RequestPreview(0, 1, 1, -1);
}

void CBatchProcessMainPage::FitPageToRoom(CTabFilterPageEx& page)
{
    if (!tabs.GetSafeHwnd())
        return;
    // From the operation area's top down to the tab's display area, which
    // grows with the sheet.
    CRect display;
    tabs.GetWindowRect(&display);
    ScreenToClient(&display);
    tabs.AdjustRect(FALSE, &display);
    page.FitToHeight(display.bottom - kRoomMargin - pageArea.top);
}

void CBatchProcessMainPage::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    resizer.Resize(this);
    PlaceFileList();
    for (auto& [pageType, page] : pages)
        if (page && page->GetSafeHwnd())
            FitPageToRoom(*page);
}

LRESULT CBatchProcessMainPage::OnKickIdle(WPARAM, LPARAM)
{
    if (fileList)
        fileList->CheckCurrentItem();
    return 0;
}

LRESULT CBatchProcessMainPage::OnPreviousFile(WPARAM, LPARAM)
{
    if (fileList && fileList->GetList())
        fileList->GetList()->SelectPrevious();
    return 1;
}

LRESULT CBatchProcessMainPage::OnNextFile(WPARAM, LPARAM)
{
    if (fileList && fileList->GetList())
        fileList->GetList()->SelectNext();
    return 1;
}

void CBatchProcessMainPage::OnHelpCommand()
{
    int topic = kHelpTopic;
    if (CTabFilterPageEx* page = GetPage(currentType))
        if (const int id = page->GetHelpId())
            topic = id;
    ::HtmlHelpW(GetSafeHwnd(), batchtools::kHelpFile, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(topic));
}

BOOL CBatchProcessMainPage::PreTranslateMessage(MSG* msg)
{
    constexpr int kZ = 90;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && static_cast<int>(msg->wParam) == kZ &&
        ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0)
    {
        WCHAR cls[16] = {};
        ::GetClassNameW(msg->hwnd, cls, 16);
        if (CString(cls).CompareNoCase(u"EDIT") != 0)
        {
            if (msg->message == WM_KEYDOWN)
            {
                if (!zKeyDown && previewTabs)
                {
                    zKeyDown = 1;
                    previewTabs->HoldSwitch();
                }
            }
            else if (zKeyDown)
            {
                zKeyDown = 0;
                if (previewTabs)
                    previewTabs->HoldSwitch();
            }
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

BOOL CBatchProcessMainPage::OnSetActive()
{
    CPropertyPage::OnSetActive();
    if (HWND sheet = GetSheetWindow())
        ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    previewStopped = 0;
    completionSemaphore.Unlock();
    return TRUE;
}

LRESULT CBatchProcessMainPage::OnWizardNext()
{
    if (!fileList || fileList->GetFileCount() == 0)
    {
        AfxMessageBox(Text(kTextNoFiles).GetString(), MB_OK);
        return -1;
    }
    if (entries)
        *entries = fileList->GetEntries();
    KillTimer(kTimerRender);
    // The run uses the same filters: a render still going ends first.
    WaitForRender(/*showWaitText=*/false);
    if (popupProgress && popupProgress->GetSafeHwnd())
    {
        EnableWindow(TRUE);
        if (!cancelWaiting)
            popupProgress->ShowWindow(SW_HIDE);
    }
    histogram.reset();
    if (CBatchProfile* profile = context ? context->GetProfile() : nullptr)
    {
        profile->m_vignette.SetSetByDialog(0);
        profile->m_exposure.SetSetByDialog(0);
        profile->m_lce.SetSetByDialog(0);
    }
    return CPropertyPage::OnWizardNext();
}

void CBatchProcessMainPage::OnCancel()
{
    WaitForRender(/*showWaitText=*/true);
    StopPreview();
    CPropertyPage::OnCancel();
}

void CBatchProcessMainPage::OnDestroy()
{
    StopPreview();
    CPropertyPage::OnDestroy();
}

void CDialogBatchProcessProfileSaveAs::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kNameEdit, name);
}

void CDialogBatchProcessProfileSaveAs::OnOK()
{
    UpdateData(TRUE);
    if (name.IsEmpty())
    {
        AfxMessageBox(Text(kTextNoName).GetString(), MB_OK);
        if (CWnd* edit = GetDlgItem(kNameEdit))
            edit->SetFocus();
        return;
    }
    CDialog::OnOK();
}
