// The effects browser page and its thumbnail sheet.
#include "Products/Lumio/edit/panels2/EffectsBrowser.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/Convolve.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/FurryEdges.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/imaging/effects/ColorSwapSunspot.h"
#include "Common/imaging/effects/Directional.h"
#include "Common/imaging/effects/Displacement.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/effects/Rain.h"
#include "Common/imaging/effects/TextureEffects.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Platform/win32/Time.h"

#include <algorithm>
#include <cstring>

namespace effectsbrowser
{
constexpr UINT kPixelFormatRgb24 = 40;
constexpr int kScaleMode = 5;
constexpr int kMaxWidth = 999999;
constexpr int kBlurRadius = 15;
constexpr int kFrameWidth = 4;
constexpr COLORREF kFrameLight = RGB(235, 235, 235), kFrameDark = RGB(40, 40, 40), kFrameMiddle = RGB(150, 150, 150);
// The point tool's reports.
constexpr int kReportPressed = 4, kReportHovered = 21, kReportReleased = 22;

// Maps a command id to the section and tab that OpenEffect asks for: 27453 gives ARTISTIC, tab 14.
// The row with id 0 ends the search, so new rows go above it; one placed below it would never be
// found.
constexpr EffectCommand kCommands[] = {
    {27450, u"ARTISTIC", 0},      {27451, u"ARTISTIC", 2},      {27452, u"ARTISTIC", 1},
    {27453, u"ARTISTIC", 14},     {27454, u"ARTISTIC", 3},      {27455, u"ARTISTIC", 4},
    {27456, u"ARTISTIC", 12},     {27457, u"ARTISTIC", 5},      {27458, u"ARTISTIC", 6},
    {27459, u"ARTISTIC", 7},      {27460, u"ARTISTIC", 11},     {27461, u"ARTISTIC", 13},
    {27462, u"ARTISTIC", 8},      {27463, u"ARTISTIC", 10},     {27464, u"ARTISTIC", 9},
    {27465, u"EFFECTS_COLOR", 2}, {27466, u"EFFECTS_COLOR", 0}, {27467, u"EFFECTS_COLOR", 3},
    {27468, u"EFFECTS_COLOR", 1}, {27469, u"DISTORT", 2},       {27470, u"DISTORT", 1},
    {27471, u"DISTORT", 0},       {27472, u"DISTORT", 3},       {27473, u"DISTORT", 8},
    {27474, u"DISTORT", 4},       {27475, u"DISTORT", 5},       {27476, u"DISTORT", 9},
    {27477, u"DISTORT", 6},       {27478, u"DISTORT", 7},       {27479, u"EDGES", 1},
    {27480, u"EDGES", 0},         {27481, u"EDGES", 2},         {27482, u"LIGHT", 0},
    {27483, u"NATURE", 3},        {27484, u"NATURE", 4},        {27485, u"NATURE", 2},
    {27486, u"NATURE", 0},        {27487, u"NATURE", 1},        {27488, u"PAINTING", 3},
    {27489, u"PAINTING", 0},      {27490, u"PAINTING", 1},      {27491, u"PAINTING", 2},
    {27492, u"USER_DEFINED", 0},  {0, nullptr, 0},
};

// Pairs a filter with its own parameter type. BuildSheet later hands *params to filter->Run
// through the entry, with nothing checking the pair there, so the two template arguments must
// belong together. The name stays empty here; MakeEffectEntries fills it.
template <class Filter, class Params>
std::unique_ptr<EffectEntry> Make(int command)
{
    auto entry = std::make_unique<EffectEntry>();
    entry->filter = std::make_unique<Filter>();
    entry->params = std::make_unique<Params>();
    entry->commandId = command;
    return entry;
}
// One row of kMakers. MakeEffectEntries calls make on every row without a null check, so
// kEffectsCount has to equal the number of rows written: a larger count would leave zeroed rows
// and a call through a null pointer.
struct Maker
{
    // The same id space as kCommands. An id without a row there still gets a thumbnail, but a
    // click on it opens nothing.
    int command;
    std::unique_ptr<EffectEntry> (*make)(int);
};
// The effects in the order they are made (the sheet sorts them by name).
const Maker kMakers[kEffectsCount] = {
    {27469, &Make<CBathroomWindow, CBathroomWindowParams>}, {27450, &Make<CBlinds, CBlindsParams>},
    {27470, &Make<CBulge, CBulgeParams>},                   {27451, &Make<CColoredEdges, CColoredEdgesParams>},
    {27452, &Make<CContours, CContoursParams>},             {27488, &Make<CCrayonDrawing, CCrayonDrawingParams>},
    {27453, &Make<CCrosshatch, CCrosshatchParams>},         {27489, &Make<CDauber, CDauberParams>},
    {27479, &Make<CEdgeDetect, CEdgeDetectParams>},         {27454, &Make<CEmboss, CEmbossParams>},
    {27455, &Make<CFurryEdges, CFurryEdgesParams>},         {27456, &Make<CGlowingEdges, CGlowingEdgesParams>},
    {27483, &Make<CGranite, CGraniteParams>},               {27471, &Make<CMirror, CMirrorParams>},
    {27465, &Make<CNegative, CNegativeParams>},             {27490, &Make<COilPaint, COilPaintParams>},
    {27484, &Make<COld, COldParams>},                       {27480, &Make<COutline, COutlineParams>},
    {27491, &Make<CPencil, CPencilParams>},                 {27457, &Make<CPixelExplosion, CPixelExplosionParams>},
    {27472, &Make<CPixelate, CPixelateParams>},             {27466, &Make<CPosterize, CPosterizeParams>},
    {27473, &Make<CRadialWaves, CRadialWavesParams>},       {27485, &Make<CRain, CRainParams>},
    {27474, &Make<CRipple, CRippleParams>},                 {27458, &Make<CScatteredTiles, CScatteredTilesParams>},
    {27467, &Make<CColorize, CColorizeParams>},             {27459, &Make<CSheetMetal, CSheetMetalParams>},
    {27475, &Make<CShift, CShiftParams>},                   {27476, &Make<CShear, CShearParams>},
    {27481, &Make<CSobel, CSobelParams>},                   {27468, &Make<CSolarize, CSolarizeParams>},
    {27460, &Make<CStainedGlass, CStainedGlassParams>},     {27482, &Make<CSunspot, CSunspotParams>},
    {27477, &Make<CSwirl, CSwirlParams>},                   {27461, &Make<CThreshold, CThresholdParams>},
    {27462, &Make<CTopography, CTopographyParams>},         {27492, &Make<CConvolve, CConvolveParams>},
    {27486, &Make<CWater, CWaterParams>},                   {27487, &Make<CWaterDrops, CWaterDropsParams>},
    {27478, &Make<CWaves, CWavesParams>},                   {27463, &Make<CWeave, CWeaveParams>},
    {27464, &Make<CWind, CWindParams>},
};

// Gives a null picture for an empty or negative size, so callers test the result instead of the
// size.
CDIBPtr NewPicture(int width, int height, int bits)
{
    if (width <= 0 || height <= 0)
        return CDIBPtr();
    CDIBFactoryLock factory;
    return factory->GetDIB(width, height, bits, 0, nullptr, nullptr, FALSE);
}

CDIBPtr Filled(int width, int height, int bits, COLORREF colour)
{
    CDIBPtr picture = NewPicture(width, height, bits);
    if (picture.IsNull())
        return picture;
    // An 8-bit picture takes only the red part of the colour as its level, so pass greys: RGB(255,
    // 255, 255) fills with 255. The masks are made this way.
    if (bits == 8)
        std::memset(picture->GetBits(), int(GetRValue(colour)), picture->GetImageSize());
    else
        IP_FillDIB(picture, colour, 0);
    return picture;
}

CDIBPtr Copy(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return picture;
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(picture);
}

// A bevelled frame of the size: light on the top and left, dark on the
// bottom and right (pressed: the other way round), and its mask (255 on
// the frame, 0 inside).
void MakeFrame(int width, int height, bool pressed, CDIBPtr& frame, CDIBPtr& mask)
{
    frame = Filled(width, height, 24, kFrameMiddle);
    mask = Filled(width, height, 8, RGB(0, 0, 0));
    // Either picture may be null on return. ComposeHighlight therefore tests all four frame and
    // mask pictures before it uses one.
    if (frame.IsNull() || mask.IsNull())
        return;
    const COLORREF first = pressed ? kFrameDark : kFrameLight, second = pressed ? kFrameLight : kFrameDark;
    for (int y = 0; y < height; ++y)
    {
        // y counts from the top while the scan lines count from the bottom, so y = 0 writes line
        // height - 1. Without the flip the light edge would land at the bottom.
        BYTE* row = frame->GetScanLine(height - 1 - y);
        BYTE* m = mask->GetScanLine(height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            const int fromLeft = x, fromTop = y, fromRight = width - 1 - x, fromBottom = height - 1 - y;
            // Distance to the nearest side. Values 0 to 3 belong to the 4 pixel frame; anything
            // deeper keeps the grey fill and a mask of 0.
            const int edge = std::min({fromLeft, fromTop, fromRight, fromBottom});
            if (edge >= kFrameWidth)
                continue;
            // The second test settles corners, where two sides are equally near. In a 100 by 80
            // frame, the bottom left pixel (0, 79) compares 99 + 0 with 0 + 79 and takes first;
            // the top right pixel (99, 0) compares 0 + 79 with 99 + 0 and takes second.
            const COLORREF c = (fromLeft == edge || fromTop == edge) && fromRight + fromBottom > fromLeft + fromTop
                                   ? first
                                   : second;
            // A 24-bit pixel is stored as blue, green, red.
            row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
            m[x] = 255;
        }
    }
}
} // namespace effectsbrowser


