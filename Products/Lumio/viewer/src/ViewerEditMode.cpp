// The viewer frame's edit and develop modes: what it checks before it turns
// into the edit or the develop workspace and back, its layout there (the
// edit panel at the left, the central pane with the engine's picture in the
// picture's place, the preview at the right, the strip in its develop or
// edit mode below), the zoom commands on the pane, what it hands the
// engine, and what it stores when a develop session ends.
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataCache.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Platform/windows/MessageBox.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Common/items/MetadataUtility.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Products/Lumio/edit/developmode/DevelopModeGroup.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/BrushGroups.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels2/GeometryGroups.h"
#include "Products/Lumio/edit/panels2/NoisePages.h"
#include "Products/Lumio/edit/panels2/SharpnessPages.h"
#include "Products/Lumio/edit/panels2/SelectionToolsPage.h"
#include "Products/Lumio/viewer/EditPanes.h"
#include "Products/Lumio/viewer/ViewerZoom.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/viewer/ViewModeToolbar.h"
#include "FrameSupport.h"
#include "ViewerHost.h"

#include <algorithm>
#include <memory>

using viewer::frame::kDevelopFeature;

namespace
{
// The panes' titles: "Edit" ("Edit and Develop" with developing), "Preview".
constexpr UINT kTextEditPane = 21866, kTextEditDevelopPane = 21865, kTextPreviewPane = 765;
// The preview pane's place at the frame's right.
constexpr int kPreviewWidth = 200, kPreviewTop = 200, kPreviewBottom = 500;
constexpr int kLeastPanelWidth = 40, kLeastPanelHeight = 200;
// The pane's control id while the frame is not in edit mode (the picture
// area holds the main pane's id then).
constexpr UINT kPaneIdOutsideEditMode = 9456;
// "Viewer::EnterDevelopMode": the panel group develop mode opens.
constexpr const WCHAR* kDevelopGroup = u"DEVELOP";
} // namespace

bool CViewerFrame::PaintingStrokes(bool redo) const
{
    if (!editMode || !engine || !engine->GetActiveFilter() || !engine->GetActiveFilter()->UsesOwnUndo())
        return false;
    const EditUndoHistory& strokes = engine->GetUndoHistory();
    return (redo ? strokes.GetRedoCount() : strokes.GetUndoCount()) > 0;
}

CEditMgr& CViewerFrame::GetEditEngine()
{
    if (!engine)
    {
        // Develop mode's page is the engine's DEVELOP group.
        static const bool registered = (RegisterDevelopModeGroup(), true);
        (void)registered;
        engine = std::make_unique<CEditMgr>();
        engine->SetDevelopStoreHandler([this] { StoreDevelopSettings(); });
    }
    return *engine;
}

CDevelopPage* CViewerFrame::GetDevelopPage()
{
    CDevelopModeGroup* group = engine ? CDevelopModeGroup::FromEngine(*engine) : nullptr;
    return group ? &group->GetPage() : nullptr;
}

viewer::CViewerHost& CViewerFrame::GetHost()
{
    if (!host)
        host = std::make_unique<viewer::CViewerHost>(*this);
    return *host;
}

int CViewerFrame::StripMode() const
{
    return !editMode ? CRawProcessFileList::kModeAll
                     : developMode ? CRawProcessFileList::kModeDevelop : CRawProcessFileList::kModeDevelopFiles;
}

void CViewerFrame::ShowFileStrip(int mode)
{
    if (!pane)
        return;
    pane->ClearEntries();
    pane->SetEntries(entries, mode);
    FollowInStrip();
}

