// The viewer's status bar and menu bar: the bars made with the frame, the
// twelve panes filled by UpdateStatusText, the information texts timer 104
// prepares, and the menu's check marks.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/ViewModeToolbar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace viewer_status_text
{
// The panes' indicator ids, in order (the name pane starts as a separator).
constexpr UINT kIndicators[CViewerFrame::kStatusPaneCount] = {
    2341, 2342, 2343, 2344, 2345, 2346, 2347, 2348, 0, CLumioStatusBar::kImportPane, CLumioStatusBar::kTasksPane,
    CLumioStatusBar::kInfoPane};
constexpr UINT kTextEmptyList = 957;     // "No pictures"
constexpr UINT kTextAnimated = 1088;     // " (%d frames)"
constexpr UINT kTextPage = 1089;         // " page %d of %d"
constexpr UINT kTextLoadTime = 956;      // "%d.%02d s"
constexpr UINT kTextDeveloping = 21210;  // while the background decoder works
constexpr UINT kTextInvalidDate = 860;
constexpr UINT kDateLabels[] = {17059, 17060, 17061, 17074, 861}; // "StatusbarDateType" 0-4
constexpr int kMostDateChars = 100;
// The known value, else the catalog's; else read from the file itself.
constexpr int kKnownOrCatalog = 0, kFromTheFile = 5;
constexpr int kMostErrorChars = 80;
constexpr int kPaneMargin = 10;  // beside a pane's text
constexpr int kPaneGap = CViewerFrame::kStatusPaneGap;
constexpr int kTaskPaneWidth = 20;
constexpr int kIconRoom = 16 + 5;
// The camera summary's fields: the ISO speed of each metadata source, the
// focal length (35 mm equivalent first), the f-number and the exposure time.
constexpr int kIsoFields[] = {73, 191, 228, 292, 315};
constexpr int kFocalLengthFields[] = {117, 89};
constexpr int kFNumberField = 70;
constexpr int kExposureTimeField = 69;

std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }

// The string resource is itself the format, so its placeholders must agree with the integers
// passed. A text with a single placeholder leaves b unused.
std::u16string Format(UINT id, int a, int b = 0) { return win32::Format(Text(id).c_str(), a, b); }

// An entry that is null, or whose path has no text, gives an empty string.
std::u16string EntryPath(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(FALSE);
    return path.GetText() ? path.GetText() : u"";
}

// Asks for the known or catalog value first and turns to the file only when that fails. The entry
// must not be null; RebuildInformation tests it beforehand. A value that is missing or cannot be
// formatted gives an empty string.
std::u16string FieldText(const DirEntryRefCountPtr& entry, int field)
{
    MetadataValue value;
    if (!entry->GetMetadataValue(field, value, kKnownOrCatalog, /*followMode=*/1) &&
        !entry->GetMetadataValue(field, value, kFromTheFile, /*followMode=*/1))
        return {};
    CWideString text;
    if (!value.Format(text))
        return {};
    return text.GetText() ? text.GetText() : u"";
}

// Stops at the first field that has a text, so the order of the list is the order of preference,
// and the later fields are not looked up at all.
std::u16string FirstField(const DirEntryRefCountPtr& entry, std::initializer_list<int> fields)
{
    for (int field : fields)
        if (std::u16string text = FieldText(entry, field); !text.empty())
            return text;
    return {};
}

// Compares character by character in upper case. The length test comes first because the loop
// indexes text by the length of start.
bool StartsWithoutCase(const std::u16string& text, const std::u16string& start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (towupper(text[i]) != towupper(start[i]))
            return false;
    return true;
}

// Measures in pixels with the stock GUI font selected into the bar's own device context. The
// caller adds the margin.
int TextWidth(HWND bar, const std::u16string& text)
{
    if (text.empty())
        return 0;
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    // The earlier font goes back before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    return size.cx;
}
} // namespace viewer_status_text

using namespace viewer_status_text;