// Returns a pointer into the static table, so it stays valid and must not be freed. An unknown id
// gives null, and so does 0, because the end row is tested before the match.
const EffectCommand* FindEffectCommand(int id)
{
    for (const EffectCommand& row : effectsbrowser::kCommands)
    {
        if (row.id == 0)
            break;
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Picks a thumbnail size with the picture's proportions for a sheet that must hold count cells. It
// first tries to grow from kSheetStartWidth without extra spacing; only if not even one growing
// step succeeds does it shrink the width and build up spacing. BuildSheet lays out its cells with
// the returned size and spacing.
SIZE ComputeThumbnailSize(int sheetWidth, int sheetHeight, int width, int height, int count, int* spacing)
{
    int m = 0;
    // Height per unit of width: a 4000 by 3000 picture gives 0.75, so a width of 100 means a
    // height of 75. A zero width falls back to a square and avoids the division.
    const double a = width > 0 ? double(height) / double(width) : 1.0;
    // Captures m by reference, so the shrinking loop below changes the column width through both w
    // and m. The casts and integer divisions drop partial rows and columns.
    const auto cells = [&](int w) {
        const long columns = (sheetWidth - 2 * kSheetMargin) / (w + m + kSheetGapX);
        const long rows = (sheetHeight - 2 * kSheetMargin) / (int(a * w) + kSheetGapY);
        return columns * rows;
    };
    SIZE result{kSheetStartWidth, LONG(a * kSheetStartWidth)};
    bool grew = false;
    // The comparison is strict: the width kept is the last one with more cells than count. For 43
    // effects it still has room for at least 44, and the loop stops at the first width that offers
    // 43 or fewer.
    for (int w = kSheetStartWidth; w <= effectsbrowser::kMaxWidth && cells(w) > count; ++w)
    {
        result = SIZE{w, LONG(a * w)};
        grew = true;
    }
    // Each step takes 2 from the width and adds 1 to the spacing, so a column narrows by 1: 100 +
    // 0, then 98 + 1, then 96 + 2.
    if (!grew)
        for (int w = kSheetStartWidth; w > 0; w -= 2, ++m)
        {
            // Here an exact fit is enough. If the start width gives exactly count cells, the loop
            // ends at once with the start size and no spacing.
            if (cells(w) >= count)
                break;
            result = SIZE{w, LONG(a * w)};
        }
    // Integer halving: a spacing of 9 becomes 4, while 0 and 1 stay as they are.
    if (m > 1)
        m /= 2;
    if (spacing)
        *spacing = m;
    return result;
}

// ---- the page -------------------------------------------------------------------------------------

CEffectsBrowserDlg::CEffectsBrowserDlg() : CTabFilterPage(kEffectsBrowserTemplate), now([] { return GetTickCount(); }) {}

CEffectsBrowserDlg::~CEffectsBrowserDlg() = default;

// Keeps the host for later: ActivateTool creates the point tool through it, and OpenEffect falls
// back on it when there is no engine.
BOOL CEffectsBrowserDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = 0x6004;
    info->renderFlags = 5;
    SetTitle(info, kTextEffectsBrowserTitle);
    return TRUE;
}

int CEffectsBrowserDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextEffectsBrowserTitle, buffer); }

