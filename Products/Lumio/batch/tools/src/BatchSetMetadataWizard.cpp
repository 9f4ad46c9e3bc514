// The set-metadata tool's wizard pages and dialogs, and CBatchSetMetadata::Run.
#include "Products/Lumio/batch/tools/BatchSetMetadataWizard.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"

#include <algorithm>

using namespace batchsetmetadata;
using namespace batchtools;

namespace setmetadatawizard
{
enum WizardText : UINT
{
    kTextFinishText = 4045,
    kTextStopped = 4117,
    kTextAdvancedTab = 4206,
    kTextCaption = 4207,
    kTextCatalogTab = 4208,
    kTextDeleteQuestion = 4209,
    kTextExifTab = 4211,
    kTextFileColumn = 4212,
    kTextFinishTitle = 4213,
    kTextFinishSubtitle = 4214,
    kTextDone = 4215,
    kTextIptcMainTab = 4216,
    kTextIptcOtherTab = 4217,
    kTextIptcTab = 4218,
    kTextTemplateCaption = 4220,
    kTextTemplateExists = 4221,
    kTextTemplateEmpty = 4222,
    kTextWorkingOn = 4225,
    kTextProgressTitle = 4226,
    kTextProgressSubtitle = 4227,
    kTextReset = 4229,
    kTextResetQuestion = 4231,
    kTextValueColumn = 4232,
    kTextMainTitle = 4233,
    kTextMainSubtitle = 4234,
    kTextWarningCaption = 4235,
    kTextNextLabel = 4275,
    kTextIptcKeywordsTab = 4026,
    kTextIptcCreditTab = 4027,
};
enum Template : UINT
{
    kNewTemplateDialog = 4600,
    kFinishTemplate = 4618,
    kMainTemplate = 4622,
    kProgressTemplate = 4623,
    kStoredTextTemplate = 4624,
};
enum Control : int
{
    kFinishEdit = 4310,
    kFieldCombo = 4312,
    kPreview = 4322,
    kTemplateName = 4324,
    kProgressBar = 4331,
    kDeleteButton = 4370,
    kOuterTab = 4433,
    kStatusText = 4447,
    kNewButton = 4450,
    kTemplateCombo = 4456,
    kInnerTab = 4425,
    kCategoriesEdit = 4432,
    kOnlyEmptyBox = 4371,
    kAutoCloseBox = 4352,
    kSaveDefaultBox = 4451,
    kStartNumberEdit = 4452,
    kStartNumberSpin = 4453,
    kStoredEdit = 4454,
    kStoredList = 4455,
    kStoredAdd = 4347,
    kStoredRemove = 4449,
    kCompactCaption = 4713,
};
constexpr UINT kCategoriesTimer = 666;
constexpr UINT kCategoriesDelay = 500;
constexpr UINT kRunStart = WM_USER + 1;
constexpr DWORD kHelpContext = 900;
constexpr int kColumnMargin = 25;
constexpr int kCompactHeight = 618; // pixels at 96 DPI

// Each pop-up button and the editor it serves.
struct ButtonOf
{
    int button, editor;
};
constexpr ButtonOf kButtons[] = {
    {4351, 4350}, {4365, 4364}, {4439, 4438}, {4431, 4430}, {4448, 4432}, {4370, 4369}, {4367, 4366},
    {4373, 4372}, {4349, 4348}, {4354, 4353}, {4458, 4457}, {4435, 4434}, {4437, 4436}, {4442, 4441},
    {4445, 4444}, {4356, 4355}, {4362, 4361}, {4358, 4357}, {4379, 4378}, {4429, 4428}, {4400, 4399},
    {4420, 4419}, {4402, 4401}, {4424, 4423}, {4381, 4380}, {4427, 4426}, {4385, 4384}, {4375, 4374},
    {4377, 4376}, {4391, 4390}, {4418, 4417}, {4406, 4405}, {4383, 4382}, {4422, 4651}, {4413, 4412},
    {4389, 4388}, {4387, 4386}, {4409, 4408}, {4396, 4395}, {4398, 4397}, {4411, 4410}, {4404, 4403},
    {4393, 4392}, {4415, 4414},
};

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }

// The number editors (those with a reference label in their place) take
// digits, "." and backspace, and "*" only into an empty or wholly selected
// field; a lone "*" is replaced only while it is selected.
constexpr int kNumberEditors[] = {4441, 4444};
constexpr const WCHAR* kNumberFilterProc = u"LumioSetMetadataNumberFilter";

bool NumberCharAllowed(HWND edit, WCHAR c)
{
    if (c == u'\b' || c == u'.')
        return true;
    if (c != u'*' && (c < u'0' || c > u'9'))
        return false;
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int length = ::GetWindowTextLengthW(edit);
    const bool allSelected = start == 0 && static_cast<int>(end) >= length;
    if (c == u'*')
        return length == 0 || allSelected;
    WCHAR text[4] = {};
    ::GetWindowTextW(edit, text, 4);
    if (length == 1 && text[0] == u'*')
        return allSelected;
    return true;
}