bool CViewerFrame::CreateEditWorkspace()
{
    // The filter panels' groups and frame, once for the program.
    static const bool registered = (RegisterEditPanels(), RegisterEditPanels2(), RegisterBrushPanels(),
                                    RegisterSharpnessPanels(), RegisterNoisePanels(),
                                    RegisterSelectionPanels(), true);
    (void)registered;
    CWnd* frame = CWnd::FromHandle(parent);
    const DWORD hidden = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!editPanel)
    {
        editPanel = std::make_unique<CEditPanel>();
        const UINT title = IsFeatureAvailable(kDevelopFeature) ? kTextEditDevelopPane : kTextEditPane;
        if (!editPanel->Create(LoadAppString(title).GetString(), frame, RECT{0, 0, kLeastPanelWidth, kLeastPanelHeight},
                               CEditPanel::kPaneId, hidden))
            editPanel.reset();
    }
    if (!previewPane)
    {
        previewPane = std::make_unique<CPreviewWnd>();
        if (!previewPane->Create(LoadAppString(kTextPreviewPane).GetString(), frame,
                                 RECT{0, 0, kPreviewWidth, kPreviewBottom - kPreviewTop}, CPreviewWnd::kPaneId, hidden))
            previewPane.reset();
    }
    if (!tabBar)
    {
        // The central pane, bound as the frame binds it: children, owner and
        // host; no preview tab outside develop mode (edits are made in the
        // main view), no comparison picture, no selection strip, the
        // zoom-out smoothed.
        tabBar = std::make_unique<CViewTabManager>();
        if (!tabBar->Create(frame, RECT{0, 0, 10, 10}, kPaneIdOutsideEditMode))
            tabBar.reset();
        else
        {
            tabBar->ShowWindow(SW_HIDE);
            tabBar->CreateChildren();
            tabBar->SetOwnerWindow(parent);
            tabBar->SetHost(&GetHost());
            tabBar->ShowPreviewTab(FALSE);
            tabBar->ShowCompareTab(FALSE);
            tabBar->ShowToolStrip(FALSE);
            tabBar->SetSmoothZoomOut(TRUE);
            tabBar->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
        }
    }
    if (!tabBar)
        return false;
    savedViewCtrlId = GetDlgCtrlID(tabBar->m_hWnd);
    SetWindowLongW(tabBar->m_hWnd, GWL_ID, LONG(kViewTabManagerId));
    if (!GetEditEngine().Init({.pane = tabBar.get(), .host = &GetHost(), .viewHost = &GetHost(),
                               .combinedLayout = !closeWithPanel}))
        return false;
    if (editPanel)
    {
        editPanel->GetDialog().SetEngine(&GetEditEngine());
        GetEditEngine().SetPanelHost(&editPanel->GetDialog());
    }
    return true;
}

