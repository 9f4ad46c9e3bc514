// The filter page base: the parameter XML, the keys every page shares, the
// tool hand-over, the render key and the preset strip's forwarders.
#include "Products/Lumio/edit/panels/FilterPage.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include "Common/imaging/develop/ParameterDocument.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/windows/Window.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CTabFilterPage, CObject)

BEGIN_MESSAGE_MAP(CTabFilterPage, CDialog)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace
{
// Bit 30 of a key message's lParam: the key was down before (auto-repeat).
constexpr LPARAM kKeyRepeatBit = LPARAM(1) << 30;
// The keyboard messages the accelerators see.
constexpr UINT kFirstKeyMessage = 0x100, kLastKeyMessage = 0x109;
} // namespace

CTabFilterPage::CTabFilterPage(UINT id, CWnd* parent) : CDialog(id, parent), templateId(id) {}

CTabFilterPage::~CTabFilterPage()
{
    if (accelerators)
        DestroyAcceleratorTable(accelerators);
    if (host)
        DeactivateTool();
    pageImage = CDIBPtr();
    if (m_hWnd)
        DestroyWindow();
}

// ---- the page's operations ------------------------------------------------------------------------

BOOL CTabFilterPage::CreatePage(CWnd* parent) { return templateId ? Create(templateId, parent) : FALSE; }

BOOL CTabFilterPage::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    (void)info;
    return TRUE;
}

BOOL CTabFilterPage::RenderFilteredImage(const CDIBPtr&, CDIBPtr* destination, const RECT&, int, int,
                                         IP_ProgressCallback, void*, const RenderOptions&)
{
    if (destination)
        *destination = CDIBPtr();
    return FALSE;
}

int CTabFilterPage::GetFilterName(WCHAR* buffer, int)
{
    buffer[0] = 0;
    return 0;
}

void CTabFilterPage::GetPresetKeyName(WCHAR* buffer) { GetFilterName(buffer, 0); }

void CTabFilterPage::SetParameters(const CPreset*, int) {}

BOOL CTabFilterPage::GetParameters(CPreset* entry, int variant)
{
    std::u16string xml;
    if (variant != 0)
        GetXMLParameterStringFor(xml, variant);
    else
        GetXMLParameterString(xml);
    if (entry)
        entry->SetParameters(CWideString(xml.c_str(), int(xml.size())));
    return TRUE;
}

BOOL CTabFilterPage::GetDefaultPresets(IDefaultConfigListSet*) { return FALSE; }

void CTabFilterPage::GetXMLParameterString(std::u16string& out) { out.clear(); }

void CTabFilterPage::GetXMLParameterStringFor(std::u16string& out, int) { GetXMLParameterString(out); }

void CTabFilterPage::ActivateTool() {}

void CTabFilterPage::DeactivateTool()
{
    if (!host)
        return;
    if (CEditViewTool* tool = host->GetTool())
    {
        tool->Detach(this);
        host->DestroyTool();
    }
    host->DestroyFilterGrid();
}

BOOL CTabFilterPage::CanApply(int) { return TRUE; }

void CTabFilterPage::ValidatePresetSelection()
{
    if (HasPresetControls())
        presetStrip.ValidateSelection();
}

void CTabFilterPage::FreeSelectionContext(CSelectionMask* context)
{
    if (!context)
        return;
    context->Free();
    delete context;
}

// ---- helpers of the group dialog and the pages ----------------------------------------------------

void CTabFilterPage::InitAccelerators(UINT resourceId)
{
    if (accelerators || resourceId == 0)
        return;
    accelerators = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
}

void CTabFilterPage::RememberRenderKey(int scaleNum, int scaleDen, const RECT& region, int pixelFormat)
{
    renderKey = RenderKeyRecord{region, scaleNum, scaleDen, pixelFormat};
}

BOOL CTabFilterPage::IsSameRenderKey(int scaleNum, int scaleDen, const RECT& region, int pixelFormat) const
{
    const RECT& r = renderKey.region;
    return r.left == region.left && r.top == region.top && r.right == region.right && r.bottom == region.bottom &&
           renderKey.scaleNum == scaleNum && renderKey.scaleDen == scaleDen && renderKey.pixelFormat == pixelFormat;
}

BOOL CTabFilterPage::LoadPresets(const WCHAR* keyName)
{
    return HasPresetControls() ? presetStrip.LoadPresets(keyName) : FALSE;
}

BOOL CTabFilterPage::SavePresets() { return HasPresetControls() ? presetStrip.SavePresets() : FALSE; }

BOOL CTabFilterPage::LoadDefaultPresets() { return HasPresetControls() ? presetStrip.LoadDefaultPresets() : FALSE; }

void CTabFilterPage::StoreLastUsedPreset()
{
    if (HasPresetControls())
        presetStrip.StoreLastUsedPreset();
}

void CTabFilterPage::SelectLastUsedPreset()
{
    if (HasPresetControls())
        presetStrip.SelectLastUsedPreset();
}

CEditMgr* CTabFilterPage::GetEngine() const { return dynamic_cast<CEditMgr*>(host); }

bool CTabFilterPage::ParseEntry(const CPreset* entry, CEITCCXMLParser& doc)
{
    const WCHAR* text = entry ? entry->GetParameters().GetText() : nullptr;
    return text && doc.Parse(text) && doc.GetParameters() != nullptr;
}

void CTabFilterPage::UpdatePreview(BOOL force)
{
    if (host)
        host->RefreshPreview(force);
}

