/*
 * Runs a frame window that shows a few pictures next to each other, with a docked thumbnail strip,
 * a properties pane, a toolbar and a status bar. The list `pictures` is the shared state: panes
 * hold indexes into it, while strip items are matched to it by path, so a change to the list has
 * to keep both in step. The window must be created first, which builds the children and reads the
 * options, and then StartComparison loads the pictures; a posted message shows the window
 * afterwards. Menus, accelerators, the wheel and the pane buttons meet in OnCommandId, and
 * UpdateCommand gives the matching enabled and checked states. When the window is destroyed the
 * settings are written back and the ending callback passes the kept pictures to the browser.
 */
#include "Products/Lumio/compare/ImageComparator.h"

#include "Products/Lumio/compare/CompareButtonBar.h"
#include "Products/Lumio/compare/ComparePropertiesPanel.h"
#include "Products/Lumio/compare/CompareTextDialog.h"
#include "Products/Lumio/compare/ToneCurve.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/WindowPlacementState.h"
#include "Common/imaging/EncoderLookup.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/ShellRoutines.h"
#include "Common/ui/ColorScheme.h"
#include "Common/metadata/ExifListEdits.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Platform/dock/Workspace.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/ThumbnailPane.h"
#include "Products/Lumio/browser/BrowserCompare.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/viewer/ZoomToDialog.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace compare
{
// Returns the stored rectangle when it has an area, does not pass the desktop's right edge and
// overlaps at least one monitor. Otherwise the result is a default rectangle centred on `monitor`,
// maximized whatever was stored. `screen` is the rectangle of the whole desktop, not of one
// monitor.
PlacementChoice ChoosePlacement(const RECT& stored, bool storedMaximized, const RECT& screen,
                                const std::vector<RECT>& monitors, const RECT& monitor)
{
    // An all-zero rectangle, which PlaceWindow passes when there are no options, counts as empty
    // and so leads to the default placement.
    const bool empty = stored.right <= stored.left || stored.bottom <= stored.top;
    // Beyond the desktop's right edge, or on no monitor at all (left of or
    // above every screen, or in a gap between them).
    bool onAMonitor = false;
    for (const RECT& m : monitors)
    {
        RECT common{};
        // IntersectRect returns FALSE when the rectangles have no common area, so a window that
        // merely touches a monitor's edge is not counted as being on it. One overlapping monitor
        // is enough.
        onAMonitor |= ::IntersectRect(&common, &stored, &m) != FALSE;
    }
    // Of the four edges only the right one must lie inside the desktop. A rectangle that hangs
    // over the left, top or bottom is kept as long as part of it is on a monitor.
    const bool outside = stored.right > screen.right || !onAMonitor;
    PlacementChoice out;
    if (empty || outside)
    {
        // 700 x 525 about the monitor's centre (the odd pixel below it).
        const LONG cx = (monitor.left + monitor.right) / 2, cy = (monitor.top + monitor.bottom) / 2;
        // On a monitor from 0,0 to 1920,1080 the centre is 960,540. Half of 700 is 350 and half of
        // 525 rounds down to 262, so the result is 610,278 to 1310,803. Subtracting the rounded
        // half for the bottom edge keeps the full height of 525.
        out.rect = RECT{cx - kDefaultWidth / 2, cy - kDefaultHeight / 2, cx + kDefaultWidth / 2,
                        cy + kDefaultHeight - kDefaultHeight / 2};
        out.maximize = true;
        return out;
    }
    out.rect = stored;
    out.maximize = storedMaximized;
    // Tells PlaceWindow that the stored maximized flag still holds; when this stays unset the
    // caller overwrites that flag.
    out.usedStored = true;
    return out;
}
} // namespace compare

using namespace compare;

namespace
{
// Maps an index of `textSettings` to the option group that ReadDisplay and WriteDisplay work on.
// ReadOptions and OnDestroyWindow both go through this table; if they used different mappings, the
// three settings would trade places from one session to the next.
constexpr int kSlotOfText[3] = {0, 1, 2}; // under each picture, strip captions, properties pane

// Gathers one of three parallel groups of option fields into a single structure. The braces fill
// the structure by position, so the values must stay in the order in which its fields are
// declared. A `which` other than 0 or 1 selects the properties pane's group.
CComparePropDisplay ReadDisplay(const CCompareOptions& o, int which)
{
    CComparePropDisplay d;
    switch (which)
    {
    case 0:
        d = {std::u16string(o.imageMetaDataFields.GetString()), o.imageShowFileName, o.imageShowFileSize,
             o.imageShowDims, o.imageShowType, o.imageShowDate, o.imageFieldNames, o.imageShowMetaData};
        break;
    case 1:
        d = {std::u16string(o.thumbMetaDataFields.GetString()), o.thumbShowFileName, o.thumbShowFileSize,
             o.thumbShowDims, o.thumbShowType, o.thumbShowDate, o.thumbFieldNames, o.thumbShowMetaData};
        break;
    default:
        d = {std::u16string(o.propPanelMetaDataFields.GetString()), o.propPanelShowFileName, o.propPanelShowFileSize,
             o.propPanelShowDims, o.propPanelShowType, o.propPanelShowDate, o.propPanelFieldNames,
             o.propPanelShowMetaData};
        break;
    }
    return d;
}

// The inverse of ReadDisplay, with the same meaning of `which`. A field added to one of the two
// has to be added to the other, or its value is lost between sessions.
void WriteDisplay(CCompareOptions& o, int which, const CComparePropDisplay& d)
{
    switch (which)
    {
    case 0:
        o.imageMetaDataFields = d.metaDataFields.c_str();
        o.imageShowFileName = d.showFileName, o.imageShowFileSize = d.showFileSize, o.imageShowDims = d.showDims;
        o.imageShowType = d.showType, o.imageShowDate = d.showDate, o.imageFieldNames = d.fieldNames;
        o.imageShowMetaData = d.showMetaData;
        break;
    case 1:
        o.thumbMetaDataFields = d.metaDataFields.c_str();
        o.thumbShowFileName = d.showFileName, o.thumbShowFileSize = d.showFileSize, o.thumbShowDims = d.showDims;
        o.thumbShowType = d.showType, o.thumbShowDate = d.showDate, o.thumbFieldNames = d.fieldNames;
        o.thumbShowMetaData = d.showMetaData;
        break;
    default:
        o.propPanelMetaDataFields = d.metaDataFields.c_str();
        o.propPanelShowFileName = d.showFileName, o.propPanelShowFileSize = d.showFileSize;
        o.propPanelShowDims = d.showDims, o.propPanelShowType = d.showType, o.propPanelShowDate = d.showDate;
        o.propPanelFieldNames = d.fieldNames, o.propPanelShowMetaData = d.showMetaData;
        break;
    }
}

// A null entry and an entry without path text both give an empty string, which callers such as
// StripIndexOfPicture take as "no path".
std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(FALSE);
    return path.GetText() ? std::u16string(path.GetText()) : std::u16string();
}

} // namespace

CImageComparator::CImageComparator(ImageComparatorOptions o) : given(std::move(o)), imageBar(*this)
{
    // Null entries are dropped here, and OnPictureDropped refuses them too. Methods such as
    // SetRating and KeepTagged rely on this when they use a picture of the list after checking
    // only its index.
    for (int i = 0; i < given.entries.GetCount(); ++i)
        if (DirEntryRefCountPtr entry = given.entries.GetAt(i); !entry.IsNull())
            pictures.Add(entry);
    // May be null. The methods here test it before locking an options group and fall back to fixed
    // defaults.
    options = given.options;
    // The three text settings before the options are read: under each
    // picture, the strip's captions, the properties pane.
    textSettings[0] = CComparePropDisplay{};
    // These starting values matter only without options, because ReadOptions replaces all three
    // settings when there are some.
    textSettings[1] = CComparePropDisplay{.showFileSize = 0, .showDims = 0, .showType = 0, .showDate = 0};
    textSettings[2] = CComparePropDisplay{.fieldNames = 1};
}

CImageComparator::~CImageComparator()
{
    if (accelerators)
        ::DestroyAcceleratorTable(accelerators);
}

std::u16string CImageComparator::Text(UINT id) const
{
    const CString text = LoadAppString(id);
    return text.GetString() ? std::u16string(text.GetString()) : std::u16string();
}

// The window is made with an empty rectangle and without WS_VISIBLE. WM_CREATE arrives during this
// call, so OnCreate has already placed the window and built its children when Create returns; it
// stays hidden until kShowMaximized is handled.
BOOL CImageComparator::Create()
{
    const LPCWSTR className = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    return CFrameWnd::Create(className, Text(kTitleText).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CRect(0, 0, 0, 0), nullptr);
}