bool CViewerFrame::EnterEditMode()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !EntryPresent(current) || saving)
        return false;
    if (CLumioApp* app = GetLumioApp(); app && app->GetBackgroundEngine())
        app->GetBackgroundEngine()->Pause();
    StopSlideShow();
    StopLoader();
    background.Stop();
    if (IsFullScreen())
        SetFullScreen(false);
    GetHost().BeginFade(IsFullScreen());
    if (!CreateEditWorkspace())
    {
        GetHost().EndFade();
        return false;
    }
    editMode = true;
    viewer.SetEditState(developMode ? Viewer::Developing : Viewer::Editing);
    if (menuBar)
        menuBar->SetMode(CModeBar::kEdit);
    CEditMgr& edit = GetEditEngine();
    edit.SetDisplayFlags(0, 1);
    // The picture on show at full size is the engine's source (developed
    // with its stored settings in develop mode).
    const CDIBPtr source = developMode ? DevelopSource() : GetEditSource(/*keepAlpha=*/true);
    // The edited file's format: the crop and resize panels estimate their
    // results' file sizes in it.
    if (Image* shown = cache.GetCurrent())
    {
        ImageView::ImageLock lock(picture);
        edit.SetImageType(shown->GetImageType());
    }
    tabBar->SetEditModeActive(TRUE);
    // Develop mode shows the engine's renders, the developed picture, in
    // the preview tab; the engine selects it with each render.
    tabBar->ShowPreviewTab(developMode ? TRUE : FALSE);
    edit.SetSource(source, CDIBPtr());
    if (previewPane)
        previewPane->GetPreviewBar().SetPicture(source);
    if (developMode)
    {
        edit.SetDisplayFlags(1, 1);
        edit.OpenPanelGroup(kDevelopGroup, /*page=*/-1, /*effects=*/0, /*immediate=*/1);
        // The page in the edit panel, filling it.
        if (CDevelopModeGroup* group = CDevelopModeGroup::FromEngine(edit); group && editPanel)
        {
            CWnd* window = nullptr;
            group->CreateFilterWindow(&editPanel->GetDialog(), &window, /*create=*/1);
            group->GetPage().SetImageKind(entry->IsRaw() != 0, /*greyscale=*/FALSE);
            // A camera raw is developed from its decoder's RGB picture here.
            group->GetPage().SetRawDecodeExpected(FALSE);
            editPanel->GetDialog().SetPanelChild(window ? window->m_hWnd : nullptr);
            group->ShowGroup();
        }
        const CWideString stored = StoredSettings(entry);
        int width = source.IsNull() ? 0 : source->GetWidth(), height = source.IsNull() ? 0 : source->GetHeight();
        edit.DevelopModePrepareForNewImage(entry->IsRaw() != 0, stored.GetText() ? stored.GetText() : u"", width,
                                           height);
        // The display's colour management for develop mode's views: at once,
        // unless a camera raw's settings name an output profile, which the
        // page's views show it in instead.
        {
            std::u16string outputProfile;
            const BOOL now = entry->IsRaw() && GetDevelopOutputProfile(outputProfile) ? FALSE : TRUE;
            CLumioColorManager* colour = viewer.GetColorManager();
            if (colour && colour->IsEnabled())
            {
                colour->CreateLogColorSpace(cache.GetCurrent());
                const CString monitor = colour->GetMonitorProfile();
                const CString proof = colour->IsProofEnabled() ? colour->GetProofProfile() : CString();
                edit.SetDevelopViewProfile(TRUE, colour->GetImageColorSpace(), monitor.GetString() ? monitor.GetString() : u"",
                                           proof.GetString() ? proof.GetString() : u"",
                                           int(CLumioColorManager::GamutMatchOf(colour->GetBasicIntent())), now);
            }
            else
                edit.SetDevelopViewProfile(FALSE, nullptr, u"", u"", 0, now);
        }
        // The decoded picture handed over as develop mode's source: the
        // stored settings' geometry (turns, straightening, perspective,
        // crop) is applied to it, as a picture developed before shows it.
        if (!source.IsNull())
            edit.DevelopModeSetSourceDIB(source);
        developPrepareDone = true;
    }
    ShowFileStrip(StripMode());
    SetEditViewSelecting(!developMode);
    if (pictureHost->GetSafeHwnd())
        pictureHost->ShowWindow(SW_HIDE);
    if (editPanel)
        editPanel->ShowWindow(SW_SHOW);
    if (previewPane)
        previewPane->ShowWindow(SW_SHOW);
    tabBar->ShowWindow(SW_SHOW);
    edit.ShowView(true);
    tabBar->SelectTab(developMode ? CViewTabManager::PreviewTabIndex() : CViewTabManager::MainTabIndex(), /*force=*/TRUE);
    LayOut();
    GetHost().EndFade();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    UpdateStatusText();
    return true;
}

void CViewerFrame::PresentInEditEngine()
{
    if (!editMode || developMode || !tabBar || !tabBar->m_hWnd)
        return;
    CEditMgr& edit = GetEditEngine();
    // A selection drawn on the picture left does not belong to this one.
    DropEditViewSelection();
    const CDIBPtr source = GetEditSource(/*keepAlpha=*/true);
    if (Image* shown = cache.GetCurrent())
    {
        ImageView::ImageLock lock(picture);
        edit.SetImageType(shown->GetImageType());
    }
    edit.SetSource(source, CDIBPtr());
    if (previewPane)
        previewPane->GetPreviewBar().SetPicture(source);
    if (!userZoomed)
        edit.Fit();
}

void CViewerFrame::SetEditViewSelecting(bool on)
{
    if (!tabBar || !tabBar->m_hWnd)
        return;
    // A drag on the main view selects a rectangle (Shift adds, Ctrl takes
    // away; the space bar pans); the view keeps the selection and shows its
    // outline, and the engine takes it when an effect is applied.
    CEditDIBView* main = tabBar->GetMainView();
    ViewOptions options;
    main->GetViewOptions(&options);
    options.mouseMode = on ? kMouseModeRectangle : kMouseModeNone;
    options.showSelection = on ? 1 : 0;
    main->SetViewOptions(&options);
    main->SetNotifyParent(false);
    // The selection a gesture replaces goes to the engine (the selections
    // page keeps it to go back to).
    if (on)
        main->SetReplacedSelectionTaker([this](CSelectionMask* replaced) { GetHost().TakeReplacedSelection(replaced); });
    else
    {
        main->SetReplacedSelectionTaker(nullptr);
        main->ReplaceSelection(nullptr);
    }
}