// Makes one entry per row of kMakers, then names and sorts them. The names must be loaded before
// the sort, which compares them; the resulting order is the order of the cells on the sheet.
std::vector<std::unique_ptr<EffectEntry>> MakeEffectEntries()
{
    std::vector<std::unique_ptr<EffectEntry>> entries;
    for (const effectsbrowser::Maker& m : effectsbrowser::kMakers)
        entries.push_back(m.make(m.command));
    for (auto& entry : entries)
        if (entry->name.empty())
            entry->name = panelcolors::LoadPanelText(UINT(entry->filter->GetNameID()));
    // Compares character codes, not the rules of a language, so accented capitals come after Z.
    // Entries with equal names keep their order from kMakers.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::unique_ptr<EffectEntry>& a, const std::unique_ptr<EffectEntry>& b) {
                         return a->name < b->name;
                     });
    return entries;
}

void CEffectsBrowserDlg::BuildEntries() { entries = MakeEffectEntries(); }

BOOL CEffectsBrowserDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // Keeps the dialog's own painting off the list that covers it.
    ModifyStyle(0, WS_CLIPCHILDREN, 0);
    // The list is optional: if the menu or the list can't be made, the entries and the sheet are
    // still set up below.
    if (menu.LoadMenu(kEffectsBrowserMenu))
        if (CMenu* effects = menu.GetSubMenu(0); effects && list.CreateFromMenu(this, effects))
        {
            list.ownerWindow = this;
            list.SetVertMargin(2);
            // Lets keyboard navigation in the dialog reach the controls inside the list.
            list.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
            list.LoadExpandStates(u"EffectsBrowser");
            RECT client{};
            GetClientRect(&client);
            list.MoveWindow(0, 0, client.right, client.bottom, TRUE);
            list.ShowWindow(SW_SHOW);
        }
    // The entries come before the backdrop, since PrepareBackdrop may start the timer for the
    // first sheet pass, and that pass draws from them.
    BuildEntries();
    PrepareBackdrop();
    return TRUE;
}