// Makes the three bars independently of each other. One that cannot be made has its pointer reset
// to null, and the other methods test that pointer, so the viewer runs on without the bar.
void CViewerFrame::CreateBars()
{
    CWnd* frame = CWnd::FromHandle(parent);
    const INITCOMMONCONTROLSEX bars{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    // Registers the common control classes for bars, which must exist before a window of such a
    // class is created.
    InitCommonControlsEx(&bars);
    menuBar = std::make_unique<CLumioMenuAndModeBar>(CLumioMenuBar::Options{.kind = CLumioMenuBar::kViewerMenu});
    if (menuBar->CreateWithModeBar(frame) &&
        menuBar->CreateFromMenu(LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kViewerMenu))))
    {
        // Gives the finished window its child id, by which the frame can look it up.
        SetWindowLongPtrW(menuBar->m_hWnd, GWLP_ID, kMenuBarId);
        menuBar->SetMode(CModeBar::kView);
    }
    else
        menuBar.reset();
    statusBar = std::make_unique<CLumioStatusBar>();
    // The style leaves out WS_VISIBLE; LayOutBars decides whether the bar is shown.
    if (statusBar->Create(frame, WS_CHILD | SBARS_SIZEGRIP, kStatusBarId))
    {
        statusBar->SetIndicators(kIndicators, kStatusPaneCount);
        statusBar->SetIndicatorEntry(nullptr);
        statusBar->SetIndicatorSwitch(0);
        statusBar->SetPaneStyle(kPaneStretch, SBPS_STRETCH | SBPS_NOBORDERS);
    }
    else
        statusBar.reset();
    toolbar = std::make_unique<CViewModeToolbar>();
    toolbar->SetViewer(parent);
    // A toolbar that lacks either of its two button bars or its slider is dropped whole, so code
    // that finds the pointer set can rely on all three.
    if (!toolbar->Create(LoadAppString(CViewModeToolbar::kTextCaption).GetString(), frame, RECT{0, 0, 0, 0},
                         CViewModeToolbar::kBarId, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) ||
        !toolbar->GetFirstToolbar() || !toolbar->GetSecondToolbar() || !toolbar->GetSlider())
        toolbar.reset();
}

// Asks the window and not the options, so it gives the state on screen. IsWindowVisible also looks
// at the parents: a bar in a hidden frame counts as not shown.
bool CViewerFrame::ToolbarShown() const
{
    return toolbar && toolbar->m_hWnd && IsWindowVisible(toolbar->m_hWnd);
}

// Does nothing while a picture is being edited, when LayOutBars would keep the toolbar hidden
// anyway in edit mode.
void CViewerFrame::ToggleToolbar()
{
    if (!toolbar || viewer.GetEditState() != Viewer::NotEditing)
        return;
    // Windowed, the choice is kept; in full screen the bar only shows for now.
    if (!IsFullScreen())
    {
        if (COptions* options = viewer.GetOptions())
            options->GetViewerOptions().Lock()->showToolbar = ToolbarShown() ? 0 : 1;
        LayOut();
        return;
    }
    // This flag is not written to the options, and LayOutBars clears it at the next windowed
    // layout, so a later full screen begins without the toolbar.
    toolbarInFullScreen = !ToolbarShown();
    LayOut();
}

// A hidden toolbar is left as it is. LayOutBars calls this after placing a visible one, which
// brings its buttons up to date.
void CViewerFrame::UpdateToolbar()
{
    if (!ToolbarShown())
        return;
    toolbar->SetSliderZoom(GetZoom());
    // Every button as its command's state says (the zoom and page buttons
    // off while a plug-in's own view shows the entry, say).
    for (const UINT command : toolbar->GetCommands())
    {
        // A command that GetCommandState handles supplies both states. The four named below are
        // always enabled and only their check mark varies; a button for some other command keeps
        // the state it had.
        if (const CommandState state = GetCommandState(command); state.handled)
            toolbar->SetButtonState(command, state.enabled, state.checked);
        else if (command == kFullScreen || command == kStopResume || command == kViewHistogram ||
                 command == kViewSurvey)
            toolbar->SetButtonState(command, /*enabled=*/true, IsCommandChecked(command));
    }
}