// Builds the children in order of dependence: the image bar first, since the properties pane is
// given the view of its pane 0, then the strip, since the status bar is given the strip's view. It
// returns 0 on the early exits as well, so later code has to cope with children that were not
// made.
int CImageComparator::OnCreate()
{
    ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
    accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(2)))
        SendMessage(WM_SETICON, /*big=*/1, LPARAM(icon));
    PlaceWindow();
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHideBars(CBRS_ALIGN_ANY);
    SetWindowText(Text(kTitleText).c_str());
    // A child that cannot be made ends the creation early, the window kept.
    if (!imageBar.Create(this, options))
        return 0;
    SetView(imageBar.m_hWnd);
    toolBar = std::make_unique<CLumioToolBar>();
    if (toolBar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kToolBarId) &&
        toolBar->LoadToolBar(kToolBarResource, kToolBarImages))
    {
        // The tone curve is reached through the accelerators only.
        if (const int at = toolBar->CommandToIndex(kToneCurve); at >= 0)
            toolBar->RemoveButton(at);
        toolBar->SetDefaultButtons();
        SetTopBar(toolBar->m_hWnd);
    }
    propertiesPane = std::make_unique<CPropertiesPanel>(this);
    propertiesPane->SetDataSource(options);
    propertiesPane->SetViewOption(imageBar.GetPaneWindow(0).GetView());
    propertiesPane->SetHelpPath(HelpFilePath);
    if (!propertiesPane->Create(Text(kPropertiesCaption).c_str(), this, CRect(0, 0, 300, 205),
                                CPropertiesPanel::kPaneId))
    {
        // Reset so that the null tests elsewhere, such as the one in IsPropertiesPaneVisible,
        // treat the pane as absent.
        propertiesPane.reset();
        return 0;
    }
    AddDockingPane(propertiesPane.get(), CBCGPDockingControlBar::kEdgeRight);
    strip = std::make_unique<CThumbnailViewBCGP>();
    if (!strip->Create(Text(kStripCaption).c_str(), this, CRect(0, 0, 300, 205), kStripId))
        return 0;
    strip->SetOwner(this);
    AddDockingPane(strip.get(), CBCGPDockingControlBar::kEdgeBottom);
    // The status bar works on the strip's view, so it can be built only after the strip. Its own
    // command runs KeepTagged, which ends the comparison.
    statusBar = std::make_unique<CImageSelectionMenu>(ImageSelectionOwner{
        .view = strip->GetView(), .window = m_hWnd, .runOwnCommand = [this] { KeepTagged(); }});
    if (!statusBar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kStatusBarId))
        return 0;
    statusBar->MoveWindow(0, 0, 100, CImageSelectionMenu::kHeight);
    SetBottomBar(statusBar->m_hWnd);
    // Restores the docking layout that OnDestroyWindow saves under the same section and frame id.
    // Both panes are docked before this, so the layout finds them in place.
    LoadDockState(kWorkspaceSection, kFrameId);
    // The restored layout may have the strip hidden; it is brought back because a comparison
    // starts with its strip in view.
    if (!strip->IsVisible())
        strip->ShowControlBar(TRUE, FALSE, FALSE);
    // Counterpart of the SaveState call in OnClose. Section, index and pane id must match there,
    // or the saved state is not found again.
    if (CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace())
        propertiesPane->LoadState(workspace->GetRegSectionPath(kWorkspaceSection).GetString(), /*index=*/-1,
                                  CPropertiesPanel::kPaneId);
    // Hidden whatever the restored state says. The pane belongs to the single-picture layout, and
    // StartComparison or ShowPanes(1) shows it when the option asks for it.
    ShowPropertiesPane(FALSE);
    // Has to follow the creation of the image bar, since it passes the histogram and exposure
    // settings on to it.
    ReadOptions();
    ModifyStyle(WS_MINIMIZEBOX, 0);
    // Posted rather than sent, so it waits for the message loop. That normally gives
    // OpenComparison time to run StartComparison first, and the window appears with its pictures
    // already loaded.
    PostMessage(kShowMaximized);
    strip->SetBackColor(GetSchemeColor<5>());
    RecalcLayout();
    return 0;
}

// Sets the window's restored rectangle while leaving it hidden. The maximized state is not applied
// here: it goes through the options to the kShowMaximized handler.
void CImageComparator::PlaceWindow()
{
    RECT stored{};
    bool maximized = true;
    if (options)
    {
        auto o = options->GetCompareOptions().Lock();
        int32_t l = 0, t = 0, r = 0, b = 0;
        o->GetWindowRect(l, t, r, b);
        stored = RECT{l, t, r, b};
        maximized = o->maximized != 0;
    }
    // The virtual desktop can begin at negative coordinates, so the right and bottom edges are
    // origin plus size. With a 1920 wide monitor to the left of a primary one of the same width,
    // the origin is -1920, the width 3840 and the right edge 1920.
    const RECT screen{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                      ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The default placement goes to the monitor nearest the browser that opened the comparison, or
    // nearest this window when no browser window was given.
    HMONITOR near = ::MonitorFromWindow(given.browserWindow ? given.browserWindow : m_hWnd, MONITOR_DEFAULTTONEAREST);
    // If the monitor cannot be found or queried, the whole desktop stands in for it, so there is
    // still a rectangle to centre on.
    if (!near || !::GetMonitorInfoW(near, &monitor))
        monitor.rcMonitor = screen;
    std::vector<RECT> monitors;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM data) -> BOOL {
            // The callback captures nothing, as a plain function pointer is required, so the
            // vector travels through the LPARAM. Returning TRUE keeps the enumeration going to the
            // next monitor.
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
            return TRUE;
        },
        LPARAM(&monitors));
    const PlacementChoice choice = ChoosePlacement(stored, maximized, screen, monitors, monitor.rcMonitor);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.rcNormalPosition = choice.rect;
    // SW_HIDE sets the normal rectangle without making the window appear before its pictures are
    // loaded.
    placement.showCmd = SW_HIDE;
    ::SetWindowPlacement(m_hWnd, &placement);
    // The kShowMaximized handler reads this option, not the choice made here. Without this line a
    // window on the default rectangle could follow an old stored value and open unmaximized.
    if (!choice.usedStored && options)
        options->GetCompareOptions().Lock()->maximized = 1;
}

// Copies the stored settings into members and into the image bar. The values are first read into
// locals inside a block, so the options lock is released before any image bar call is made.
void CImageComparator::ReadOptions()
{
    if (!options)
        return;
    int histogram = 0, grey = 1, red = 0, green = 0, blue = 0;
    int under = 0, over = 0, underThreshold = 0, overThreshold = 255;
    {
        auto o = options->GetCompareOptions().Lock();
        zoomMode = o->zoomMode;
        panLock = o->panLock;
        zoomLock = o->zoomLock;
        // The lock object is unwrapped with operator-> to get at the plain options structure that
        // ReadDisplay takes.
        for (int i = 0; i < 3; ++i)
            textSettings[size_t(i)] = ReadDisplay(*o.operator->(), kSlotOfText[i]);
        histogram = o->histogram, grey = o->histGrey, red = o->histRed, green = o->histGreen, blue = o->histBlue;
        under = o->ueWarning, over = o->oeWarning, underThreshold = o->ueThreshold, overThreshold = o->oeThreshold;
    }
    if (histogram)
        imageBar.SetHistograms(histogram, grey, red, green, blue);
    imageBar.SetUnderExposureWarning(under);
    imageBar.SetOverExposureWarning(over);
    imageBar.SetUnderExposureThreshold(underThreshold);
    imageBar.SetOverExposureThreshold(overThreshold);
}

// Loads the first pictures into the panes, fills the strip and applies the stored view settings.
// It needs the children that OnCreate makes. The panes are marked as not ready while they load and
// become ready only after layout and zoom are set.
void CImageComparator::StartComparison()
{
    if (strip)
        strip->ShowControlBar(TRUE, FALSE, FALSE);
    // Pictures beyond kMostPanes get no pane at the start but still go into the strip, from where
    // they can be brought into one.
    paneCount = std::min(pictures.GetCount(), kMostPanes);
    // An empty comparison has paneCount 0 and is not one-up, although the image bar is still laid
    // out with one pane.
    oneUp = paneCount == 1 ? 1 : 0;
    imageBar.SetImageCount(std::max(1, paneCount));
    if (pictures.GetCount() > 0)
    {
        const std::u16string first = PathOf(pictures.GetAt(0));
        const size_t slash = first.rfind(u'/');
        // The folder SaveActivePictureAs first offers. "/pics/a.jpg" gives "/pics"; "/a.jpg",
        // whose only slash is at position 0, gives "/", and so does a path without a slash.
        lastFolder = slash != std::u16string::npos && slash > 0 ? first.substr(0, slash) : u"/";
    }
    for (int i = 0; i < paneCount; ++i)
    {
        std::unique_ptr<Image> picture = GetPicture(i);
        // A picture that cannot be opened leaves its pane without a picture index, and the others
        // still load. GetPicture has already told the user.
        if (!picture)
            continue;
        imageBar.SetPaneReady(FALSE, i);
        // At the start pane number and picture number agree; RefreshAllCaptions looks for panes
        // where that still holds.
        imageBar.GetPaneWindow(i).SetPictureIndex(i);
        imageBar.LoadPaneImage(i, std::move(picture), UsesEmbeddedPreview(i));
        imageBar.UpdateHistogram(i);
    }
    // Laid out before the zoom is applied, because the fit factors are taken from the panes.
    imageBar.RecalcLayout(std::max(1, paneCount));
    ApplyZoomMode(TRUE);
    for (int i = 0; i < paneCount; ++i)
        imageBar.SetPaneReady(TRUE, i);
    imageBar.SetPanLock(panLock);
    if (strip && strip->GetView())
    {
        CAddFileView* view = strip->GetView();
        std::vector<std::u16string> paths;
        // Pictures without a path are left out of the strip, since the path is what links a strip
        // item back to its picture.
        for (int i = 0; i < pictures.GetCount(); ++i)
            if (std::u16string path = PathOf(pictures.GetAt(i)); !path.empty())
                paths.push_back(path);
        view->SetEntries(pictures);
        view->SetDataManager(given.data);
        view->SetOptions(options);
        view->AddFiles(paths, /*select=*/FALSE, /*position=*/-1);
        // The ticks start as the tags.
        for (int i = 0; i < pictures.GetCount(); ++i)
        {
            BOOL tagged = FALSE;
            pictures.GetAt(i)->GetFlagField24(&tagged, AccessDefault);
            if (const int item = StripIndexOfPicture(i); item >= 0)
                view->SetTicked(item, tagged, TRUE);
        }
        // A gamma of 1.0 changes nothing, so the strip's view is only told about other values.
        if (options)
            if (auto display = options->GetDisplayOptions().Lock(); display->useGamma && display->gammaVal != 1.0)
                view->SetGamma(display->gammaVal);
    }
    // Done after the loading loop, not inside it: a caption marks its differences from the other
    // panes, so it can be built only when all of them have their pictures.
    RefreshPaneCaptions();
    RefreshAllCaptions();
    imageBar.RecalcLayout(std::max(1, paneCount));
    // Without options the texts stay off and the previous and next buttons are shown.
    int text = 0, buttons = 1;
    if (options)
    {
        auto o = options->GetCompareOptions().Lock();
        text = o->text, buttons = o->prevNextButtons;
    }
    if (text)
        imageBar.SetShowText(TRUE);
    if (buttons && !oneUp)
        imageBar.SetShowButtons(TRUE);
    if (paneCount > 0)
        imageBar.SetActivePane(0, FALSE);
    // Applied a second time because the texts and buttons were switched on since the first, and a
    // fit has to match the panes as they now stand.
    ApplyZoomMode(TRUE);
    UpdateTitle();
    // The lock is a temporary of this condition and is gone before the body runs, so showing and
    // filling the pane happens with the options unlocked.
    if (oneUp && options && options->GetCompareOptions().Lock()->propertiesPanel)
    {
        ShowPropertiesPane(TRUE);
        RefreshPropertiesPane(0);
    }
}

// ---- pictures ---------------------------------------------------------------------------------------------------