LRESULT NumberEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kNumberFilterProc));
    if (message == WM_CHAR && !NumberCharAllowed(hwnd, static_cast<WCHAR>(wParam)))
        return 0;
    if (message == WM_NCDESTROY && previous)
    {
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        ::RemovePropW(hwnd, kNumberFilterProc);
    }
    return previous ? ::CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void FilterNumberEditors(HWND page)
{
    for (int id : kNumberEditors)
        if (HWND edit = Item(page, id); edit && !::GetPropW(edit, kNumberFilterProc))
            ::SetPropW(edit, kNumberFilterProc,
                       reinterpret_cast<HANDLE>(::SetWindowLongPtrW(edit, GWLP_WNDPROC,
                                                                    reinterpret_cast<LONG_PTR>(&NumberEditProc))));
}

std::u16string WindowText(HWND window)
{
    WCHAR buffer[1024] = {};
    if (window)
        ::GetWindowTextW(window, buffer, 1024);
    return buffer;
}

int TextWidth(HWND window, const std::u16string& text)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

void PlaceInTab(HWND page, HWND tab, HWND child)
{
    RECT area{};
    ::GetWindowRect(tab, &area);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 3;
    ::SetWindowPos(child, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOACTIVATE);
}

void AddTab(HWND tab, int index, UINT text)
{
    std::u16string label = ToolText(text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Drains the queue, each message first offered to the page as a dialog message.
void Drain(HWND page, HWND sheet, int& cancel)
{
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            cancel = 1;
            break;
        }
        if (::IsDialogMessageW(page, &msg) ||
            (sheet && (msg.hwnd == sheet || ::IsChild(sheet, msg.hwnd)) && ::IsDialogMessageW(sheet, &msg)))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
} // namespace setmetadatawizard

using namespace setmetadatawizard;

// ---- the tool's run ----------------------------------------------------------------------------

INT_PTR CBatchSetMetadata::Run(const std::u16string& productKey, const std::u16string&, CDirRefTable* files,
                               CWnd* parent)
{
    // A small screen: no watermark, no header on the main and progress pages.
    HMONITOR monitor = ::MonitorFromWindow(parent ? parent->GetSafeHwnd() : nullptr, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    const bool small = ::GetMonitorInfoW(monitor, &info) &&
                       info.rcWork.bottom - info.rcWork.top < ::MulDiv(kCompactHeight, dpi > 0 ? dpi : 96, 96);
    SetFiles(files);
    HBITMAP watermark = small ? nullptr : ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    HBITMAP header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
    const std::u16string caption = ToolText(kTextCaption);
    CBatchSetMetadataPropertySheet sheet(this, caption.c_str(), watermark, header);
    static const DWORD kNoHelpMap[] = {0, 0};
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    Initialize(productKey);
    CBatchSetMetadataMainDialog main(this, productKey, m_withIptc);
    main.SetCompact(small ? TRUE : FALSE);
    CBatchSetMetadataProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit, kHelpContext);
    if (small)
    {
        main.m_psp.dwFlags |= PSP_HIDEHEADER;
        progress.m_psp.dwFlags |= PSP_HIDEHEADER;
    }
    finish.m_psp.dwFlags |= PSP_HIDEHEADER;
    sheet.AddPage(&main);
    sheet.AddPage(&progress);
    sheet.AddPage(&finish);
    const INT_PTR result = sheet.DoModal();
    if (result == ID_WIZFINISH)
        SaveLastUsed(/*optionsOnly=*/m_saveAsDefault == 0, /*cancelled=*/false);
    else
        SaveLastUsed(/*optionsOnly=*/true, /*cancelled=*/true);
    if (watermark)
        ::DeleteObject(watermark);
    if (header)
        ::DeleteObject(header);
    return result;
}

// ---- the sheet ------------------------------------------------------------------------------------

CBatchSetMetadataPropertySheet::CBatchSetMetadataPropertySheet(CBatchSetMetadata* operation, LPCWSTR caption,
                                                               HBITMAP watermark, HBITMAP header)
    : CPropertySheetWithHelp(caption, nullptr, 0, watermark, header), m_operation(operation)
{
}

void CBatchSetMetadataPropertySheet::CreateResetButton(const RECT& rect, CBatchSetMetadataMainDialog* main)
{
    m_main = main;
    if (m_reset)
        return;
    m_reset = ::CreateWindowExW(0, u"Button", ToolText(kTextReset).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResetButton)), nullptr, nullptr);
    ::SendMessageW(m_reset, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    ::SetWindowPos(m_reset, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBatchSetMetadataPropertySheet::ShowResetButton()
{
    if (m_reset)
        ::ShowWindow(m_reset, SW_SHOW);
}

void CBatchSetMetadataPropertySheet::HideResetButton()
{
    if (m_reset)
        ::ShowWindow(m_reset, SW_HIDE);
}

BOOL CBatchSetMetadataPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kResetButton && HIWORD(wParam) == BN_CLICKED)
    {
        if (m_main)
            m_main->OnResetButton();
        return TRUE;
    }
    return CPropertySheetWithHelp::OnCommand(wParam, lParam);
}

