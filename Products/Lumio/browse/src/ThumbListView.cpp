#include "Products/Lumio/browse/ThumbListView.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/Image.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>

#include "PaintSupport.h"

namespace
{
using browse_paint::Fill;
using browse_paint::Frame;
using browse_paint::Height;
using browse_paint::Width;

// The picture fitted into the area, never enlarged, centred.
RECT FitPicture(const RECT& area, int width, int height)
{
    int w = width, h = height;
    if (w > Width(area) || h > Height(area))
    {
        if (static_cast<long long>(w) * Height(area) > static_cast<long long>(h) * Width(area))
        {
            h = std::max(1, static_cast<int>(static_cast<long long>(h) * Width(area) / w));
            w = Width(area);
        }
        else
        {
            w = std::max(1, static_cast<int>(static_cast<long long>(w) * Height(area) / h));
            h = Height(area);
        }
    }
    const int x = area.left + (Width(area) - w) / 2, y = area.top + (Height(area) - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// The part of a path after its last separator.
std::u16string FilePart(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string ItemText(const CListCtrl& list, int item)
{
    const CString text = list.GetItemText(item, 0);
    return text.GetString();
}
} // namespace

CThumbListView::CThumbListView()
{
    colors = Colors{GetSysColor(COLOR_WINDOW),    GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                    GetSysColor(COLOR_WINDOW),    GetSysColor(COLOR_HIGHLIGHT),  GetSysColor(COLOR_BTNFACE),
                    GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)};
    ReadTextMetrics();
}

CThumbListView::~CThumbListView()
{
    for (auto& [id, icon] : markers)
        if (icon)
            DestroyIcon(icon);
}

BOOL CThumbListView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CListCtrl::Create(style, rect, parent, id))
        return FALSE;
    ReadTextMetrics();
    SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colors.background));
    viewType = -1;
    SetViewType(static_cast<int>(style & LVS_TYPEMASK) == LVS_REPORT ? kViewReport : kViewIcons);
    return TRUE;
}

void CThumbListView::ReadTextMetrics()
{
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = m_hWnd ? reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0)
        textHeight = tm.tmHeight;
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

HICON CThumbListView::MarkerIcon(UINT id)
{
    auto found = markers.find(id);
    if (found != markers.end())
        return found->second;
    // A copy of our own, destroyed with the view.
    HICON loaded = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    HICON icon = loaded ? CopyIcon(loaded) : nullptr;
    markers[id] = icon;
    return icon;
}

UINT CThumbListView::GetDragImageMessage()
{
    static const UINT message = RegisterWindowMessageW(kDragImageMessageName);
    return message;
}

void CThumbListView::SetViewType(int type)
{
    viewType = type;
    if (!m_hWnd)
        return;
    static constexpr DWORD kStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    if (type == kViewThumbnails)
    {
        ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        if (!thumbnails.GetSafeHandle())
            RebuildImageList();
        SetImageList(&thumbnails, LVSIL_NORMAL);
        SetImageList(&thumbnails, LVSIL_SMALL);
        MeasureLabelHeight();
    }
    else if (type >= kViewIcons && type <= kViewReport)
    {
        ModifyStyle(LVS_TYPEMASK, kStyles[type]);
        SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(systemLarge));
        SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(systemSmall));
    }
    UpdateSpacing();
    OnSize();
}

BOOL CThumbListView::GetItemInfo(ThumbItemInfo* info)
{
    if (info)
        info->mask = 0;
    return FALSE;
}

void CThumbListView::SetDisplayOptions(const ThumbDisplayOptions* options)
{
    if (options)
        display = *options;
}

void CThumbListView::RebuildImageList()
{
    int lines = 0;
    for (int shown : {display.showFileSize, display.showDimensions, display.showText2, display.showText1})
        lines += shown ? 1 : 0;
    thumbnails.DeleteImageList();
    thumbnails.Create(thumbWidth + 2 * border, thumbHeight + 2 * border + lines * textHeight, ILC_COLOR24,
                      /*nInitial=*/4, /*nGrow=*/4);
    ++imageListBuilds;
}