int CTabFilterPage::LoadName(UINT textId, WCHAR* buffer)
{
    buffer[0] = 0;
    const int n = LoadStringW(AfxGetResourceHandle(), textId, buffer, kFilterNameLength);
    return n > 0 ? n : 0;
}

void CTabFilterPage::SetTitle(FilterInfo* info, UINT textId)
{
    WCHAR name[kFilterNameLength];
    LoadName(textId, name);
    wcsncpy_s(info->title, kFilterTitleLength, name, _TRUNCATE);
}

bool CTabFilterPage::FocusIsEdit(int length, bool anyCase)
{
    const HWND focus = ::GetFocus();
    if (!focus)
        return false;
    WCHAR name[101] = {};
    GetClassNameW(focus, name, length + 1);
    return anyCase ? _wcsicmp(name, u"Edit") == 0 : wcscmp(name, u"Edit") == 0;
}

// ---- keys -----------------------------------------------------------------------------------------

bool CTabFilterPage::HandleKeyDown(const MSG& msg)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const UINT key = UINT(msg.wParam);
    // Letters and spaces typed into an edit (a text page's text) are the edit's.
    const bool typing = FocusIsEdit(20, false);
    if (!ctrl && !shift && !typing)
    {
        if (key == 'Z' && host)
        {
            host->ShowViewTab(FALSE); // the unfiltered picture while Z is held
            return true;
        }
        if (key == 'E' && SupportsOverlayKey())
        {
            if (!(msg.lParam & kKeyRepeatBit) && host)
            {
                host->SetRenderOption(1);
                host->RefreshPreview(TRUE);
            }
            return true;
        }
        if (key == VK_SPACE && host && GetEngine() && GetEngine()->GetViewHost())
        {
            IViewHost* viewer = GetEngine()->GetViewHost();
            if (!viewer->IsSpacePanMode())
            {
                CEditDIBView* view = GetEngine()->GetEditView();
                RECT client{};
                POINT at = msg.pt;
                if (view && view->m_hWnd)
                {
                    ::GetClientRect(view->m_hWnd, &client);
                    ::ScreenToClient(view->m_hWnd, &at);
                    if (PtInRect(&client, at))
                        viewer->SetSpacePanMode(TRUE);
                }
            }
            return true;
        }
    }
    if (!host)
        return false;
    if (!ctrl || shift)
    {
        if (FocusIsEdit(20, false))
            return false;
        switch (key)
        {
        case VK_MULTIPLY: host->RequestNotify6(); return true;
        case VK_ADD:
        case VK_OEM_PLUS: host->RequestNotify4(); return true;
        case VK_SUBTRACT:
        case VK_OEM_MINUS: host->RequestNotify5(); return true;
        case VK_DIVIDE: host->RequestNotify7(); return true;
        default: return false;
        }
    }
    if (key == 'Y' || key == 'Z')
    {
        if (CEditMgr* engine = GetEngine())
            panelcolors::UndoOrRedo(*engine, key == 'Z');
        return true;
    }
    return false;
}

bool CTabFilterPage::HandleKeyUp(const MSG& msg)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    if (ctrl || shift || !host || FocusIsEdit(20, false))
        return false;
    switch (UINT(msg.wParam))
    {
    case VK_F11:
    case 'Z': host->ShowViewTab(TRUE); return true;
    case 'E':
    case VK_NUMPAD5:
        host->SetRenderOption(0);
        host->RefreshPreview(TRUE);
        return true;
    case VK_SPACE:
        if (GetEngine() && GetEngine()->GetViewHost())
        {
            GetEngine()->GetViewHost()->SetSpacePanMode(FALSE);
            return true;
        }
        return false;
    default: return false;
    }
}

bool CTabFilterPage::TranslateAccelerators(MSG* pMsg)
{
    if (!accelerators || !host || !::GetFocus() || FocusIsEdit(100, true))
        return false;
    HWND target = nullptr;
    if (host->GetMode() == 1)
        target = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr;
    else if (CEditMgr* engine = GetEngine(); engine && engine->GetTimerWindow())
        target = ::GetParent(engine->GetTimerWindow());
    return TranslateAcceleratorW(target, accelerators, pMsg) != 0;
}

BOOL CTabFilterPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && HandleKeyDown(*pMsg))
        return TRUE;
    if (pMsg->message == WM_KEYUP && HandleKeyUp(*pMsg))
        return TRUE;
    if (pMsg->message >= kFirstKeyMessage && pMsg->message <= kLastKeyMessage && TranslateAccelerators(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- the window -----------------------------------------------------------------------------------

BOOL CTabFilterPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (schemeColors)
        UxTheme_SetWindowTheme(m_hWnd, u"", u"");
    if (HasPresetControls())
    {
        presetStrip.SetSchemeColors(UsesSchemeColors());
        if (presetStrip.Create(kPresetStripTemplate, this))
        {
            ::SetWindowPos(presetStrip.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            presetStrip.SetPage(this);
            if (schemeColors)
                UxTheme_SetWindowTheme(presetStrip.m_hWnd, u"", u"");
            else
                UxTheme_EnableThemeDialogTexture(presetStrip.m_hWnd, ETDT_ENABLETAB);
        }
    }
    return TRUE;
}

void CTabFilterPage::OnDestroy()
{
    presetStrip.ClearPresets();
    DeactivateTool();
    CDialog::OnDestroy();
}

HBRUSH CTabFilterPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (!schemeColors)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(panelcolors::PageColor());
    pDC->SetTextColor(panelcolors::TextColor());
    return panelcolors::PageBrush();
}