// ---- the tab pages ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchSetMetadataTabDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CBatchSetMetadataTabDialog::CBatchSetMetadataTabDialog(CBatchSetMetadata* operation, CBatchSetMetadataMainDialog* main,
                                                       UINT templateId)
    : CDialog(templateId, main), m_operation(operation), m_main(main), m_templateId(templateId)
{
}

BOOL CBatchSetMetadataTabDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    FilterNumberEditors(m_hWnd);
    return result;
}

void CBatchSetMetadataTabDialog::DoDataExchange(CDataExchange* pDX)
{
    m_operation->ExchangeItems(static_cast<int>(m_templateId), pDX);
}

BOOL CBatchSetMetadataTabDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_main->Exchanging())
        return CDialog::OnCommand(wParam, lParam);
    if (code == BN_CLICKED)
        for (const ButtonOf& b : kButtons)
            if (b.button == id && Item(m_hWnd, id) && m_operation->FindItemForControl(b.editor))
            {
                RECT r{};
                ::GetWindowRect(Item(m_hWnd, id), &r);
                m_main->OnPopUp(b.editor, this, POINT{r.right, r.top + (r.bottom - r.top) / 2});
                return TRUE;
            }
    switch (code)
    {
    case EN_CHANGE:
        // The categories field reports once, half a second after the last key.
        if (id == kCategoriesEdit)
        {
            ::KillTimer(m_hWnd, kCategoriesTimer);
            ::SetTimer(m_hWnd, kCategoriesTimer, kCategoriesDelay, nullptr);
        }
        else
            m_main->OnValueChanged();
        return TRUE;
    case CBN_SELCHANGE: m_main->OnValueChanged(); return TRUE;
    case EN_SETFOCUS:
    case CBN_SETFOCUS: m_main->OnControlFocus(id); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CBatchSetMetadataTabDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && !m_main->Exchanging())
    {
        if (header->code == DTN_DATETIMECHANGE)
        {
            m_main->OnValueChanged();
            return TRUE;
        }
        if (header->code == NM_SETFOCUS)
        {
            m_main->OnControlFocus(static_cast<int>(header->idFrom));
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CBatchSetMetadataTabDialog::OnTimer(UINT_PTR id)
{
    if (id != kCategoriesTimer)
        return;
    ::KillTimer(m_hWnd, kCategoriesTimer);
    m_main->OnValueChanged();
}

void CBatchSetMetadataTabDialog::OnCancel() { m_main->CloseSheet(); }

void CBatchSetMetadataTabDialog::RestoreState(int tabId)
{
    if (tabId != GetStateId())
        return;
    HWND main = m_main->GetSafeHwnd();
    ::SendMessageW(Item(main, kOuterTab), TCM_SETCURSEL, static_cast<WPARAM>(m_outerIndex), 0);
    if (m_innerIndex >= 0)
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(Item(parent, kInnerTab), TCM_SETCURSEL, static_cast<WPARAM>(m_innerIndex), 0);
    ::ShowWindow(m_hWnd, SW_SHOW);
}

BEGIN_MESSAGE_MAP(CBatchSetMetadataIptcTabDialog, CBatchSetMetadataTabDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CBatchSetMetadataIptcTabDialog::CBatchSetMetadataIptcTabDialog(CBatchSetMetadata* operation,
                                                               CBatchSetMetadataMainDialog* main)
    : CBatchSetMetadataTabDialog(operation, main, kPageIptc)
{
    int inner = 0;
    for (UINT id : {kPageIptcMain, kPageIptcKeywords, kPageIptcCredit, kPageIptcOther})
    {
        m_pages.push_back(std::make_unique<CBatchSetMetadataTabDialog>(operation, main, id));
        m_pages.back()->m_outerIndex = 2;
        m_pages.back()->m_innerIndex = inner++;
    }
}

CBatchSetMetadataIptcTabDialog::~CBatchSetMetadataIptcTabDialog() = default;

BOOL CBatchSetMetadataIptcTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND tab = Item(m_hWnd, kInnerTab);
    const UINT names[] = {kTextIptcMainTab, kTextIptcKeywordsTab, kTextIptcCreditTab, kTextIptcOtherTab};
    for (int i = 0; i < 4; ++i)
        AddTab(tab, i, names[i]);
    for (auto& page : m_pages)
    {
        page->Create(page->GetTemplateId(), this);
        PlaceInTab(m_hWnd, tab, page->GetSafeHwnd());
    }
    ShowSelected();
    return TRUE;
}

void CBatchSetMetadataIptcTabDialog::DoDataExchange(CDataExchange* pDX)
{
    for (auto& page : m_pages)
        if (page->GetSafeHwnd())
            page->UpdateData(pDX->m_bSaveAndValidate);
}

void CBatchSetMetadataIptcTabDialog::ShowSelected()
{
    const LRESULT selected = ::SendMessageW(Item(m_hWnd, kInnerTab), TCM_GETCURSEL, 0, 0);
    for (size_t i = 0; i < m_pages.size(); ++i)
        ::ShowWindow(m_pages[i]->GetSafeHwnd(), static_cast<LRESULT>(i) == selected ? SW_SHOW : SW_HIDE);
}

BOOL CBatchSetMetadataIptcTabDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kInnerTab) && header->code == TCN_SELCHANGE)
    {
        ShowSelected();
        m_main->SetCurrentTab(GetStateId());
        return TRUE;
    }
    return CBatchSetMetadataTabDialog::OnNotify(wParam, lParam, pResult);
}

