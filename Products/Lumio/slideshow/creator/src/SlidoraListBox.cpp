/*
 * Shows slides as rows with a thumbnail, a name and fields whose underlined labels act as links.
 * DrawItem records where the labels lie, AreaAt tests the mouse against these rectangles, and
 * WindowProc turns a press on a label and the release after it into WM_SLIDORA_AREA_CLICKED for
 * the parent. One set of rectangles, relative to a row's corner, serves the whole box, because
 * label positions do not depend on the slide. The box keeps bare pointers to slides and does not
 * delete them.
 */
#include "Products/Lumio/slideshow/creator/SlidoraListBox.h"

#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <algorithm>

namespace
{
// The fill of a selected row: light, so that the blue labels stay readable.
constexpr COLORREF kSelectedFill = RGB(204, 228, 247);

CString Text(UINT id)
{
    WCHAR text[512] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// Finds the slide by its address, so a row's number need not equal the slide's place in the table.
// A null table or an unknown slide gives -1.
int IndexOf(Table<CSlidoraFile>* slides, const CSlidoraFile* slide)
{
    for (int i = 0; slides && i < slides->GetCount(); ++i)
        if (slides->GetAt(i) == slide)
            return i;
    return -1;
}
} // namespace

// ---- the thumbnails ---------------------------------------------------------------------------------------------------

CSlidoraThumbnail::CSlidoraThumbnail(Table<CSlidoraFile>* slides, COptions* options, IThumbnailCache* thumbnails)
    : slides(slides), options(options), thumbnails(thumbnails)
{
    // The parameter hides the member of the same name, so this-> is needed; without it the member
    // would stay null. ownCache owns the replacement and thumbnails just points to it.
    if (!this->thumbnails)
    {
        ownCache = std::make_unique<CFileThumbnailCache>();
        this->thumbnails = ownCache.get();
    }
}

DirEntryRefCountPtr CSlidoraThumbnail::EntryOf(int item) const
{
    const CSlidoraFile* slide = slides ? slides->GetAt(item) : nullptr;
    return slide ? slide->entry : DirEntryRefCountPtr();
}

CDIBPtr CSlidoraThumbnail::GetThumbnailPicture(int item)
{
    const DirEntryRefCountPtr entry = EntryOf(item);
    if (entry.IsNull())
        return CDIBPtr();
    // The answer is not used: the picture the cache has at this moment is returned either way, and
    // the row is painted again when WM_THUMBNAIL_READY arrives.
    thumbnails->IsEntryImageCurrent(entry, kPicture, kPicture, kCell, kCell, /*useEmbeddedThumbnails=*/1,
                                    /*plainWalk=*/1, /*flags=*/0);
    return thumbnails->GetEntryImage(entry);
}

void CSlidoraThumbnail::GetPictureSize(int item, int& width, int& height)
{
    width = height = 0;
    const DirEntryRefCountPtr entry = EntryOf(item);
    // A failed lookup might leave one of the values set, so both go back to 0.
    if (!entry.IsNull() && !thumbnails->GetImageSize(entry, width, height))
        width = height = 0;
}

int CSlidoraThumbnail::GetHighQualityScaling()
{
    LockedRefCountPtr<CThumbnailOptions> thumbs = options ? options->GetThumbnailOptions() : LockedRefCountPtr<CThumbnailOptions>();
    return thumbs.IsNull() ? 1 : thumbs.Lock()->GetHighQualityScaling();
}

// ---- the list box --------------------------------------------------------------------------------------------------

CSlidoraListBox::CSlidoraListBox(const SlidoraListBoxOptions& options)
    : slides(options.slides), provider(std::make_unique<CSlidoraThumbnail>(options.slides, options.options, options.thumbnails)),
      compact(options.compact)
{
    ThumbnailLayout layout;
    // The painter gets a bare pointer, so provider has to live as long as the painter draws.
    layout.settings = provider.get();
    painter.SetLayout(layout);
    hand = ::LoadCursorW(nullptr, IDC_HAND);
    usual = ::LoadCursorW(nullptr, IDC_ARROW);
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfUnderline = 1;
    underlined = ::CreateFontIndirectW(&font);
    // The fonts, cursors and painter are set up before this, since messages can reach the control
    // while it is being created.
    if (Create(kStyle, options.rect, options.parent, options.id))
        SetItemHeight(0, UINT(GetRowHeight()));
}

CSlidoraListBox::~CSlidoraListBox()
{
    // The window goes while painter, provider and font still exist, as messages may arrive during
    // its destruction. The two cursors are shared system ones and are not freed.
    if (GetSafeHwnd())
        DestroyWindow();
    if (underlined)
        ::DeleteObject(underlined);
}

// The row's item data holds the slide's address, which DrawItem reads back, so the slide must
// outlive its row. A negative row means that the box could not add it.
int CSlidoraListBox::AddSlide(CSlidoraFile* slide)
{
    const int row = int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(slide)));
    if (row >= 0)
        SetItemDataPtr(row, slide);
    return row;
}