std::unique_ptr<Image> CImageComparator::GetPicture(int index)
{
    // Opens the picture and reads its header information; a failure of either gives null. The
    // caller owns the result. An index outside the list gives null without a message.
    if (index < 0 || index >= pictures.GetCount())
        return nullptr;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    std::unique_ptr<Image> picture(entry.IsNull() ? nullptr : entry->OpenImageObject());
    if (picture && !picture->ReadInfo())
    {
        picture.reset();
    }
    if (!picture && showLoadFailure)
    {
        CNoShowMessageBox box(this, kLoadFailureText, kLoadFailureCaption, /*icon=*/32515);
        box.Show();
        // The choice to hide the message is kept in this window's member, so later failures in
        // this comparison return null silently.
        if (box.GetNoShow())
            showLoadFailure = 0;
    }
    return picture;
}

std::u16string CImageComparator::GetPicturePath(int index)
{
    return index >= 0 && index < pictures.GetCount() ? PathOf(pictures.GetAt(index)) : std::u16string();
}

// Paths are compared exactly, letter case included. If two pictures have the same path, the lower
// index is returned.
int CImageComparator::FindPictureByPath(const std::u16string& path)
{
    for (int i = 0; i < pictures.GetCount(); ++i)
    {
        const std::u16string own = PathOf(pictures.GetAt(i));
        if (own.empty())
            return -1;
        if (own == path)
            return i;
    }
    return -1;
}

int CImageComparator::UsesEmbeddedPreview(int index)
{
    if (index < 0 || index >= pictures.GetCount())
        return 0;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    if (entry.IsNull() || entry->IsRaw())
        return 0;
    return options ? options->GetDisplayOptions().Lock()->useRAWEmbeddedPreview : 1;
}

// Strip and picture list are linked by path, not by position, since their items need not stand in
// the same order. Returns -1 without a strip, for a picture without a path, and when the strip
// does not hold it.
int CImageComparator::StripIndexOfPicture(int picture)
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    const std::u16string path = GetPicturePath(picture);
    if (!view || path.empty())
        return -1;
    const int count = view->GetListCtrl().GetItemCount();
    for (int i = 0; i < count; ++i)
        if (AddFileItem* record = view->GetItemRecord(i); record && record->addedPath == path)
            return i;
    return -1;
}

// The inverse of StripIndexOfPicture. A negative item gives -1, so callers can pass the result of
// a selection search straight in, even when nothing is selected.
int CImageComparator::PictureOfStripIndex(int item)
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    AddFileItem* record = view && item >= 0 ? view->GetItemRecord(item) : nullptr;
    return record ? FindPictureByPath(record->addedPath) : -1;
}

// The strip's pictures in their order, left to right and row by row as the
// thumbnails stand; -1 past either end and while it holds at most one.
int CImageComparator::GetNextStripPicture(int index)
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    const int count = view ? view->GetListCtrl().GetItemCount() : 0;
    if (count <= 1)
        return -1;
    const int item = StripIndexOfPicture(index);
    // A picture the strip does not hold steps to the first item. In a strip of four, item 3 would
    // step to 4, which is past the end and gives -1.
    const int next = item < 0 ? 0 : item + 1;
    return next < count ? PictureOfStripIndex(next) : -1;
}

int CImageComparator::GetPrevStripPicture(int index)
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    const int count = view ? view->GetListCtrl().GetItemCount() : 0;
    if (count <= 1)
        return -1;
    const int item = StripIndexOfPicture(index);
    // Both the first item and a picture not found in the strip have nothing before them, so one
    // test covers the two cases.
    return item > 0 ? PictureOfStripIndex(item - 1) : -1;
}

// Makes a picture the current one for the strip's rating and category commands, which read
// `currentStripPicture`. The member is set even when the strip does not list the picture; only the
// visible selection is skipped then.
void CImageComparator::SelectStripPicture(int index)
{
    if (index < 0)
        return;
    currentStripPicture = index;
    if (CAddFileView* view = strip ? strip->GetView() : nullptr)
        if (const int item = StripIndexOfPicture(index); item >= 0)
            view->Select(item);
}

// Replaces what a pane shows with a picture the list already holds. Nothing happens if the path is
// unknown, the pane number is out of range, or the pane shows that picture already.
void CImageComparator::ShowPictureInPane(const std::u16string& path, int pane)
{
    const int index = FindPictureByPath(path);
    if (index < 0 || pane < 0 || pane >= CImageBar::kSlots || imageBar.GetPaneWindow(pane).GetPictureIndex() == index)
        return;
    // Read before the new picture is loaded, because a manual zoom is carried over from the
    // picture that is being replaced.
    const double previousZoom = imageBar.GetPaneZoom(pane);
    std::unique_ptr<Image> picture = GetPicture(index);
    // On failure the pane keeps its old picture and index, since nothing has been changed up to
    // here.
    if (!picture)
        return;
    imageBar.LoadPaneImage(pane, std::move(picture), UsesEmbeddedPreview(index));
    imageBar.UpdateHistogram(pane);
    imageBar.GetPaneWindow(pane).SetPictureIndex(index);
    imageBar.SetPaneText(pane, BuildImageText(index));
    double ratio = 0;
    if (manualZoom)
        ratio = previousZoom;
    else
        switch (zoomMode)
        {
        case kZoomActual: ratio = 1.0; break;
        case kZoomFitWidth: ratio = imageBar.FitWidthFactor(pane); break;
        case kZoomFitHeight: ratio = imageBar.FitHeightFactor(pane); break;
        case kZoomFit: ratio = imageBar.FitFactor(pane); break;
        default: break;
        }
    // Zoom is read as a ratio but set in percent: a ratio of 0.5 is passed on as 50.
    imageBar.SetPaneZoom(ratio * 100.0, pane);
    // The other panes need new captions too, as their marked differences depend on the picture
    // that has just changed.
    RefreshPaneCaptions();
    UpdateTitle();
    if (IsPropertiesPaneVisible())
    {
        propertiesPane->UpdateOverview(/*zoom=*/TRUE, /*refresh=*/TRUE);
        BuildPanelText(index);
    }
}

void CImageComparator::OnPictureDropped(const std::u16string& path, int pane)
{
    // A file the comparison does not hold yet joins it first.
    if (FindPictureByPath(path) < 0 && given.data)
    {
        DirEntryRefCountPtr entry = given.data->GetDirEntry(path.c_str());
        if (entry.IsNull())
            return;
        // Appended at the end, so the indexes held by the panes and by `currentStripPicture` stay
        // valid.
        pictures.Add(entry);
        if (CAddFileView* view = strip ? strip->GetView() : nullptr)
        {
            view->SetEntries(pictures);
            view->AddFiles({path}, FALSE, -1);
        }
    }
    // If the path could not be added because there is no data manager, ShowPictureInPane does not
    // find it and leaves the pane alone.
    ShowPictureInPane(path, pane);
}

// Takes every picture with this path out of the list and repairs the indexes that point into it.
// Running from the end means a removal does not move the entries still to be visited. If picture 1
// goes, a pane showing it is cleared, a pane showing 3 now refers to 2, and a pane showing 0 is
// untouched.
void CImageComparator::RemovePicture(const std::u16string& path)
{
    for (int i = pictures.GetCount() - 1; i >= 0; --i)
    {
        if (PathOf(pictures.GetAt(i)) != path)
            continue;
        for (int pane = 0; pane < paneCount; ++pane)
        {
            CComparatorViewWindow& window = imageBar.GetPaneWindow(pane);
            if (window.GetPictureIndex() == i)
            {
                if (oneUp)
                    imageBar.FreeImageCache();
                imageBar.ClearPane(pane);
                imageBar.SetPaneText(pane, u"");
                if (IsPropertiesPaneVisible())
                    BuildPanelText(imageBar.GetPaneWindow(0).GetPictureIndex());
            }
            else if (window.GetPictureIndex() > i)
                window.SetPictureIndex(window.GetPictureIndex() - 1);
        }
        // The strip's current picture follows the same rule as the panes: forgotten when it is the
        // one removed, moved down by one when it stood behind it.
        if (currentStripPicture == i)
            currentStripPicture = -1;
        else if (currentStripPicture > i)
            --currentStripPicture;
        // The entry goes only after all indexes have been compared with its old position.
        pictures.RemoveAt(i);
    }
    RefreshPaneCaptions();
    UpdateTitle();
}

// A negative result means that there is no active pane or that the active pane has no picture;
// callers test for it before using the list.
int CImageComparator::ActivePicture()
{
    const int pane = imageBar.GetActivePane();
    return pane < 0 ? -1 : imageBar.GetPaneWindow(pane).GetPictureIndex();
}

// ---- texts ------------------------------------------------------------------------------------------------------

ComparePictureFacts CImageComparator::FactsOf(int index, const CComparePropDisplay& display)
{
    // Fills in only the facts the display setting asks for and leaves the rest empty, so nothing
    // is read from the entry without need. A bad index or a null entry gives empty facts.
    ComparePictureFacts facts;
    if (index < 0 || index >= pictures.GetCount())
        return facts;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    if (entry.IsNull())
        return facts;
    const auto text = [](const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : u""; };
    if (display.showFileName)
        facts.name = text(entry->GetDisplayName());
    if (display.showDims)
        facts.dimensions = text(entry->GetDimensionsText(AccessDefault));
    if (display.showType)
        facts.type = CleanFileType(text(entry->GetTypeName()), Text(kTypeWordText));
    if (display.showFileSize)
    {
        double size = 0;
        if (entry->GetFileSize(&size, AccessDefault))
        {
            WCHAR grouped[64] = {};
            FormatInt64Grouped(LONGLONG(size), grouped, 64);
            // The size is shown as grouped digits, a space and the unit text. If the entry cannot
            // give a size, the field stays empty and no lone unit appears.
            facts.size = std::u16string(grouped) + u" " + Text(kSizeUnitText);
        }
    }
    if (display.showDate)
    {
        FILETIME time{};
        SYSTEMTIME system{};
        // Both the entry's time and its conversion must succeed, otherwise the date stays empty.
        if (entry->GetModifiedTime(&time, AccessDefault) && ::FileTimeToSystemTime(&time, &system))
        {
            WCHAR formatted[128] = {};
            FormatDateTimeLocal(system, formatted, 128, TRUE, TRUE);
            facts.date = formatted;
        }
    }
    if (display.showMetaData && !display.metaDataFields.empty() && given.data)
    {
        CWideString expanded;
        MetadataExpansion how;
        // The same separator is given to MarkDifferences in BuildImageText. The two have to agree
        // for the metadata to be compared part by part.
        how.suffix = kPartSeparator;
        how.withLabels = display.fieldNames != 0;
        CMetadataUtility::ExpandMetadataTags(given.data->GetMetadataHandler(), display.metaDataFields.c_str(),
                                             expanded, entry, how);
        facts.metadata = text(expanded);
    }
    return facts;
}

