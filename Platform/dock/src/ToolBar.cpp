#include "Platform/dock/ToolBar.h"
#include "Platform/dock/VisualManager.h"

#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <set>

namespace
{
// Every live kit tool bar's window, for IsToolBar (window ids grow, so the
// order is the order of creation).
std::set<HWND>& ToolBarWindows()
{
    static std::set<HWND> windows;
    return windows;
}

constexpr DWORD kControlStyle = CCS_NODIVIDER | CCS_NOPARENTALIGN | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS;
// The control bar styles that are the kit's own and not the control's.
constexpr DWORD kKitStyles = CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE;

// A copy of the button's own class (a derived button stays what it is).
std::unique_ptr<CBCGPToolbarButton> Copy(const CBCGPToolbarButton& button)
{
    std::unique_ptr<CBCGPToolbarButton> copy;
    if (CObject* made = button.GetRuntimeClass()->CreateObject())
        copy.reset(static_cast<CBCGPToolbarButton*>(made));
    else
        copy = std::make_unique<CBCGPToolbarButton>();
    copy->CopyFrom(button);
    return copy;
}
} // namespace

IMPLEMENT_SERIAL(CBCGPToolbarButton, CObject, 1)

namespace
{
constexpr WCHAR kButtonsValue[] = u"Buttons";

CString BarKey(LPCWSTR profile, UINT id)
{
    CString key;
    key.Format(u"%s\\BCGToolBar-%u", profile ? profile : u"", id);
    return key;
}
} // namespace

void CBCGPToolbarButton::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << static_cast<DWORD>(m_nID) << static_cast<LONG>(m_iImage) << static_cast<LONG>(m_iUserImage)
           << static_cast<BYTE>(m_bUserButton) << m_strText << static_cast<BYTE>(m_bText)
           << static_cast<BYTE>(m_bImage) << static_cast<BYTE>(m_bMenuOnly) << static_cast<BYTE>(m_separator);
        return;
    }
    DWORD id = 0;
    LONG image = -1, userImage = -1;
    BYTE userButton = 0, text = 0, showImage = 1, menuOnly = 0, separator = 0;
    ar >> id >> image >> userImage >> userButton >> m_strText >> text >> showImage >> menuOnly >> separator;
    m_nID = id;
    m_iImage = image;
    m_iUserImage = userImage;
    m_bUserButton = userButton;
    m_bText = text;
    m_bImage = showImage;
    m_bMenuOnly = menuOnly;
    m_separator = separator != 0;
}

