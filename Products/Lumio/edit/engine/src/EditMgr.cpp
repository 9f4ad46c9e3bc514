// The edit engine: lifecycle, sources, groups, tools and undo. The preview
// renderer and the timers are in EditMgrRender.cpp, apply and the ends of a
// panel visit in EditMgrApply.cpp.
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "GeometryJob.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/effects/FilterCatalog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/tools/BubbleTextTool.h"
#include "Products/Lumio/edit/tools/CropTool.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/tools/PreviewLocationTool.h"
#include "Products/Lumio/edit/tools/QuadTools.h"
#include "Products/Lumio/edit/tools/RedeyeTool.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/FilterGrid.h"
#include "Products/Lumio/edit/view/SelectionMask.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The tools a group asks for by kind, in the order they are compared.
struct ToolKind
{
    GUID kind;
    CEditViewTool* (*make)();
};
template <class Tool> CEditViewTool* Make() { return new Tool(); }
const ToolKind kToolKinds[] = {
    {{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}}, &Make<CColorSelectTool>},
    {{0x94B0599A, 0xC9A2, 0x4A0D, {0xB6, 0xF4, 0x3D, 0x72, 0xA1, 0x10, 0x67, 0x67}}, &Make<CRedeyeTool>},
    {{0xDD7B12CE, 0xBB99, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}}, &Make<CCropTool>},
    {{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}}, &Make<CPointSelectTool>},
    {{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x89, 0x58, 0x10, 0x08}}, &Make<CFreeAngleCropTool>},
    {{0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4D}}, &Make<CBubbleTextTool>},
    {{0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC7, 0x90, 0x0F, 0x4E}}, &Make<CWatermarkTool>},
    {{0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}}, &Make<CRotateAngleTool>},
    {{0xDD7B12CE, 0xBB80, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}}, &Make<CPerspectiveTool>},
    {{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x83, 0x58, 0x10, 0x08}}, &Make<CSelectionTool>},
    {{0x8917C64A, 0xC3F6, 0x46A5, {0xBB, 0xC2, 0x5E, 0x86, 0x2A, 0x85, 0x5B, 0xF3}}, &Make<CDragTool>},
    {{0x93380FC4, 0x0E51, 0x49DB, {0x9D, 0x5B, 0xBE, 0x6C, 0xE1, 0x81, 0x11, 0x18}}, &Make<CGeometryCropTool>},
    {{0xFC698DAA, 0x7E52, 0x4725, {0xAD, 0x27, 0xE9, 0xC2, 0x38, 0x3E, 0xC3, 0x4B}}, &Make<CSetPreviewLocationTool>},
};

// All sixteen bytes have to count: the first and fourth entries of the table differ in the last
// byte alone, so a shorter comparison would pick the wrong tool.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The group dialogs the panels registered, by the group's place in the table.
std::array<FilterGroupMaker, kFilterGroupCount>& GroupMakers()
{
    // Built on the first call, so a maker can be registered even from an initialiser that runs
    // before main. The one table serves the whole process, whichever engine asks.
    static std::array<FilterGroupMaker, kFilterGroupCount> makers;
    return makers;
}

// The catalogue's number of a group name (it numbers the groups apart from
// the creation order); -1 for other names.
int CatalogIndex(const WCHAR* name) { return name ? ParseCategoryName(name) : kNoCategory; }

bool RenderableFormat(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return false;
    const int f = picture->GetPixelFormat();
    return f == PF_RGB24 || f == PF_RGB48 || f == PF_GREY8;
}
} // namespace