bool CViewerFrame::HasEditViewSelection() const
{
    const CSelectionMask* selection = tabBar && tabBar->m_hWnd ? tabBar->GetMainView()->GetSelection() : nullptr;
    return selection && !selection->IsEmpty();
}

void CViewerFrame::DropEditViewSelection()
{
    if (!tabBar || !tabBar->m_hWnd)
        return;
    tabBar->GetMainView()->ReplaceSelection(nullptr);
    tabBar->GetMainView()->Invalidate(FALSE);
    GetEditEngine().ClearSelectionMask();
}

bool CViewerFrame::SwitchToEditFromTab()
{
    if (!ConfirmHighBitDepthEdit(current) || editMode)
        return false;
    if (!ConfirmModeAllowed(/*develop=*/false))
        return false;
    return EnterEditMode();
}

bool CViewerFrame::SwitchToDevelopFromTab()
{
    if (developMode || !ConfirmModeAllowed(/*develop=*/true))
        return false;
    developMode = true;
    return EnterDevelopMode();
}

bool CViewerFrame::SwitchToEditOrDevelop()
{
    if (editMode)
        return false;
    leaveTarget = kLeaveToView;
    if (!IsFeatureAvailable(kDevelopFeature))
        return SwitchToEditFromTab();
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return SwitchToDevelopFromTab();
    bool edited = false;
    if (CAsset* asset = entry->GetAsset())
        asset->IsImageEdited(edited, /*access=*/0);
    int pages = 1;
    if (Image* shown = cache.GetCurrent())
    {
        ImageView::ImageLock lock(picture);
        pages = std::max(1, shown->GetPageCount());
    }
    return edited || pages > 1 ? SwitchToEditFromTab() : SwitchToDevelopFromTab();
}

bool CViewerFrame::ConfirmModeAllowed(bool develop)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // Editing takes any picture the viewer decodes; developing one of the catalog's.
    const bool allowed = !entry.IsNull() && entry->IsImage() && (!develop || IsItemDevelopable(entry));
    if (allowed)
        return true;
    ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(),
                       IsFeatureAvailable(kDevelopFeature) ? kTextCannotDevelop : kTextCannotEdit, kCaptionCannotDevelop,
                       MB_OK | MB_ICONWARNING);
    return false;
}

bool CViewerFrame::EnterDevelopMode()
{
    if (!IsFeatureAvailable(kDevelopFeature))
    {
        developMode = false;
        return false;
    }
    developMode = true;
    developSession = true;
    closeWithPanel = true;
    developPrepared = false;
    editHistory.Reset();
    if (!EnterEditMode())
    {
        developMode = developSession = false;
        closeWithPanel = false;
        return false;
    }
    return true;
}