void CBCGPToolbarButton::CopyFrom(const CBCGPToolbarButton& other)
{
    if (this == &other)
        return;
    if (m_hMenu)
        DestroyMenu(m_hMenu);
    m_nID = other.m_nID;
    m_iImage = other.m_iImage;
    m_iUserImage = other.m_iUserImage;
    m_bUserButton = other.m_bUserButton;
    m_strText = other.m_strText;
    m_bText = other.m_bText;
    m_bImage = other.m_bImage;
    m_bMenuOnly = other.m_bMenuOnly;
    m_separator = other.m_separator;
    m_hMenu = nullptr;
    if (other.m_hMenu)
    {
        // A menu button owns its menu: the copy gets its own.
        m_hMenu = CreatePopupMenu();
        const int count = GetMenuItemCount(other.m_hMenu);
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[256] = {};
            GetMenuStringW(other.m_hMenu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
            const UINT state = GetMenuState(other.m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
            if (GetSubMenu(other.m_hMenu, i))
                continue; // nested pop-ups of a tool bar menu are not copied
            if (state & MF_SEPARATOR)
                AppendMenuW(m_hMenu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(m_hMenu, MF_STRING, GetMenuItemID(other.m_hMenu, i), text);
        }
    }
}

CBCGPToolBar::CBCGPToolBar() = default;

CBCGPToolBar::~CBCGPToolBar()
{
    ToolBarWindows().erase(m_hWnd);
    CBCGPVisualManager::RemoveKitWindow(m_hWnd);
    for (auto* list : {&m_buttons, &m_defaults})
        for (auto& button : *list)
            if (button->m_hMenu)
                DestroyMenu(button->m_hMenu);
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CBCGPToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    const RECT none{0, 0, 0, 0};
    if (!CToolBarCtrl::Create((style & ~kKitStyles) | kControlStyle, none, parent, id))
        return FALSE;
    SetButtonStructSize(sizeof(TBBUTTON));
    // A button's text shows (and takes room) only where the button says so.
    SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    m_barStyle = style & kKitStyles;
    ToolBarWindows().insert(m_hWnd);
    CBCGPVisualManager::AddKitWindow(m_hWnd);
    return TRUE;
}

BOOL CBCGPToolBar::IsToolBar(HWND hwnd)
{
    return hwnd && ToolBarWindows().count(hwnd) ? TRUE : FALSE;
}

std::vector<CBCGPToolBar*> CBCGPToolBar::GetFrameToolBars(HWND frame)
{
    std::vector<CBCGPToolBar*> bars;
    for (HWND window : ToolBarWindows())
        if (GetAncestor(window, GA_ROOT) == frame)
            if (auto* bar = dynamic_cast<CBCGPToolBar*>(CWnd::FromHandlePermanent(window)))
                bars.push_back(bar);
    return bars;
}

int CBCGPToolBar::InsertButton(const CBCGPToolbarButton& button, int index)
{
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_buttons.insert(m_buttons.begin() + index, Copy(button));
    AdjustLayout();
    return index;
}

int CBCGPToolBar::InsertSeparator(int index)
{
    CBCGPToolbarButton separator;
    separator.m_separator = true;
    return InsertButton(separator, index);
}

BOOL CBCGPToolBar::RemoveButton(int index)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    if (m_buttons[static_cast<size_t>(index)]->m_hMenu)
        DestroyMenu(m_buttons[static_cast<size_t>(index)]->m_hMenu);
    m_buttons.erase(m_buttons.begin() + index);
    AdjustLayout();
    return TRUE;
}

void CBCGPToolBar::RemoveAllButtons()
{
    for (auto& button : m_buttons)
        if (button->m_hMenu)
            DestroyMenu(button->m_hMenu);
    m_buttons.clear();
    AdjustLayout();
}

BOOL CBCGPToolBar::LoadToolBar(UINT resourceId, UINT bitmapId)
{
    constexpr COLORREF kTransparent = RGB(255, 0, 255);
    constexpr int kGrowth = 4;
    HINSTANCE module = AfxGetResourceHandle();
    win::ToolbarTemplate resource;
    if (!win::LoadToolbarTemplate(module, MAKEINTRESOURCEW(resourceId), resource))
        return FALSE;
    HBITMAP strip = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId ? bitmapId : resourceId));
    if (!strip)
        return FALSE;
    HIMAGELIST images =
        ImageList_Create(resource.buttonWidth, resource.buttonHeight, ILC_COLOR24 | ILC_MASK, 0, kGrowth);
    ImageList_AddMasked(images, strip, kTransparent);
    DeleteObject(strip);
    if (m_hWnd)
    {
        SetBitmapSize(CSize(resource.buttonWidth, resource.buttonHeight));
        SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    }
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = images;
    for (auto& button : m_buttons)
        if (button->m_hMenu)
            DestroyMenu(button->m_hMenu);
    m_buttons.clear();
    int image = 0;
    for (const UINT command : resource.commands)
    {
        if (command == 0)
        {
            auto separator = std::make_unique<CBCGPToolbarButton>();
            separator->m_separator = true;
            m_buttons.push_back(std::move(separator));
        }
        else
            m_buttons.push_back(std::make_unique<CBCGPToolbarButton>(command, image++));
    }
    AdjustLayout();
    return TRUE;
}

CBCGPToolbarButton* CBCGPToolBar::GetButton(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_buttons[static_cast<size_t>(index)].get();
}