std::u16string CImageComparator::BuildPlainText(int index) { return PlainText(FactsOf(index, textSettings[0]), textSettings[0]); }

// Builds the caption as RTF, with the parts marked that differ from the pictures in the other
// panes. Panes showing this same picture are left out of the comparison, so with a single pane
// there is nothing to compare with.
std::u16string CImageComparator::BuildImageText(int index)
{
    std::vector<std::u16string> others;
    for (int pane = 0; pane < paneCount; ++pane)
    {
        const int shown = imageBar.GetPaneWindow(pane).GetPictureIndex();
        if (shown >= 0 && shown != index)
            others.push_back(BuildPlainText(shown));
    }
    return CaptionRtf(MarkDifferences(BuildPlainText(index), others, kPartSeparator));
}

// Rebuilds the captions of all panes that have a picture. Call it after any change of a pane's
// picture, since each caption depends on the others.
void CImageComparator::RefreshPaneCaptions()
{
    for (int pane = 0; pane < paneCount; ++pane)
        if (const int index = imageBar.GetPaneWindow(pane).GetPictureIndex(); index >= 0)
            imageBar.SetPaneText(pane, BuildImageText(index));
}

void CImageComparator::RefreshAllCaptions()
{
    const int n = std::min(pictures.GetCount(), kMostPanes);
    // Touches only panes that still show the picture of their own number, as StartComparison
    // assigns them.
    for (int i = 0; i < n; ++i)
        if (imageBar.GetPaneWindow(i).GetPictureIndex() == i)
            imageBar.SetPaneText(i, BuildImageText(i));
}

void CImageComparator::UpdateTitle()
{
    std::u16string title = Text(kTitleText);
    const int index = ActivePicture();
    if (index >= 0)
    {
        DirEntryRefCountPtr entry = pictures.GetAt(index);
        CWideString name = entry->GetDisplayName();
        std::u16string shown = name.GetText() ? name.GetText() : u"";
        // The zoom is a ratio, so 0.5 for "a.jpg" gives " - a.jpg (50.0%)". An active picture
        // implies an active pane, so the pane number passed here is valid.
        title += win32::Format(u" - %s (%3.1lf%%)", shown.c_str(), imageBar.GetPaneZoom(imageBar.GetActivePane()) * 100.0);
    }
    SetWindowText(title.c_str());
}

// ---- zoom -------------------------------------------------------------------------------------------------------

void CImageComparator::ApplyZoomMode(BOOL allPanes)
{
    // Works out each pane's zoom from the current mode. With `allPanes` false only the active pane
    // changes, unless the zoom is locked or no pane is active; then all of them do.
    const int active = imageBar.GetActivePane();
    for (int pane = 0; pane < paneCount; ++pane)
    {
        if (!allPanes && !zoomLock && active >= 0 && pane != active)
            continue;
        double ratio = 0;
        switch (zoomMode)
        {
        case kZoomActual: ratio = 1.0; break;
        case kZoomFitWidth: ratio = imageBar.FitWidthFactor(pane); break;
        case kZoomFitHeight: ratio = imageBar.FitHeightFactor(pane); break;
        case kZoomFit: ratio = imageBar.FitFactor(pane); break;
        // In a mode that is neither actual size nor a fit there is no factor to compute, so the
        // pane's zoom is left as it is.
        default: continue;
        }
        imageBar.SetPaneZoom(ratio * 100.0, pane);
    }
    UpdateTitle();
}

// Choosing a mode ends a manual zoom, so the panes are fitted again when their size changes.
void CImageComparator::SetZoomMode(int mode)
{
    zoomMode = mode;
    manualZoom = 0;
    ApplyZoomMode(FALSE);
}

// Resizing can call this many times in a row; `refitPosted` lets only one refit wait in the queue,
// and it is set only if the post succeeded. Actual size needs no refit, as its ratio does not
// depend on the pane, and a manual zoom must not be overwritten.
void CImageComparator::OnPaneResized()
{
    if (paneCount > 0 && !manualZoom && (zoomMode == kZoomFitWidth || zoomMode == kZoomFitHeight || zoomMode == kZoomFit))
        if (!refitPosted)
            refitPosted = PostMessage(kRefit) != FALSE;
}

void CImageComparator::Refit()
{
    // Cleared before zooming, so a resize that happens during the fit can post another one.
    refitPosted = false;
    // Tested again because the mode may have changed while the message was waiting. The range test
    // relies on the three fit modes being numbered from kZoomFitWidth to kZoomFit with nothing
    // else between.
    if (zoomMode >= kZoomFitWidth && zoomMode <= kZoomFit && !manualZoom)
        ApplyZoomMode(TRUE);
}

void CImageComparator::ApplySliderZoom(int position)
{
    // One slider step is ten percent, so position 15 means 150 percent.
    const double percent = position * 10.0;
    const int active = imageBar.GetActivePane();
    for (int pane = 0; pane < paneCount; ++pane)
        if (zoomLock || pane == active)
            imageBar.SetPaneZoom(percent, pane);
    // Keeps Refit from replacing the slider's zoom at the next resize. `zoomMode` itself is
    // unchanged.
    manualZoom = 1;
}

void CImageComparator::ZoomDialog()
{
    CZoomToDlg dialog(this);
    const int active = imageBar.GetActivePane();
    const double ratio = active >= 0 ? imageBar.GetPaneZoom(active) : 0;
    dialog.text = win32::Format(u"%d", ZoomPercent(ratio));
    dialog.lock = zoomLock;
    dialog.choice = CZoomToDlg::kChoiceCustom;
    if (dialog.DoModal() != IDOK)
        return;
    // Taken over before the choice is carried out, because it decides whether one pane or all of
    // them are zoomed.
    zoomLock = dialog.lock;
    // The dialog's choices share their numbers with the zoom modes, which is why the value can go
    // to SetZoomMode as it is.
    if (dialog.choice >= kZoomActual && dialog.choice <= kZoomFit)
    {
        SetZoomMode(dialog.choice);
        return;
    }
    if (dialog.choice == kZoomCustom)
    {
        // atoi reads the leading digits, so "150%" gives 150 and a text without a leading number
        // gives 0. Zero changes the mode only and leaves the panes' zoom alone.
        const int percent = std::atoi(win32::Utf16ToUtf8(dialog.text).c_str());
        if (percent == 0)
        {
            zoomMode = kZoomCustom;
            return;
        }
        zoomMode = kZoomFit;
        for (int pane = 0; pane < paneCount; ++pane)
            if (zoomLock || active < 0 || pane == active)
                imageBar.SetPaneZoom(percent, pane);
        UpdateTitle();
        return;
    }
    zoomMode = kZoomFit;
}

// ---- layouts ----------------------------------------------------------------------------------------------------

void CImageComparator::ShowPanes(int n)
{
    // One picture is a layout of its own: the active picture moves to pane 0, the pane buttons go
    // away and the properties pane may appear. Any other count hides that pane and restores the
    // buttons.
    if (n == 1)
    {
        const int active = imageBar.GetActivePane();
        // This loop and the one for several panes run over the old `paneCount`, so the member may
        // be changed only after them.
        for (int pane = 1; pane < paneCount; ++pane)
            if (pane != active)
                imageBar.ClearPane(pane);
        if (active > 0)
        {
            // The picture number is read before the pane is cleared. With pane 2 active and
            // showing picture 5, panes 1 and 3 were emptied above, pane 2 and pane 0 follow here,
            // and pane 0 is given number 5.
            const int index = imageBar.GetPaneWindow(active).GetPictureIndex();
            imageBar.ClearPane(active);
            imageBar.ClearPane(0);
            imageBar.GetPaneWindow(0).SetPictureIndex(index);
        }
        paneCount = 1;
        oneUp = 1;
        imageBar.SetImageCount(1);
        imageBar.FillEmptyPane(0);
        // A pane that is already in view only needs new text. Otherwise the stored option decides
        // whether it comes up.
        if (IsPropertiesPaneVisible())
            BuildPanelText(imageBar.GetPaneWindow(0).GetPictureIndex());
        else if (options && options->GetCompareOptions().Lock()->propertiesPanel)
        {
            ShowPropertiesPane(TRUE);
            RefreshPropertiesPane(0);
        }
        imageBar.SetShowButtons(FALSE);
    }
    else
    {
        imageBar.FreeImageCache();
        oneUp = 0;
        // Empties the panes that fall away. Going from four to two clears panes 2 and 3; when the
        // count grows the loop does not run at all.
        for (int pane = n; pane < paneCount; ++pane)
            imageBar.ClearPane(pane);
        paneCount = n;
        imageBar.SetImageCount(n);
        for (int pane = 0; pane < n; ++pane)
            imageBar.FillEmptyPane(pane);
        // Only the pane is hidden; the option stays as it was, so going back to one picture brings
        // the pane up again.
        ShowPropertiesPane(FALSE);
        int buttons = 1;
        if (options)
            buttons = options->GetCompareOptions().Lock()->prevNextButtons;
        imageBar.SetShowButtons(buttons);
    }
    RefreshPaneCaptions();
    // The layout comes before the zoom, as the fit factors must belong to the new pane sizes.
    imageBar.RecalcLayout(n);
    ApplyZoomMode(TRUE);
    // Most commands work on the active pane and do nothing without one, so the first pane is made
    // active if the change of layout left none.
    if (imageBar.GetActivePane() < 0)
        imageBar.SetActivePane(0, FALSE);
    UpdateTitle();
}

// Saves the options and passes the histogram switches on. The command handler flips a switch first
// and then calls this, so the values read here are already the new ones.
void CImageComparator::ApplyHistograms()
{
    if (!options)
        return;
    int show = 0, grey = 1, red = 0, green = 0, blue = 0;
    {
        auto o = options->GetCompareOptions().Lock();
        o->Save();
        show = o->histogram, grey = o->histGrey, red = o->histRed, green = o->histGreen, blue = o->histBlue;
    }
    imageBar.SetHistograms(show, grey, red, green, blue);
}

// ---- tags and ratings ---------------------------------------------------------------------------------------------