// Null unless the engine has a tool view with a live window. Callers then fall back to fixedSheet
// or leave the view alone.
CLayerView* CEffectsBrowserDlg::SheetView() const
{
    CEditMgr* engine = GetEngine();
    CEditDIBView* view = engine ? engine->GetToolView() : nullptr;
    return view && view->m_hWnd ? view : nullptr;
}

CViewTabManager* CEffectsBrowserDlg::TabManager() const
{
    CEditMgr* engine = GetEngine();
    IViewHost* viewHost = engine ? engine->GetViewHost() : nullptr;
    return viewHost ? viewHost->GetTabManager() : nullptr;
}

SIZE CEffectsBrowserDlg::SheetSize() const
{
    if (CLayerView* view = SheetView())
    {
        RECT client{};
        view->GetClientRect(&client);
        return SIZE{client.right, client.bottom};
    }
    return fixedSheet;
}

// Returns true when a sheet can be drawn now. If the view doesn't yet show a picture of its client
// size, this puts up a plain grey one, arms the pass timer and returns false; the next pass then
// finds the sizes equal and goes on. Without a view, a positive fixedSheet is enough.
bool CEffectsBrowserDlg::PrepareBackdrop()
{
    CLayerView* view = SheetView();
    if (!view)
        return fixedSheet.cx > 0 && fixedSheet.cy > 0;
    const SIZE size = SheetSize();
    const CDIBPtr shown = view->GetImage();
    // This also catches a resized view: with an 800 by 600 sheet in a 1000 by 600 client area the
    // widths differ, so the thumbnails are dropped and the backdrop is laid again.
    if (viewTaken && !shown.IsNull() && shown->GetWidth() == size.cx && shown->GetHeight() == size.cy)
        return true;
    // Only the first call saves the view's picture. On later calls the view shows the backdrop or
    // the sheet, and saving that would lose what RestoreView has to put back.
    if (!viewTaken)
    {
        savedView = shown;
        viewTaken = true;
    }
    ResetThumbnails();
    const CDIBPtr grey = effectsbrowser::Filled(size.cx, size.cy, 24, kEffectsSheetColour);
    ViewOptions options;
    view->GetViewOptions(&options);
    options.backgroundColour = kEffectsSheetColour;
    view->SetViewOptions(&options);
    view->ReplaceImage(grey, true);
    if (CViewTabManager* pane = TabManager())
        pane->FitZoom(kFitWhole, TRUE);
    if (m_hWnd)
        ::SetTimer(m_hWnd, kEffectsPassTimer, kEffectsPassDelayMs, nullptr);
    return false;
}