CString CSlidoraListBox::LabelText(int area) const
{
    switch (area)
    {
    case kAreaSound: return Text(kTextSound);
    case kAreaCaption: return Text(kTextCaption);
    case kAreaTransition: return Text(kTextTransition);
    case kAreaTransitionTime: return Text(kTextTransitionTime);
    case kAreaSlideTime: return Text(kTextSlideTime);
    default: return CString();
    }
}

CString CSlidoraListBox::ValueText(const CSlidoraFile& slide, int area) const
{
    // A time of 0 shows as empty. Others are cut to whole seconds, so 2500 ms shows 2.
    const auto seconds = [](int ms) {
        if (ms == 0)
            return CString();
        CString text;
        text.Format(u"%d %s", ms / 1000, Text(kTextSeconds).GetString());
        return text;
    };
    switch (area)
    {
    case kAreaSound:
        if (slide.audioMode == kSlidoraAudioFile && !slide.audioFile.IsEmpty())
        {
            // Shows the part after the last slash. If there is none, find_last_of returns npos,
            // and adding 1 wraps to 0, so the whole text is shown.
            const std::u16string path = slide.audioFile.GetString();
            return CString(path.substr(path.find_last_of(u'/') + 1).c_str());
        }
        return slide.audioMode == kSlidoraAudioAnnotation ? Text(kTextAnnotation) : CString();
    case kAreaCaption: return slide.caption;
    case kAreaTransition:
        // A stored name wins; the general text stands in for a random transition without a name.
        if (slide.transitionName.IsEmpty() && slide.transition == kSlidoraRandomTransition)
            return Text(kTextRandomTransition);
        return slide.transitionName;
    case kAreaTransitionTime: return seconds(slide.transitionDuration);
    case kAreaSlideTime: return seconds(slide.slideDuration);
    default: return CString();
    }
}

void CSlidoraListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Room for the scroll bar is taken off even when it is hidden, and a narrower client area
    // gives 0 instead of a negative width that would turn huge as UINT.
    item->itemWidth = UINT(std::max(0, int(client.right - client.left) - ::GetSystemMetrics(SM_CXVSCROLL)));
    item->itemHeight = UINT(GetRowHeight());
}

void CSlidoraListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // An empty list box asks for its focus to be drawn with item -1.
    if (!item || int(item->itemID) < 0)
        return;
    const HDC dc = item->hDC;
    const RECT row = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int rowItem = int(item->itemID);
    const CSlidoraFile* slide = reinterpret_cast<const CSlidoraFile*>(item->itemData);
    HBRUSH fill = ::CreateSolidBrush(selected ? kSelectedFill : ::GetSysColor(COLOR_WINDOW));
    ::FillRect(dc, &row, fill);
    ::DeleteObject(fill);
    if (!slide)
        return;

    // The thumbnail: 80 x 80 in a 100 x 100 cell (60 in 80 for compact rows).
    const int cell = compact ? CSlidoraThumbnail::kCell - 20 : CSlidoraThumbnail::kCell;
    const int picture = compact ? CSlidoraThumbnail::kPicture - 20 : CSlidoraThumbnail::kPicture;
    UINT state = 0;
    if (selected)
        state |= CThumbnail::kSelected;
    if (item->itemState & ODS_FOCUS)
        state |= CThumbnail::kFocused;
    if (::GetFocus() == m_hWnd)
        state |= CThumbnail::kListHasFocus;
    const RECT thumbCell{row.left, row.top, row.left + cell, row.top + cell};
    painter.DrawItem(dc, CThumbnail::kModeThumbnails, IndexOf(slides, slide), 0, picture, picture, thumbCell, state,
                     -1, nullptr);

    const int height = row.bottom - row.top;
    const int left = row.left + (compact ? kCompactTextLeft : kTextLeft);
    // The old font is kept so that it can be put back at the end; the device context belongs to
    // the caller.
    const HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    // The label column: as wide as the widest label shown.
    ::SelectObject(dc, underlined);
    // Labels are measured in the underlined font before one is drawn, because the values start to
    // the right of the widest.
    int column = 0;
    std::array<SIZE, kAreaCount> labelSize{};
    for (int area = 0; area < kAreaCount; ++area)
        if (HasArea(area))
        {
            const CString label = LabelText(area);
            ::GetTextExtentPoint32W(dc, label.GetString(), label.GetLength(), &labelSize[std::size_t(area)]);
            column = std::max(column, int(labelSize[std::size_t(area)].cx));
        }
    // The lines from the top: the file name, then the fields.
    const int step = compact ? height / 6 : height / 8;
    const int nameTop = compact ? row.top + step : row.top + 5;
    // This list has to agree with HasArea: an area that was not measured above has size 0, so its
    // label would have no width.
    const std::vector<int> order = compact ? std::vector<int>{kAreaTransition, kAreaCaption, kAreaSound}
                                           : std::vector<int>{kAreaTransition, kAreaTransitionTime, kAreaSlideTime,
                                                              kAreaCaption, kAreaSound};
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    const CWideString name = slide->entry.IsNull() ? CWideString() : slide->entry->GetDisplayName();
    RECT nameBand{left, nameTop, row.right - kRightMargin, nameTop + kLineBand};
    ::DrawTextW(dc, name.GetText() ? name.GetText() : u"", -1, &nameBand,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    for (std::size_t line = 0; line < order.size(); ++line)
    {
        const int area = order[line];
        const int top = nameTop + step * int(line + 1);
        const SIZE size = labelSize[std::size_t(area)];
        RECT label{left, top, left + size.cx, top + kLineBand};
        // The pressed colour shows just while the mouse is over the label on which the button went
        // down.
        const bool pressedHere = pressedItem == rowItem && pressedArea == area && pressedOver;
        ::SelectObject(dc, underlined);
        ::SetTextColor(dc, pressedHere ? kPressedColour : kLabelColour);
        const CString labelText = LabelText(area);
        ::DrawTextW(dc, labelText.GetString(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        // Stored relative to the row's corner: a label at 220 in a row starting at 200 is kept as
        // 20, and AreaAt adds the row's own top again.
        areas[std::size_t(area)] = RECT{label.left - row.left, label.top - row.top, label.right - row.left,
                                        label.bottom - row.top};
        ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        RECT value{left + column + kValueGap, top, row.right - kRightMargin, top + kLineBand};
        const CString valueText = ValueText(*slide, area);
        // A caption may run over several lines and is broken at words; the other values stay on
        // one line and end in an ellipsis when too long.
        const UINT format = area == kAreaCaption
                                ? DT_TOP | DT_LEFT | DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX
                                : DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX;
        ::DrawTextW(dc, valueText.GetString(), -1, &value, format);
    }
    // Unused areas get an empty rectangle, which contains no point.
    for (int area = 0; area < kAreaCount; ++area)
        if (!HasArea(area))
            areas[std::size_t(area)] = RECT{};
    ::SelectObject(dc, oldFont);
}

int CSlidoraListBox::AreaAt(int row, POINT client) const
{
    RECT bounds{};
    if (row < 0 || GetItemRect(row, &bounds) == LB_ERR || !::PtInRect(&bounds, client))
        return kAreaNone;
    int found = kAreaNone;
    for (int area = 0; area < kAreaCount; ++area)
    {
        // An area beyond the end of areaEnabled counts as enabled, so an empty table switches
        // nothing off.
        if (!HasArea(area) || (area < int(areaEnabled.size()) && !areaEnabled[std::size_t(area)]))
            continue;
        RECT r = areas[std::size_t(area)];
        ::OffsetRect(&r, bounds.left, bounds.top);
        if (::PtInRect(&r, client))
            found = area;
    }
    return found;
}

void CSlidoraListBox::OnPress(UINT keys, POINT client, WPARAM, LPARAM)
{
    const int row = int(LOWORD(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y))));
    pressedItem = row;
    pressedArea = AreaAt(row, client);
    pressedOver = pressedArea != kAreaNone;
    // A press on a row that is already selected leaves the selection alone, so several selected
    // rows stay selected when a label in one of them is clicked.
    if (!GetSel(row))
    {
        if (keys & MK_SHIFT)
        {
            SetSel(-1, FALSE);
            // The range runs from the caret to the row in either direction: caret 5 and row 2
            // select rows 2 to 5. With no caret it starts at 0.
            const int caret = std::max(0, GetCaretIndex());
            SendMessage(LB_SELITEMRANGE, TRUE, MAKELPARAM(std::min(caret, row), std::max(caret, row)));
        }
        else
        {
            if (!(keys & MK_CONTROL))
                SetSel(-1, FALSE);
            SetSel(row, TRUE);
        }
    }
    // Moved after the range is selected, as the old caret is its other end. The capture that
    // follows brings the button's release here even from outside the window.
    SetCaretIndex(row, FALSE);
    ::SetCapture(m_hWnd);
    ::SetFocus(m_hWnd);
    Invalidate(FALSE);
}