void CBatchSetMetadataIptcTabDialog::OnShowWindow(BOOL show, UINT)
{
    Default();
    if (show)
        ShowSelected();
}

void CBatchSetMetadataIptcTabDialog::RestoreState(int tabId)
{
    for (auto& page : m_pages)
        page->RestoreState(tabId);
    if (std::any_of(m_pages.begin(), m_pages.end(), [&](const auto& p) { return p->GetStateId() == tabId; }))
    {
        ::SendMessageW(Item(m_main->GetSafeHwnd(), kOuterTab), TCM_SETCURSEL, 2, 0);
        ShowSelected();
    }
}

int CBatchSetMetadataIptcTabDialog::GetStateId() const
{
    for (int i = 3; i >= 1; --i)
        if (::IsWindowVisible(m_pages[static_cast<size_t>(i)]->GetSafeHwnd()))
            return m_pages[static_cast<size_t>(i)]->GetStateId();
    return kPageIptcMain;
}

CBatchSetMetadataAdvancedTabDialog::CBatchSetMetadataAdvancedTabDialog(CBatchSetMetadata* operation,
                                                                       CBatchSetMetadataMainDialog* main,
                                                                       BOOL withIptc)
    : CBatchSetMetadataTabDialog(operation, main, kPageAdvanced), m_withIptc(withIptc)
{
    m_outerIndex = withIptc ? 3 : 2;
}

void CBatchSetMetadataAdvancedTabDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kOnlyEmptyBox, m_operation->m_onlyEmpty);
    DDX_Check(pDX, kAutoCloseBox, m_operation->m_autoClose);
    DDX_Check(pDX, kSaveDefaultBox, m_operation->m_saveAsDefault);
    int start = m_operation->m_startNumber;
    if (pDX->m_bSaveAndValidate)
    {
        BOOL ok = FALSE;
        start = static_cast<int>(::GetDlgItemInt(m_hWnd, kStartNumberEdit, &ok, TRUE));
        if (ok)
            m_operation->m_startNumber = start;
    }
    else
        ::SetDlgItemInt(m_hWnd, kStartNumberEdit, static_cast<UINT>(start), TRUE);
}

BOOL CBatchSetMetadataAdvancedTabDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (!m_main->Exchanging())
    {
        if (code == BN_CLICKED && id == kOnlyEmptyBox)
        {
            UpdateData(TRUE);
            m_main->UpdateAllTabs(FALSE);
            m_main->RefreshPreview();
            return TRUE;
        }
        if (code == BN_CLICKED && (id == kAutoCloseBox || id == kSaveDefaultBox))
        {
            UpdateData(TRUE);
            return TRUE;
        }
        if (code == EN_CHANGE && id == kStartNumberEdit)
        {
            m_main->UpdateAllTabs(TRUE);
            m_main->RefreshPreview();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CBatchSetMetadataAdvancedTabDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kStartNumberSpin) && header->code == UDN_DELTAPOS)
    {
        auto* delta = reinterpret_cast<NMUPDOWN*>(lParam);
        m_operation->m_startNumber = std::max(0, m_operation->m_startNumber - delta->iDelta);
        delta->iPos = m_operation->m_startNumber;
        delta->iDelta = 0;
        m_main->UpdateAllTabs(FALSE);
        m_main->RefreshPreview();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- the main page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchSetMetadataMainDialog, CPropertyPage)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, 4312, OnFieldChosen)