void CViewerFrame::LayOutEditMode(const RECT& room)
{
    const int width = room.right - room.left, height = room.bottom - room.top;
    int left = room.left, right = room.right;
    if (editPanel && editPanel->m_hWnd)
    {
        const SIZE preferred = editPanel->GetPreferredSize();
        const int panelWidth = std::clamp(int(preferred.cx), kLeastPanelWidth, std::max(kLeastPanelWidth, width / 3));
        editPanel->SetWindowPos(nullptr, left, room.top, panelWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        left += panelWidth;
    }
    if (previewPane && previewPane->m_hWnd)
    {
        const int paneWidth = std::min(kPreviewWidth, std::max(0, (right - left) / 3));
        previewPane->SetWindowPos(nullptr, right - paneWidth, room.top, paneWidth, height,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
        right -= paneWidth;
    }
    if (tabBar && tabBar->m_hWnd)
    {
        tabBar->SetWindowPos(nullptr, left, room.top, std::max(0, right - left), height, SWP_NOZORDER | SWP_NOACTIVATE);
        // A zoom the user chose stays; otherwise the picture is fitted again.
        if (!userZoomed)
            GetEditEngine().Fit();
    }
}

bool CViewerFrame::LeaveEditMode()
{
    if (!editMode)
        return false;
    // A change not saved yet is the user's to save or drop first: Cancel,
    // or a save that fails, keeps edit mode and the change.
    if (!CanLeaveCurrentItem(nullptr))
        return false;
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The deferred previews: made now for the developable entries, queued for the rest.
    CLumioApp* app = GetLumioApp();
    CBackgroundEngine* backgroundEngine = app ? app->GetBackgroundEngine() : nullptr;
    for (int i = 0; i < thumbnailRefreshList.GetCount(); ++i)
    {
        CImageProxyUtil proxy(data);
        previewsMade += proxy.Develop(thumbnailRefreshList.GetAt(i), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)
                            ? 1 : 0;
    }
    for (int i = 0; i < previewRegenerationList.GetCount() && backgroundEngine; ++i)
    {
        const int id = backgroundEngine->QueueRIPGeneration(previewRegenerationList.GetAt(i), {0, 0, 0, 0});
        previewsQueued += id >= 0 ? 1 : 0;
    }
    thumbnailRefreshList = CDirRefTable();
    previewRegenerationList = CDirRefTable();
    GetHost().BeginFade(IsFullScreen());
    if (menuBar)
        menuBar->SetMode(leaveTarget == kLeaveToBrowser ? CModeBar::kBrowse : CModeBar::kView);
    if (backgroundEngine)
        backgroundEngine->Resume();
    const bool wasDeveloping = developMode;
    CEditMgr& edit = GetEditEngine();
    if (wasDeveloping)
        edit.EndDevelopSession();
    edit.Close(/*keepMode=*/false);
    if (editPanel)
        editPanel->GetDialog().SetPanelChild(nullptr);
    SetEditViewSelecting(false);
    if (tabBar)
    {
        tabBar->SetEditModeActive(FALSE);
        tabBar->SelectTab(CViewTabManager::MainTabIndex(), FALSE);
        tabBar->ShowPreviewTab(FALSE);
        tabBar->ShowWindow(SW_HIDE);
        SetWindowLongW(tabBar->m_hWnd, GWL_ID, LONG(savedViewCtrlId));
    }
    if (editPanel)
        editPanel->ShowWindow(SW_HIDE);
    if (previewPane)
    {
        previewPane->GetPreviewBar().SetPicture(CDIBPtr());
        previewPane->ShowWindow(SW_HIDE);
    }
    editMode = developMode = developSession = false;
    closeWithPanel = panelOpen = false;
    GetHost().LeaveHistogramMode();
    viewer.SetEditState(Viewer::NotEditing);
    if (pictureHost->GetSafeHwnd())
        pictureHost->ShowWindow(SW_SHOW);
    ShowFileStrip(StripMode());
    // The picture from its file again, unless the developed result took its place.
    if (!imageReplaced)
        ReloadImage(/*refit=*/true, /*keepZoom=*/false);
    imageReplaced = false;
    LayOut();
    GetHost().EndFade();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    SetCursor(before);
    UpdateStatusText();
    UpdateToolbar();
    return true;
}

bool CViewerFrame::WriteDevelopedPreview(const DirEntryRefCountPtr& entry, CDIBPtr& developed)
{
    // The developed output beside the file ("[Developed]"), at 8 bits a sample.
    IP_ReduceSampleDepth(developed, nullptr, nullptr);
    DevelopedOutputManager* outputs = GetDevelopedOutputManager(data);
    if (!outputs || outputs->SaveDeveloped(entry, developed).GetLength() == 0)
        return false;
    StoreDevelopedThumbnails(entry, developed);
    return true;
}

void CViewerFrame::StoreDevelopedThumbnails(const DirEntryRefCountPtr& entry, const CDIBPtr& developed)
{
    if (!data || entry.IsNull() || developed.IsNull())
        return;
    // The catalog's thumbnails made from the developed picture (the lists
    // show it from there), then every list told that the entry changed.
    int32_t width = 0, height = 0, largest = 0;
    if (COptions* options = viewer.GetOptions())
    {
        auto thumbnails = options->GetThumbnailOptions();
        auto locked = thumbnails.Lock();
        locked->GetThumbSize(width, height, /*small=*/false);
        largest = locked->maxDisplayThumbSize;
    }
    if (width <= 0 || height <= 0)
        return;
    CDataCache cache(DataCacheOptions{.dataManager = data});
    cache.StoreThumbnails(entry, SIZE{width, height}, std::max({largest, int32_t(width), int32_t(height)}), developed,
                          /*keep=*/FALSE, /*flag=*/0, /*replace=*/TRUE, /*evict=*/TRUE);
    if (DevelopedOutputManager* outputs = GetDevelopedOutputManager(data))
        outputs->NotifyEntryChanged(entry);
}

LRESULT CViewerFrame::LeaveFromTab(int target)
{
    // A click while the engine renders leaves edit mode in place.
    if (GetEditEngine().IsRendering())
        return 0;
    leaveTarget = target;
    if (developMode)
        GetEditEngine().FinishDevelopMode(/*leave=*/true, /*save=*/false);
    else
        LeaveEditMode();
    return 1;
}

bool CViewerFrame::EditPaneCommand(UINT id)
{
    if (!editMode || !tabBar || !tabBar->m_hWnd)
        return false;
    switch (id)
    {
    case kZoomIn:
    case kZoomOut: {
        // The viewer's table of steps, from the pane's percent of the full-size picture.
        const int percent = viewer::ZoomStepPercent(tabBar->GetZoomPercent() / 100.0, id == kZoomIn);
        userZoomed = true;
        tabBar->SetZoom(percent, 100, /*resizeCursor=*/TRUE, /*rerender=*/TRUE, /*force=*/FALSE);
        return true;
    }
    case kZoomFit:
        zoomMode = viewer::ZoomMode::FitWhole;
        tabBar->FitZoom(kFitWhole, /*allowEnlarge=*/FALSE);
        return true;
    case kZoomActualSize:
        userZoomed = true;
        tabBar->OnActualSize();
        return true;
    default: return false;
    }
}

bool CViewerFrame::OnModeMessage(UINT message, WPARAM wParam, LRESULT& result)
{
    switch (message)
    {
    case WM_MODE_ORGANISE:
        if (!editMode)
            return false; // the shell's own way back to the browser
        leavingFromTab = true;
        LeaveFromTab(kLeaveToBrowser);
        leavingFromTab = false;
        return false; // then the shell hands over to the browser
    case WM_MODE_VIEW:
        result = editMode ? LeaveFromTab(kLeaveToView) : 0;
        return true;
    case WM_MODE_EDIT:
        if (GetCurrentEntry().IsNull())
        {
            ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextNothingToEdit, kCaptionCannotDevelop,
                               MB_OK | MB_ICONWARNING);
            result = 0;
            return true;
        }
        result = SwitchToEditOrDevelop() ? 1 : 0;
        return true;
    case WM_MODE_ONLINE:
        if (editMode)
            LeaveFromTab(wParam == 2 ? kLeaveToOnlineSpecial : kLeaveToOnline);
        return false;
    default: return false;
    }
}

namespace
{
// A camera file's stored size becomes its developed picture's; its depth
// and page count stay as the catalog holds them.
void StoreDevelopedPictureSize(CAsset& asset, int width, int height)
{
    int bits = 0, pages = 1;
    asset.GetBitsPerPixel(bits, AccessCatalog);
    asset.GetPageCount(pages, AccessCatalog);
    asset.SetPictureFacts(width, height, bits, std::max(1, pages), AccessDefault);
}
} // namespace

void CViewerFrame::OnDoneDevelopMode(CDIBPtr result, int leave, int cancelled)
{
    CEditMgr& edit = GetEditEngine();
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    const bool changed = edit.DevelopSettingsChanged();
    const std::u16string text = edit.GetDevelopSettingsText();
    (void)result;
    bool stored = false, succeeded = true;
    if (changed && !entry.IsNull())
    {
        stored = StoreSettingsWithEntry(entry, text);
        succeeded = stored;
    }
    pictureModified = false;
    // The settings the user left become the last used ones (never the defaults).
    if (CDevelopPage* page = GetDevelopPage())
        page->SaveLastUsedSettings();
    if (changed && stored)
    {
        const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // The developed output beside a camera raw is a preview, at most
        // "MaxDisplayThumbSize" both ways; a picture developed in place takes
        // the file's place, at the whole size its settings give.
        CAsset* asset = entry->GetAsset();
        const bool inPlace = asset && asset->IsWritableFormat();
        int32_t limit = 0;
        if (COptions* options = viewer.GetOptions(); options && !inPlace)
            limit = options->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
        int outputFlag = 0;
        CDIBPtr developed = edit.GetDevelopedImage(limit, limit, &outputFlag, CEditMgr::kRequestDevelopable);
        bool written = false;
        if (!developed.IsNull())
        {
            written = WriteDevelopedPreview(entry, developed);
            developedOutputs += written ? 1 : 0;
        }
        // A camera file takes its developed picture's size, at the whole
        // size its settings give (its crop and turns), not the preview's.
        CDevelopPage* page = GetDevelopPage();
        if (written && !inPlace && asset && page)
        {
            SIZE source{};
            edit.GetSourceSize(&source);
            const SIZE size = page->GetDevelopedSize(source);
            if (size.cx > 0 && size.cy > 0)
            {
                StoreDevelopedPictureSize(*asset, size.cx, size.cy);
            }
        }
        // Without a developed picture its preview is made again when edit
        // mode ends; a written one is the preview at its size already.
        if (developed.IsNull())
            thumbnailRefreshList.Add(entry);
        succeeded = succeeded && written;
        SetCursor(before);
    }
    if (cancelled)
        return;
    if (closeWithPanel && leave)
        LeaveEditMode();
}

bool CViewerFrame::StoreSettingsWithEntry(const DirEntryRefCountPtr& entry, const std::u16string& text)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    // The original is kept first; where it cannot be and the user does not
    // go on without it (0), nothing is stored.
    if (asset && asset->IsWritableFormat())
        if (COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
            originals && !originals->SaveOriginal(viewer::frame::PathOf(entry).c_str(), viewer.GetSafeHwnd(),
                                                  /*force=*/TRUE))
            return false;
    const bool stored =
        asset && asset->SetDevelopSettings({.text = text.c_str(), .entry = entry, .cache = nullptr, .regenerate = true});
    if (!stored)
        ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextStoreFailed, kCaptionApplying, MB_OK);
    return stored;
}

