// The icon and font combo boxes.

#include "Common/ui/IconCombos.h"
#include "Common/ui/ControlsResources.h"

#include "Common/ui/AlphaBitmap.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <cstring>

namespace
{
constexpr UINT kTrueTypeMarkBitmap = 7012;
constexpr int kMarkWidth = 15;
constexpr int kFontEntryHeight = 20;
constexpr int kFontSampleHeight = 16;
constexpr int kFontTextLeft = 20;
} // namespace

// ---- icon combo boxes ---------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSmallIconComboBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

void CSmallIconComboBox::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    if (m_hWnd && ::IsWindow(m_hWnd) && ::GetParent(m_hWnd))
        SetItemHeight(-1, static_cast<UINT>(EntryHeight()));
}

int CSmallIconComboBox::OnCreate(LPCREATESTRUCTW cs)
{
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    SetItemHeight(-1, static_cast<UINT>(EntryHeight()));
    return 0;
}

int CSmallIconComboBox::Place(int index, UINT iconId)
{
    HICON icon = LoadSizedIcon(AfxGetResourceHandle(), iconId, m_iconSize, m_iconSize);
    if (!icon)
        return -1;
    const int at = index < 0 ? AddString(u"") : InsertString(index, u"");
    if (at < 0)
    {
        DestroyIcon(icon);
        return -1;
    }
    SetItemDataPtr(at, new Entry{icon, iconId});
    return at;
}

int CSmallIconComboBox::AddIcon(UINT iconId) { return Place(-1, iconId); }
int CSmallIconComboBox::InsertIcon(int index, UINT iconId) { return Place(index, iconId); }
void CSmallIconComboBox::DeleteEntry(int index) { DeleteString(static_cast<UINT>(index)); }

UINT CSmallIconComboBox::GetSelectedIconId() const
{
    const int selected = GetCurSel();
    if (selected < 0)
        return 0;
    auto* entry = static_cast<Entry*>(GetItemDataPtr(selected));
    return entry && entry != reinterpret_cast<Entry*>(-1) ? entry->iconId : 0;
}

int CSmallIconComboBox::SelectIconId(UINT iconId)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        auto* entry = static_cast<Entry*>(GetItemDataPtr(i));
        if (entry && entry->iconId == iconId)
            return SetCurSel(i);
    }
    return -1;
}

void CSmallIconComboBox::ExchangeIconId(CDataExchange* pDX, int, UINT& iconId)
{
    if (pDX->m_bSaveAndValidate)
        iconId = GetSelectedIconId();
    else
        SelectIconId(iconId);
}

void CSmallIconComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = static_cast<UINT>(EntryHeight()); }

void CSmallIconComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    else if (!selected && (dis->itemAction & (ODA_SELECT | ODA_DRAWENTIRE)))
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (dis->itemID == static_cast<UINT>(-1))
        return;
    auto* entry = reinterpret_cast<Entry*>(dis->itemData);
    if (entry && entry != reinterpret_cast<Entry*>(-1))
        DrawIconEx(dis->hDC, dis->rcItem.left + 1, dis->rcItem.top + 1, entry->icon, m_iconSize, m_iconSize, 0,
                   nullptr, DI_NORMAL);
}

void CSmallIconComboBox::DeleteItem(LPDELETEITEMSTRUCT del)
{
    auto* entry = reinterpret_cast<Entry*>(del->itemData);
    if (!entry || entry == reinterpret_cast<Entry*>(-1))
        return;
    DestroyIcon(entry->icon);
    delete entry;
}

// ---- font combo box ----------------------------------------------------------------------------------------
CFontComboBox::~CFontComboBox()
{
    if (m_images)
        ImageList_Destroy(m_images);
}

void CFontComboBox::FillFontList()
{
    SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    if (!m_images)
    {
        m_images = ImageList_Create(kMarkWidth, kMarkWidth, ILC_COLOR32 | ILC_MASK, 1, 1);
        if (HBITMAP mark = LoadBitmapW(ControlsResources(), MAKEINTRESOURCEW(kTrueTypeMarkBitmap)))
        {
            ImageList_AddMasked(m_images, mark, RGB(255, 255, 255));
            DeleteObject(mark);
        }
    }
    CClientDC dc(this);
    LOGFONTW filter{};
    filter.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc.m_hDC, &filter,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
            auto* combo = reinterpret_cast<CFontComboBox*>(p);
            const int index = combo->AddString(lf->lfFaceName);
            if (index >= 0)
                combo->SetItemData(index, type);
            return 1;
        },
        reinterpret_cast<LPARAM>(this), 0);
}

void CFontComboBox::SelectFont(LPCWSTR name)
{
    const int index = FindString(-1, name);
    if (index >= 0)
        SetCurSel(index);
}

CString CFontComboBox::GetSelectedText() const
{
    CString text;
    const int selected = GetCurSel();
    if (selected >= 0)
        GetLBText(selected, text);
    return text;
}

void CFontComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (m_itemHeight < 0)
    {
        // The selection field: the default GUI font's height and internal leading.
        HDC screen = ::GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW tm{};
        GetTextMetricsW(screen, &tm);
        SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
        m_itemHeight = tm.tmHeight + tm.tmInternalLeading;
        mis->itemHeight = static_cast<UINT>(m_itemHeight);
        return;
    }
    m_itemHeight = kFontEntryHeight;
    mis->itemHeight = kFontEntryHeight;
}

void CFontComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    const int saved = SaveDC(dc);
    RECT r = dis->rcItem;
    if (dis->itemState & ODS_SELECTED)
    {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
    {
        HBRUSH bk = CreateSolidBrush(GetBkColor(dc));
        FillRect(dc, &r, bk);
        DeleteObject(bk);
    }
    SetBkMode(dc, TRANSPARENT);
    if (dis->itemID != static_cast<UINT>(-1))
    {
        if ((dis->itemData & TRUETYPE_FONTTYPE) && m_images)
            ImageList_Draw(m_images, 0, dc, r.left + 5, r.top + 4, ILD_TRANSPARENT);
        CString face;
        GetLBText(static_cast<int>(dis->itemID), face);
        LOGFONTW lf{};
        lf.lfHeight = kFontSampleHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = ANTIALIASED_QUALITY;
        std::memcpy(lf.lfFaceName, face.GetString(),
                    static_cast<std::size_t>(std::min(face.GetLength(), LF_FACESIZE - 1)) * sizeof(WCHAR));
        HFONT font = CreateFontIndirectW(&lf);
        SelectObject(dc, font);
        RECT text{r.left + kFontTextLeft, r.top, r.right, r.bottom};
        DrawTextW(dc, face.GetString(), face.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        RestoreDC(dc, saved);
        DeleteObject(font);
        return;
    }
    RestoreDC(dc, saved);
}
