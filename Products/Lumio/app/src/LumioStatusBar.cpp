/*
 * Draws a status bar whose info pane shows either a row of small state pictures for one entry or a
 * colour readout for the point under the cursor. SetIndicatorEntry turns the entry's answers into
 * records holding a shown flag, an offset from the pane's right edge and a picture choice.
 * Painting and click handling later read those same records, so both depend on its last call.
 * WindowProc routes hovering and clicks on the two task panes to the engine, and clicks on a
 * picture to the onIndicator callback.
 */
#include "Products/Lumio/app/LumioStatusBar.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"

#include <algorithm>

namespace
{
// The seventeen pictures, in the order they are loaded.
constexpr UINT kBitmapIds[17] = {2115, 2116, 2117,  2118,  2119,  2134,  2133,  2132, 2192,
                                 4,    2427, 10658, 10657, 11025, 11014, 22021, 22022};
// Positions in kBitmapIds, and so in `bitmaps`; reordering either list without the other shows the
// wrong picture.
enum BitmapIndex : int
{
    // First of five consecutive rating pictures: a rating of 3 picks index 0 + 3 - 1 = 2, resource
    // 2117.
    kRating1 = 0,
    kDatabase = 5,
    kCategory = 6,
    kEdited = 7,
    kEditedSame = 8,
    kOffline = 9,
    kExcluded = 10,
    kNotCatalogued = 11,
    kUnknown = 12,
    kRotateA = 13,
    kRotateB = 14,
    kGeotag = 15,
    kMetadata = 16,
};
// The kinds of the eleven records, in order.
constexpr int kKinds[CLumioStatusBar::kIndicatorCount] = {5, 6, 1, 2, 3, 10, 11, 12, 0, 8, 9};
constexpr int kFeatureEdited = 20, kFeatureGeotag = 3, kFeatureMetadata = 2;
// Orientation codes that need no indicator.
constexpr int kPlainOrientations[] = {0, 1, 5, 9};

enum : UINT
{
    kTextRed = 12072,
    kTextGreen = 12073,
    kTextBlue = 12074,
    kTextReadout = 11009,
    kTextScreen = 10945,
};
constexpr int kSwatch = 10;
constexpr int kSwatchTop = 4;
constexpr int kPartGap = 20;
constexpr int kBorderInsetX = 2, kBorderInsetY = 1;
constexpr int kHoverMs = 250;
} // namespace

CLumioStatusBar::CLumioStatusBar()
{
    // A record's index fixes its place in the row and its slot in bitmapChoice; its kind is only
    // the number handed to onIndicator.
    for (int i = 0; i < kIndicatorCount; ++i)
        indicators[static_cast<size_t>(i)] = Indicator{kKinds[i], 0, 0};
    // A picture that fails to load stays null, which drawing and the destructor both skip.
    for (size_t i = 0; i < bitmaps.size(); ++i)
        bitmaps[i] = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmapIds[i]));
}