// Puts the saved picture back and lets go of it. Both DeactivateTool and WM_DESTROY call this;
// viewTaken turns the second call into a no-op, so a null savedView is not pushed into the view.
void CEffectsBrowserDlg::RestoreView()
{
    if (!viewTaken)
        return;
    viewTaken = false;
    if (CLayerView* view = SheetView())
    {
        view->ReplaceImage(savedView, true);
        if (CViewTabManager* pane = TabManager())
            pane->FitZoom(kFitWhole, TRUE);
    }
    savedView = CDIBPtr();
}

// Drops the sheet and what was made for it. The shadow must go too, because BuildShadow never
// checks the size of an existing one. The scaled picture and the frames stay; BuildSheet replaces
// them when the thumbnail size changes.
void CEffectsBrowserDlg::ResetThumbnails()
{
    sheet = CDIBPtr();
    shadowColour = CDIBPtr();
    shadowMask = CDIBPtr();
    sheetComplete = false;
    for (auto& entry : entries)
        entry->thumbnail = CDIBPtr();
}

void CEffectsBrowserDlg::BuildShadow(int width, int height)
{
    if (!shadowColour.IsNull() && !shadowMask.IsNull())
        return;
    CDIBPtr mask = effectsbrowser::Filled(width + 2 * kSheetShadowBorder, height + 2 * kSheetShadowBorder, 8, RGB(0, 0, 0));
    const CDIBPtr core = effectsbrowser::Filled(width, height, 8, RGB(255, 255, 255));
    if (mask.IsNull() || core.IsNull())
        return;
    // The white core sits inside a black border of kSheetShadowBorder on each side, which gives
    // the blur room to fade out.
    IP_PasteDIB(mask, CDIBPtr(), core, CDIBPtr(), PasteParams{.x = kSheetShadowBorder, .y = kSheetShadowBorder});
    CGaussianBlur blur;
    CGaussianBlurParams params;
    params.radius = effectsbrowser::kBlurRadius;
    shadowMask = blur.Run(mask, params);
    // BuildSheet tests only shadowColour before it pastes the shadow, so the colour must stay null
    // when the blur gave no mask.
    shadowColour = shadowMask.IsNull() ? CDIBPtr()
                                       : effectsbrowser::Filled(shadowMask->GetWidth(), shadowMask->GetHeight(), 24, RGB(0, 0, 0));
}

// The frames have to match the scaled picture's size, so BuildSheet calls this each time it
// replaces that picture.
void CEffectsBrowserDlg::BuildFrames()
{
    if (scaled.IsNull())
        return;
    effectsbrowser::MakeFrame(scaled->GetWidth(), scaled->GetHeight(), false, hoverFrame, hoverMask);
    effectsbrowser::MakeFrame(scaled->GetWidth(), scaled->GetHeight(), true, pressedFrame, pressedMask);
}

// Zero by zero until a sheet pass has scaled the picture.
SIZE CEffectsBrowserDlg::GetThumbnailSize() const
{
    return scaled.IsNull() ? SIZE{0, 0} : SIZE{scaled->GetWidth(), scaled->GetHeight()};
}