BOOL CThumbListView::SetThumbnailSize(int width, int height, int borderWidth, BOOL force)
{
    const BOOL changed = width != thumbWidth || height != thumbHeight || borderWidth != border;
    if (!changed && !force)
        return FALSE;
    thumbWidth = width;
    thumbHeight = height;
    border = borderWidth;
    RebuildImageList();
    if (m_hWnd && viewType == kViewThumbnails)
    {
        SetImageList(&thumbnails, LVSIL_NORMAL);
        SetImageList(&thumbnails, LVSIL_SMALL);
        MeasureLabelHeight();
    }
    if (m_hWnd)
        Invalidate();
    UpdateSpacing();
    return changed;
}

void CThumbListView::SetBackgroundColor(COLORREF color)
{
    colors.background = color;
    if (m_hWnd)
        SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

void CThumbListView::SetColors(const Colors& value)
{
    colors = value;
    SetBackgroundColor(value.background);
}

void CThumbListView::SetSystemImageLists(HIMAGELIST small, HIMAGELIST large)
{
    systemSmall = small;
    systemLarge = large;
}

namespace
{
void SwitchExtendedStyle(CListCtrl& list, DWORD bits, BOOL on)
{
    const DWORD style = list.GetExtendedStyle();
    list.SetExtendedStyle(on ? (style | bits) : (style & ~bits));
}
} // namespace

void CThumbListView::EnableInfoTips(BOOL on) { SwitchExtendedStyle(*this, LVS_EX_INFOTIP, on); }
void CThumbListView::EnableGridLines(BOOL on) { SwitchExtendedStyle(*this, LVS_EX_GRIDLINES, on); }
void CThumbListView::EnableFullRowSelect(BOOL on) { SwitchExtendedStyle(*this, LVS_EX_FULLROWSELECT, on); }
void CThumbListView::EnableHotTracking(BOOL on)
{
    SwitchExtendedStyle(*this, LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | 0x00000800 /*LVS_EX_UNDERLINEHOT*/, on);
}

SIZE CThumbListView::GetCellSize() const
{
    int cx = thumbWidth + 2 * border + 4;
    int cy = thumbHeight + 2 * border + 8;
    if (display.showLabel)
        cy += textHeight + 4;
    for (int shown : {display.showFileSize, display.showDimensions, display.showText1, display.showText2})
        cy += shown ? textHeight : 0;
    if (labelHeight > 0)
        cy += labelHeight - textHeight;
    return SIZE{cx, cy};
}

void CThumbListView::UpdateSpacing()
{
    if (!m_hWnd)
        return;
    if (viewType == kViewThumbnails)
    {
        const SIZE cell = GetCellSize();
        SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cell.cx, cell.cy));
        return;
    }
    SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(-1, -1));
    if ((GetStyle() & LVS_TYPEMASK) == LVS_SMALLICON)
        SetColumnWidth(0, kSmallIconColumnWidth);
}

void CThumbListView::MeasureLabelHeight()
{
    if (!m_hWnd || viewType != kViewThumbnails || !display.multiLineLabels || display.labelTemplate.IsEmpty())
        return;
    const int count = GetItemCount();
    if (count == 0)
        return;
    RECT first{LVIR_LABEL, 0, 0, 0};
    GetItemRect(0, &first, LVIR_LABEL);
    const int width = thumbWidth + 2 * border;
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < count; ++i)
    {
        ThumbItemInfo info{};
        info.item = i;
        info.mask = kThumbInfoLabel;
        GetItemInfo(&info);
        if (!(info.mask & kThumbInfoLabel) || info.label[0] == 0)
            continue;
        std::u16string text = display.showLabel ? FilePart(ItemText(*this, i)) + u"\n" + info.label : info.label;
        RECT r{0, 0, Width(first) > 0 ? Width(first) : width, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
        if (Height(r) + 4 > labelHeight)
            labelHeight = Height(r) + 4 + 9;
    }
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

void CThumbListView::OnSize()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const bool strip = 1.5 * GetCellSize().cy > Height(client);
    if (strip != alignedLeft || ((GetStyle() & LVS_ALIGNMASK) == LVS_ALIGNLEFT) != strip)
    {
        alignedLeft = strip;
        ModifyStyle(LVS_ALIGNMASK, strip ? LVS_ALIGNLEFT : LVS_ALIGNTOP);
    }
}