int CBCGPToolBar::CommandToIndex(UINT command) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (!m_buttons[static_cast<size_t>(i)]->IsSeparator() && m_buttons[static_cast<size_t>(i)]->m_nID == command)
            return i;
    return -1;
}

BOOL CBCGPToolBar::SaveState(LPCWSTR profile, UINT id)
{
    if (id == static_cast<UINT>(-1))
        id = m_hWnd ? static_cast<UINT>(GetDlgCtrlID()) : 0;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(m_buttons.size());
        for (const auto& button : m_buttons)
            ar.WriteObject(button.get());
        ar.Close();
    }
    const DWORD size = static_cast<DWORD>(file.GetLength());
    BYTE* data = file.Detach();
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, BarKey(profile, id).GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
    {
        status = RegSetValueExW(key, kButtonsValue, 0, REG_BINARY, data, size);
        RegCloseKey(key);
    }
    free(data);
    return status == ERROR_SUCCESS;
}

BOOL CBCGPToolBar::LoadState(LPCWSTR profile, UINT id)
{
    if (id == static_cast<UINT>(-1))
        id = m_hWnd ? static_cast<UINT>(GetDlgCtrlID()) : 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, BarKey(profile, id).GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(key, kButtonsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY)
    {
        data.resize(size);
        if (RegQueryValueExW(key, kButtonsValue, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            data.clear();
    }
    RegCloseKey(key);
    if (data.empty())
        return FALSE;
    // Read all first: a damaged state changes nothing.
    std::vector<std::unique_ptr<CBCGPToolbarButton>> loaded;
    try
    {
        CMemFile file(data.data(), static_cast<UINT>(data.size()));
        CArchive ar(&file, CArchive::load);
        DWORD count = 0;
        ar >> count;
        for (DWORD i = 0; i < count; ++i)
        {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CBCGPToolbarButton));
            if (!object)
                return FALSE;
            loaded.emplace_back(static_cast<CBCGPToolbarButton*>(object));
        }
    }
    catch (CException* error)
    {
        error->Delete();
        return FALSE;
    }
    for (auto& button : m_buttons)
        if (button->m_hMenu)
            DestroyMenu(button->m_hMenu);
    m_buttons = std::move(loaded);
    AdjustLayout();
    return TRUE;
}

void CBCGPToolBar::SetDefaultButtons()
{
    for (auto& button : m_defaults)
        if (button->m_hMenu)
            DestroyMenu(button->m_hMenu);
    m_defaults.clear();
    for (const auto& button : m_buttons)
        m_defaults.push_back(Copy(*button));
}

void CBCGPToolBar::RestoreOriginalState()
{
    for (auto& button : m_buttons)
        if (button->m_hMenu)
            DestroyMenu(button->m_hMenu);
    m_buttons.clear();
    for (const auto& button : m_defaults)
        m_buttons.push_back(Copy(*button));
    m_changed = FALSE;
    OnReset();
    AdjustLayout();
}

void CBCGPToolBar::AdjustLayout()
{
    if (!m_hWnd)
        return;
    while (GetButtonCount() > 0)
        DeleteButton(0);
    std::vector<TBBUTTON> table;
    table.reserve(m_buttons.size());
    for (const auto& button : m_buttons)
    {
        TBBUTTON b{};
        button->OnCalculateSize();
        if (button->IsSeparator())
        {
            b.fsStyle = BTNS_SEP;
            table.push_back(b);
            continue;
        }
        const int image = button->m_bUserButton ? button->m_iUserImage : button->m_iImage;
        b.iBitmap = button->m_bImage && image >= 0 ? image : I_IMAGENONE;
        // A menu-only button has no command of its own (-1 in the kit).
        b.idCommand = button->m_bMenuOnly ? -1 : static_cast<int>(button->m_nID);
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
        if (button->m_bText || b.iBitmap == I_IMAGENONE)
            b.fsStyle |= BTNS_SHOWTEXT;
        if (button->m_hMenu)
            b.fsStyle |= button->m_bMenuOnly ? BTNS_WHOLEDROPDOWN : BTNS_DROPDOWN;
        b.iString = reinterpret_cast<INT_PTR>(button->m_strText.GetString());
        table.push_back(b);
    }
    if (!table.empty())
        AddButtons(static_cast<int>(table.size()), table.data());
    SendMessage(TB_AUTOSIZE);
    Invalidate();
}