void CEffectsBrowserDlg::DrawCaption(HDC dc, const std::u16string& text, const RECT& box)
{
    RECT r = box;
    // DT_NOPREFIX draws an ampersand in a name as it is. DrawTextW clips to the box, so lines that
    // wrap below its bottom edge are cut off.
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

namespace effectsbrowser
{
// A sheet GDI can draw into: a picture over a DIB section.
CDIBPtr NewSheet(int width, int height)
{
    if (width <= 0 || height <= 0)
        return CDIBPtr();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as the pictures' rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // GDI and the imaging calls share this pixel memory: BuildSheet pastes pictures into it and
    // draws the captions on the same bitmap.
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
    {
        if (section)
            DeleteObject(section);
        return CDIBPtr();
    }
    try
    {
        CDIBPtr sheet(new CDIB(section));
        IP_FillDIB(sheet, kEffectsSheetColour, 0);
        return sheet;
    }
    catch (...)
    {
        DeleteObject(section);
        return CDIBPtr();
    }
}
} // namespace effectsbrowser

// Draws the whole sheet anew on each pass until it is complete, reusing thumbnails already made
// and making new ones only within a time slice. The new sheet replaces the old one at the end, so
// an early return leaves the previous sheet in place. Once complete, it returns at once and a
// hover costs only ComposeHighlight.
void CEffectsBrowserDlg::BuildSheet(const CDIBPtr& source)
{
    if (source.IsNull() || (!sheet.IsNull() && sheetComplete))
        return;
    const SIZE size = SheetSize();
    // The sheet must have exactly the view's client size. RenderFilteredImage puts it into the
    // view, and PrepareBackdrop would take any other size for a resize and throw the thumbnails
    // away on every pass.
    CDIBPtr next = effectsbrowser::NewSheet(size.cx, size.cy);
    if (next.IsNull() || !next->GetBitmapHandle())
        return;
    const SIZE thumb = ComputeThumbnailSize(size.cx, size.cy, source->GetWidth(), source->GetHeight(),
                                            int(entries.size()), &spacing);
    // Scaling and frame building are skipped while the thumbnail size holds, as it does from one
    // time slice to the next.
    if (scaled.IsNull() || scaled->GetWidth() != thumb.cx || scaled->GetHeight() != thumb.cy)
    {
        CDIBPtr rgb = source;
        if (source->GetPixelFormat() != int(effectsbrowser::kPixelFormatRgb24))
            rgb = IP_ConvertDIB(source, effectsbrowser::kPixelFormatRgb24, nullptr, nullptr, nullptr, 0);
        scaled = rgb.IsNull() || thumb.cx <= 0 || thumb.cy <= 0
                     ? CDIBPtr()
                     : IP_ScaleDIBCopy(rgb, thumb.cx, thumb.cy, effectsbrowser::kScaleMode, nullptr, nullptr);
        BuildFrames();
        if (scaled.IsNull())
            return;
    }
    BuildShadow(scaled->GetWidth(), scaled->GetHeight());
    const int w = scaled->GetWidth(), h = scaled->GetHeight(), m = spacing;
    // The captions are drawn with GDI straight into the sheet's section.
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, next->GetBitmapHandle());
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The time spent is an unsigned difference, so it survives the wrap of the tick count: from
    // 0xFFFFFFF0 to 0x10 is still 32 ms.
    const DWORD start = now();
    bool allDone = true, ranOne = false;
    int row = 0, column = 0;
    for (auto& entry : entries)
    {
        // If the gap were 20 and the margin 10, w = 100 and m = 5 would put column 2 at 125 * 2 +
        // 10 = 260. The test below needs 100 + 260 + 20 = 380 pixels, so a sheet 370 wide would
        // move that entry to the next row at x = 10.
        int cellX = (m + w + kSheetGapX) * column + kSheetMargin;
        if (w + cellX + kSheetGapX > next->GetWidth())
        {
            ++row;
            column = 0;
            cellX = kSheetMargin;
        }
        CDIBPtr drawn = entry->thumbnail;
        if (drawn.IsNull())
        {
            // At least one new thumbnail a pass, so that a slow pass still ends.
            if (!ranOne || now() - start < kEffectsSliceMs)
            {
                ranOne = true;
                entry->thumbnail = entry->filter->Run(scaled, *entry->params);
                entry->filter->EnableCaching(0);
                drawn = entry->thumbnail;
            }
            else
            {
                drawn = effectsbrowser::Filled(w, h, 24, RGB(0, 0, 0));
                allDone = false;
            }
        }
        if (drawn.IsNull())
            break;
        const int y = (h + kSheetGapY) * row + kSheetMargin;
        // The thumbnail is inset by m while the caption box spans 2 * m + w from cellX, which
        // centres the caption under it.
        const int x = cellX + m;
        // Pasted at the thumbnail's own corner. The mask's core starts kSheetShadowBorder further
        // right and down, so the shadow shows past the right and bottom edges once the thumbnail
        // covers the rest. It has to be pasted first.
        if (!shadowColour.IsNull())
            IP_PasteDIB(next, CDIBPtr(), shadowColour, shadowMask,
                        PasteParams{.x = x, .y = y, .opacity = kSheetShadowOpacity});
        IP_PasteDIB(next, CDIBPtr(), drawn, CDIBPtr(), PasteParams{.x = x, .y = y});
        // In sheet pixels from the top left, without the caption. HitTest and ComposeHighlight
        // both rely on it.
        entry->rect = RECT{x, y, x + drawn->GetWidth(), y + drawn->GetHeight()};
        GdiFlush();
        DrawCaption(dc, entry->name, RECT{cellX, y + h, cellX + 2 * m + w, y + h + kSheetCaptionHeight});
        // GDI may batch its drawing. The flush gets the text into the section's memory before the
        // next paste, or a reader of the finished sheet, touches it directly.
        GdiFlush();
        ++column;
    }
    // The section must leave the DC before the DC is deleted, as the sheet goes on being used as a
    // picture.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    sheet = next;
    // The timer leads to UpdatePreview and another pass for the entries still black. Without a
    // window no timer runs, and the sheet goes on only when the next render comes.
    if (!allDone)
    {
        if (m_hWnd)
            ::SetTimer(m_hWnd, kEffectsPassTimer, kEffectsPassDelayMs, nullptr);
    }
    else
        sheetComplete = true;
}