HWND CViewerFrame::GetMenuBar() const { return menuBar ? menuBar->m_hWnd : nullptr; }

bool CViewerFrame::StatusBarShown() const
{
    return statusBar && statusBar->m_hWnd && IsWindowVisible(statusBar->m_hWnd);
}

// Shows, hides and places the bars, cutting each one's height off the area, and returns what is
// left for the picture. The menu bar takes the top, the status bar the bottom, and the toolbar
// sits above the status bar, so it must be placed after it. With an area from 0 to 600, a menu bar
// of 20, a status bar of 25 and a toolbar of 40, the result runs from 20 to 535.
RECT CViewerFrame::LayOutBars()
{
    RECT room = area;
    const bool windowed = !IsFullScreen();
    if (menuBar && menuBar->m_hWnd)
    {
        ::ShowWindow(menuBar->m_hWnd, windowed ? SW_SHOWNA : SW_HIDE);
        // In full screen the menu bar is hidden and takes no height.
        if (windowed)
        {
            const int height = menuBar->GetMenuBarHeight();
            MoveWindow(menuBar->m_hWnd, room.left, room.top, room.right - room.left, height, TRUE);
            room.top += height;
        }
    }
    if (toolbar && toolbar->m_hWnd)
    {
        // Windowed as "ViewerShowToolbar" says; in full screen hidden
        // unless 2252 showed it there.
        bool shown = !windowed && toolbarInFullScreen;
        if (windowed)
        {
            toolbarInFullScreen = false;
            COptions* options = viewer.GetOptions();
            // Without options the toolbar is shown.
            shown = !options || options->GetViewerOptions().Lock()->showToolbar != 0;
        }
        // Edit and develop mode have the tab bar instead.
        shown = shown && !editMode;
        ::ShowWindow(toolbar->m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
    }
    if (statusBar && statusBar->m_hWnd)
    {
        bool shown = windowed;
        // The option counts only while windowed; in full screen the layout hides the status bar
        // whatever it says.
        if (COptions* options = viewer.GetOptions(); options && shown)
            shown = options->GetViewerOptions().Lock()->showStatusbar != 0;
        // Read before ShowWindow changes it. UpdateStatusText skips a hidden bar, so the panes may
        // be out of date when the bar reappears and are filled again below.
        const bool wasShown = IsWindowVisible(statusBar->m_hWnd) != 0;
        ::ShowWindow(statusBar->m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
        if (shown)
        {
            const int height = CBCGPStatusBar::kHeight;
            MoveWindow(statusBar->m_hWnd, room.left, room.bottom - height, room.right - room.left, height, TRUE);
            room.bottom -= height;
            statusBar->RecalcLayout();
            if (!wasShown)
                UpdateStatusText();
        }
    }
    if (ToolbarShown())
    {
        const int height = toolbar->GetBarHeight();
        MoveWindow(toolbar->m_hWnd, room.left, room.bottom - height, room.right - room.left, height, TRUE);
        room.bottom -= height;
        UpdateToolbar();
    }
    return room;
}

// In full screen the window is shown or hidden directly and no layout is done, since LayOutBars
// would hide the bar again there.
void CViewerFrame::ToggleStatusBar()
{
    if (!statusBar)
        return;
    // Windowed, the choice is kept; in full screen the bar only shows for now.
    if (!IsFullScreen())
    {
        if (COptions* options = viewer.GetOptions())
        {
            // The lock ends with this block, because UpdateStatusText below takes it again.
            auto v = options->GetViewerOptions().Lock();
            v->showStatusbar = StatusBarShown() ? 0 : 1;
        }
        LayOut();
        if (StatusBarShown())
            UpdateStatusText();
        return;
    }
    ::ShowWindow(statusBar->m_hWnd, StatusBarShown() ? SW_HIDE : SW_SHOWNA);
}

// The check marks are worked out from the present state on each call, not stored, so a menu or
// toolbar refresh needs no notice of a change. Commands not named here go to PaneToggleChecked.
bool CViewerFrame::IsCommandChecked(UINT command) const
{
    switch (command)
    {
    case kViewStatusBar: return StatusBarShown();
    case kViewToolbar: return ToolbarShown();
    case kFullScreen: return IsFullScreen();
    case kStopResume: return slideShowRunning;
    case kZoomLock: return zoomMode == viewer::ZoomMode::Lock;
    // One caption switched on is enough for the check mark, the same test by which ToggleCaptions
    // chooses what to do.
    case kShowCaptions: return captions.header.enabled || captions.footer.enabled;
    case kPanLock: return IsPanLocked();
    case kAudioPlay: return IsAudioPlaying();
    default: return PaneToggleChecked(command);
    }
}

void CViewerFrame::UpdateMenu(HMENU menu)
{
    // The two variable menus are filled before the items are counted, so that the loop below
    // reaches the new items too.
    FillCategoriesMenu(menu);
    FillPresetsMenu(menu);
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu; neither
        // has a command state.
        if (id == 0 || id == UINT(-1))
            continue;
        const CommandState state = GetCommandState(id);
        CheckMenuItem(menu, id, MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(menu, id, MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// With no status bar, or a pane number out of range, the text is empty.
std::u16string CViewerFrame::GetStatusText(int pane) const
{
    if (!statusBar || pane < 0 || pane >= statusBar->GetCount())
        return {};
    return statusBar->GetPaneText(pane).GetString();
}

int CViewerFrame::GetStatusPaneWidth(int pane) const
{
    if (!statusBar || pane < 0 || pane >= statusBar->GetCount())
        return 0;
    return statusBar->GetPane(pane)->cxText;
}

// Collects all the texts first, then measures them, fits the widths to the bar and only then
// writes the panes. An empty text gives its pane no width. Nothing is done while the bar is
// hidden; LayOutBars calls again when it reappears.
void CViewerFrame::UpdateStatusText()
{
    if (!StatusBarShown())
        return;
    const HWND bar = statusBar->m_hWnd;
    // Holds back drawing while the panes change one by one. Every way out below this point must
    // pass the matching TRUE at the end, or the bar stays frozen.
    SendMessageW(bar, WM_SETREDRAW, FALSE, 0);
    // The timer is stopped because this call does its work itself, further down.
    if (current >= 0 && infoTimerArmed)
        KillTimer(viewer.GetSafeHwnd(), kInfoTimer);
    std::array<std::u16string, kStatusPaneCount> texts;
    const DirEntryRefCountPtr entry = current >= 0 ? entries.GetAt(current) : DirEntryRefCountPtr();
    Image* image = cache.GetCurrent();
    // The decode thread steps the picture's pages under the view's lock.
    const ImageView::ImageLock held(picture);
    // All four conditions must hold. A picture still decoding, or one whose result is -2, is not
    // taken as failed and keeps its zoom and information texts.
    const bool loadError = image && !image->IsPageDecoded(-1) && !image->IsDecoding() && image->GetLastResult() < 0 &&
                           image->GetLastResult() != -2;
    bool pathKept = false;
    int32_t showFullPath = 0, panLock = 0;
    if (COptions* options = viewer.GetOptions())
    {
        auto v = options->GetViewerOptions().Lock();
        showFullPath = v->showFullPath;
        panLock = v->panLock;
    }
    // Zoom: "*" while locked.
    if (image && !loadError && picture)
    {
        // The star stands for a pan lock as well as a zoom lock.
        const bool locked = zoomMode == viewer::ZoomMode::Lock || panLock != 0;
        // Adding 0.5 rounds to the nearest percent: a zoom of 0.666 gives 67, and 0.333 gives 33.
        const int percent = int(picture->GetZoom() * 100.0 + 0.5);
        texts[kPaneZoom] = win32::Format(u"%s%d%%", locked ? u"*" : u"", percent);
    }
    // The page text follows the position.
    std::u16string pageText;
    // Pages count from 0 inside, hence the + 1. A picture of several pages that is not a document
    // gets its number of frames instead.
    if (image && image->GetPageCount() > 1)
        pageText = HasDocumentPages(image) ? Format(kTextPage, image->GetCurrentPage() + 1, image->GetPageCount())
                                           : Format(kTextAnimated, image->GetPageCount());
    if (!entry.IsNull())
    {
        double bytes = 0;
        // An unknown size and a size of 0 both leave the pane empty.
        if (entry->GetFileSize(&bytes, /*loadPolicy=*/0) && bytes > 0)
        {
            WCHAR size[64] = {};
            FormatByteSize(AfxGetResourceHandle(), LONGLONG(bytes), size, 64);
            texts[kPaneSize] = size;
        }
    }
    // The date, camera and name texts are only copied here. RebuildInformation makes them, as it
    // may have to read the metadata from the file.
    texts[kPaneDate] = infoDateText.substr(0, kMostDateChars);
    texts[kPaneCamera] = infoCameraText;
    if (entries.GetCount() == 0)
        texts[kPanePosition] = Text(kTextEmptyList);
    else
    {
        // The fifth of 20 entries, showing its second page of three, reads "5/20 page 2 of 3".
        texts[kPanePosition] = win32::Format(u"%d/%d", current + 1, entries.GetCount()) + pageText;
    }
    if (!entry.IsNull())
    {
        const std::u16string path = EntryPath(entry);
        // The full path also shows while the P key is down, which GetKeyState reports as a
        // negative value.
        pathKept = showFullPath != 0 || GetKeyState('P') < 0;
        // Keeps what follows the last slash. Without a slash rfind returns npos, and npos + 1
        // wraps round to 0, so the whole text stays.
        texts[kPaneTitle] = pathKept ? path : path.substr(path.rfind(u'/') + 1);
        // A developed rendition, else a picture shown from its reduced preview.
        if (const_cast<CViewerFrame*>(this)->HasDevelopState(entry))
            texts[kPaneTitle] += u"*";
        else if (decodingPreview || (image && image->GetPageDecodeFlag2(-1)))
            texts[kPaneTitle] += u"^";
    }
    if (image && !loadError)
    {
        WCHAR info[256] = {};
        Image::InfoTextSwitches switches;
        switches.withFormat = true;
        // The page count goes in as 1 whatever the real one is; the position pane carries the
        // pages.
        Image::FormatInfoText(info, 256, u"", image->GetImageType(), image->GetOriginalWidth(-1),
                              image->GetOriginalHeight(-1), image->GetBitDepth(-1), /*pageCount=*/1, switches);
        texts[kPaneInfo] = info;
        // Leading spaces would count towards the pane's measured width.
        while (!texts[kPaneInfo].empty() && texts[kPaneInfo][0] == u' ')
            texts[kPaneInfo].erase(0, 1);
    }
    else if (image)
    {
        WCHAR reason[256] = {};
        // A picture that failed shows its error text in this pane, cut to kMostErrorChars. If no
        // text can be had, the pane stays empty.
        if (image->GetErrorText(nullptr, reason, 256) == 0)
            texts[kPaneInfo] = std::u16string(reason).substr(0, kMostErrorChars);
    }
    // The load time, or the background decoder at work.
    if (background.IsBusy())
        texts[kPaneLoadTime] = Text(kTextDeveloping);
    else if (image && image->GetLoadTime() > 0)
    {
        // Milliseconds become seconds and hundredths, cut and not rounded: 1058 gives 1 and 5,
        // shown as "1.05 s".
        const int t = image->GetLoadTime();
        texts[kPaneLoadTime] = Format(kTextLoadTime, t / 1000, (t % 1000) / 10);
    }
    texts[kPaneName] = infoNameText;

    // Widths: each text's, the name pane giving way first when the bar is narrow.
    std::array<int, kStatusPaneCount> widths{};
    for (int i = 0; i < kPaneStretch; ++i)
        widths[size_t(i)] = texts[size_t(i)].empty() ? 0 : TextWidth(bar, texts[size_t(i)]) + kPaneMargin;
    // These two panes get no width from this method.
    widths[kPaneImport] = widths[kPaneTasks] = 0;
    RECT client{};
    GetClientRect(bar, &client);
    // The size grip's width is taken off first, so that no pane runs under it.
    ShrinkStatusPanes(widths, client.right - CBCGPStatusBar::kGripWidth, infoNameText.empty());
    for (int i = 0; i < kPaneStretch; ++i)
    {
        statusBar->SetPaneWidth(i, widths[size_t(i)]);
        // A pane of no width also loses its border, which would otherwise still be drawn.
        statusBar->SetPaneStyle(i, widths[size_t(i)] == 0 || i == kPaneImport || i == kPaneTasks ? SBPS_NOBORDERS
                                                                                                    : SBPS_NORMAL);
        // FALSE puts off the pane's own redraw; the whole bar is invalidated at the end.
        statusBar->SetPaneText(i, texts[size_t(i)].c_str(), FALSE);
    }
    // The bar's own text is its first pane's.
    SetWindowTextW(bar, texts[kPanePosition].c_str());
    statusBar->SetPaneWidth(kPaneStretch, 0);
    statusBar->SetPaneStyle(kPaneStretch, SBPS_STRETCH | SBPS_NOBORDERS);
    (void)pathKept;
    // Information still waiting for the timer is rebuilt at once. RebuildInformation calls this
    // method in turn, with infoTimerArmed already cleared, so the nesting goes one level deep at
    // most.
    if (current >= 0 && infoTimerArmed)
        RebuildInformation();
    SendMessageW(bar, WM_SETREDRAW, TRUE, 0);
    statusBar->RecalcLayout();
    // Switching redraw back on does not repaint what changed meanwhile, so the bar is invalidated
    // whole.
    InvalidateRect(bar, nullptr, TRUE);
}

// Expands a fresh copy each time and leaves captions as loaded. ToggleCaptions saves captions, so
// expanding it in place would write one picture's texts over the user's settings.
void CViewerFrame::ExpandCaptions()
{
    shownCaptions = captions;
    const DirEntryRefCountPtr entry = current >= 0 ? entries.GetAt(current) : DirEntryRefCountPtr();
    if (COptions* options = viewer.GetOptions())
    {
        auto group = options->GetBrowserOptions();
        // Expand gets a bare pointer into the options, so this lock has to last until it returns.
        auto locked = group.Lock();
        shownCaptions.Expand(entry, locked.operator->());
    }
    else
        shownCaptions.Expand(entry, nullptr);
    // The captions are drawn over the picture, so the picture window must repaint for a change to
    // show. FALSE skips erasing the background.
    if (HWND window = GetPictureWindow())
        InvalidateRect(window, nullptr, FALSE);
}

// Replaces the settings held in memory with the saved ones, then expands them again, since
// shownCaptions would still hold the old texts.
void CViewerFrame::ReloadCaptions()
{
    captions.Load(kProductKeyPath, CaptionSettings::kViewer);
    ExpandCaptions();
}

void CViewerFrame::ToggleCaptions()
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return;
    // Without a text there is nothing to show (the captions dialog sets them).
    if (captions.header.text.empty() && captions.footer.text.empty())
        return;
    // Header and footer are switched together. With only the header on, the first call turns both
    // off and the next turns both on.
    const int show = captions.header.enabled || captions.footer.enabled ? 0 : 1;
    captions.header.enabled = captions.footer.enabled = show;
    captions.Save(kProductKeyPath, CaptionSettings::kViewer);
    ExpandCaptions();
}

// Makes the slower texts for the current entry, stores them in the info members, and then
// refreshes the captions and the status bar. It runs when the timer fires, or early from
// UpdateStatusText.
void CViewerFrame::RebuildInformation()
{
    KillTimer(viewer.GetSafeHwnd(), kInfoTimer);
    // Must be cleared before the call of UpdateStatusText below, which comes back here while it is
    // set; the two would otherwise call each other without end.
    infoTimerArmed = false;
    if (current < 0)
        return;
    const DirEntryRefCountPtr entry = entries.GetAt(current);
    if (entry.IsNull())
        return;
    const CWideString name = entry->GetDisplayName();
    // An empty name also makes ShrinkStatusPanes begin at the load time pane.
    infoNameText = name.GetText() ? name.GetText() : u"";
    // The date of the kind the browser's options choose, with its label.
    int kind = 0;
    // The clamp keeps a stray option value inside the five entries of kDateLabels, and leaves only
    // 4, the Exif date, for the default case below. Without options the kind is 0, the modified
    // date.
    if (COptions* options = viewer.GetOptions())
        kind = std::clamp(int(options->GetBrowserOptions().Lock()->statusbarDateType), 0, 4);
    FILETIME date{};
    BOOL valid = FALSE;
    switch (kind)
    {
    case 0: valid = entry->GetModifiedTime(&date, 0); break;
    case 1: valid = entry->GetCreatedTime(&date, 0); break;
    case 2: valid = entry->GetAccessedTime(&date, 0); break;
    case 3: valid = entry->GetDatabaseDate(&date, 0); break;
    default: valid = entry->GetExifDate(&date, 0); break;
    }
    // An all-zero FILETIME would format as a date in 1601, so it counts as no date.
    valid = valid && (date.dwLowDateTime || date.dwHighDateTime);
    // The label is kept even without a valid date; the text for an invalid date then follows it.
    std::u16string dateText = Text(kDateLabels[kind]) + u": ";
    if (valid)
    {
        WCHAR when[256] = {};
        FormatFileTimeLocal(date, when, 256, TRUE, TRUE);
        dateText += when;
    }
    else
        dateText += Text(kTextInvalidDate);
    infoDateText = dateText;
    // Each source keeps the ISO speed in a field of its own, so the first field with a text is
    // used.
    infoCameraText = CameraSummary(
        FirstField(entry, {kIsoFields[0], kIsoFields[1], kIsoFields[2], kIsoFields[3], kIsoFields[4]}),
        FirstField(entry, {kFocalLengthFields[0], kFocalLengthFields[1]}), FieldText(entry, kFNumberField),
        FieldText(entry, kExposureTimeField));
    // The captions for the entry.
    ExpandCaptions();
    // Comes last because it copies the three texts stored above.
    UpdateStatusText();
}

// Joins the parts that have a text, each with three spaces before it, so a missing part leaves no
// gap. "400", "50 mm", an empty f-number and "1/60" give "   ISO 400   50 mm   1/60". A speed that
// already begins with "ISO" gets no second prefix. The test for 7 characters drops only the bare
// word "Unknown", not a longer text that starts with it.
std::u16string CViewerFrame::CameraSummary(const std::u16string& iso, const std::u16string& focalLength,
                                           const std::u16string& fNumber, const std::u16string& exposureTime)
{
    std::u16string text;
    // "ISO " once, and nothing for a speed the camera did not know.
    if (!iso.empty() && !(iso.size() == 7 && StartsWithoutCase(iso, u"Unknown")))
        text += u"   " + std::u16string(StartsWithoutCase(iso, u"ISO") ? u"" : u"ISO ") + iso;
    for (const std::u16string* part : {&focalLength, &fNumber, &exposureTime})
        if (!part->empty())
            text += u"   " + *part;
    return text;
}

// Takes the excess width from one pane after another until the rest fits. If the panes need 340
// and the room is 300, a name pane of 30 goes to 0 and the pane to its left gives up the other 10.
void CViewerFrame::ShrinkStatusPanes(std::array<int, kStatusPaneCount>& widths, int room, bool nameEmpty)
{
    int total = 0;
    // The gap is counted for a pane of no width too. Gaps are never given up, so in a very narrow
    // bar some excess can remain after the last pane.
    for (int i = 0; i < kPaneStretch; ++i)
        total += widths[size_t(i)] + kPaneGap;
    // Zero or negative when everything fits, and the loop below then does not run.
    int excess = total - room;
    // The name pane first (the load time's when there is no name), then leftwards.
    for (int i = nameEmpty ? kPaneLoadTime : kPaneName; excess > 0 && i >= 0; --i)
    {
        // Taking no more than the pane has keeps its width from going below 0.
        const int taken = std::min(excess, widths[size_t(i)]);
        widths[size_t(i)] -= taken;
        excess -= taken;
    }
}