namespace
{
// The state a command-update handler gives one button, and whether it set
// a check at all (a handler that only enables leaves the check alone).
class CButtonCmdUI : public CCmdUI
{
public:
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        checkChanged = true;
    }
    void SetRadio(BOOL on) override
    {
        CCmdUI::SetRadio(on);
        checkChanged = true;
    }
    bool checkChanged = false;
};
} // namespace

void CBCGPToolBar::UpdateButtons(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target || !m_hWnd)
        return;
    const int count = std::min(GetButtonCount(), GetCount());
    for (int i = 0; i < count; ++i)
    {
        const CBCGPToolbarButton* button = m_buttons[static_cast<size_t>(i)].get();
        if (button->IsSeparator() || button->m_bMenuOnly || button->m_nID == 0)
            continue;
        const UINT id = button->m_nID;
        CButtonCmdUI state;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        target->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnableChanged && disableIfNoHandler)
            state.Enable(CCmdTarget::FindMessageEntry(target->GetMessageMap(), WM_COMMAND, CN_COMMAND, id) != nullptr);
        const int command = static_cast<int>(id);
        if (state.m_bEnableChanged && bool(IsButtonEnabled(command)) != bool(state.m_bEnabled))
            EnableButton(command, state.m_bEnabled);
        if (state.checkChanged && bool(IsButtonChecked(command)) != (state.m_nCheck != 0))
            CheckButton(command, state.m_nCheck != 0);
    }
}

namespace
{
// The tip part of a command's string ("prompt\ntip\n..."), or the whole
// string when it has no prompt part.
std::u16string TipOfCommand(UINT command)
{
    const WCHAR* text = nullptr;
    const int length = ::LoadStringW(AfxGetResourceHandle(), command, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return {};
    const std::u16string whole(text, static_cast<std::size_t>(length));
    const std::size_t first = whole.find(u'\n');
    if (first == std::u16string::npos)
        return whole;
    const std::size_t second = whole.find(u'\n', first + 1);
    return whole.substr(first + 1, second == std::u16string::npos ? std::u16string::npos : second - first - 1);
}
} // namespace

// A button's tip: the bar's owner answers first; without an answer, the tip
// part of the command's string, else the button's own text.
LRESULT CBCGPToolBar::OnTipText(NMTTDISPINFOW* info)
{
    if (HWND owner = ::GetParent(m_hWnd))
        ::SendMessageW(owner, WM_NOTIFY, info->hdr.idFrom, reinterpret_cast<LPARAM>(info));
    const LPWSTR given = info->lpszText;
    if ((given && given != LPSTR_TEXTCALLBACKW && (IS_INTRESOURCE(given) || given[0])) || info->szText[0])
        return 0;
    const UINT command = static_cast<UINT>(info->hdr.idFrom);
    m_tipText = TipOfCommand(command);
    if (m_tipText.empty())
        for (const auto& button : m_buttons)
            if (button->m_nID == command)
                m_tipText = button->m_strText.GetString();
    info->lpszText = m_tipText.data();
    return 0;
}

LRESULT CBCGPToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NOTIFY:
        if (auto* hdr = reinterpret_cast<NMHDR*>(lParam); hdr && hdr->code == TTN_GETDISPINFOW)
            return OnTipText(reinterpret_cast<NMTTDISPINFOW*>(lParam));
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DESTROY:
        CBCGPVisualManager::RemoveKitWindow(m_hWnd);
        break;
    case WM_CONTEXTMENU:
        // The bar's owner shows its bars' menu.
        if (HWND parent = ::GetParent(m_hWnd))
        {
            static const UINT menuMessage = RegisterWindowMessageW(BCGM_TOOLBARMENU_NAME);
            ::SendMessageW(parent, menuMessage, reinterpret_cast<WPARAM>(m_hWnd), lParam);
        }
        return 0;
    default:
        break;
    }
    return CToolBarCtrl::WindowProc(message, wParam, lParam);
}