// Pastes the frame onto a copy, so the cached sheet stays unmarked and moving to another thumbnail
// leaves no trace. With nothing highlighted, frames not built or a failed paste, the plain sheet
// itself is returned.
CDIBPtr CEffectsBrowserDlg::ComposeHighlight() const
{
    if (sheet.IsNull())
        return CDIBPtr();
    if (!hoverFrame.IsNull() && !hoverMask.IsNull() && !pressedFrame.IsNull() && !pressedMask.IsNull())
        for (const auto& entry : entries)
            if (entry->highlighted)
            {
                const bool down = entry->pressed != 0;
                const CDIBPtr out =
                    IP_PasteDIBCopy(sheet, CDIBPtr(), down ? pressedFrame : hoverFrame, down ? pressedMask : hoverMask,
                                    PasteParams{.x = int(entry->rect.left), .y = int(entry->rect.top)}, nullptr, nullptr);
                return out.IsNull() ? sheet : out;
            }
    return sheet;
}

// One preview pass: drop thumbnails if the picture's size or format changed, make sure the
// backdrop is up, advance the sheet, add the highlight, then show the result in the view and
// return it. FALSE means there is nothing to show yet; when the backdrop was just laid, its timer
// brings the next pass.
BOOL CEffectsBrowserDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                             int scaleNum, int scaleDen, IP_ProgressCallback, void*,
                                             const RenderOptions& options)
{
    // The browser changes no picture: nothing to apply.
    if (!destination || source.IsNull() || !options.isPreview)
        return FALSE;
    // The thumbnails hold while the picture stays: the engine's zoom and
    // visible part may change from pass to pass without changing them.
    (void)scaleNum, (void)scaleDen, (void)region;
    const int format = source->GetPixelFormat();
    const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
    if (!IsSameRenderKey(1, 1, whole, format))
        ResetThumbnails();
    if (!PrepareBackdrop())
        return FALSE;
    BuildSheet(effectsbrowser::Copy(source));
    const CDIBPtr composed = ComposeHighlight();
    if (composed.IsNull())
        return FALSE;
    // The sheet is the view's picture while the browser is open.
    if (CLayerView* view = SheetView())
        view->ReplaceImage(composed, true);
    *destination = composed;
    // Reached only when a sheet was delivered; passes that gave up earlier leave the key as it
    // was.
    RememberRenderKey(1, 1, whole, format);
    return TRUE;
}

// Returns an index into entries, or -1. PtInRect leaves out the right and bottom edges, and a
// point on a caption hits nothing.
int CEffectsBrowserDlg::HitTest(POINT p) const
{
    int hit = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (PtInRect(&entries[i]->rect, p))
            hit = int(i);
    return hit;
}

// At most one entry ends up highlighted, since the command ids in kMakers are unique. An id that
// matches none, such as 0, clears them all. The caller redraws with UpdatePreview.
void CEffectsBrowserDlg::Highlight(int commandId)
{
    for (auto& entry : entries)
        entry->highlighted = entry->commandId == commandId ? 1 : 0;
}