CLumioStatusBar::~CLumioStatusBar()
{
    for (HBITMAP bitmap : bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
}

void CLumioStatusBar::ShowSizeGrip(int flag)
{
    // Only the grip bit changes; the other style bits are carried over.
    SetBarStyle(flag ? (GetBarStyle() | SBARS_SIZEGRIP) : (GetBarStyle() & ~SBARS_SIZEGRIP));
}

// Recomputes all eleven records from the entry. A null entry is valid and hides every one of them,
// because each condition below then comes out false.
void CLumioStatusBar::SetIndicatorEntry(const IIndicatorEntry* entry)
{
    auto query = [&](int number, int argument = 0) { return entry && entry->StatusQuery(number, argument) != 0; };
    std::array<bool, kIndicatorCount> shown{};
    shown[0] = query(1);
    shown[1] = query(2, 1);
    shown[2] = query(3);
    // The feature switch gates only query 4; query 5 is enough by itself to show the record.
    shown[3] = (IsFeatureAvailable(kFeatureEdited) && query(4)) || query(5);
    if (entry && shown[3])
    {
        // Equal values select the kEditedSame picture, differing ones kEdited. The choice is left
        // as it was while the record is hidden, since nothing draws it then.
        INT64 first = 0, second = 0;
        entry->GetComparedValues(first, second);
        bitmapChoice[3] = first == second ? kEditedSame : kEdited;
    }
    const int rating = entry ? entry->GetRating() : 0;
    shown[4] = rating >= 1 && rating <= 5;
    // An out-of-range rating falls back to kRating1 so that the index into `bitmaps` stays valid
    // even for a hidden record.
    bitmapChoice[4] = shown[4] ? kRating1 + rating - 1 : kRating1;
    const int orientation = entry ? entry->GetOrientation() : 0;
    // Orientation 6 is not in the plain list, so it is shown if the setting allows; 5 is in the
    // list and never is. The setting is read last, only once the other tests pass.
    shown[5] = entry &&
               std::find(std::begin(kPlainOrientations), std::end(kPlainOrientations), orientation) ==
                   std::end(kPlainOrientations) &&
               ReadExifRotateSetting();
    bitmapChoice[5] = entry && entry->OrientationTest() ? kRotateA : kRotateB;
    shown[6] = IsFeatureAvailable(kFeatureGeotag) && query(7);
    shown[7] = IsFeatureAvailable(kFeatureMetadata) && query(8);
    shown[8] = query(9);
    // Records 1, 9 and 10 exclude each other: query(2, 1) wins, otherwise query(10) decides
    // between 9 and 10.
    const bool second = query(2, 1);
    shown[9] = entry && !second && query(10);
    shown[10] = entry && !second && !query(10);
    bitmapChoice[0] = kOffline;
    bitmapChoice[1] = kExcluded;
    bitmapChoice[2] = kCategory;
    bitmapChoice[6] = kGeotag;
    bitmapChoice[7] = kMetadata;
    bitmapChoice[8] = kDatabase;
    bitmapChoice[9] = kNotCatalogued;
    bitmapChoice[10] = kUnknown;

    // Offsets are handed out from the last record to the first, so higher indexes sit further
    // right and hidden records leave no gap. If only 4 and 9 are shown, 9 gets kFirstOffset and 4
    // gets kFirstOffset + kOffsetStep.
    nextOffset = kFirstOffset;
    for (int i = kIndicatorCount - 1; i >= 0; --i)
    {
        Indicator& record = indicators[static_cast<size_t>(i)];
        record.shown = shown[static_cast<size_t>(i)] ? 1 : 0;
        record.offset = 0;
        if (record.shown)
        {
            record.offset = nextOffset;
            nextOffset += kOffsetStep;
        }
    }
    const int info = CommandToIndex(kInfoPane);
    if (m_hWnd && info >= 0)
        InvalidateRect(&m_panes[static_cast<size_t>(info)].rect, TRUE);
}

// Returns 0 and leaves `rect` untouched when the index is out of range or the window does not
// exist yet.
int CLumioStatusBar::GetPaneScreenRect(int index, LPRECT rect) const
{
    if (index < 0 || index >= GetCount() || !m_hWnd)
        return 0;
    GetItemRect(index, rect);
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ::ClientToScreen(m_hWnd, &corners[0]);
    ::ClientToScreen(m_hWnd, &corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return 1;
}

// Two lookups: the record gives its current choice, and the choice gives the picture, which may be
// null.
HBITMAP CLumioStatusBar::IndicatorBitmap(int record) const
{
    return bitmaps[static_cast<size_t>(bitmapChoice[static_cast<size_t>(record)])];
}

COLORREF CLumioStatusBar::GetFaceColor() const
{
    return CBCGPStatusBar::GetFaceColor();
}

COLORREF CLumioStatusBar::GetPaneTextColor(const CBCGStatusBarPaneInfo& pane) const
{
    return (pane.nStyle & SBPS_DISABLED) ? GetSchemeColor<124>() : GetSchemeColor<123>();
}

void CLumioStatusBar::OnDrawPane(CDC* dc, CBCGStatusBarPaneInfo* pane)
{
    if (pane->nID != kInfoPane)
    {
        CBCGPStatusBar::OnDrawPane(dc, pane);
        return;
    }
    // Works on a copy, so the insets below do not shrink the pane's stored rectangle. The colour
    // readout takes precedence when both modes are on.
    RECT r = pane->rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (!(pane->nStyle & SBPS_NOBORDERS))
    {
        DrawPaneBorder(dc, r);
        InflateRect(&r, -kBorderInsetX, -kBorderInsetY);
    }
    if (colorReadout)
        DrawColorReadout(dc, r);
    else if (showIndicators)
        DrawIndicators(dc, r);
}

void CLumioStatusBar::DrawIndicators(CDC* dc, const RECT& pane)
{
    HDC memory = CreateCompatibleDC(dc->m_hDC);
    for (int i = 0; i < kIndicatorCount; ++i)
    {
        const Indicator& record = indicators[static_cast<size_t>(i)];
        HBITMAP bitmap = IndicatorBitmap(i);
        if (!record.shown || !bitmap)
            continue;
        // The offset runs from the pane's right edge to the picture's left edge. The old bitmap
        // goes back each time because a bitmap still selected into a device context cannot be
        // deleted.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(dc->m_hDC, pane.right - record.offset, pane.top, kImageSize, kImageSize, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    DeleteDC(memory);
}

void CLumioStatusBar::DrawColorReadout(CDC* dc, const RECT& pane)
{
    // Refilled on each paint with the strings as drawn: a caption and three channel values for
    // each of the two parts, eight in all.
    readoutTexts.clear();
    const CString labels[3] = {LoadAppString(kTextRed) + u":", LoadAppString(kTextGreen) + u":",
                               LoadAppString(kTextBlue) + u":"};
    // One column width serves all three channels. It is measured from the red label with the
    // widest value, so the columns do not shift as the digits change.
    CString widest;
    widest.Format(u"%s255 ", labels[0].GetString());
    const int column = dc->GetTextExtent(widest).cx;

    POINT cursor{};
    GetCursorPos(&cursor);
    // The cursor is sampled while painting, so the values change only when the pane is redrawn.
    // Away from the image window the swatches take the face colour and the channels read "---".
    const bool overImage = imageWindow && ::WindowFromPoint(cursor) == imageWindow;
    COLORREF screen = 0;
    if (overImage)
    {
        // The callback, when set, replaces reading the pixel from the screen; it receives screen
        // coordinates.
        if (readPixel)
            screen = readPixel(cursor);
        else
        {
            HDC screenDc = ::GetDC(nullptr);
            screen = GetPixel(screenDc, cursor.x, cursor.y);
            ::ReleaseDC(nullptr, screenDc);
        }
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    int x = pane.left;
    const UINT captions[2] = {kTextReadout, kTextScreen};
    const COLORREF colors[2] = {readoutColor, screen};
    for (int part = 0; part < 2; ++part)
    {
        const CString caption = LoadAppString(captions[part]) + u": ";
        readoutTexts.push_back(caption);
        const int captionWidth = dc->GetTextExtent(caption).cx;
        RECT text{x, pane.top, x + captionWidth, pane.bottom};
        dc->DrawText(caption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        int at = x + captionWidth;
        // A 10 by 10 square in the text colour, then shrunk by one pixel a side, leaves a
        // one-pixel frame around an 8 by 8 sample.
        RECT swatch{at, pane.top + kSwatchTop, at + kSwatch, pane.top + kSwatchTop + kSwatch};
        dc->FillSolidRect(&swatch, GetSysColor(COLOR_WINDOWTEXT));
        InflateRect(&swatch, -1, -1);
        dc->FillSolidRect(&swatch, overImage ? colors[part] : GetFaceColor());
        at += kSwatch + kBorderInsetX * 2;
        const int channels[3] = {GetRValue(colors[part]), GetGValue(colors[part]), GetBValue(colors[part])};
        for (int c = 0; c < 3; ++c)
        {
            CString value;
            if (overImage)
                value.Format(u"%s%d", labels[c].GetString(), channels[c]);
            else
                value.Format(u"%s---", labels[c].GetString());
            readoutTexts.push_back(value);
            RECT cell{at, pane.top, at + column, pane.bottom};
            dc->DrawText(value, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            at += column;
        }
        // The swatch and its margin (10 + 4) are not added here, so they come out of kPartGap and
        // 20 - 14 = 6 pixels remain between the parts.
        x += 3 * column + captionWidth + kPartGap;
    }
}

// Takes client coordinates, like the pane rectangles, and gives kNoPane when the point is in none
// of them.
UINT CLumioStatusBar::PaneAt(POINT at) const
{
    for (const auto& pane : m_panes)
        if (PtInRect(&pane.rect, at))
            return pane.nID;
    return kNoPane;
}

void CLumioStatusBar::OnHover(POINT at)
{
    const UINT pane = PaneAt(at);
    if ((pane != kTasksPane && pane != kImportPane) || !engine)
    {
        HideTaskTip();
        return;
    }
    // The current task of the pane's kind: developed previews, or imports.
    DirEntryRefCountPtr entry;
    CString name;
    engine->GetRunningTaskInfo(pane == kTasksPane ? kTasksPaneMask : kImportPaneMask, entry, name);
    // No entry means no task of that kind to describe, so a tip left from an earlier hover is
    // taken down.
    if (!entry)
    {
        HideTaskTip();
        return;
    }
    // The tip window object is built on the first hover that needs it and reused afterwards.
    if (!tips)
        tips = std::make_unique<CThumbnailInfoTips>(AfxGetInstanceHandle(), tipPictures);
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    tips->ShowEntryTip(name, entry, screen, /*autoHide=*/FALSE, /*animate=*/TRUE, m_hWnd);
}

void CLumioStatusBar::HideTaskTip()
{
    if (tips && tips->m_hWnd && ::IsWindowVisible(tips->m_hWnd))
        tips->HideTip();
}

// True means the click is used up and WindowProc stops there. That holds for the import pane even
// with no import running; without an engine the click goes on to the other handling.
bool CLumioStatusBar::OnTaskPaneClick(POINT at)
{
    const UINT pane = PaneAt(at);
    if (!engine || (pane != kTasksPane && pane != kImportPane))
        return false;
    if (pane == kTasksPane)
    {
        engine->ShowStatusWindow();
        return true;
    }
    std::vector<int> imports;
    engine->GetRunningTaskIds(kTaskImport, imports);
    if (!imports.empty())
        engine->ActivateTask(imports.front());
    return true;
}

LRESULT CLumioStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETTEXT:
        // Reports success while leaving the text unchanged.
        if (ignoreSetText)
            return TRUE;
        break;
    case WM_CONTEXTMENU:
        if (!contextMenu)
            return 0;
        break;
    case WM_MOUSEMOVE:
    {
        // Hover tracking ends once its message has been sent, so each move arms it again; leave
        // tracking is what takes the tip down.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, kHoverMs};
        TrackMouseEvent(&track);
        break;
    }
    case WM_MOUSEHOVER:
        // The casts to short keep the sign of coordinates that lie left of or above the client
        // area.
        OnHover(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_MOUSELEAVE:
        HideTaskTip();
        return 0;
    case WM_LBUTTONDOWN:
    {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (OnTaskPaneClick(at))
            return 0;
        const int info = CommandToIndex(kInfoPane);
        if (info >= 0 && PtInRect(&m_panes[static_cast<size_t>(info)].rect, at))
        {
            // Measures from the same inset edge that OnDrawPane draws from, so the offsets match
            // the pictures. The border inset has to change in both places together.
            const int distance = m_panes[static_cast<size_t>(info)].rect.right -
                                 (m_panes[static_cast<size_t>(info)].nStyle & SBPS_NOBORDERS ? 0 : kBorderInsetX) -
                                 at.x;
            // Only the horizontal distance is compared, so a click above or below a picture but
            // inside the pane still counts. The click is consumed even when no callback is set.
            for (const Indicator& record : indicators)
                if (record.shown && distance > record.offset - kImageSize && distance < record.offset)
                {
                    POINT screen = at;
                    ::ClientToScreen(m_hWnd, &screen);
                    if (onIndicator)
                        onIndicator(record.kind, screen);
                    return 0;
                }
        }
        break;
    }
    default:
        break;
    }
    return CBCGPStatusBar::WindowProc(message, wParam, lParam);
}