void CImageComparator::ToggleTagged()
{
    // Flips the tick of the strip's selected item while the strip has the keyboard focus, and that
    // of the active pane's picture otherwise. This method sets only the tick; KeepTagged later
    // writes the ticks to the entries.
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    if (!view)
        return;
    if (::GetFocus() == view->m_hWnd)
    {
        const int item = view->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        if (item >= 0)
            view->SetTicked(item, !view->IsTicked(item), TRUE);
        return;
    }
    const int index = ActivePicture();
    const int item = StripIndexOfPicture(index);
    if (item < 0)
        return;
    view->SetTicked(item, !view->IsTicked(item), TRUE);
    SelectStripPicture(index);
}

// Unlike ToggleTagged, the new state comes from the flag stored in the entry, not from the tick,
// and both are written at once.
void CImageComparator::ToggleStripTag()
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    const int item = view ? view->GetListCtrl().GetNextItem(-1, LVNI_SELECTED) : -1;
    const int index = PictureOfStripIndex(item);
    if (index < 0)
        return;
    BOOL tagged = FALSE;
    pictures.GetAt(index)->GetFlagField24(&tagged, AccessDefault);
    // `view` needs no test of its own here: without it `index` would have been -1.
    view->SetTicked(item, !tagged, TRUE);
    pictures.GetAt(index)->SetFlagField24(!tagged, AccessDefault);
}

// Writes each tick to its picture's flag, drops the unticked pictures from the list, hands the
// rest to the callback and closes the window. The picture is looked up by path anew for each strip
// item, so earlier removals do not put later ones off. Pictures that are not in the strip stay in
// the list.
void CImageComparator::KeepTagged()
{
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    if (!view)
        return;
    for (int item = view->GetListCtrl().GetItemCount() - 1; item >= 0; --item)
    {
        const int index = PictureOfStripIndex(item);
        if (index < 0)
            continue;
        const BOOL ticked = view->IsTicked(item);
        pictures.GetAt(index)->SetFlagField24(ticked, AccessDefault);
        if (!ticked)
            pictures.RemoveAt(index);
    }
    if (given.onKeep)
        given.onKeep(pictures);
    // Posted, so the command that led here can return to its caller, such as the status bar,
    // before the window is destroyed.
    PostMessage(WM_CLOSE);
}

void CImageComparator::SetRating(int index, int rating)
{
    // Callers may pass `currentStripPicture`, which is -1 when no picture is current.
    if (index < 0 || index >= pictures.GetCount())
        return;
    pictures.GetAt(index)->SetRating(rating, AccessDefault, 0);
    if (strip && strip->GetView())
        strip->GetView()->Invalidate(FALSE);
}

// A picture outside the list has rating 0, so callers need not check the index first.
int CImageComparator::RatingOf(int index)
{
    int rating = 0;
    if (index >= 0 && index < pictures.GetCount())
        pictures.GetAt(index)->GetRating(&rating, AccessDefault);
    return rating;
}

// ---- the tone curve -------------------------------------------------------------------------------------------

void CImageComparator::WriteToneCurve()
{
    // Compares the pictures of the first two panes and writes the curve as one number per line.
    // The file name has no folder, so it lands in the process's current directory and replaces an
    // earlier file there. If a picture or the curve is not available, no file is opened.
    Image* first = imageBar.GetPanePicture(0);
    Image* second = imageBar.GetPanePicture(1);
    if (!first || !second)
        return;
    const CDIBPtr a = first->GetPageDIB(0), b = second->GetPageDIB(0);
    std::vector<int> curve;
    if (!ToneCurve(a, b, curve))
        return;
    std::ofstream out("Curve.txt", std::ios::binary | std::ios::trunc);
    for (int value : curve)
        out << value << '\n';
}

// ---- delete, save as, colour management, text settings ----------------------------------------------------------

void CImageComparator::DeleteActivePicture()
{
    const int pane = imageBar.GetActivePane();
    CAddFileView* view = strip ? strip->GetView() : nullptr;
    if (pane < 0 || ActivePicture() < 0 || !view)
        return;
    // The strip's own deletion: the desktop's trash unless the file-operation
    // options or Shift say otherwise, asking first unless they or Ctrl say
    // otherwise; once the file is gone the strip lets the picture go (0x596).
    imageBar.SetActivePane(pane, FALSE);
    // Acts on the strip's selection, not on a pane number.
    view->DeleteSelectedFile();
    UpdateTitle();
}

// Opens the active picture afresh, prepares metadata and colour profile, runs the save dialog and
// then updates options, catalogue data and the pane's colours. Returns 1 only when a file was
// saved; no picture, an unreadable one or a cancelled dialog gives 0.
int CImageComparator::SaveActivePictureAs()
{
    const int pane = imageBar.GetActivePane();
    const int index = ActivePicture();
    if (pane < 0 || index < 0)
        return 0;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    std::unique_ptr<Image> picture(entry->OpenImageObject());
    if (!picture || !picture->ReadInfo())
        return 0;
    const std::u16string source = PathOf(entry);
    // For a path without a slash, rfind gives npos, and adding 1 wraps it round to 0, so the whole
    // text is the name.
    const std::u16string name = source.substr(source.rfind(u'/') + 1);
    bool keepCatalog = true, keepMetadata = true, embedProfile = true;
    if (options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        keepCatalog = o->saveAsPreserveDBInfo != 0;
        keepMetadata = o->saveAsPreserveMetadata != 0;
        embedProfile = o->sasEmbedColorProfile != 0;
    }
    CSaveImageOptions save;
    save.resources = AfxGetResourceHandle();
    save.owner = m_hWnd;
    save.dialogOwner = m_hWnd;
    // Only a plain pointer is stored, so `picture` has to live until the dialog has returned.
    save.image = picture.get();
    save.sourcePath = source;
    save.quiet = FALSE;
    if (CLumioApp* app = GetLumioApp())
        save.paramsKey = app->GetProductKey();
    save.paramsName = kSaveOptionsValue;
    save.keepExif = keepMetadata ? TRUE : FALSE;
    save.embedProfile = embedProfile ? TRUE : FALSE;
    // The root folder already ends in a slash, so it is replaced by nothing to avoid a double one:
    // "/" and "a.jpg" give "/a.jpg", "/pics" gives "/pics/a.jpg".
    const std::u16string target = (lastFolder == u"/" ? u"" : lastFolder) + u"/" + name;
    // Leaves room for the closing zero; a longer path is cut to MAX_PATH - 1 characters.
    const size_t length = std::min<size_t>(target.size(), MAX_PATH - 1);
    std::copy(target.begin(), target.begin() + std::ptrdiff_t(length), save.targetPath);
    save.targetPath[length] = 0;
    // The picture stands upright as shown: its written orientation says so.
    MD_MetadataList* page = picture->GetMetadata(0, nullptr);
    std::unique_ptr<ExifMetadata> exif = picture->CopyExifMetadata(0);
    if (exif && keepMetadata && (entry->IsRaw() || CScanParam().exifRotate))
        SetExifShort(*exif, ExifTagOrientation, kOrientationUpright);
    // `save.metadata` owns one reference of its own in both branches: a list made with the changed
    // EXIF data, or the page's list with its count raised. That is why it and `page` are each
    // released once after the dialog.
    if (MD_MetadataList* written = exif ? MetadataListWithExif(page, *exif) : nullptr)
        save.metadata = written;
    else if (page)
    {
        page->vtbl->AddRef(page);
        save.metadata = page;
    }
    std::u16string embedded; // the profile the file is to carry
    if (CCImageView* view = imageBar.GetPaneWindow(pane).GetView())
        if (CLumioCompareColorManager* manager = view->GetColourManager())
        {
            // The profile the file carries: with the pane's colour management
            // on, the one it takes the picture to be in (the picture's own
            // when it uses embedded profiles and there is one, else its input
            // profile); otherwise the picture's own. None: the file has none.
            std::unique_ptr<WCHAR[]> own = manager->GetImageProfile(picture.get());
            std::u16string profile = own ? std::u16string(own.get()) : u"";
            if (manager->IsEnabled() && !(manager->UsesEmbeddedProfiles() && own))
                profile = manager->GetInputProfile().GetString();
            // A picture without metadata still needs a list to carry the profile.
            if (!save.metadata)
                save.metadata = new CMetadataList();
            // The old profile goes first, so the list ends up with the chosen one or with none,
            // and never with two.
            save.metadata->vtbl->RemoveKind(save.metadata, MDKIND_ICC);
            if (!profile.empty() && FileExists(profile.c_str()))
            {
                auto* item = new CFileMetadataItem(MDKIND_ICC, profile.c_str());
                save.metadata->vtbl->Add(save.metadata, item);
                // The list holds its own reference after Add, so the one from creating the item is
                // given back.
                item->vtbl->Release(item);
                WCHAR description[256] = {};
                if (CLumioColorManager::GetProfileDescription(profile.c_str(), description))
                    save.profileName = description;
                embedded = profile;
            }
        }
    const int saved = RunSaveImageAsDialog(save);
    // Released before the result is tested, so a cancelled dialog frees the lists and the picture
    // as well.
    if (save.metadata)
        save.metadata->vtbl->Release(save.metadata);
    if (page)
        page->vtbl->Release(page);
    picture.reset();
    if (!saved)
        return 0;
    const std::u16string chosen = save.targetPath;
    if (options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        // What was ticked in the dialog becomes the default for the next save.
        o->saveAsPreserveMetadata = save.keepExif ? 1 : 0;
        o->sasEmbedColorProfile = save.embedProfile ? 1 : 0;
        o->saveAsPreserveDBInfo = keepCatalog ? 1 : 0;
    }
    if (const size_t slash = chosen.rfind(u'/'); slash != std::u16string::npos)
        lastFolder = slash == 0 ? u"/" : chosen.substr(0, slash);
    // Names that differ only in their letters' case are other files here.
    if (!source.empty() && chosen != source)
    {
        // A save to another file copies the catalogue data there if that is wanted. Saving over
        // the source needs no copy, because the entry already has its data; there the data is
        // cleared when it is not to be kept.
        if (keepCatalog && given.data)
            if (DirEntryRefCountPtr made = given.data->GetDirEntry(chosen.c_str()); !made.IsNull())
                CMetadataUtility::CopyCatalogInfo(entry, made);
    }
    else if (!keepCatalog)
        CMetadataUtility::ClearCatalogInfo(entry);
    // The colour manager learns the written file and the profile it holds
    // (kept when the box stayed ticked and the format takes profiles), so a
    // profile cache that knew the name without one does not go on saying so;
    // a managed pane then takes its picture's colours anew.
    if (CCImageView* view = imageBar.GetPaneWindow(pane).GetView())
        if (CLumioCompareColorManager* manager = view->GetColourManager())
        {
            IE_PlugIn* encoder = EncoderFor(save.formatId, nullptr);
            const bool kept = save.embedProfile && encoder && encoder->SupportsMetadataKind(save.formatId, MDKIND_ICC);
            manager->NoteFileSaved(chosen.c_str(), kept && !embedded.empty() ? embedded.c_str() : nullptr);
            if (manager->IsEnabled())
            {
                if (Image* shown = imageBar.GetPanePicture(pane))
                    manager->CreateLogColorSpace(shown);
                imageBar.SetPaneReady(TRUE, pane);
            }
        }
    return 1;
}