// Handles the point tool's reports. For these three codes data must point to two doubles, the
// position as fractions of the sheet; the code is checked before the cast.
void CEffectsBrowserDlg::OnNotify(int code, void* data)
{
    if (!data || (code != effectsbrowser::kReportPressed && code != effectsbrowser::kReportHovered && code != effectsbrowser::kReportReleased))
        return;
    const double* at = static_cast<const double*>(data);
    const SIZE size = sheet.IsNull() ? SheetSize() : SIZE{sheet->GetWidth(), sheet->GetHeight()};
    // The second fraction runs upward, so it is flipped. On an 800 by 600 sheet, (0.25, 0.75)
    // becomes x = 200, y = 150.
    const POINT p{LONG(at[0] * size.cx), LONG((1.0 - at[1]) * size.cy)};
    const int hit = HitTest(p);
    EffectEntry* entry = hit >= 0 ? entries[size_t(hit)].get() : nullptr;
    if (code == effectsbrowser::kReportPressed)
    {
        if (entry)
        {
            Highlight(entry->commandId);
            entry->pressed = 1;
        }
        UpdatePreview(TRUE);
    }
    else if (code == effectsbrowser::kReportHovered)
    {
        if (entry)
        {
            Highlight(entry->commandId);
            // The high bit is set while the left button is down, so dragging onto another
            // thumbnail shows that one pressed.
            entry->pressed = (GetKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0;
        }
        else
            Highlight(0);
        UpdatePreview(TRUE);
    }
    else if (entry)
    {
        // Opening waits for the timer instead of running inside the tool's report. Setting the
        // same timer again restarts it, so two quick releases open only the later effect.
        pending = entry->commandId;
        if (m_hWnd)
            ::SetTimer(m_hWnd, kEffectsOpenTimer, kEffectsOpenDelayMs, nullptr);
    }
}

void CEffectsBrowserDlg::OpenEffect(int commandId)
{
    const EffectCommand* row = FindEffectCommand(commandId);
    if (!row)
        return;
    // Through the engine's queue: opening the group closes this one, which
    // must not happen inside its own handler.
    if (CEditMgr* engine = GetEngine())
        engine->RequestOpenGroup(row->section, row->tab);
    else if (host)
        host->ShowFilterGroup(row->section, row->tab, 1, FALSE);
}

void CEffectsBrowserDlg::ActivateTool()
{
    PrepareBackdrop();
    if (!host)
        return;
    // The point tool is the source of the reports OnNotify handles. Hover reports are asked for
    // only if the host really made a CPointSelectTool.
    host->CreateTool(kEffectPointToolId, nullptr);
    if (CEditViewTool* tool = host->GetTool())
    {
        tool->Attach(this);
        if (auto* point = dynamic_cast<CPointSelectTool*>(tool))
            point->trackHover = 1;
    }
}

void CEffectsBrowserDlg::DeactivateTool()
{
    // The saved picture goes back before the base class does its own shutdown.
    RestoreView();
    CTabFilterPage::DeactivateTool();
}

BOOL CEffectsBrowserDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = int(LOWORD(wParam));
    // A zero high word marks a menu choice or a button click. Ids without a row in kCommands go on
    // to the base class.
    if (HIWORD(wParam) == 0 && FindEffectCommand(id))
    {
        OpenEffect(id);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CEffectsBrowserDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kEffectsOpenTimer)
        {
            ::KillTimer(m_hWnd, kEffectsOpenTimer);
            // pending is cleared before the call, because opening an effect leads to this page
            // being closed. The timer is stopped first, as it would otherwise keep firing.
            const int command = pending;
            pending = 0;
            if (command)
                OpenEffect(command);
            return 0;
        }
        if (wParam == kEffectsPassTimer)
        {
            ::KillTimer(m_hWnd, kEffectsPassTimer);
            UpdatePreview(TRUE);
            return 0;
        }
        break;
    case WM_SIZE:
    {
        // The base class handles the new size first; then the list is stretched over the whole
        // client area.
        const LRESULT result = CTabFilterPage::WindowProc(message, wParam, lParam);
        if (list.m_hWnd)
        {
            list.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            list.ShowWindow(SW_SHOW);
        }
        return result;
    }
    // wParam is taken as a command id, so this message highlights the matching thumbnail just as
    // hovering over the sheet does.
    case kGroupContainerHot:
        Highlight(int(wParam));
        UpdatePreview(TRUE);
        return 0;
    // The list's window still exists here, since child windows are destroyed after the parent gets
    // this message, so its expand states can still be read. RestoreView covers a page closed
    // without DeactivateTool.
    case WM_DESTROY:
        if (list.m_hWnd)
            list.SaveExpandStates(u"EffectsBrowser");
        RestoreView();
        break;
    default: break;
    }
    return CTabFilterPage::WindowProc(message, wParam, lParam);
}

// ---- the group --------------------------------------------------------------------------------------

CEffectsBrowserDlgParent::CEffectsBrowserDlgParent() : CTabFilterSheet(u"Effects") { AddPage(&browser); }

// Destroys the page's window while the browser member is still whole, so its WM_DESTROY handling
// runs on a live object; members are destroyed only after this body.
CEffectsBrowserDlgParent::~CEffectsBrowserDlgParent()
{
    if (browser.m_hWnd)
        browser.DestroyWindow();
}

// Call this before the EFFECTS group is first asked for. Each request makes a new group, and no
// pointer to it is kept here, so it belongs to whoever asked.
void RegisterEffectsBrowser()
{
    CEditMgr::SetGroupMaker(u"EFFECTS", [](const FilterGroupArguments&) -> IFilterBase* {
        return new CEffectsBrowserDlgParent();
    });
}