void CViewerFrame::StoreDevelopSettings()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!developMode || entry.IsNull())
        return;
    CEditMgr& edit = GetEditEngine();
    // Unchanged settings are the picture's already.
    if (!edit.DevelopSettingsChanged())
        return;
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (StoreSettingsWithEntry(entry, edit.GetDevelopSettingsText()))
    {
        // The lists' thumbnails from the developed picture, at most
        // "MaxDisplayThumbSize" both ways; leaving develop mode still writes
        // the developed output.
        int32_t limit = 0;
        if (COptions* options = viewer.GetOptions())
            limit = options->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
        if (limit > 0)
            if (const CDIBPtr developed = edit.GetDevelopedImage(limit, limit, nullptr, CEditMgr::kRequestDevelopable);
                !developed.IsNull())
                StoreDevelopedThumbnails(entry, developed);
    }
    SetCursor(before);
}

void CViewerFrame::SwitchDevelopToEdit()
{
    if (!developMode)
        return;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !EntryPresent(current))
        return;
    background.Stop();
    CEditMgr& edit = GetEditEngine();
    if (edit.IsRendering())
        return;
    const bool changed = edit.DevelopSettingsChanged();
    const std::u16string text = edit.GetDevelopSettingsText();
    edit.EndDevelopSession();
    developMode = false;
    CAsset* asset = entry->GetAsset();
    const bool inPlace = asset && asset->IsWritableFormat();
    bool stored = false;
    // As when develop mode ends.
    if (changed && asset)
        stored = StoreSettingsWithEntry(entry, text);
    // The developed picture becomes the one edited.
    CDIBPtr developed = GetDevelopPage() ? edit.GetDevelopedImage(0, 0, nullptr, 0) : CDIBPtr();
    if (developed.IsNull())
        developed = edit.GetSource().IsNull() ? GetEditSource(/*keepAlpha=*/true) : edit.GetSource();
    if (developed.IsNull())
        return;
    // A camera file's new settings: its developed preview beside it and its
    // thumbnails from that, as leaving develop mode writes them (a picture
    // developed in place is written when its edits are saved).
    if (stored && !inPlace)
    {
        int32_t limit = 0;
        if (COptions* options = viewer.GetOptions())
            limit = options->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
        CDIBPtr preview;
        if (limit > 0 && ScaleImageToFit(developed, limit, limit, /*squareSize=*/0, /*square=*/false, preview) &&
            WriteDevelopedPreview(entry, preview))
        {
            ++developedOutputs;
            // The developed picture's size becomes the raw's (its crop and turn give it).
            StoreDevelopedPictureSize(*asset, developed->GetWidth(), developed->GetHeight());
        }
    }
    pictureModified = false;
    closeWithPanel = false;
    developSession = false;
    GetHost().BeginFade(IsFullScreen());
    viewer.SetEditState(Viewer::Editing);
    edit.SetSource(developed, CDIBPtr());
    edit.SetDisplayFlags(0, 1);
    if (tabBar)
    {
        tabBar->SelectTab(CViewTabManager::MainTabIndex(), FALSE);
        tabBar->ShowPreviewTab(FALSE);
    }
    ShowFileStrip(StripMode());
    LayOut();
    GetHost().EndFade();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CViewerFrame::OnDevelopSettingsStored(const DirEntryRefCountPtr& entry)
{
    // In develop mode the picture on show takes the stored settings at once.
    if (!developMode || entry.IsNull() || IndexOfEntry(entry) != current)
        return;
    const CWideString stored = StoredSettings(entry);
    GetEditEngine().SetDevelopSettingsText(stored.GetText() ? stored.GetText() : u"");
    if (CDevelopPage* page = GetDevelopPage())
    {
        // The page shows the stored settings as the picture's own.
        page->SetSettingsXml(stored.GetText() ? stored.GetText() : u"");
        return;
    }
    const CDIBPtr source = DevelopSource();
    GetEditEngine().SetSource(source, CDIBPtr());
    if (previewPane)
        previewPane->GetPreviewBar().SetPicture(source);
}