LRESULT CSlidoraListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int row = int(LOWORD(SendMessage(LB_ITEMFROMPOINT, 0, lParam)));
        // A press on a label is handled here in full, so the base class does not change the
        // selection as well. The test against the count covers an empty box.
        if (row < GetCount() && AreaAt(row, client) != kAreaNone)
        {
            OnPress(UINT(wParam), client, wParam, lParam);
            return 0;
        }
        pressedItem = -1;
        pressedArea = kAreaNone;
        break;
    }
    case WM_LBUTTONUP:
        if (pressedArea != kAreaNone)
        {
            // Copied and cleared before the parent is told, since SendMessageW returns only when
            // the parent is done, and messages that arrive meanwhile must not find the press still
            // active.
            const int item = pressedItem, area = pressedArea;
            pressedItem = -1;
            pressedArea = kAreaNone;
            pressedOver = false;
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
            if (CWnd* parent = GetParent())
                ::SendMessageW(parent->GetSafeHwnd(), WM_SLIDORA_AREA_CLICKED, WPARAM(item), LPARAM(area));
            Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
    {
        // The base class goes first, so that the cursor set below is the one that stays.
        const LRESULT answer = CListBox::WindowProc(message, wParam, lParam);
        const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int row = int(LOWORD(SendMessage(LB_ITEMFROMPOINT, 0, lParam)));
        const int area = row < GetCount() ? AreaAt(row, client) : kAreaNone;
        ::SetCursor(area != kAreaNone ? hand : usual);
        if (pressedArea != kAreaNone)
        {
            const bool over = row == pressedItem && area == pressedArea;
            // Repaints when the mouse enters or leaves the pressed label, not on each move.
            if (over != pressedOver)
            {
                pressedOver = over;
                Invalidate(FALSE);
            }
        }
        return answer;
    }
    case WM_THUMBNAIL_READY:
    {
        const int top = GetTopIndex();
        const int last = std::min(GetCount(), top + kRowsLookedAt);
        // Looks at a limited number of rows from the top one down. The loop goes on after a match,
        // because the same picture may stand in several rows.
        for (int row = std::max(0, top); row < last; ++row)
        {
            const CSlidoraFile* slide = SlideOf(row);
            if (slide && !slide->entry.IsNull() && LPARAM(slide->entry->GetUniqueID()) == lParam)
            {
                RECT bounds{};
                GetItemRect(row, &bounds);
                ::InvalidateRect(m_hWnd, &bounds, FALSE);
            }
        }
        return 1;
    }
    case WM_KEYDOWN:
        if (wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000))
        {
            const bool none = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
            SendMessage(WM_SETREDRAW, FALSE);
            // Index -1 addresses the whole list: Ctrl+A selects it, Ctrl+Shift+A clears it.
            // Redrawing is off meanwhile, so one repaint follows at the end.
            SetSel(-1, none ? FALSE : TRUE);
            SendMessage(WM_SETREDRAW, TRUE);
            Invalidate(FALSE);
        }
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