LRESULT CThumbListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
    {
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    if (message == WM_MOUSEACTIVATE)
        return DefWindowProc(message, wParam, lParam);
    if (message == GetDragImageMessage() && message != 0 && viewType == kViewThumbnails)
    {
        auto* answer = reinterpret_cast<SHDRAGIMAGE*>(lParam);
        POINT pointer{};
        GetCursorPos(&pointer);
        ScreenToClient(&pointer);
        return MakeDragImage(pointer, answer);
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CThumbListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && header->hwndFrom == m_hWnd && header->code == NM_CUSTOMDRAW)
    {
        const LRESULT answer = OnCustomDraw(header);
        if (pResult)
            *pResult = answer;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CThumbListView::OnCustomDraw(NMHDR* header)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    const int item = static_cast<int>(cd->nmcd.dwItemSpec);
    if (viewType != kViewThumbnails)
    {
        ThumbItemInfo info{};
        info.item = item;
        info.mask = kThumbInfoTextColor;
        GetItemInfo(&info);
        if (info.mask & kThumbInfoTextColor)
            cd->clrText = info.textColor;
        return CDRF_DODEFAULT;
    }
    DrawThumbnailItem(cd->nmcd.hdc, item, GetItemState(item, LVIS_SELECTED | LVIS_DROPHILITED | LVIS_FOCUSED));
    return CDRF_SKIPDEFAULT;
}

RECT CThumbListView::GetThumbnailCellRect(int item)
{
    RECT icon{LVIR_ICON, 0, 0, 0};
    if (!GetItemRect(item, &icon, LVIR_ICON))
        return RECT{};
    const int cellWidth = thumbWidth + 2 * border;
    const int left = icon.left + (Width(icon) - cellWidth) / 2;
    return RECT{left, icon.top + 1, left + cellWidth, icon.bottom - 2};
}

void CThumbListView::DrawThumbnailItem(HDC dc, int item, UINT state)
{
    RECT icon{LVIR_ICON, 0, 0, 0};
    if (!GetItemRect(item, &icon, LVIR_ICON))
        return;
    RECT client;
    GetClientRect(&client);
    const int cellWidth = thumbWidth + 2 * border;
    const RECT cell = GetThumbnailCellRect(item);
    if (cell.bottom <= client.top || cell.top >= client.bottom || cell.right <= client.left ||
        cell.left >= client.right)
        return;
    const bool selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;

    ThumbItemInfo info{};
    info.item = item;
    info.cellWidth = cellWidth;
    info.cellHeight = Height(cell);
    info.screenDepth = GetDeviceCaps(dc, BITSPIXEL);
    info.mask = kThumbInfoForDrawing | (display.labelTemplate.IsEmpty() ? 0 : kThumbInfoLabel);
    GetItemInfo(&info);

    Fill(dc, cell, selected ? colors.selectedCellBackground : colors.cellBackground);
    if (border > 0)
        Frame(dc, cell, colors.cellFrame);
    const RECT pictureArea{cell.left + border, cell.top + border, cell.right - border,
                           cell.top + border + thumbHeight};
    if ((info.mask & kThumbInfoPicture) && !info.picture.IsNull())
    {
        const RECT placed = FitPicture(pictureArea, info.picture->GetWidth(), info.picture->GetHeight());
        IP_StretchDrawDIB(info.picture, dc, placed, COLORONCOLOR);
        if (border > 3)
            Frame(dc, RECT{placed.left - 1, placed.top - 1, placed.right + 1, placed.bottom + 1}, colors.cellFrame);
    }
    else
    {
        // No picture: the item's icon from the system list, centred.
        LVITEMW lv{};
        lv.mask = LVIF_IMAGE;
        lv.iItem = item;
        GetItem(&lv);
        int cx = 0, cy = 0;
        if (systemLarge && lv.iImage >= 0 && ImageList_GetIconSize(systemLarge, &cx, &cy))
            ImageList_Draw(systemLarge, lv.iImage, dc, pictureArea.left + (Width(pictureArea) - cx) / 2,
                           pictureArea.top + (Height(pictureArea) - cy) / 2,
                           selected ? ILD_BLEND50 : ILD_NORMAL);
    }

    // Information lines below the picture.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? colors.selectedText : colors.text);
    int y = pictureArea.bottom + border;
    auto line = [&](const std::u16string& text) {
        RECT r{cell.left + 1, y, cell.right - 1, y + textHeight};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        y += textHeight;
    };
    if (display.showFileSize && (info.mask & kThumbInfoFileSize))
    {
        WCHAR number[32] = {};
        FormatInt64Grouped((static_cast<LONGLONG>(static_cast<unsigned>(info.fileSize)) + 1023) / 1024, number, 32);
        WCHAR unit[32] = {};
        if (LoadStringW(AfxGetResourceHandle(), kKilobyteText, unit, 32) <= 0)
            unit[0] = 0;
        line(std::u16string(number) + u" " + unit);
    }
    if (display.showText1 && (info.mask & kThumbInfoTexts))
        line(info.text1);
    if (display.showDimensions && (info.mask & kThumbInfoDimensions))
    {
        WCHAR text[128] = {};
        Image::FormatInfoText(text, 128, nullptr, 0, info.width, info.height, info.bitsPerPixel, 1, {});
        line(text);
    }
    if (display.showText2 && (info.mask & kThumbInfoTexts))
        line(info.text2);

    // The label below the cell.
    const bool hasLabelText = (info.mask & kThumbInfoLabel) && info.label[0] != 0;
    if (display.showLabel || !display.labelTemplate.IsEmpty())
    {
        std::u16string text = display.showLabel ? ItemText(*this, item) : std::u16string();
        if (hasLabelText)
            text = text.empty() ? std::u16string(info.label) : text + u"\n" + info.label;
        const int height = labelHeight > 0 ? labelHeight : textHeight + 2;
        const RECT label{cell.left, icon.bottom, cell.right, icon.bottom + height};
        Fill(dc, label, colors.labelBackground);
        RECT inside{label.left + 1, label.top + 1, label.right - 1, label.bottom - 1};
        SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, colors.labelBackground);
        SetTextColor(dc, (info.mask & kThumbInfoTextColor) ? info.textColor : colors.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
                  DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS | (hasLabelText ? DT_WORDBREAK : 0u));
        if ((state & LVIS_FOCUSED) && ::GetFocus() == m_hWnd)
        {
            RECT focus{cell.left - 1, cell.top - 1, cell.right + 1, label.bottom + 1};
            DrawFocusRect(dc, &focus);
        }
    }
    else if ((state & LVIS_FOCUSED) && ::GetFocus() == m_hWnd)
    {
        RECT focus{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1};
        DrawFocusRect(dc, &focus);
    }

    // Marker icons over the picture.
    auto drawIcon = [&](UINT id, int x, int yTop) {
        if (HICON marker = MarkerIcon(id))
            DrawIconEx(dc, x, yTop, marker, kMarkerSize, kMarkerSize, 0, nullptr, DI_NORMAL);
    };
    if (overlayMode == 0 && (info.mask & kThumbInfoPicture))
    {
        if (info.overlay == 0 || info.overlay == 1)
            drawIcon(info.overlay == 0 ? kIconOverlay : kIconOverlayKind1, cell.right - (border + 19),
                     cell.bottom - (border + 22));
        else if (info.overlay == 2)
            drawIcon(kIconOverlay, cell.left, cell.top);
    }
    if (info.marker)
        drawIcon(kIconMarker, cell.left + border, cell.top + border);
    if (info.stateIcon >= 1 && info.stateIcon <= kStateIcons)
        drawIcon(kIconFirstState + static_cast<UINT>(info.stateIcon - 1), cell.right - (border + 19),
                 cell.top + border);
    DrawItemExtras(dc, item, cell, state);
}