// Opens the colour options for the active pane. After an accepted dialog the manager is given the
// pane's picture again before the pane is marked ready, so that the new settings reach the picture
// on show.
void CImageComparator::ColourManagement()
{
    const int pane = imageBar.GetActivePane();
    CCImageView* view = pane >= 0 ? imageBar.GetPaneWindow(pane).GetView() : nullptr;
    CLumioCompareColorManager* manager = view ? view->GetColourManager() : nullptr;
    if (!manager || !manager->ShowOptionsDialog(this))
        return;
    if (Image* picture = imageBar.GetPanePicture(pane))
        manager->CreateLogColorSpace(picture);
    imageBar.SetPaneReady(TRUE, pane);
}

// The dialog edits a copy of the three settings, so cancelling changes nothing. Accepted settings
// live in the member and reach the stored options in OnDestroyWindow.
void CImageComparator::TextSettings()
{
    CDlgComparePropsMain dialog(given.data, this);
    dialog.displays = textSettings;
    if (dialog.DoModal() != IDOK)
        return;
    textSettings = dialog.displays;
    RefreshPaneCaptions();
    imageBar.RecalcLayout(std::max(1, paneCount));
    BuildPanelText(imageBar.GetPaneWindow(0).GetPictureIndex());
}

// ---- the context menu -------------------------------------------------------------------------------------------

void CImageComparator::ShowContextMenu(POINT screen)
{
    // The menu is loaded anew for each call, because its category part depends on the current
    // picture. Destroying the menu at the end also destroys the category sub-menu attached to it.
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    if (!menu)
        return;
    if (HMENU popup = ::GetSubMenu(menu, 0))
    {
        // The placeholder becomes the category menu, or goes without one.
        if (HMENU categories = BuildCategoryMenu())
            ::ModifyMenuW(popup, kCategoryPlaceholder, MF_BYCOMMAND | MF_POPUP, UINT_PTR(categories),
                          Text(kCategoriesText).c_str());
        else
            ::DeleteMenu(popup, kCategoryPlaceholder, MF_BYCOMMAND);
        // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND; 0 means
        // that the menu was dismissed.
        const UINT chosen = UINT(::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0,
                                                  m_hWnd, nullptr));
        if (chosen)
            RunCommand(chosen);
    }
    ::DestroyMenu(menu);
}

// ---- categories -------------------------------------------------------------------------------------------------

namespace
{
// Every item of a menu and its sub-menus.
void WalkMenu(HMENU menu, const std::function<void(HMENU, UINT)>& visit)
{
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        // Sub-menus are entered, not visited themselves. Separators have id 0 and are skipped, so
        // the visitor sees only real commands, each with the menu that directly holds it.
        if (HMENU sub = ::GetSubMenu(menu, i))
            WalkMenu(sub, visit);
        else if (const UINT id = ::GetMenuItemID(menu, i); id != UINT(-1) && id != 0)
            visit(menu, id);
    }
}
} // namespace

// Builds the category menu and fills `categoryMap`, which ties each command id to its category.
// RunCategoryCommand looks ids up in that map, so it understands the ids of the menu built last.
// Returns null without a category pane.
HMENU CImageComparator::BuildCategoryMenu()
{
    if (!given.categoryPane)
        return nullptr;
    categoryMap.clear();
    HMENU menu = given.categoryPane->BuildAssignMenu(kFirstCategoryCommand, categoryMap);
    if (!menu)
        return nullptr;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kNewCategory, Text(kNewCategoryText).c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kRemoveAllCategories, Text(kRemoveAllCategoriesText).c_str());
    const int index = currentStripPicture;
    // With no current picture the menu is returned as it is, without ticks or greyed items.
    if (index < 0 || index >= pictures.GetCount())
        return menu;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    const bool readOnly = entry->IsReadOnly(AccessDefault) != FALSE;
    CatalogInfo info;
    const bool known = CMetadataUtility::GetCatalogInfo(entry, info);
    WalkMenu(menu, [&](HMENU owner, UINT id) {
        // The fixed command is not one of the mapped categories, so it is greyed separately. The
        // command for a new category stays enabled even for a read-only picture, as it does not
        // change the picture.
        if (id == kRemoveAllCategories)
            ::EnableMenuItem(owner, id, MF_BYCOMMAND | (readOnly ? MF_GRAYED : MF_ENABLED));
        const auto found = categoryMap.find(id);
        if (found == categoryMap.end())
            return;
        ::EnableMenuItem(owner, id, MF_BYCOMMAND | (readOnly ? MF_GRAYED : MF_ENABLED));
        // A category is ticked only if the catalogue data could be read and lists it.
        const bool has = known && std::find(info.categories.begin(), info.categories.end(), found->second) !=
                                      info.categories.end();
        ::CheckMenuItem(owner, id, MF_BYCOMMAND | (has ? MF_CHECKED : MF_UNCHECKED));
    });
    return menu;
}

// Choosing a category switches it on or off for the strip's current picture. If the picture has A
// and B, choosing B leaves A, and choosing C gives A, B and C.
void CImageComparator::RunCategoryCommand(UINT id)
{
    const int index = currentStripPicture;
    if (index < 0 || index >= pictures.GetCount() || !given.categoryPane)
        return;
    DirEntryRefCountPtr entry = pictures.GetAt(index);
    // Tested here as well as in the menu, because the command can also arrive by message without
    // the greyed menu in between.
    if (entry->IsReadOnly(AccessDefault))
        return;
    CatalogInfo info;
    if (!CMetadataUtility::GetCatalogInfo(entry, info))
        return;
    if (id == kRemoveAllCategories)
        info.categories.clear();
    else if (const auto found = categoryMap.find(id); found != categoryMap.end())
    {
        const auto at = std::find(info.categories.begin(), info.categories.end(), found->second);
        if (at != info.categories.end())
            info.categories.erase(at);
        else
            info.categories.push_back(found->second);
    }
    else
        return;
    CMetadataUtility::SetCatalogInfo(entry, info);
    if (strip && strip->GetView())
        strip->GetView()->Invalidate(FALSE);
}

void CImageComparator::NewCategory()
{
    if (given.categoryPane && given.onNewCategory)
        given.onNewCategory();
}

// ---- commands -----------------------------------------------------------------------------------------------------

BOOL CImageComparator::RunCommand(UINT id) { return OnCommandId(id); }

// Runs UpdateCommand on a local CCmdUI that belongs to no menu or button and reads the state back
// from its fields. Either output pointer may be null.
BOOL CImageComparator::QueryCommand(UINT id, BOOL* enabled, int* checked)
{
    CCmdUI ui;
    ui.m_nID = id;
    const BOOL handled = UpdateCommand(id, &ui);
    if (enabled)
        *enabled = ui.m_bEnabled;
    if (checked)
        *checked = ui.m_nCheck;
    return handled;
}

BOOL CImageComparator::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // A non-null `handlerInfo` means the framework only asks who would handle the command, so it
    // must not be run then.
    if (code == int(CN_COMMAND) && !handlerInfo && OnCommandId(id))
        return TRUE;
    if (code == int(CN_UPDATE_COMMAND_UI) && extra && UpdateCommand(id, static_cast<CCmdUI*>(extra)))
        return TRUE;
    return CBCGPFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// Carries out a command and returns TRUE for each id it knows, even if there was nothing to act