ON_CONTROL(CBN_SELCHANGE, 4456, OnTemplateChosen)
ON_BN_CLICKED(4450, OnNewTemplate)
ON_BN_CLICKED(4370, OnDeleteTemplate)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchSetMetadataMainDialog::CBatchSetMetadataMainDialog(CBatchSetMetadata* operation, const std::u16string& settingsPath,
                                                         BOOL withIptc)
    : CPropertyPage(kMainTemplate, kTextCaption, kTextMainTitle, kTextMainSubtitle), m_operation(operation),
      m_settingsPath(settingsPath), m_withIptc(withIptc)
{
    m_psp.dwFlags |= PSP_HASHELP;
    m_catalogTab = std::make_unique<CBatchSetMetadataTabDialog>(operation, this, kPageCatalog);
    m_exifTab = std::make_unique<CBatchSetMetadataTabDialog>(operation, this, kPageExif);
    m_exifTab->m_outerIndex = 1;
    m_iptcTab = std::make_unique<CBatchSetMetadataIptcTabDialog>(operation, this);
    m_advancedTab = std::make_unique<CBatchSetMetadataAdvancedTabDialog>(operation, this, withIptc);
}

CBatchSetMetadataMainDialog::~CBatchSetMetadataMainDialog() = default;

CBatchSetMetadataPropertySheet* CBatchSetMetadataMainDialog::Sheet() const
{
    return dynamic_cast<CBatchSetMetadataPropertySheet*>(CWnd::FromHandlePermanent(GetSheetWindow()));
}

BOOL CBatchSetMetadataMainDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    HWND tab = Item(m_hWnd, kOuterTab);
    ::ShowWindow(Item(m_hWnd, kCompactCaption), m_compact ? SW_SHOW : SW_HIDE);
    if (m_compact)
        ::SetWindowTextW(Item(m_hWnd, kCompactCaption), ToolText(kTextMainSubtitle).c_str());
    int index = 0;
    AddTab(tab, index++, kTextCatalogTab);
    AddTab(tab, index++, kTextExifTab);
    if (m_withIptc)
        AddTab(tab, index++, kTextIptcTab);
    AddTab(tab, index++, kTextAdvancedTab);
    m_exchanging = true;
    m_catalogTab->Create(kPageCatalog, this);
    m_exifTab->Create(kPageExif, this);
    if (m_withIptc)
        m_iptcTab->Create(kPageIptc, this);
    m_advancedTab->Create(kPageAdvanced, this);
    for (CDialog* page : std::initializer_list<CDialog*>{m_catalogTab.get(), m_exifTab.get(), m_iptcTab.get(),
                                                        m_advancedTab.get()})
        if (page->GetSafeHwnd())
        {
            PlaceInTab(m_hWnd, tab, page->GetSafeHwnd());
            ::ShowWindow(page->GetSafeHwnd(), SW_HIDE);
        }
    m_exchanging = false;
    // The remembered tab (an IPTC page only while IPTC is offered).
    const CSettingsKey key(HKEY_CURRENT_USER, (m_settingsPath + u"\\" + kToolKey).c_str());
    int last = static_cast<int>(key.GetDWORD(kLastTab, kPageCatalog));
    if (!m_withIptc && (last == kPageIptcMain || last == kPageIptcOther || last == kPageIptcKeywords ||
                        last == kPageIptcCredit))
        last = kPageCatalog;
    ::SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    m_catalogTab->RestoreState(last);
    m_exifTab->RestoreState(last);
    if (m_withIptc)
        m_iptcTab->RestoreState(last);
    m_advancedTab->RestoreState(last);

    // Templates.
    HWND templates = Item(m_hWnd, kTemplateCombo);
    std::vector<CString> names;
    m_operation->GetTemplateNames(names);
    for (const CString& name : names)
        ::SendMessageW(templates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    ::EnableWindow(Item(m_hWnd, kDeleteButton), FALSE);
    m_operation->FillItemCombo(Item(m_hWnd, kFieldCombo));

    // The preview: a row per file, texts asked for as rows show.
    HWND list = Item(m_hWnd, kPreview);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    ::GetClientRect(list, &client);
    std::u16string fileHeader = ToolText(kTextFileColumn), valueHeader = ToolText(kTextValueColumn);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = (client.right - client.left) / 2;
    column.pszText = fileHeader.data();
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = valueHeader.data();
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < m_operation->GetFileCount(); ++i)
    {
        std::u16string name = m_operation->GetPreviewText(i, 0, nullptr).GetString();
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = name.data();
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);

    // Back goes; Next reads as the start of the run; Reset at the row's left.
    HWND sheet = GetSheetWindow();
    ::DestroyWindow(Item(sheet, ID_WIZBACK));
    FitButtonToText(Item(sheet, ID_WIZNEXT), ToolText(kTextNextLabel));
    RECT next{};
    ::GetWindowRect(Item(sheet, ID_WIZNEXT), &next);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&next), 2);
    const int width = TextWidth(Item(sheet, ID_WIZNEXT), ToolText(kTextReset)) + 16;
    if (CBatchSetMetadataPropertySheet* own = Sheet())
        own->CreateResetButton(RECT{10, next.top, 10 + std::max(width, 60), next.bottom}, this);
    UpdateAllTabs(FALSE);
    ShowSelectedTab();
    RefreshPreview();
    return TRUE;
}

BOOL CBatchSetMetadataMainDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    if (CBatchSetMetadataPropertySheet* own = Sheet())
        own->ShowResetButton();
    return CPropertyPage::OnSetActive();
}

LRESULT CBatchSetMetadataMainDialog::OnWizardNext()
{
    UpdateAllTabs(TRUE);
    return 0;
}

void CBatchSetMetadataMainDialog::OnDestroy()
{
    CSettingsKey key(HKEY_CURRENT_USER, (m_settingsPath + u"\\" + kToolKey).c_str());
    key.SetDWORD(kLastTab, static_cast<DWORD>(m_currentTab));
    Default();
}

void CBatchSetMetadataMainDialog::UpdateAllTabs(BOOL save)
{
    m_exchanging = true;
    for (CDialog* page : std::initializer_list<CDialog*>{m_catalogTab.get(), m_exifTab.get(),
                                                        m_withIptc ? m_iptcTab.get() : nullptr, m_advancedTab.get()})
        if (page && page->GetSafeHwnd())
            page->UpdateData(save);
    m_exchanging = false;
}

void CBatchSetMetadataMainDialog::ShowSelectedTab()
{
    const LRESULT index = ::SendMessageW(Item(m_hWnd, kOuterTab), TCM_GETCURSEL, 0, 0);
    CBatchSetMetadataTabDialog* shown = m_advancedTab.get();
    if (index == 0)
        shown = m_catalogTab.get();
    else if (index == 1)
        shown = m_exifTab.get();
    else if (index == 2 && m_withIptc)
        shown = m_iptcTab.get();
    for (CBatchSetMetadataTabDialog* page : {static_cast<CBatchSetMetadataTabDialog*>(m_catalogTab.get()),
                                             static_cast<CBatchSetMetadataTabDialog*>(m_exifTab.get()),
                                             static_cast<CBatchSetMetadataTabDialog*>(m_iptcTab.get()),
                                             static_cast<CBatchSetMetadataTabDialog*>(m_advancedTab.get())})
        if (page->GetSafeHwnd() && page != shown)
            ::ShowWindow(page->GetSafeHwnd(), SW_HIDE);
    ::ShowWindow(shown->GetSafeHwnd(), SW_SHOW);
    ::EnableWindow(shown->GetSafeHwnd(), TRUE);
    // Above the tab control, so that the control's face does not cover it.
    ::SetWindowPos(shown->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_currentTab = shown->GetStateId();
}

BOOL CBatchSetMetadataMainDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kOuterTab) && header->code == TCN_SELCHANGE)
    {
        ShowSelectedTab();
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CBatchSetMetadataMainDialog::FitValueColumn()
{
    HWND list = Item(m_hWnd, kPreview);
    HWND combo = Item(m_hWnd, kFieldCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const auto* item = selected < 0 ? nullptr
                                    : reinterpret_cast<const CBatchSetMetadata::CItem*>(
                                          ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    int width = TextWidth(list, ToolText(kTextValueColumn));
    const int count = m_operation->GetFileCount();
    const int top = std::max(0, static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0)));
    const int shown = static_cast<int>(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    for (int row = top; row < std::min(count, top + shown + 1); ++row)
        width = std::max(width, TextWidth(list, m_operation->GetPreviewText(row, 1, item).GetString()));
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, width + kColumnMargin);
}

void CBatchSetMetadataMainDialog::RefreshPreview()
{
    HWND list = Item(m_hWnd, kPreview);
    HWND combo = Item(m_hWnd, kFieldCombo);
    if (!list || !combo)
        return;
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const auto* item = selected < 0 ? nullptr
                                    : reinterpret_cast<const CBatchSetMetadata::CItem*>(
                                          ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    // The list view keeps its rows' texts: every value is written again.
    for (int row = 0; row < m_operation->GetFileCount(); ++row)
    {
        std::u16string text = m_operation->GetPreviewText(row, 1, item).GetString();
        LVITEMW cell{};
        cell.iSubItem = 1;
        cell.pszText = text.data();
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
    FitValueColumn();
}

void CBatchSetMetadataMainDialog::CloseSheet() { ::PostMessageW(GetSheetWindow(), WM_CLOSE, 0, 0); }

void CBatchSetMetadataMainDialog::OnValueChanged()
{
    UpdateAllTabs(TRUE);
    RefreshPreview();
}

void CBatchSetMetadataMainDialog::OnControlFocus(int controlId)
{
    m_operation->SelectItemForControl(Item(m_hWnd, kFieldCombo), controlId);
    RefreshPreview();
}

void CBatchSetMetadataMainDialog::OnPopUp(int controlId, CWnd* parent, POINT screenPoint)
{
    UpdateAllTabs(TRUE);
    if (m_operation->OnPopupButton(controlId, parent, screenPoint))
    {
        UpdateAllTabs(TRUE);
        RefreshPreview();
    }
}

void CBatchSetMetadataMainDialog::OnFieldChosen() { RefreshPreview(); }

void CBatchSetMetadataMainDialog::OnTemplateChosen()
{
    HWND combo = Item(m_hWnd, kTemplateCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    WCHAR name[512] = {};
    if (selected >= 0)
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
    if (!name[0])
    {
        ::EnableWindow(Item(m_hWnd, kDeleteButton), FALSE);
        return;
    }
    ::EnableWindow(Item(m_hWnd, kDeleteButton), TRUE);
    m_operation->LoadTemplate(CString(name));
    UpdateAllTabs(FALSE);
    RefreshPreview();
}

void CBatchSetMetadataMainDialog::OnNewTemplate()
{
    UpdateAllTabs(TRUE);
    CBatchSetMetadataNewTemplateDialog dialog(m_operation, this);
    if (dialog.DoModal() != IDOK)
        return;
    HWND combo = Item(m_hWnd, kTemplateCombo);
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        WCHAR name[512] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        if (dialog.m_name.CompareNoCase(name) == 0)
        {
            ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    const LRESULT added = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dialog.m_name.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(added), 0);
    ::EnableWindow(Item(m_hWnd, kDeleteButton), TRUE);
}

void CBatchSetMetadataMainDialog::OnDeleteTemplate()
{
    if (::MessageBoxW(m_hWnd, ToolText(kTextDeleteQuestion).c_str(), ToolText(kTextWarningCaption).c_str(),
                      MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    HWND combo = Item(m_hWnd, kTemplateCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    WCHAR name[512] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
    if (!m_operation->DeleteTemplate(CString(name)))
        return;
    ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    const LRESULT next = selected <= 1 ? 0 : selected - 1;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
    OnTemplateChosen();
}

void CBatchSetMetadataMainDialog::OnResetButton()
{
    if (::MessageBoxW(m_hWnd, ToolText(kTextResetQuestion).c_str(), ToolText(kTextWarningCaption).c_str(),
                      MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    m_operation->ResetToDefaults();
    UpdateAllTabs(FALSE);
    RefreshPreview();
}

void CBatchSetMetadataMainDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kHelpContext); }

// ---- the progress page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchSetMetadataProgressDialog, CPropertyPage)
ON_MESSAGE(WM_USER + 1, OnStart)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchSetMetadataProgressDialog::CBatchSetMetadataProgressDialog(CBatchSetMetadata* operation)
    : CPropertyPage(kProgressTemplate, kTextCaption, kTextProgressTitle, kTextProgressSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

BOOL CBatchSetMetadataProgressDialog::OnSetActive()
{
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_DISABLEDFINISH);
    ::PostMessageW(m_hWnd, kRunStart, 0, 0);
    return CPropertyPage::OnSetActive();
}

void CBatchSetMetadataProgressDialog::OnCancel()
{
    m_cancel = 1;
    CPropertyPage::OnCancel();
}

void CBatchSetMetadataProgressDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kHelpContext); }

int CBatchSetMetadataProgressDialog::ProgressCallback(void* context, const CString& text, int step)
{
    auto* page = static_cast<CBatchSetMetadataProgressDialog*>(context);
    if (step)
        ::SendMessageW(Item(page->m_hWnd, kProgressBar), PBM_STEPIT, 0, 0);
    else
    {
        const std::u16string status = ToolText(kTextWorkingOn) + u" " + text.GetString();
        ::SetDlgItemTextW(page->m_hWnd, kStatusText, status.c_str());
    }
    Drain(page->m_hWnd, page->GetSheetWindow(), page->m_cancel);
    if (page->m_cancel)
    {
        page->m_cancel = 0;
        return 0;
    }
    return 1;
}

LRESULT CBatchSetMetadataProgressDialog::OnStart(WPARAM, LPARAM)
{
    HWND sheet = GetSheetWindow();
    HWND bar = Item(m_hWnd, kProgressBar);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, m_operation->GetFileCount());
    ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    auto* own = dynamic_cast<CBatchSetMetadataPropertySheet*>(CWnd::FromHandlePermanent(sheet));
    if (own)
        own->HideResetButton();
    const int result = m_operation->Process(m_hWnd, &ProgressCallback, this);
    if (!::IsWindow(sheet))
        return 0;
    switch (result)
    {
    case kProcessDone:
        if (m_operation->m_autoClose)
            ::EndDialog(sheet, ID_WIZFINISH);
        else
        {
            ::SendMessageW(sheet, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(ToolText(kTextFinishText).c_str()));
            ::SetDlgItemTextW(m_hWnd, kStatusText, ToolText(kTextDone).c_str());
            ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
            ::EnableWindow(Item(sheet, IDCANCEL), FALSE);
        }
        break;
    case kProcessReadOnlyDeclined:
        if (own)
            own->ShowResetButton();
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_BACK, 0);
        ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
        ShowWindow(SW_HIDE);
        break;
    case kProcessStopped:
    {
        auto& errors = m_operation->GetErrorList();
        errors.insert(errors.begin(), ToolText(kTextStopped));
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        ShowWindow(SW_HIDE);
        break;
    }
    default:
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        ShowWindow(SW_HIDE);
        break;
    }
    return 0;
}

// ---- the new-template dialog ----------------------------------------------------------------------

CBatchSetMetadataNewTemplateDialog::CBatchSetMetadataNewTemplateDialog(CBatchSetMetadata* operation, CWnd* parent)
    : CDialog(kNewTemplateDialog, parent), m_operation(operation)
{
}

void CBatchSetMetadataNewTemplateDialog::OnOK()
{
    m_name = CString(WindowText(Item(m_hWnd, kTemplateName)).c_str());
    if (m_name.IsEmpty())
    {
        ::MessageBoxW(m_hWnd, ToolText(kTextTemplateEmpty).c_str(), ToolText(kTextTemplateCaption).c_str(), MB_OK);
        return;
    }
    if (!m_operation->SaveTemplate(m_name, /*overwrite=*/false))
    {
        if (::MessageBoxW(m_hWnd, ToolText(kTextTemplateExists).c_str(), ToolText(kTextTemplateCaption).c_str(),
                          MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
        m_operation->SaveTemplate(m_name, /*overwrite=*/true);
    }
    EndDialog(IDOK);
}

// ---- the stored-text editor ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStoredTextEditorDialog, CDialog)
ON_CONTROL(EN_CHANGE, 4454, OnTextChanged)
ON_BN_CLICKED(4347, OnAdd)
ON_BN_CLICKED(4449, OnRemove)
END_MESSAGE_MAP()

CStoredTextEditorDialog::CStoredTextEditorDialog(CBatchSetMetadata::ITextList& list, CWnd* parent)
    : CDialog(kStoredTextTemplate, parent), m_list(list)
{
}

BOOL CStoredTextEditorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::vector<CString> texts;
    m_list.GetTexts(texts);
    HWND box = Item(m_hWnd, kStoredList);
    for (const CString& text : texts)
        ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(box, LB_SETCURSEL, 0, 0);
    FitExtent();
    UpdateButtons();
    return TRUE;
}

void CStoredTextEditorDialog::UpdateButtons()
{
    HWND box = Item(m_hWnd, kStoredList);
    const LRESULT count = ::SendMessageW(box, LB_GETCOUNT, 0, 0);
    ::EnableWindow(Item(m_hWnd, kStoredAdd),
                   !WindowText(Item(m_hWnd, kStoredEdit)).empty() && count < m_list.GetMaxCount());
    ::EnableWindow(Item(m_hWnd, kStoredRemove), count > 0);
}

void CStoredTextEditorDialog::FitExtent()
{
    HWND box = Item(m_hWnd, kStoredList);
    int widest = 0;
    const LRESULT count = ::SendMessageW(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        WCHAR text[1024] = {};
        ::SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        widest = std::max(widest, TextWidth(box, text));
    }
    ::SendMessageW(box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + TextWidth(box, u"x")), 0);
}

void CStoredTextEditorDialog::OnTextChanged() { UpdateButtons(); }

void CStoredTextEditorDialog::OnAdd()
{
    const CString text(WindowText(Item(m_hWnd, kStoredEdit)).c_str());
    HWND box = Item(m_hWnd, kStoredList);
    if (m_list.AddText(text))
    {
        const LRESULT at = ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        ::SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    ::SetDlgItemTextW(m_hWnd, kStoredEdit, u"");
    ::SetFocus(Item(m_hWnd, kStoredEdit));
    UpdateButtons();
    FitExtent();
}

void CStoredTextEditorDialog::OnRemove()
{
    HWND box = Item(m_hWnd, kStoredList);
    const LRESULT selected = ::SendMessageW(box, LB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    WCHAR text[1024] = {};
    ::SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    m_list.RemoveText(CString(text));
    ::SendMessageW(box, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    const LRESULT count = ::SendMessageW(box, LB_GETCOUNT, 0, 0);
    ::SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : count - 1), 0);
    UpdateButtons();
    FitExtent();
}

void OpenStoredTextEditor(CBatchSetMetadata::ITextList& list, CWnd* parent)
{
    CStoredTextEditorDialog dialog(list, parent);
    dialog.DoModal();
}