BOOL CThumbListView::MakeDragImage(POINT client, SHDRAGIMAGE* out)
{
    if (!out || !m_hWnd || viewType != kViewThumbnails)
        return FALSE;
    RECT view;
    GetClientRect(&view);
    const RECT area{std::max(view.left, client.x - kDragReach), std::max(view.top, client.y - kDragReach),
                    std::min(view.right, client.x + kDragReach), std::min(view.bottom, client.y + kDragReach)};
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kDragImageSize, -kDragImageSize, 1, 32, BI_RGB,
                                     0,                        0,              0,               0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return FALSE;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT whole{0, 0, kDragImageSize, kDragImageSize};
    Fill(dc, whole, kDragColorKey);
    // The view paints itself into the bitmap, shifted so the area starts at 0, 0.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, Width(area), Height(area));
    SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
    SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
    // Everything but the selected cells goes white.
    const SIZE cell = GetCellSize();
    const int stepX = std::max(1, cell.cx / 2), stepY = std::max(1, cell.cy / 2);
    std::vector<int> whited;
    for (int y = area.top; y < area.bottom + stepY; y += stepY)
        for (int x = area.left; x < area.right + stepX; x += stepX)
        {
            const int hit = HitTest(CPoint(std::min(x, area.right - 1), std::min(y, area.bottom - 1)));
            if (hit < 0 || (GetItemState(hit, LVIS_SELECTED) & LVIS_SELECTED) ||
                std::find(whited.begin(), whited.end(), hit) != whited.end())
                continue;
            whited.push_back(hit);
            RECT r{LVIR_BOUNDS, 0, 0, 0};
            GetItemRect(hit, &r, LVIR_BOUNDS);
            OffsetRect(&r, -area.left, -area.top);
            Fill(dc, r, kDragColorKey);
        }
    // The white outside the copied area, and the empty parts of the view.
    SelectObject(dc, old);
    DeleteDC(dc);
    out->sizeDragImage = SIZE{kDragImageSize, kDragImageSize};
    out->ptOffset = POINT{client.x - area.left, client.y - area.top};
    out->hbmpDragImage = bitmap;
    out->crColorKey = kDragColorKey;
    return TRUE;
}