// on. FALSE is kept for unknown ids, which lets OnCmdMsg and WindowProc pass them to the base
// class.
BOOL CImageComparator::OnCommandId(UINT id)
{
    const int active = imageBar.GetActivePane();
    // Flips one option between 0 and 1 and returns the new value, or 0 without options. The change
    // is made in memory only; the histogram commands save it through ApplyHistograms, the others
    // leave that to a later Save, at the latest in OnDestroyWindow.
    const auto toggle = [this](int32_t CCompareOptions::*value) {
        if (!options)
            return 0;
        auto o = options->GetCompareOptions().Lock();
        CCompareOptions* group = o.operator->();
        group->*value = group->*value ? 0 : 1;
        return int(group->*value);
    };
    // The six rating ids follow each other, so the distance from the first is the rating:
    // kRatingZero + 3 sets 3. These commands rate the active pane's picture, while the
    // kRatingCommand message rates the strip's current one.
    if (id >= kRatingZero && id <= kRatingFive)
    {
        const int index = ActivePicture();
        if (index >= 0)
            SetRating(index, int(id - kRatingZero));
        return TRUE;
    }
    if ((id >= kFirstCategoryCommand && id <= kLastCategoryCommand) || id == kRemoveAllCategories)
    {
        RunCategoryCommand(id);
        return TRUE;
    }
    if (id == kNewCategory)
    {
        NewCategory();
        return TRUE;
    }
    switch (id)
    {
    case kNextImage:
    case kPrevImage:
        if (active < 0)
            return TRUE;
        if (id == kNextImage)
            imageBar.ShowNextImage(active);
        else
            imageBar.ShowPrevImage(active);
        imageBar.SetActivePane(active, FALSE);
        return TRUE;
    case kViewHistogram: toggle(&CCompareOptions::histogram); ApplyHistograms(); RefreshPropertiesPane(std::max(active, 0)); return TRUE;
    case kHistogramBrightness: toggle(&CCompareOptions::histGrey); ApplyHistograms(); return TRUE;
    case kHistogramRed: toggle(&CCompareOptions::histRed); ApplyHistograms(); return TRUE;
    case kHistogramGreen: toggle(&CCompareOptions::histGreen); ApplyHistograms(); return TRUE;
    case kPropertiesPanel:
        ShowPropertiesPane(toggle(&CCompareOptions::propertiesPanel));
        RefreshPropertiesPane(std::max(active, 0));
        return TRUE;
    case kHistogramBlue: toggle(&CCompareOptions::histBlue); ApplyHistograms(); return TRUE;
    case kPanLock:
        // Pan lock and zoom lock are held in members during the comparison and go to the options
        // in OnDestroyWindow.
        panLock = panLock ? 0 : 1;
        imageBar.SetPanLock(panLock);
        return TRUE;
    case kOneUp: ShowPanes(1); return TRUE;
    case kTwoUp: ShowPanes(2); return TRUE;
    case kThreeUp: ShowPanes(3); return TRUE;
    case kFourUp: ShowPanes(4); return TRUE;
    case kZoomIn:
    case kZoomOut:
        if (id == kZoomIn)
            imageBar.ZoomIn(zoomLock);
        else
            imageBar.ZoomOut(zoomLock);
        // A stepped zoom counts as manual, so a later resize does not fit the picture again.
        manualZoom = 1;
        UpdateTitle();
        return TRUE;
    case kHelp: return TRUE;
    case kZoomAuto: SetZoomMode(kZoomFit); return TRUE;
    case kZoom100: SetZoomMode(kZoomActual); return TRUE;
    case kZoomWidth: SetZoomMode(kZoomFitWidth); return TRUE;
    case kZoomHeight: SetZoomMode(kZoomFitHeight); return TRUE;
    case kZoomTo: ZoomDialog(); return TRUE;
    case kZoomLock: zoomLock = zoomLock ? 0 : 1; return TRUE;
    case kFileClose:
        if (active < 0 || ActivePicture() < 0 || !strip || !strip->GetView())
            return TRUE;
        imageBar.SetActivePane(active, FALSE);
        strip->GetView()->RemoveSelectedItems(0);
        return TRUE;
    case kQuitViewing: PostMessage(WM_CLOSE); return TRUE;
    case kZoomDropDown: return TRUE;
    case kCycleResample:
    {
        int under = 0, over = 0;
        if (options)
        {
            auto o = options->GetCompareOptions().Lock();
            under = o->ueWarning, over = o->oeWarning;
        }
        // While an exposure warning is on, the resampling level cannot be changed.
        if (under || over)
            return TRUE;
        // The level goes from 0 to 2, then to 1, then back to 0.
        resampleLevel = resampleLevel == 0 ? 2 : resampleLevel == 2 ? 1 : 0;
        for (int pane = 0; pane < paneCount; ++pane)
            imageBar.SetResampleLevel(pane, resampleLevel);
        return TRUE;
    }
    case kViewProperties: imageBar.SetShowText(toggle(&CCompareOptions::text)); RefreshPaneCaptions(); imageBar.RecalcLayout(paneCount); return TRUE;
    case kTagged: ToggleTagged(); return TRUE;
    case kPrevNextButtons: imageBar.SetShowButtons(toggle(&CCompareOptions::prevNextButtons)); return TRUE;
    case kToneCurve:
        if (paneCount == 2)
            WriteToneCurve();
        return TRUE;
    case kDelete: DeleteActivePicture(); return TRUE;
    case kSaveAs: SaveActivePictureAs(); return TRUE;
    case kColourManagement: ColourManagement(); return TRUE;
    case kTextOptions: TextSettings(); return TRUE;
    case kToggleTag: ToggleStripTag(); return TRUE;
    case kExposureWarning:
    {
        if (!options)
            return TRUE;
        int under = 0, over = 0;
        {
            // The lock lives in the inner block, so it is released before the image bar is told of
            // the new values.
            auto o = options->GetCompareOptions().Lock();
            o->ueWarning = o->ueWarning ? 0 : 1;
            o->oeWarning = o->oeWarning ? 0 : 1;
            under = o->ueWarning, over = o->oeWarning;
            o->Save();
        }
        imageBar.SetOverExposureWarning(over);
        imageBar.SetUnderExposureWarning(under);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Sets the enabled and checked state for the ids that OnCommandId carries out. Commands backed by
// a plain option only choose `flag` and share the code at the end; the others set their state
// themselves and return. FALSE means the id is not known here.
BOOL CImageComparator::UpdateCommand(UINT id, CCmdUI* ui)
{
    const int active = imageBar.GetActivePane();
    const int index = ActivePicture();
    int32_t CCompareOptions::*flag = nullptr;
    const auto optionOf = [this](int32_t CCompareOptions::*value) {
        return options ? int(options->GetCompareOptions().Lock().operator->()->*value) : 0;
    };
    if (id >= kRatingZero && id <= kRatingFive)
    {
        // No active picture counts as read-only, which disables the rating commands and keeps the
        // list from being read with a bad index.
        BOOL readOnly = index < 0 || pictures.GetAt(index)->IsReadOnly(AccessDefault);
        ui->Enable(!readOnly);
        ui->SetCheck(index >= 0 && RatingOf(index) + int(kRatingZero) == int(id));
        return TRUE;
    }
    switch (id)
    {
    case kNextImage: ui->Enable(active >= 0 && imageBar.GetNextFreeImage(active) != -1); return TRUE;
    case kPrevImage: ui->Enable(active >= 0 && imageBar.GetPrevFreeImage(active) != -1); return TRUE;
    case kViewHistogram: flag = &CCompareOptions::histogram; break;
    case kHistogramBrightness: flag = &CCompareOptions::histGrey; break;
    case kHistogramRed: flag = &CCompareOptions::histRed; break;
    case kHistogramGreen: flag = &CCompareOptions::histGreen; break;
    case kHistogramBlue: flag = &CCompareOptions::histBlue; break;
    case kViewProperties: flag = &CCompareOptions::text; break;
    case kPrevNextButtons: flag = &CCompareOptions::prevNextButtons; break;
    case kPanLock: ui->SetCheck(panLock != 0); return TRUE;
    case kZoomLock: ui->SetCheck(zoomLock != 0); return TRUE;
    case kOneUp:
        ui->Enable(pictures.GetCount() >= 1);
        ui->SetCheck(oneUp != 0);
        return TRUE;
    case kTwoUp:
    case kThreeUp:
    case kFourUp:
    {
        // Relies on the layout ids being consecutive: kThreeUp - kOneUp + 1 is 3. That layout is
        // then enabled from three pictures on.
        const int n = int(id - kOneUp) + 1;
        ui->Enable(pictures.GetCount() > n - 1);
        ui->SetCheck(paneCount == n);
        return TRUE;
    }
    case kZoomIn: ui->Enable(imageBar.CanZoomIn(-1)); return TRUE;
    case kZoomOut: ui->Enable(imageBar.CanZoomOut(-1)); return TRUE;
    case kZoomAuto: ui->SetCheck(zoomMode == kZoomFit); return TRUE;
    case kZoom100: ui->SetCheck(zoomMode == kZoomActual); return TRUE;
    case kZoomWidth: ui->SetCheck(zoomMode == kZoomFitWidth); return TRUE;
    case kZoomHeight: ui->SetCheck(zoomMode == kZoomFitHeight); return TRUE;
    case kZoomTo:
    case kHelp: ui->Enable(TRUE); return TRUE;
    case kFileClose:
    case kSaveAs: ui->Enable(index >= 0); return TRUE;
    case kTagged:
    {
        ui->Enable(index >= 0);
        CAddFileView* view = strip ? strip->GetView() : nullptr;
        const int item = StripIndexOfPicture(index);
        ui->SetCheck(view && item >= 0 && view->IsTicked(item));
        return TRUE;
    }
    case kToneCurve: ui->Enable(paneCount == 2); return TRUE;
    case kColourManagement: ui->Enable(TRUE); return TRUE;
    case kTextOptions: return TRUE;
    case kDelete: ui->Enable(index >= 0); return TRUE;
    case kExposureWarning:
        ui->Enable(paneCount >= 1);
        // One command stands for both warnings, so it shows as checked if either is on.
        ui->SetCheck(optionOf(&CCompareOptions::oeWarning) ? 1 : optionOf(&CCompareOptions::ueWarning));
        return TRUE;
    // The properties pane can be switched only in the single-picture layout, the one
    // BuildPanelText fills it for.
    case kPropertiesPanel: ui->Enable(oneUp != 0); ui->SetCheck(IsPropertiesPaneVisible() ? 1 : 0); return TRUE;
    default: return FALSE;
    }
    // Reached only by the cases that set `flag`, so it is not null here.
    ui->Enable(TRUE);
    ui->SetCheck(optionOf(flag) != 0);
    return TRUE;
}

// Carries out a click on a pane's button bar. Previous and next use the pane they are given; the
// others go to OnCommandId, which works on the active pane.
void CImageComparator::RunPaneCommand(UINT id, int pane)
{
    switch (id)
    {
    case CCompareButtonBar::kPrevious:
        imageBar.ShowPrevImage(pane);
        imageBar.SetActivePane(pane, FALSE);
        break;
    case CCompareButtonBar::kNext:
        imageBar.ShowNextImage(pane);
        imageBar.SetActivePane(pane, FALSE);
        break;
    case CCompareButtonBar::kTagged: OnCommandId(kTagged); break;
    case CCompareButtonBar::kClose: OnCommandId(kFileClose); break;
    case CCompareButtonBar::kColourManagement: OnCommandId(kColourManagement); break;
    default: OnCommandId(id); break;
    }
}

// Unlike UpdateCommand, this answers for the given pane, active or not. `checked` is written only
// for the tag button, so the caller has to preset it for the rest.
BOOL CImageComparator::IsPaneCommandEnabled(UINT id, int pane, int* checked)
{
    const int index = pane >= 0 && pane < CImageBar::kSlots ? imageBar.GetPaneWindow(pane).GetPictureIndex() : -1;
    switch (id)
    {
    case CCompareButtonBar::kPrevious: return imageBar.GetPrevFreeImage(pane) != -1;
    case CCompareButtonBar::kNext: return imageBar.GetNextFreeImage(pane) != -1;
    case CCompareButtonBar::kSaveAs:
    case CCompareButtonBar::kDelete:
    case CCompareButtonBar::kClose: return index >= 0;
    case CCompareButtonBar::kZoomIn: return imageBar.CanZoomIn(pane);
    case CCompareButtonBar::kZoomOut: return imageBar.CanZoomOut(pane);
    case CCompareButtonBar::kTagged:
    {
        CAddFileView* view = strip ? strip->GetView() : nullptr;
        const int item = StripIndexOfPicture(index);
        if (checked)
            *checked = view && item >= 0 && view->IsTicked(item) ? 1 : 0;
        return index >= 0;
    }
    default: return TRUE;
    }
}

// ---- messages ---------------------------------------------------------------------------------------------------

void CImageComparator::OnMouseWheel(WPARAM wParam)
{
    // The high word holds the signed wheel distance, so the cast to short is needed: a notch down
    // is -120, not a large positive number. Turning down zooms out with Ctrl held and shows the
    // next picture without it.
    const short delta = short(HIWORD(wParam));
    if (LOWORD(wParam) & MK_CONTROL)
    {
        OnCommandId(delta < 0 ? kZoomOut : kZoomIn);
        return;
    }
    if (ActivePicture() < 0)
        return;
    OnCommandId(delta < 0 ? kNextImage : kPrevImage);
}

// Saves the properties pane's state only while the pane is visible, and before DestroyWindow,
// since afterwards there would be no pane to ask.
void CImageComparator::OnClose()
{
    if (IsPropertiesPaneVisible())
        if (CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace())
            propertiesPane->SaveState(workspace->GetRegSectionPath(kWorkspaceSection).GetString(), /*index=*/-1,
                                      CPropertiesPanel::kPaneId);
    DestroyWindow();
}

// ---- the properties pane ----------------------------------------------------------------------------------------

void CImageComparator::ShowPropertiesPane(BOOL show)
{
    // Acts only when the state really changes. Both sides are turned into true or false first,
    // because a BOOL may hold other non-zero values that would not compare equal.
    if (propertiesPane && propertiesPane->m_hWnd && (propertiesPane->IsVisible() != FALSE) != (show != FALSE))
        propertiesPane->ShowControlBar(show, /*delay=*/FALSE, /*activate=*/FALSE);
}

bool CImageComparator::IsPropertiesPaneVisible() const
{
    return propertiesPane && propertiesPane->m_hWnd && propertiesPane->IsVisible();
}

// The histogram comes from the pane given, the texts from pane 0, the one in use in the
// single-picture layout. Does nothing while the properties pane is hidden.
void CImageComparator::RefreshPropertiesPane(int pane)
{
    if (!IsPropertiesPaneVisible())
        return;
    propertiesPane->UpdateOverview(/*zoom=*/TRUE, /*refresh=*/TRUE);
    Image* picture = imageBar.GetPanePicture(pane);
    // A picture whose page is not decoded yet is replaced by an empty bitmap, so refreshing the
    // pane does not ask for an undecoded page.
    propertiesPane->SetHistogramPicture(picture && picture->IsPageDecoded(0) ? picture->GetPageDIB(0) : CDIBPtr());
    propertiesPane->ApplyHistogramChannels();
    BuildPanelText(imageBar.GetPaneWindow(0).GetPictureIndex());
}

void CImageComparator::PanelOverview(BOOL zoom, BOOL refresh)
{
    if (propertiesPane && (zoom || refresh))
        propertiesPane->UpdateOverview(zoom, refresh);
}

void CImageComparator::PanelHistogram(CDIBPtr picture)
{
    if (propertiesPane)
        propertiesPane->SetHistogramPicture(picture);
}

// Fills the two sections of the pane, file facts and metadata. The last argument of
// FillPropertyList tells them apart: TRUE for the file section, FALSE for the metadata. With
// several pictures side by side it does nothing.
void CImageComparator::BuildPanelText(int index)
{
    if (!oneUp || !propertiesPane)
        return;
    // Without a picture both sections are emptied and still get a title, so no text of an earlier
    // picture stays behind.
    if (index < 0)
    {
        propertiesPane->FillPropertyList(u"", Text(kPanelFileTitle), TRUE);
        propertiesPane->FillPropertyList(u"", Text(kPanelEmptyTitle), FALSE);
        return;
    }
    const CComparePropDisplay& display = textSettings[2];
    const ComparePictureFacts facts = FactsOf(index, display);
    const compare::PanelLabels labels{Text(kPanelNameLabel), Text(kPanelSizeLabel), Text(kPanelDimensionsLabel),
                                      Text(kPanelTypeLabel), Text(kPanelDateLabel)};
    // The pane is plain text: the metadata go as read, no RTF escapes.
    propertiesPane->FillPropertyList(PanelFileSection(facts, display, labels), Text(kPanelFileTitle), TRUE);
    propertiesPane->FillPropertyList(display.showMetaData ? facts.metadata : u"", Text(kPanelMetadataTitle), FALSE);
}

// Runs on WM_DESTROY, when the window still exists and its placement can be read. Settings are
// collected first, then the placement is added and everything is saved, then the callback is told
// that the comparison is over.
void CImageComparator::OnDestroyWindow()
{
    if (options)
    {
        {
            auto o = options->GetCompareOptions().Lock();
            for (int i = 0; i < 3; ++i)
                WriteDisplay(*o.operator->(), kSlotOfText[i], textSettings[size_t(i)]);
            o->zoomMode = zoomMode;
            o->zoomLock = zoomLock;
            o->panLock = panLock;
        }
        if (CLumioApp* app = GetLumioApp())
            SaveWindowPlacement(app->GetProductKey().c_str(), kPlacementValue, m_hWnd);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (::GetWindowPlacement(m_hWnd, &placement))
        {
            auto o = options->GetCompareOptions().Lock();
            // Either sign of a maximized window is enough. The rectangle stored below is the
            // restored one even then, so the next session gets a usable normal size along with the
            // flag.
            o->maximized = placement.showCmd == SW_SHOWMAXIMIZED || ::IsZoomed(m_hWnd) ? 1 : 0;
            const RECT& r = placement.rcNormalPosition;
            o->SetWindowRect(r.left, r.top, r.right, r.bottom);
            o->Save();
        }
    }
    SaveDockState(kWorkspaceSection, kFrameId);
    imageBar.FreeImageCache();
    // Makes sure the callback runs once, even if this method should be entered again.
    if (!ended)
    {
        ended = true;
        if (given.onEnded)
            given.onEnded();
    }
}

// Accelerators are tried before the base class sees the key, except while the toolbar has the
// focus, so that it gets its own keys.
BOOL CImageComparator::PreTranslateMessage(MSG* msg)
{
    if (accelerators && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        !(toolBar && ::GetFocus() == toolBar->m_hWnd) &&
        ::TranslateAcceleratorW(m_hWnd, accelerators, msg))
        return TRUE;
    return CBCGPFrameWnd::PreTranslateMessage(msg);
}

LRESULT CImageComparator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        // The base class handles the creation first, so the frame is set up when OnCreate adds
        // children to it. Returning -1 makes the creation of the window fail.
        if (CBCGPFrameWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate();
    }
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
        OnDestroyWindow();
        break;
    case kKeepTagged: KeepTagged(); return 0;
    case kRemovePicture:
        // The parameter is a pointer to text that is copied into a string for the call, so it has
        // to stay valid only while the message is handled. The sender must therefore send this
        // message and not post it, unless it keeps the text alive.
        if (wParam)
            RemovePicture(reinterpret_cast<const WCHAR*>(wParam));
        return 0;
    case kShowInPane:
        if (wParam)
            ShowPictureInPane(reinterpret_cast<const WCHAR*>(wParam),
                              int(lParam) == -1 ? imageBar.GetActivePane() : int(lParam));
        return 0;
    case kRatingCommand:
        if (wParam >= kRatingZero && wParam <= kRatingFive)
            SetRating(currentStripPicture, int(wParam - kRatingZero));
        return 0;
    case kCategoryMenu:
    {
        // The strip's first selected picture becomes the current one.
        if (strip && strip->GetView())
            if (const int index = PictureOfStripIndex(strip->GetView()->GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
                index >= 0)
                currentStripPicture = index;
        return LRESULT(BuildCategoryMenu());
    }
    case kCategoryCommand:
        if (UINT(wParam) == kNewCategory)
            NewCategory();
        else
            RunCategoryCommand(UINT(wParam));
        return 0;
    case kRatingQuery:
    {
        int index = int(wParam);
        // An index of -1 asks for the rating of the strip's first selected picture. If nothing is
        // selected it stays -1, and RatingOf answers 0.
        if (index == -1 && strip && strip->GetView())
            index = PictureOfStripIndex(strip->GetView()->GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
        return RatingOf(index);
    }
    case kRefit: Refit(); return 0;
    case kShowMaximized:
    {
        // Reads the option after PlaceWindow, which sets it to 1 when it had to use the default
        // rectangle.
        const int maximized = options ? options->GetCompareOptions().Lock()->maximized : 1;
        ShowWindow(maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        // The bars and panes take their room once they show, the pictures
        // fitted to it before they are painted.
        RecalcLayout();
        if (refitPosted)
            Refit();
        return 0;
    }
    case WM_MOUSEWHEEL: OnMouseWheel(wParam); break;
    case WM_COMMAND:
        // An lParam of 0 means that the command comes from a menu or an accelerator. Notifications
        // from child controls carry a window handle there and go to the base class.
        if (lParam == 0 && OnCommandId(LOWORD(wParam)))
            return 0;
        break;
    default: break;
    }
    return CBCGPFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- the browser's Tools > Compare Pictures ---------------------------------------------------------------------

namespace
{
// Creates the window and starts the comparison, returning false if the window could not be made.
// The callbacks connect it with the browser without holding on to the browser object.
bool OpenComparison(CBrowserFrame& browser, const CDirRefTable& entries)
{
    // The callbacks store the window handle, not the reference, because the browser may be closed
    // while the comparison is still open.
    const HWND browserWindow = browser.GetSafeHwnd();
    // Shared by two callbacks: onKeep fills it and onEnded hands it on. If the window is closed
    // without KeepTagged, it is still empty, and the browser gets an empty list.
    auto kept = std::make_shared<CDirRefTable>();
    const auto browserOf = [browserWindow]() -> CBrowserFrame* {
        // Looks the frame up by its handle at the moment of use. The result is null if the frame
        // is gone or is not a browser, and the ending is then not reported.
        return dynamic_cast<CBrowserFrame*>(CLumioFrame::FromHandle(browserWindow));
    };
    auto* window = new CImageComparator(ImageComparatorOptions{
        .entries = entries,
        .data = browser.GetDatabase(),
        .options = browser.GetOptions(),
        .browserWindow = browserWindow,
        .categoryPane = browser.GetCategoryAssignTree(),
        .onNewCategory =
            [browserWindow] {
                if (::IsWindow(browserWindow))
                    ::SendMessageW(browserWindow, WM_COMMAND, CImageComparator::kNewCategory, 0);
            },
        .onKeep = [kept](const CDirRefTable& pictures) { *kept = pictures; },
        .onEnded =
            [kept, browserOf] {
                if (CBrowserFrame* frame = browserOf())
                    browser_compare::ComparisonEnded(*frame, *kept);
            },
    });
    if (!window->Create())
    {
        delete window;
        return false;
    }
    // Must follow Create, which builds the image bar and the strip that this call fills.
    window->StartComparison();
    return true;
}
} // namespace

void InstallImageComparator() { SetComparisonOpener(&OpenComparison); }