// The stand-in of the panel frame's window: every engine timer runs on it.
class CEngineTimerWindow
{
public:
    // Runs on the thread that created the window, so timer ticks and the end of a geometry job
    // both reach the engine there, as long as that thread pumps messages.
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kGeometryEndedMessage)
        {
            // The user data is zero until Create has stored the engine, so a message that comes
            // earlier finds no engine and is simply swallowed.
            if (auto* engine = reinterpret_cast<CEditMgr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                engine->OnGeometryEnded();
            return 0;
        }
        if (message == WM_TIMER)
        {
            if (auto* engine = reinterpret_cast<CEditMgr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                engine->FilterImage(static_cast<UINT>(wParam));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    static HWND Create(CEditMgr* engine)
    {
        static const WCHAR* const kClass = u"LumioEditEngineTimers";
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = kClass;
            registered = RegisterClassW(&wc) != 0;
        }
        // A message-only parent keeps the window off the screen and out of broadcasts; it exists
        // to receive timers and messages.
        HWND window = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (window)
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
        return window;
    }
};

CEditMgr::CEditMgr() : groupCatalog(std::make_unique<CFilterCatalog>()) {}

CEditMgr::~CEditMgr()
{
    // The job reports back to this engine, so it is stopped before anything it could touch is
    // taken down.
    StopGeometryJob();
    CloseFilterAndRestoreViews(FALSE);
    if (activeFilter)
        CloseFilter();
    scaledImageFactory.reset();
    undoHistory.ClearAll();
    cachedDevelopFilter.reset();
    // The view holds a plain pointer to the tool, so it is made to let go before the tool is
    // deleted; the grid below follows the same order. After Close view is null and both detaching
    // steps are skipped.
    if (view && view->GetTool())
        view->SetTool(nullptr);
    tool.reset();
    if (view)
        view->SetGrid(nullptr);
    grid.reset();
    layers.Drop();
    // Destroying the window also ends its timers. Its user data points at this engine, so a window
    // left alive would call into a deleted object on the next tick.
    if (timerWindow && IsWindow(timerWindow))
        DestroyWindow(timerWindow);
}

bool CEditMgr::Init(const Options& options)
{
    host = options.host;
    viewHost = options.viewHost;
    barView = options.barView;
    pane = options.pane;
    view = options.view;
    if (pane)
    {
        // A pane without a window fails here, before any of its views is linked to the engine.
        // With a pane, options.view is replaced by the pane's own preview view.
        if (!pane->m_hWnd)
            return false;
        view = pane->GetPreviewView();
        for (CEditDIBView* v : {pane->GetMainView(), pane->GetPreviewView(), pane->GetCompareView()})
            v->SetEditMgr(&viewsLink);
    }
    else if (view)
        view->SetEditMgr(&viewsLink);
    groupCatalog->BuildAll();
    return view != nullptr;
}

int CEditMgr::Close(bool keepMode)
{
    (void)keepMode;
    ClearViews();
    layers.Drop();
    // The source is emptied while view is still set, so that the view lets go of the picture as
    // well; done after the pointers are cleared, it would miss the view.
    SetSourceImage({.image = CDIBPtr(), .mask = CDIBPtr(), .keepView = TRUE});
    if (pane)
    {
        if (pane->m_hWnd)
            pane->SetMainImage(CDIBPtr(), 0);
        // Only views that still point at this engine's link are detached, so one that has
        // meanwhile been given to another engine keeps its new link.
        for (CEditDIBView* v : {pane->GetMainView(), pane->GetPreviewView(), pane->GetCompareView()})
            if (v->GetEditMgr() == &viewsLink)
                v->SetEditMgr(nullptr);
        pane = nullptr;
    }
    else if (view && view->GetEditMgr() == &viewsLink)
        view->SetEditMgr(nullptr);
    view = nullptr;
    requests.clear();
    return 1;
}

HWND CEditMgr::GetTimerWindow()
{
    // Created on first use and again if the handle has died. A new window starts without timers,
    // so those set on the old one are gone.
    if (!timerWindow || !IsWindow(timerWindow))
        timerWindow = CEngineTimerWindow::Create(this);
    return timerWindow;
}

CLayerView* CEditMgr::MainViewOfPane() const { return pane ? pane->GetMainView() : nullptr; }

// ---- sources ------------------------------------------------------------------------------------

void CEditMgr::SetSourceImage(const SourceRecord& record)
{
    // A mask-only record changes just the selection: picture, histograms and views stay as they
    // are. The feather cache goes because it belongs to the old mask.
    if (record.flags & kSourceMaskOnly)
    {
        selectionMask = record.mask;
        featherCache.reset();
        return;
    }
    CDIBPtr image = record.image, colour, alpha;
    if (!image.IsNull() && image->GetPixelFormat() == PF_RGBA32 && IP_SplitAlphaDIB(image, &colour, &alpha))
    {
        // Edited as it shows, over black, its transparency and stored colour
        // kept beside it (an alpha opaque everywhere is not worth keeping).
        const CDIBPtr shown = IP_IsOpaqueAlpha(alpha) ? CDIBPtr() : IP_FlattenOverColour(image, kTransparentMatte);
        // When shown is null the plain colour is edited and no alpha is kept. This function fills
        // or empties sourceAlpha and sourceStraight together.
        image = shown.IsNull() ? colour : shown;
        sourceAlpha = shown.IsNull() ? CDIBPtr() : alpha;
        sourceStraight = shown.IsNull() ? CDIBPtr() : colour;
    }
    else if (!(record.flags & kSourceKeepAlpha) || image.IsNull() || sourceAlpha.IsNull() ||
             image->GetWidth() != sourceAlpha->GetWidth() || image->GetHeight() != sourceAlpha->GetHeight())
        sourceAlpha = sourceStraight = CDIBPtr();
    // Has to run while selectionMask is still the old one. TRUE means that mask was scaled to the
    // new picture, and it then takes precedence over record.mask below.
    const BOOL resized = ResizeSelectionToImage(image);
    proxyShown = (record.flags & kSourceProxy) ? 1 : 0;
    reducedResult = (record.flags & kSourceReduced) ? 1 : 0;
    rawSource = (record.flags & kSourceRaw) ? 1 : 0;
    abortRender = FALSE;
    sourceImage = image;
    // Everything derived from the old pixels is dropped here and rebuilt on demand.
    // GetWorkingImage and GetThumbnail test their copies only for null, and GetHistogram goes by
    // size, so a copy left behind would go on showing the old picture.
    workingCopy = CDIBPtr();
    thumbnail = CDIBPtr();
    sourceHistogram.Free();
    histogramA.Free();
    histogramB.Free();
    cachedLevelOneOutput = CDIBPtr();
    if (!(record.flags & kSourceKeepMask) && !resized)
        selectionMask = record.mask;
    featherCache.reset();
    maskFollowsGeometry = record.maskFollowsGeometry;
    scaledImageFactory = std::make_unique<CCachedScaledImageFactory>(sourceImage, /*capacity=*/2);
    scaledImageFactory->highQuality = true;
    if (view)
    {
        view->SetSmoothZoomOut(TRUE);
        view->ReplaceImage(sourceImage, true);
    }
    // With an empty source pixelFormat and the two sizes keep their last values, so emptiness has
    // to be tested on sourceImage, not on them.
    if (!sourceImage.IsNull())
    {
        pixelFormat = sourceImage->GetPixelFormat();
        sourceWidth = sourceImage->GetWidth();
        sourceHeight = sourceImage->GetHeight();
        if (panelHost)
        {
            panelHost->SetImageFormat(pixelFormat);
            panelHost->RefreshUndoRedo();
        }
    }
    // Done last, so that a group that reads the source back while reloading meets the new picture
    // and cleared caches.
    if (activeFilter && record.keepView && !sourceImage.IsNull())
        activeFilter->Reload();
}

void CEditMgr::SetSource(CDIBPtr picture, CDIBPtr mask)
{
    const CDIBPtr before = sourceImage;
    SetSourceImage({.image = picture, .mask = mask, .keepView = TRUE, .skipBar = TRUE});
    picture = sourceImage; // the colour samples of a picture with alpha
    if (!pane || !pane->m_hWnd)
        return;
    // The source at its full size: the pane's image scale is 1. A picture of
    // another size is fitted; an edit of the same one keeps the zoom.
    pane->SetMainImage(picture, picture.IsNull() ? 0 : picture->GetWidth());
    const bool sameSize = !before.IsNull() && !picture.IsNull() && before->GetWidth() == picture->GetWidth() &&
                          before->GetHeight() == picture->GetHeight();
    // Replacing a 4000 x 3000 picture by another of 4000 x 3000 keeps the zoom; a crop to 3000 x
    // 3000, or a first picture with nothing before it, is fitted.
    if (!picture.IsNull() && !sameSize)
        Fit();
}

BOOL CEditMgr::ClearSource()
{
    ClearGeometryResult();
    SetSourceImage({.image = CDIBPtr(), .mask = CDIBPtr(), .keepView = TRUE});
    return TRUE;
}

void CEditMgr::Fit()
{
    if (pane && pane->m_hWnd && !sourceImage.IsNull())
        pane->FitZoom(kFitWhole, /*allowEnlarge=*/FALSE);
}

void CEditMgr::Refresh()
{
    if (CLayerView* main = MainViewOfPane(); main && main->m_hWnd)
        main->Invalidate(TRUE);
    else if (view && view->m_hWnd)
        view->Invalidate(TRUE);
}

void CEditMgr::ReleaseFilterState() { requests.clear(); }

HWND CEditMgr::GetViewWindow() const
{
    if (CLayerView* main = MainViewOfPane())
        return main->m_hWnd;
    return view ? view->m_hWnd : nullptr;
}

void CEditMgr::ShowView(bool show)
{
    if (!pane || !pane->m_hWnd)
        return;
    if (show)
    {
        pane->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
        Fit();
    }
    else if (pane->GetMainView()->m_hWnd)
        pane->GetMainView()->ShowWindow(SW_HIDE);
}

void CEditMgr::ClearGeometryResult()
{
    developSourceBeforeTransform = CDIBPtr();
    geometryCompanion = CDIBPtr();
}

// ---- image services -------------------------------------------------------------------------------

CDIBPtr CEditMgr::GetWorkingImage(BOOL convert16)
{
    if (!convert16 || sourceImage.IsNull())
        return sourceImage;
    const int format = sourceImage->GetPixelFormat();
    if (format != PF_RGB48 && format != PF_GREY16)
        return sourceImage;
    // Converted once and kept until SetSourceImage clears it, so later calls reuse the copy. A
    // picture that is not 16 bits deep has already been returned as it is.
    if (workingCopy.IsNull())
        workingCopy = format == PF_RGB48 ? IP_ConvertRGB16To24(sourceImage, nullptr, nullptr)
                                         : IP_ConvertGrey16To24(sourceImage, nullptr, nullptr);
    return workingCopy;
}

void CEditMgr::GetWorkingImage(CDIBPtr* out, BOOL convert16) { *out = GetWorkingImage(convert16); }

void CEditMgr::GetDisplaySource(CDIBPtr* out)
{
    *out = developSourceBeforeTransform.IsNull() ? sourceImage : developSourceBeforeTransform;
}

void CEditMgr::GetThumbnail(CDIBPtr* out)
{
    if (!sourceImage.IsNull() && thumbnail.IsNull())
    {
        int w = sourceImage->GetWidth(), h = sourceImage->GetHeight();
        if (w > kThumbnailSide || h > kThumbnailSide)
        {
            if (w >= h)
            {
                // h is worked out before w is overwritten, as it needs the old width: 6000 x 4000
                // gets two thirds of kThumbnailSide as its height.
                h = h * kThumbnailSide / w;
                w = kThumbnailSide;
            }
            else
            {
                w = w * kThumbnailSide / h;
                h = kThumbnailSide;
            }
        }
        // The integer division can bring the short side of a very long, thin picture down to 0,
        // hence the lower limit of 1.
        thumbnail = IP_ResampleDIB(sourceImage, std::max(1, w), std::max(1, h), /*mode=*/3, nullptr, nullptr);
    }
    *out = thumbnail;
}

IP_Histogram* CEditMgr::GetHistogram(CDIBPtr image)
{
    if (sourceImage.IsNull())
        return nullptr;
    if (image.IsNull() || image->GetWidth() == sourceImage->GetWidth() ||
        image->GetHeight() == sourceImage->GetHeight())
    {
        if (!sourceHistogram.IsValidFor(sourceImage->GetWidth(), sourceImage->GetHeight(), false) &&
            !sourceHistogram.Calculate(sourceImage, nullptr, nullptr))
            return nullptr;
        return &sourceHistogram;
    }
    if (histogramA.IsValidFor(image->GetWidth(), image->GetHeight(), false))
        return &histogramA;
    if (histogramB.IsValidFor(image->GetWidth(), image->GetHeight(), false))
        return &histogramB;
    // The two spare slots are refilled in turn, so the histogram handed out last stays intact
    // while the next is calculated, and the one after that overwrites it. The pointer leads to a
    // member, and SetSourceImage frees its contents.
    IP_Histogram& slot = histogramToggle == 0 ? histogramA : histogramB;
    histogramToggle = histogramToggle == 0 ? 1 : 0;
    return slot.Calculate(image, nullptr, nullptr) ? &slot : nullptr;
}

// Returns TRUE only when the engine's own mask was resampled. Giving the views a blank selection
// of the new size, as at the end, returns FALSE, so SetSourceImage goes on to take the record's
// mask.
BOOL CEditMgr::ResizeSelectionToImage(const CDIBPtr& image)
{
    if (image.IsNull())
        return FALSE;
    CLayerView* main = MainViewOfPane();
    if (!selectionMask.IsNull() &&
        (selectionMask->GetWidth() != image->GetWidth() || selectionMask->GetHeight() != image->GetHeight()))
    {
        CResample resample;
        CResampleParams params;
        params.newWidth = image->GetWidth();
        params.newHeight = image->GetHeight();
        selectionMask = resample.Run(selectionMask, params);
        for (CLayerView* v : {main, static_cast<CLayerView*>(view)})
            if (v && !selectionMask.IsNull())
                v->ReplaceSelection(new CSelectionMask(selectionMask));
        return TRUE;
    }
    if (selectionMask.IsNull() && main && main->GetSelection() &&
        (main->GetSelection()->GetWidth() != image->GetWidth() ||
         main->GetSelection()->GetHeight() != image->GetHeight()))
    {
        for (CLayerView* v : {main, static_cast<CLayerView*>(view)})
            if (v)
                v->ReplaceSelection(new CSelectionMask(image->GetWidth(), image->GetHeight()));
    }
    return FALSE;
}

void CEditMgr::GetPreviewSize(SIZE* out)
{
    *out = SIZE{0, 0};
    if (sourceImage.IsNull())
        return;
    *out = SIZE{sourceImage->GetWidth(), sourceImage->GetHeight()};
    int num = 1, den = 1;
    if (view)
        view->GetZoom(&num, &den);
    // Only zooming out changes the size: 4000 x 3000 at 1:4 gives 1000 x 750, while at 2:1 it
    // stays 4000 x 3000.
    if (num < den)
        *out = SIZE{MulDiv(out->cx, num, den), MulDiv(out->cy, num, den)};
}

double CEditMgr::GetDisplayScale()
{
    if (!pane || !view)
        return 1.0;
    // The two factors multiply: a zoom of 0.5 on an image scale of 0.5 shows the picture at a
    // quarter of its size.
    return view->GetZoomFactor() * pane->GetImageScale();
}

void CEditMgr::BuildLayerStack()
{
    CEditDIBView* target = GetToolView();
    if (target && target->m_hWnd)
        layers.Build(*target, GetWorkingImage(/*convert16=*/TRUE));
}

void CEditMgr::DropLayerStack()
{
    layers.Drop();
    CEditDIBView* target = GetToolView();
    // Puts back the source itself, in its full depth, where BuildLayerStack worked from the 8-bit
    // copy of a 16-bit picture.
    if (target && target->m_hWnd)
        target->ReplaceImage(sourceImage, true);
}

void CEditMgr::InvertSelection()
{
    CLayerView* main = MainViewOfPane();
    if (!main || !view || !main->GetSelection() || !view->GetSelection())
        return;
    main->GetSelection()->Invert();
    // The two views may share one selection object; inverting it a second time would restore the
    // original.
    if (view->GetSelection() != main->GetSelection())
        view->GetSelection()->Invert();
    // The main view's mask becomes the engine's. kSourceMaskOnly leaves the picture alone and
    // drops the feather cache, so the refresh that follows works with the inverted mask.
    SetSourceImage({.mask = main->GetSelection()->GetMask(), .flags = kSourceMaskOnly});
    RefreshPreview(TRUE);
}

void CEditMgr::FreeSelection(CSelectionMask* selection)
{
    if (!selection)
        return;
    // The open selections group is handed the object to free in its own way, so the call must not
    // go on to the delete below.
    if (IsGroupKind(kGroupSelections))
    {
        activeFilter->FreeSelectionContext(selection);
        return;
    }
    selection->Free();
    delete selection;
}

// ---- groups ---------------------------------------------------------------------------------------

int CEditMgr::GroupIndexInTable(const WCHAR* name)
{
    if (!name)
        return -1;
    const std::u16string_view wanted(name);
    for (int i = 0; i < kFilterGroupCount; ++i)
        if (wanted == std::u16string_view(kFilterGroupNames[i]))
            return i;
    return -1;
}

bool CEditMgr::SetGroupMaker(const WCHAR* name, FilterGroupMaker maker)
{
    const int index = GroupIndexInTable(name);
    if (index < 0)
        return false;
    // A second registration under the same name replaces the first, and an empty maker takes the
    // group out again, as HasGroupMaker then answers false.
    GroupMakers()[static_cast<size_t>(index)] = std::move(maker);
    return true;
}

bool CEditMgr::HasGroupMaker(const WCHAR* name)
{
    const int index = GroupIndexInTable(name);
    return index >= 0 && GroupMakers()[static_cast<size_t>(index)] != nullptr;
}

IFilterBase* CEditMgr::CreateFilterGroup(const WCHAR* name, int page)
{
    const int index = GroupIndexInTable(name);
    IFilterBase* group = nullptr;
    if (index >= 0 && GroupMakers()[static_cast<size_t>(index)])
        group = GroupMakers()[static_cast<size_t>(index)](
            FilterGroupArguments{.pixelFormat = pixelFormat, .page = page, .imageType = imageType, .engine = this});
    // Three cases end here: an unknown name, a group with no maker, and a maker that returned
    // null. The caller gets nullptr after the message and has to cope with it.
    if (!group)
    {
        // A name no group answers to (or whose dialog is not part of the program).
        MessageBoxW(view && view->m_hWnd ? view->m_hWnd : nullptr, kTextNoSuchGroup, u"", MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // Filled in after the maker has run, so a group cannot rely on these values while it is being
    // constructed; the page it may need by then comes in the arguments.
    group->state.name = name;
    group->state.page = page;
    return group;
}

BOOL CEditMgr::GroupHasEffect(const WCHAR* name, int effect)
{
    const int index = CatalogIndex(name);
    if (index < 0 || index > kCatalogCategories - 1)
        return FALSE;
    FilterCategory* category = groupCatalog->GetCategory(index);
    return category && category->FindEntryByIndex(effect) ? TRUE : FALSE;
}

BOOL CEditMgr::IsDevelopGroupOpen() { return IsGroupKind(kGroupDevelop) ? TRUE : FALSE; }

BOOL CEditMgr::IsEffectsBrowser() { return IsGroupKind(kGroupEffectsBrowser) ? TRUE : FALSE; }

BOOL CEditMgr::IsSelectionsGroup() { return IsGroupKind(kGroupSelections) ? TRUE : FALSE; }

BOOL CEditMgr::HasSelectionInfoFlag()
{
    return activeFilter && (filterInfo.infoFlags & kInfoSelectionInfo) ? TRUE : FALSE;
}

void CEditMgr::OpenPanelGroup(const WCHAR* group, int page, int effects, int immediate)
{
    // Every request is noted, even for a group without a maker, but only one with a maker is shown
    // from here. Close and ReleaseFilterState empty the list.
    requests.push_back({group ? group : u"", page, effects, immediate});
    if (GroupIndexInTable(group) >= 0 && GroupMakers()[static_cast<size_t>(GroupIndexInTable(group))])
        ShowFilterGroup(group, page, /*pageFlag=*/0, /*hideFrame=*/immediate ? TRUE : FALSE);
}

void CEditMgr::SetDisplayFlags(int first, int second)
{
    displayFlags[0] = first;
    displayFlags[1] = second;
}

void CEditMgr::ApplyFilterInfo(FilterInfo info, BOOL reload)
{
    draftStats.Reset();
    filterInfo.infoFlags = info.infoFlags;
    filterInfo.renderFlags = info.renderFlags;
    ApplyFrameFlags();
    if (activeFilter)
    {
        FilterRecord record;
        activeFilter->GetParameters(&record, FALSE);
        // The group's own values are written back into it under the new flags; if it then rejects
        // the record, its controls are reset.
        if (reload)
        {
            activeFilter->SetParameters(&record, 0);
            if (!activeFilter->CheckRecord(&record))
                activeFilter->ResetControls();
        }
    }
    mainRenderKey.Reset();
    barRenderKey.Reset();
    const bool showTools = RenderableFormat(sourceImage) && !(info.infoFlags & kInfoIgnoresSelection);
    if (pane && pane->m_hWnd)
        pane->ShowToolStrip(showTools ? TRUE : FALSE);
    // The selections group keeps its outline even when its flags ignore the selection, hence the
    // exception.
    if ((info.infoFlags & kInfoIgnoresSelection) && !IsGroupKind(kGroupSelections))
    {
        KillTimer(kTimerOutline);
        ShowOutline(FALSE);
    }
}

void CEditMgr::NotifyGroupClosing()
{
    if (activeFilter)
        activeFilter->OnClosing();
}

void CEditMgr::ClearView()
{
    if (view)
        view->SetImage(CDIBPtr(), 0, 0, 0);
}

void CEditMgr::ShowViewTab(BOOL on)
{
    if (!viewHost)
        return;
    if (on)
        viewHost->SelectViewTab();
    else
        viewHost->SelectCompareTab();
}

void CEditMgr::SetUseSelection(BOOL on)
{
    maskSettings.current.useSelection = on ? 1 : 0;
    if (!on)
        featherCache.reset();
    RefreshPreview(TRUE);
}

BOOL CEditMgr::SuspendPreview(BOOL suspend)
{
    // The answer tells whether a render was under way at the call, not the former suspend state,
    // and is read before RefreshPreview can change it.
    const BOOL was = rendering;
    suspendRender = suspend;
    RefreshPreview(TRUE);
    return was;
}

void CEditMgr::RunHostDeferredCommand()
{
    // The viewer runs its deferred command itself when the render has ended.
}

int CEditMgr::GetHostUndoCount() { return host ? host->GetViewUndoCount() : 0; }

// ---- tools ----------------------------------------------------------------------------------------

CEditDIBView* CEditMgr::GetToolView() const
{
    // In the viewer's edit mode the user edits in the pane's main view (the
    // preview tab is not shown there): the tools, their layers and the grid
    // work there. Develop mode shows the preview view: its tools (the crop
    // frame, the preview location) are drawn where the user sees them.
    if (pane && pane->m_hWnd && !developing)
        return pane->GetMainView();
    return view;
}

void CEditMgr::CreateTool(const GUID& kind, const ToolInfoRecord* info)
{
    DestroyTool();
    for (const ToolKind& k : kToolKinds)
        if (SameGuid(k.kind, kind))
        {
            tool.reset(k.make());
            break;
        }
    // An unknown kind leaves tool null, and the view is then left without a tool. The view gets a
    // plain pointer; the engine keeps ownership.
    if (CEditDIBView* target = GetToolView())
        target->SetTool(tool.get());
    if (pane && pane->m_hWnd)
        pane->SetToolInfo(info);
}

CLayerView* CEditMgr::GetPreviewTarget() const
{
    if (pane && pane->m_hWnd && !developing && tool)
    {
        // The preview goes to the main view only while that is the pane's current view and holds
        // the engine's own tool; otherwise it stays in the preview view.
        CEditDIBView* main = pane->GetMainView();
        if (main->m_hWnd && main->GetTool() == tool.get() && pane->GetCurrentView() == main)
            return main;
    }
    return view;
}

CEditViewTool* CEditMgr::GetTool()
{
    CEditDIBView* target = GetToolView();
    return target ? target->GetTool() : tool.get();
}

void CEditMgr::DestroyTool()
{
    // Off whichever view holds it (develop mode may have ended since it was made).
    for (CEditDIBView* v : {pane ? pane->GetMainView() : nullptr, view})
        if (v && tool && v->GetTool() == tool.get())
            v->SetTool(nullptr);
    if (CEditDIBView* target = GetToolView())
        target->SetTool(nullptr);
    // Deleted only after the views have been made to let go, since they hold plain pointers to it.
    tool.reset();
    // The main view goes back to showing the picture's layers.
    if (previewOnMainView && pane)
        pane->GetMainView()->SetImage(CDIBPtr(), 0, 0, 0);
    previewOnMainView = false;
    if (pane && pane->m_hWnd)
        pane->SetToolInfo(nullptr);
}

void CEditMgr::CreateFilterGrid()
{
    CEditDIBView* target = GetToolView();
    // A grid already in the view is left alone: assigning a new one to grid could delete the
    // object the view still points to.
    if (!target || target->GetGrid())
        return;
    grid = std::make_unique<CFilterGrid>();
    target->SetGrid(grid.get());
}

CFilterGrid* CEditMgr::GetFilterGrid()
{
    CEditDIBView* target = GetToolView();
    return target ? target->GetGrid() : nullptr;
}

void CEditMgr::DestroyFilterGrid()
{
    for (CEditDIBView* v : {pane ? pane->GetMainView() : nullptr, view})
        if (v && grid && v->GetGrid() == grid.get())
            v->SetGrid(nullptr);
    if (CEditDIBView* target = GetToolView())
        target->SetGrid(nullptr);
    grid.reset();
}

// ---- undo -----------------------------------------------------------------------------------------

int CEditMgr::CanUndo()
{
    // There are two histories: a group with its own undo is answered from the engine's
    // undoHistory, the others from the host. CanRedo makes the same choice.
    if (activeFilter && activeFilter->UsesOwnUndo())
        return undoHistory.GetUndoCount();
    return host ? host->GetViewUndoCount() : 0;
}

int CEditMgr::CanRedo()
{
    if (activeFilter && activeFilter->UsesOwnUndo())
        return undoHistory.GetRedoCount();
    return host ? host->CanViewRedo() : 0;
}

std::u16string CEditMgr::GetUndoText() { return host ? host->GetViewUndoDescription() : std::u16string(); }

std::u16string CEditMgr::GetRedoText() { return host ? host->GetViewRedoDescription() : std::u16string(); }

void CEditMgr::PushStrokeUndo(const CDIBPtr& image, const RECT& rect)
{
    if (activeFilter && activeFilter->UsesOwnUndo())
        undoHistory.Push(image, &rect);
}

void CEditMgr::Undo()
{
    // The count is read before Undo takes the step off the history. When that step is the only one
    // left, lastResult, if set, is shown in place of the picture from the history.
    const bool last = undoHistory.GetUndoCount() == 1;
    CDIBPtr restored = undoHistory.Undo(sourceImage);
    if (last && !lastResult.IsNull())
        restored = lastResult;
    if (restored.IsNull())
        return;
    // kSourceKeepAlpha holds on to the alpha set aside earlier, which a restored picture without
    // alpha would otherwise lose, provided its size still matches.
    SetSourceImage({.image = restored, .mask = CDIBPtr(), .keepView = TRUE, .flags = kSourceKeepAlpha});
    if (pane && pane->m_hWnd)
        pane->SetMainImage(restored, 0);
}

void CEditMgr::Redo()
{
    const CDIBPtr restored = undoHistory.Redo(sourceImage);
    if (restored.IsNull())
        return;
    SetSourceImage({.image = restored, .mask = CDIBPtr(), .keepView = TRUE, .flags = kSourceKeepAlpha});
    if (pane && pane->m_hWnd)
        pane->SetMainImage(restored, 0);
}

void CEditMgr::OnUndo()
{
    if (IsGroupKind(kGroupEffectsBrowser))
        return;
    // Once a group's own history is used up, the step goes on to the host's.
    if (activeFilter && activeFilter->UsesOwnUndo() && undoHistory.GetUndoCount() > 0)
        Undo();
    else if (host)
    {
        host->Undo();
        // OnRedo raises the count again, so two undos and one redo on the host leave it one lower.
        --hostUndoDepth;
    }
    // The old result is taken off the preview before the group reloads, so that it is not left
    // standing over the restored picture.
    ClearView();
    if (activeFilter)
    {
        activeFilter->Reload();
        if (IsGroupKind(kGroupBubbleText) || IsGroupKind(kGroupWatermark))
            activeFilter->Reset();
    }
    TellPanelUndoChanged();
}

void CEditMgr::OnRedo()
{
    if (IsGroupKind(kGroupEffectsBrowser))
        return;
    if (activeFilter && activeFilter->UsesOwnUndo() && undoHistory.GetRedoCount() > 0)
        Redo();
    else if (host)
    {
        host->Redo();
        ++hostUndoDepth;
    }
    ClearView();
    if (activeFilter)
    {
        activeFilter->Reload();
        if (IsGroupKind(kGroupBubbleText) || IsGroupKind(kGroupWatermark))
            activeFilter->Reset();
    }
    TellPanelUndoChanged();
}

void CEditMgr::OpenSelections()
{
    // The state has to be read before ShowFilterGroup, which may replace activeFilter.
    if (activeFilter)
        activeFilter->GetState(&pendingGroup);
    ShowFilterGroup(u"SELECTIONS", -1, 0, FALSE);
}