// ---- the picture cache --------------------------------------------------------------------------

ImageInfo::ImageInfo() = default;
ImageInfo::~ImageInfo() = default;

std::size_t CThumbPictureCache::SizeOf(const ImageInfo& record)
{
    const CDIB* picture = record.picture.GetSafeDIB();
    return picture ? static_cast<std::size_t>(picture->GetImageSize()) : 0;
}

void CThumbPictureCache::EvictFor(std::size_t size)
{
    while (!order.empty() && budget < used + size)
    {
        Entry& oldest = order.front();
        used -= oldest.size;
        byPath.erase(oldest.path);
        order.erase(order.begin());
    }
}

void CThumbPictureCache::Add(const CString& path, std::unique_ptr<ImageInfo> record)
{
    if (!record)
        return;
    Remove(path);
    const std::size_t size = SizeOf(*record);
    EvictFor(size);
    byPath[path.GetString()] = record.get();
    order.push_back(Entry{path.GetString(), std::move(record), size});
    used += size;
}

ImageInfo* CThumbPictureCache::Find(const CString& path) const
{
    auto found = byPath.find(path.GetString());
    return found == byPath.end() ? nullptr : found->second;
}

void CThumbPictureCache::Remove(const CString& path)
{
    auto found = byPath.find(path.GetString());
    if (found == byPath.end())
        return;
    ImageInfo* record = found->second;
    byPath.erase(found);
    auto at = std::find_if(order.begin(), order.end(), [&](const Entry& e) { return e.record.get() == record; });
    if (at != order.end())
    {
        used -= at->size;
        order.erase(at);
    }
}

void CThumbPictureCache::SetBudget(std::size_t bytes)
{
    budget = bytes;
    EvictFor(0);
}

void CThumbPictureCache::Clear()
{
    byPath.clear();
    order.clear();
    used = 0;
}