CDIBPtr CViewerFrame::DevelopSource()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // A picture developed in place is developed again from its kept original.
    std::unique_ptr<Image> full;
    if (!entry.IsNull() && CEditMgr::HasGroupMaker(kDevelopGroup) && !viewer::frame::IsArchiveMember(entry))
    {
        const std::u16string path = viewer::frame::PathOf(entry);
        const CWideString original = GetOriginalPath(path.c_str());
        if (original.GetLength() > 0 && OriginalExists(path.c_str(), data))
            full.reset(new Image(original.GetText(), u"DevelopSource"));
    }
    if (!full)
        full.reset(viewer::frame::OpenEntryFile(entry, u"DevelopSource"));
    if (!full || !full->ReadInfo())
        return CDIBPtr();
    // Develop mode's page develops the picture itself: its source is the
    // picture as decoded, without the stored settings.
    if (const CWideString settings = StoredSettings(entry); settings.GetLength() > 0 && !CEditMgr::HasGroupMaker(kDevelopGroup))
        full->SetDevelopSettings(settings.GetText());
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.alphaMatte = RGB(0, 0, 0);
    if (!full->Load(options))
        return CDIBPtr();
    return full->GetBestPageDIB(0);
}

std::u16string CViewerFrame::PickMetadataFields()
{
    CMultiplePropertyPickerDialog picker(data, CWnd::FromHandle(viewer.GetSafeHwnd()));
    if (picker.DoModal() != IDOK || picker.tags.empty() || !data)
        return {};
    CWideString fields;
    CMetadataUtility::FormatFieldList(fields, data->GetMetadataHandler(), picker.groups, picker.tags);
    return fields.GetText() ? fields.GetText() : u"";
}

std::u16string CViewerFrame::ExpandMetadataFields(const std::u16string& form)
{
    // The captions' expansion, with the browser options' date and time forms.
    CaptionSettings expanded;
    expanded.header.enabled = true;
    expanded.header.text = form;
    expanded.footer.enabled = false;
    COptions* options = viewer.GetOptions();
    if (options)
    {
        auto browser = options->GetBrowserOptions().Lock();
        expanded.Expand(GetCurrentEntry(), browser.operator->());
    }
    else
        expanded.Expand(GetCurrentEntry(), nullptr);
    return expanded.header.text;
}