void CBCGPToolBar::Paint()
{
    CPaintDC dc(this);
    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    manager->OnFillBarBackground(&dc, this, client, client);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    const int hot = static_cast<int>(SendMessage(TB_GETHOTITEM));
    const int count = std::min(GetButtonCount(), GetCount());
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON control{};
        RECT rect{};
        if (!CToolBarCtrl::GetButton(i, &control) || (control.fsState & TBSTATE_HIDDEN) || !GetItemRect(i, &rect))
            continue;
        CBCGPToolbarButton* button = m_buttons[static_cast<size_t>(i)].get();
        if (control.fsStyle & BTNS_SEP)
        {
            manager->OnDrawSeparator(&dc, this, rect, TRUE);
            continue;
        }
        button->m_nStyle = ((control.fsState & TBSTATE_CHECKED) ? TBBS_CHECKED : 0) |
                           ((control.fsState & TBSTATE_PRESSED) ? TBBS_PRESSED : 0) |
                           ((control.fsState & TBSTATE_ENABLED) ? 0 : TBBS_DISABLED);
        BCGBUTTON_STATE state = ButtonsIsRegular;
        if (control.fsState & TBSTATE_PRESSED)
            state = ButtonsIsPressed;
        else if (i == hot && (control.fsState & TBSTATE_ENABLED))
            state = ButtonsIsHighlighted;
        else if (control.fsState & TBSTATE_CHECKED)
            state = ButtonsIsChecked;
        DrawButton(&dc, button, rect, state);
    }
    ::SelectObject(dc.m_hDC, oldFont);
}

void CBCGPToolBar::DrawButton(CDC* dc, CBCGPToolbarButton* button, const RECT& rect, BCGBUTTON_STATE state)
{
    button->OnDraw(dc, rect, reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST)), state);
}

void CBCGPToolbarButton::OnDraw(CDC* dc, const RECT& rect, HIMAGELIST images, BCGBUTTON_STATE state)
{
    constexpr int kImageLeft = 4; // from the button's left edge to its image
    constexpr int kImageTop = 3;
    constexpr int kTextGap = 3;   // between the image and the text
    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    manager->OnFillButtonInterior(dc, this, rect, state);
    manager->OnDrawButtonBorder(dc, this, rect, state);
    const int shift = state == ButtonsIsPressed ? 1 : 0;
    const bool enabled = !(m_nStyle & TBBS_DISABLED);
    const int image = m_bUserButton ? m_iUserImage : m_iImage;
    int textLeft = rect.left + 2;
    if (images && m_bImage && image >= 0)
    {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        ImageList_Draw(images, image, dc->m_hDC, rect.left + kImageLeft + shift, rect.top + kImageTop + shift,
                       enabled ? ILD_NORMAL : ILD_BLEND50);
        textLeft = rect.left + kImageLeft + cx + kTextGap;
    }
    const bool showText = m_bText || !m_bImage || image < 0 || !images;
    if (!showText || m_strText.IsEmpty())
        return;
    RECT text{textLeft + shift, rect.top + shift, rect.right - 2 + shift, rect.bottom + shift};
    const bool centred = textLeft == rect.left + 2;
    dc->SetTextColor(manager->GetToolbarButtonTextColor(this, state));
    dc->DrawText(m_strText, &text, (centred ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
}

BOOL CBCGPToolBar::IsCustomizeMode() { return CBCGPVisualManager::IsCustomizeMode(); }
