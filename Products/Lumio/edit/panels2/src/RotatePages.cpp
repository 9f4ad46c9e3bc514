// The rotate and flip pages.
#include "Products/Lumio/edit/panels2/RotatePages.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/ColorPicker.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"

#include <cmath>

namespace
{
// Passed to the host by ActivateTool when the current tool is not already a rotate tool.
constexpr GUID kRotateToolGuid{0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}};
// The index is the number of quarter turns, so QuarterSync and OnCommand turn a button into a turn
// count, and back, by its position here.
constexpr UINT kQuarterIds[4] = {kRotateQuarter0, kRotateQuarter1, kRotateQuarter2, kRotateQuarter3};
constexpr int kFineLeast = -450, kFineLargest = 450; // tenths of a degree
constexpr double kRadiansPerDegree = 0.01745;        // as the crop's corners are turned
// In degrees. RenderFilteredImage treats a turn at most this far past a multiple of 90 as a plain
// right-angle turn and skips resampling.
constexpr double kRightAngleTolerance = 0.01;
// The free rotation's methods: nearest for the quick pass, bicubic for the others.
constexpr int kMethodNearest = 0, kMethodBicubic = 2;

// The angle is rounded to hundredths before it is stored: 12.346 becomes floor(1235.1) / 100 =
// 12.35. SetParameters reads Angle, Color and AutoCrop back under these same names, so a renamed
// field has to change in both places.
std::u16string RotateXml(double angle, COLORREF colour, int autoCrop, int grid)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"AngleRotate");
    doc.SetFloat(u"Angle", std::floor(angle * 100.0 + 0.5) / 100.0);
    doc.SetInt(u"Color", int(colour));
    doc.SetInt(u"AutoCrop", autoCrop);
    doc.SetInt(u"Grid", grid);
    return panels2::XmlOf(doc);
}

// Vertical comes first here, whereas IP_TransformDIB is given the horizontal flag first; take care
// when passing the two flags along.
std::u16string FlipXml(int vertical, int horizontal)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Flip");
    doc.SetInt(u"Vertical", vertical);
    doc.SetInt(u"Horizontal", horizontal);
    return panels2::XmlOf(doc);
}

struct PointD
{
    double x, y;
};

// The crossing of segments p1-p2 and p3-p4; false when parallel or when
// the crossing lies outside either segment or exactly on an end.
bool Cross(PointD p1, PointD p2, PointD p3, PointD p4, PointD* out)
{
    // The cross product of the two directions. It is zero for parallel segments and also when
    // either segment has no length, so the divisions below never see a zero.
    const double d = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
    if (d == 0.0)
        return false;
    // t is the fraction of the way along p1-p2 and u along p3-p4. For (0,0)-(10,10) and
    // (0,8)-(8,0), d is -160, t is 64/160 = 0.4 and u is 80/160 = 0.5, which puts the crossing at
    // (4,4).
    const double t = ((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x)) / d;
    const double u = ((p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x)) / d;
    if (t <= 0.0 || t >= 1.0 || u <= 0.0 || u >= 1.0)
        return false;
    out->x = p1.x + t * (p2.x - p1.x);
    out->y = p1.y + t * (p2.y - p1.y);
    return true;
}

// The grid counts as shown when the key cannot be opened, and 1 is also the default handed to
// ReadDword. The constructor reduces any nonzero value to 1.
DWORD ReadShowGrid()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRotateFlipKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    const DWORD value = panels2::ReadDword(key, kShowGridValue, 1);
    RegCloseKey(key);
    return value;
}
} // namespace

// ---- the arithmetic -------------------------------------------------------------------------------

SplitAngle SplitRotateAngle(double a)
{
    // Only one turn is added, so the input is expected to be above -360.
    if (a < 0)
        a += 360.0;
    SplitAngle s;
    // Exactly 45 stays with no quarter turn and a fine angle of 45, while 135 and 225 both go to
    // the half turn, with -45 and 45. So 300 gives three quarters and 30.
    if (a > 45 && a < 135)
        s.quarterTurns = 1;
    else if (a >= 135 && a <= 225)
        s.quarterTurns = 2;
    else if (a > 225 && a < 315)
        s.quarterTurns = 3;
    s.fineAngle = a - s.quarterTurns * 90.0;
    if (s.fineAngle <= -360.0)
        s.fineAngle += 360.0;
    // Angles from 315 up keep quarterTurns at 0 and wrap here: 350 becomes -10. Values somewhat
    // above 360, which StraightenAngle can return, wrap as well: 365 becomes 5.
    if (s.fineAngle > 180.0)
        s.fineAngle -= 360.0;
    return s;
}

int FineAngleToSlider(double fineAngle)
{
    // The cast truncates towards zero, so the half is added away from zero on each side: 12.34
    // gives 123 and -12.36 gives -124. Zero takes the second branch, where int(-0.5) is still 0.
    return fineAngle > 0 ? int(fineAngle * 10.0 + 0.5) : int(fineAngle * 10.0 - 0.5);
}

// Turns the angle of a drawn line into the rotation that makes it upright (mode 1) or level (any
// other mode). The result can exceed 360 and is meant to go through SplitRotateAngle.
double StraightenAngle(double lineAngle, int straightenMode)
{
    const double n = -lineAngle;
    // The sign picks the shorter way to upright: a line at 85 gives -85 + 90 = 5, and one at -85
    // gives 270 + 85 = 355, which later splits to a fine angle of -5. A line at 0 needs a full
    // quarter turn.
    if (straightenMode == 1)
        return n == 0 ? 90.0 : (n > 0 ? 270.0 + n : n + 90.0);
    // A line at 5 gives 355, a fine angle of -5; a line at -5 gives 365, a fine angle of 5.
    return n + 360.0;
}

// Finds an upright rectangle inside a width by height picture turned by r degrees about its
// centre, in the coordinates of an output of outWidth by outHeight. It returns FALSE, leaving out
// untouched, for right-angle turns and when no usable rectangle results; the caller then keeps the
// picture uncropped.
BOOL AutoCropRect(int width, int height, double r, int outWidth, int outHeight, RECT* out)
{
    // Half sizes truncated to whole pixels: a width of 101 gives 50.
    const double hw = -int(width * -0.5), hh = -int(height * -0.5);
    double v = std::fmod(r, 360.0);
    if (v < 0)
        v += 360.0;
    // A rectangle turned by half a circle covers the same area, so the two middle quadrants fold
    // onto the outer ones: 200 becomes 20 and 100 becomes 280. What is left is a tilt of less than
    // 90 degrees either way.
    if (v > 180 && v < 270)
        v -= 180;
    if (v > 90 && v < 180)
        v += 180;
    double angle = 0.0;
    if (v > 0 && v < 90)
        angle = v * kRadiansPerDegree;
    else if (v > 270)
        angle = (v - 360.0) * kRadiansPerDegree;
    else
        return FALSE;
    // The origin is the picture's centre and y grows downwards. The order matters: neighbouring
    // entries form the edges tested below, and the index tells which side of the crop each hit
    // limits.
    const PointD corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}; // around the rectangle
    PointD turned[4];
    for (int i = 0; i < 4; ++i)
    {
        const double radius = std::sqrt(corners[i].x * corners[i].x + corners[i].y * corners[i].y);
        const double direction = std::atan2(corners[i].y, corners[i].x) + angle;
        // Truncated towards zero, so the turned outline is never larger than the exact one. A 100
        // by 100 picture at 45 degrees has corners at radius 70.7, which land at 70 on the axes.
        turned[i] = {double(int(radius * std::cos(direction))), double(int(radius * std::sin(direction)))};
    }
    // Each half-diagonal meets the turned edge it crosses.
    PointD hits[4];
    for (int i = 0; i < 4; ++i)
    {
        bool found = false;
        // Looks from the centre towards the unturned corner and stops at the first turned edge in
        // the way. With none in the way there is no hit for that corner, and the whole calculation
        // gives up.
        for (int e = 0; e < 4 && !found; ++e)
            found = Cross(PointD{0, 0}, corners[i], turned[e], turned[(e + 1) % 4], &hits[i]);
        if (!found)
            return FALSE;
        // In the 100 by 100 example the crossings lie at 35 either way. Adding a half and
        // truncating leaves 35 on the positive side and -34 on the negative.
        hits[i] = {double(int(hits[i].x + 0.5)), double(int(hits[i].y + 0.5))};
    }
    // corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    RECT rect;
    // The inner of the two hits limits each side, and left and top move one more pixel inwards.
    // The example gives -33, -33, 35, 35.
    rect.left = LONG(std::max(hits[0].x, hits[3].x)) + 1;
    rect.top = LONG(std::max(hits[0].y, hits[1].y)) + 1;
    rect.right = LONG(std::min(hits[1].x, hits[2].x));
    rect.bottom = LONG(std::min(hits[2].y, hits[3].y));
    // Moves the origin from the centre to the output's top-left corner. With a 100 by 100 output
    // the example ends as 17, 17, 85, 85.
    OffsetRect(&rect, outWidth / 2, outHeight / 2);
    // At least three pixels must remain each way, and the rectangle must lie wholly inside the
    // output, because it is passed straight to IP_CropDIB.
    if (rect.right - rect.left <= 2 || rect.bottom - rect.top <= 2 || rect.left < 0 || rect.top < 0 ||
        rect.right > outWidth || rect.bottom > outHeight)
        return FALSE;
    *out = rect;
    return TRUE;
}

// ---- the rotate page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRotateAngleDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CRotateAngleDlg::CRotateAngleDlg() : CTabFilterPage(kRotateTemplate)
{
    // A dialog cannot be created while the window class of one of its controls is unknown, so the
    // registration comes before CreatePage.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
    showGrid = int(ReadShowGrid()) ? 1 : 0;
}

CRotateAngleDlg::~CRotateAngleDlg()
{
    // The grid choice is saved when the page is destroyed, not on each click. If the key cannot be
    // opened the choice is silently dropped.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRotateFlipKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS)
    {
        const DWORD value = DWORD(showGrid);
        RegSetValueExW(key, kShowGridValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    // The window goes while the button and slider members attached to its controls still exist.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRotateAngleDlg::CreatePage(CWnd* parent) { return Create(kRotateTemplate, parent); }

void CRotateAngleDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, int(kQuarterIds[i]), quarterButtons[i]);
    DDX_Control(pDX, kRotateVerticalLine, verticalButton);
    DDX_Control(pDX, kRotateHorizontalLine, horizontalButton);
    DDX_Control(pDX, kRotateAutoCrop, autoCropButton);
    DDX_Control(pDX, kRotateFillCorners, fillButton);
    DDX_Control(pDX, kRotateShowGrid, gridBox);
    DDX_Control(pDX, kRotateReset, resetButton);
}

BOOL CRotateAngleDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // The host pointer is kept for the tool and the filter grid. Methods that use it test it for
    // null first, so the page also works without a host.
    host = filterHost;
    info->infoFlags = kRotateFlags;
    info->renderFlags = kRotateRenderFlags;
    SetTitle(info, kTextRotatePage);
    return TRUE;
}

int CRotateAngleDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextRotatePage, buffer); }

void CRotateAngleDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextRotatePresets, buffer); }

bool CRotateAngleDlg::IsChecked(UINT id) const
{
    // Without a window every box reads as unchecked. Callers that need another default, as for
    // auto crop, test m_hWnd themselves.
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED;
}

// Null when there is no host or when the host's current tool is of another kind, so the pointer is
// fetched afresh on each use instead of being stored.
CRotateAngleTool* CRotateAngleDlg::RotateTool() const
{
    return host ? dynamic_cast<CRotateAngleTool*>(host->GetTool()) : nullptr;
}

BOOL CRotateAngleDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitToolButton(horizontalButton, kIconStraightenHorizontal, 0, TRUE, 16, 16);
    InitToolButton(verticalButton, kIconStraightenVertical, 0, TRUE, 16, 16);
    // A control may be subclassed only once, hence the test for a slider that is already attached.
    if (!fineSlider.m_hWnd)
        fineSlider.SubclassDlgItem(int(kRotateFineSlider), this);
    fineSlider.SetWindowText(u"");
    InitFancySlider(fineSlider, kFineLeast, kFineLargest, 0, 33);
    ::SendDlgItemMessageW(m_hWnd, kRotateFillColour, kColorPickerSetColor, 0, LPARAM(fillColor));
    ::EnableWindow(::GetDlgItem(m_hWnd, kRotateFillColour), FALSE);
    quarterTurns = 0;
    QuarterSync();
    SetCaption();
    ::CheckDlgButton(m_hWnd, kRotateAutoCrop, BST_CHECKED);
    ::CheckDlgButton(m_hWnd, kRotateFillCorners, BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kRotateShowGrid, showGrid ? BST_CHECKED : BST_UNCHECKED);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    return TRUE;
}

void CRotateAngleDlg::OnSysColorChange()
{
    if (verticalButton.m_hWnd)
        ApplyToolButtonColors(verticalButton);
    if (horizontalButton.m_hWnd)
        ApplyToolButtonColors(horizontalButton);
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

// Reuses the host's rotate tool if it is the current one and otherwise asks for a new one, then
// looks it up again since the host may not have supplied it.
void CRotateAngleDlg::ActivateTool()
{
    if (!host)
        return;
    CRotateAngleTool* tool = RotateTool();
    if (!tool)
    {
        host->CreateTool(kRotateToolGuid, nullptr);
        tool = RotateTool();
    }
    // The last tool attached is remembered, so repeated activation does not attach the page to the
    // same tool twice.
    if (tool && tool != attached)
    {
        tool->Attach(this);
        attached = tool;
    }
    RepaintToolButtons();
}

void CRotateAngleDlg::RepaintToolButtons()
{
    if (verticalButton.m_hWnd)
        verticalButton.Invalidate();
    if (horizontalButton.m_hWnd)
        horizontalButton.Invalidate();
}

// Leaves straighten mode: the tool's cursor and image are switched off and both line buttons
// released. While StartStraighten holds busy it does nothing, so a nested call cannot undo the
// mode being set up.
void CRotateAngleDlg::ResetTool()
{
    if (busy)
        return;
    if (CRotateAngleTool* tool = RotateTool())
    {
        tool->cursorMode = kRotateCursorOff;
        tool->SetImage(FALSE);
    }
    if (verticalButton.m_hWnd)
        verticalButton.SetCheck(0, TRUE);
    if (horizontalButton.m_hWnd)
        horizontalButton.SetCheck(0, TRUE);
    RepaintToolButtons();
}

// Brings the four quarter buttons in line with quarterTurns, ends straighten mode and requests a
// preview. Set quarterTurns and fineAngle before calling it, or the preview is requested with old
// values.
void CRotateAngleDlg::QuarterSync()
{
    ResetTool();
    for (int i = 0; i < 4; ++i)
        if (m_hWnd)
            ::CheckDlgButton(m_hWnd, int(kQuarterIds[i]), i == quarterTurns ? BST_CHECKED : BST_UNCHECKED);
    if (!busy)
        RepaintToolButtons();
    UpdatePreview(FALSE);
    if (m_hWnd)
        Invalidate();
}

std::u16string CRotateAngleDlg::SliderCaption() const
{
    // The direction is carried by the choice of text, so the number formatted into it is the
    // absolute angle.
    const UINT text = fineAngle > 0 ? kTextFineClockwise : fineAngle < 0 ? kTextFineAnticlockwise : kTextFineNone;
    WCHAR caption[128] = {};
    swprintf_s(caption, 128, panelcolors::LoadPanelText(text).c_str(), std::fabs(fineAngle));
    return caption;
}

void CRotateAngleDlg::SetCaption()
{
    if (fineSlider.m_hWnd)
        fineSlider.SetLabel(SliderCaption().c_str());
}

// With a fine angle within 45 degrees either way the sum runs from -45 to 315, and a single added
// turn brings it into 0 to 360: no quarter turns and -10 gives 350.
double CRotateAngleDlg::TotalAngle() const
{
    double a = quarterTurns * 90.0 + fineAngle;
    if (a < 0)
        a += 360.0;
    return a;
}

void CRotateAngleDlg::SetQuarterTurns(int turns)
{
    // The mask wraps in both directions: 4 becomes 0 and -1 becomes 3.
    quarterTurns = turns & 3;
    QuarterSync();
}

void CRotateAngleDlg::SetFineAngle(double angle)
{
    // The limits match the slider's range of -450 to 450 tenths.
    fineAngle = std::max(-45.0, std::min(45.0, angle));
    SetSlider(FineAngleToSlider(fineAngle));
    SetCaption();
    UpdatePreview(FALSE);
}

// Starts line drawing for one of the two buttons. The line's angle arrives later through OnNotify,
// which uses straightenMode to interpret it.
void CRotateAngleDlg::StartStraighten(bool vertical)
{
    // Held until the end so that ResetTool, if reached from any call below, does not release the
    // button or switch the cursor off again.
    busy = 1;
    if (host)
    {
        if (!host->GetFilterGrid())
            host->CreateFilterGrid();
        // The grid is hidden while a line is drawn. RenderFilteredImage keeps it hidden as long as
        // a line button is pressed, and OnNotify restores it.
        if (CFilterGrid* grid = host->GetFilterGrid())
            grid->SetVisible(FALSE);
    }
    straightenMode = vertical ? 1 : 0;
    CVorButtonST& pressed = vertical ? verticalButton : horizontalButton;
    CVorButtonST& other = vertical ? horizontalButton : verticalButton;
    if (pressed.m_hWnd)
        pressed.SetCheck(1, TRUE);
    if (other.m_hWnd)
        other.SetCheck(0, TRUE);
    if (CRotateAngleTool* tool = RotateTool())
    {
        tool->cursorMode = vertical ? kRotateCursorClockwise : kRotateCursorAnticlockwise;
        tool->SetImage(TRUE);
    }
    fineAngle = 0.0;
    SetSlider(0);
    SetCaption();
    if (other.m_hWnd)
        other.Invalidate();
    busy = 0;
}

void CRotateAngleDlg::OnNotify(int code, void* data)
{
    if (code != kRotateAngleDrawn || !data)
        return;
    // A level line drawn at 5 degrees gives 355, which splits into no quarter turns and -5, so the
    // slider goes to -50.
    const double d = StraightenAngle(*static_cast<const double*>(data), straightenMode);
    const SplitAngle split = SplitRotateAngle(d);
    quarterTurns = split.quarterTurns;
    fineAngle = split.fineAngle;
    RepaintToolButtons();
    SetSlider(FineAngleToSlider(fineAngle));
    SetCaption();
    // Follows the angle updates because it requests the preview. It also releases the line button,
    // which lets the grid be shown again.
    QuarterSync();
    if (m_hWnd)
        Invalidate();
    if (host)
    {
        if (!host->GetFilterGrid())
            host->CreateFilterGrid();
        if (CFilterGrid* grid = host->GetFilterGrid())
            grid->SetVisible(showGrid ? TRUE : FALSE);
    }
}

// Returns the angle to zero, cropping to on and corner filling to off. The fill colour and the
// grid choice are left alone.
void CRotateAngleDlg::Reset()
{
    fineAngle = 0.0;
    quarterTurns = 0;
    if (m_hWnd)
    {
        for (int i = 0; i < 4; ++i)
            ::CheckDlgButton(m_hWnd, int(kQuarterIds[i]), i == 0 ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(m_hWnd, kRotateAutoCrop, BST_CHECKED);
        ::CheckDlgButton(m_hWnd, kRotateFillCorners, BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(m_hWnd, kRotateFillColour), FALSE);
    }
    SetSlider(0);
    SetCaption();
    UpdatePreview(FALSE);
}

BOOL CRotateAngleDlg::CanApply(int)
{
    // A change of the grid box alone is enough to apply, but only once: the flag is cleared as
    // soon as this method answers TRUE, so calling it has a side effect.
    if (quarterTurns == 0 && std::fabs(fineAngle) < 0.01 && !gridChanged)
        return FALSE;
    gridChanged = 0;
    return TRUE;
}

BOOL CRotateAngleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
    {
        const UINT id = LOWORD(wParam);
        for (int i = 0; i < 4; ++i)
            if (id == kQuarterIds[i])
                return SetQuarterTurns(i), TRUE;
        switch (id)
        {
        case kRotateVerticalLine: StartStraighten(true); return TRUE;
        case kRotateHorizontalLine: StartStraighten(false); return TRUE;
        case kRotateAutoCrop:
        case kRotateFillCorners:
            UpdatePreview(FALSE);
            ::EnableWindow(::GetDlgItem(m_hWnd, kRotateFillColour), IsChecked(kRotateFillCorners) ? TRUE : FALSE);
            return TRUE;
        case kRotateReset:
            // The picker must be given the colour as well, because OnColourChanged takes its value
            // from there.
            fillColor = kRotateDefaultFill;
            ::SendDlgItemMessageW(m_hWnd, kRotateFillColour, kColorPickerSetColor, 0, LPARAM(fillColor));
            OnUndoRedo();
            return TRUE;
        case kRotateShowGrid:
            showGrid = IsChecked(kRotateShowGrid) ? 1 : 0;
            gridChanged = 1;
            UpdatePreview(FALSE);
            return TRUE;
        default: break;
        }
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// The flag makes OnSliderChanged ignore a change made by the program. Otherwise a fine angle of
// 12.34 would come back from slider position 123 as 12.3.
void CRotateAngleDlg::SetSlider(int position)
{
    settingSlider = 1;
    fineSlider.SetPos(position);
    settingSlider = 0;
}

LRESULT CRotateAngleDlg::OnSliderChanged(WPARAM, LPARAM)
{
    if (settingSlider)
        return 0;
    // Slider positions are tenths of a degree, so -125 means -12.5.
    fineAngle = fineSlider.GetPos() / 10.0;
    SetCaption();
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CRotateAngleDlg::OnColourChanged(WPARAM, LPARAM)
{
    fillColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kRotateFillColour, kColorPickerGetColor, 0, 0));
    UpdatePreview(FALSE);
    return 0;
}

// Right-angle turns go through IP_RotateDIB; other angles go through the free rotation, followed
// by an optional crop. The destination is emptied first and filled only on success, so a failed
// pass leaves no partial picture there.
BOOL CRotateAngleDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                          int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                          const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    const double A = TotalAngle();
    // r is the opposite turn to the page's angle, and each use below converts it back: a total of
    // 90 gives r = 270, and IP_RotateDIB receives 360 - 270 = 90.
    double r = 360.0 - A;
    if (host)
    {
        if (!host->GetFilterGrid())
            host->CreateFilterGrid();
        if (CFilterGrid* grid = host->GetFilterGrid())
        {
            const bool pressed = (verticalButton.m_hWnd && verticalButton.GetCheck()) ||
                                 (horizontalButton.m_hWnd && horizontalButton.GetCheck());
            grid->SetVisible(showGrid && !pressed ? TRUE : FALSE);
        }
    }
    // With no window there is no box to read, and cropping is taken as on. GetXMLParameterString
    // makes the same choice.
    const bool autoCrop = !m_hWnd || IsChecked(kRotateAutoCrop);
    CDIBPtr out;
    const double remainder = std::fmod(r, 90.0);
    if (remainder > -kRightAngleTolerance && remainder < kRightAngleTolerance)
        out = IP_RotateDIB(source, 360 - int(r), progress, context);
    else
    {
        CDIBPtr work = source;
        // Nearer to a sideways turn, the picture is first turned by a quarter, so the crop frame
        // taken from its size has width and height swapped. For a total of 100, r is 260; after
        // the turn of -90 it is 170, and the free rotation does 190, which again makes 100.
        if (autoCrop && ((r > 45 && r < 135) || (r > 225 && r < 315)))
        {
            work = IP_RotateDIB(source, -90, nullptr, nullptr);
            if (work.IsNull())
                return FALSE;
            r -= 90.0;
        }
        CFreeAngleRotateParams params;
        // Brings the angle into 0 to 360. After the quarter turn r can be negative: -10 gives 370,
        // which becomes 10.
        params.angle = std::fmod(360.0 - r, 360.0);
        if (params.angle < 0)
            params.angle += 360.0;
        // The quick pass is the one without options.quality.
        params.method = options.quality ? kMethodBicubic : kMethodNearest;
        params.background[0] = GetRValue(fillColor);
        params.background[1] = GetGValue(fillColor);
        params.background[2] = GetBValue(fillColor);
        params.progress = progress;
        params.progressData = context;
        const int format = work->GetPixelFormat();
        const bool direct = format == PF_RGB24 || format == PF_RGB48;
        // The filter is run on 24- and 48-bit RGB only. Other formats pass through 24-bit RGB and
        // are converted back afterwards with the source's own colour table.
        CDIBPtr input = direct ? work : IP_ConvertDIB(work, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (input.IsNull())
            return FALSE;
        if (autoCrop)
        {
            // The turned picture kept at its own size, centred on the turned box.
            SIZE box{};
            IP_RotatedSize(&box, input->GetWidth(), input->GetHeight(), params.angle);
            params.useCrop = 1;
            // A 100 pixel wide input in a 141 pixel wide box starts at 20. The start is negative
            // when the box is narrower than the input. Right and bottom are filled in next from
            // the input's size.
            params.crop = RECT{(box.cx - input->GetWidth()) / 2, (box.cy - input->GetHeight()) / 2, 0, 0};
            params.crop.right = params.crop.left + input->GetWidth();
            params.crop.bottom = params.crop.top + input->GetHeight();
            params.sampleBeyondEdge = 1; // the edges are cut away: no background blends in
        }
        out = rotateFilter.Run(input, params);
        if (!out.IsNull() && !direct)
            out = IP_ConvertDIB(out, format, nullptr, nullptr, DIBColorTable(work->GetInfoHeader()),
                                DIBNumColors(work->GetInfoHeader()));
        if (out.IsNull())
            return FALSE;
        RECT crop{};
        // r is the opposite turn to params.angle, but the two outlines mirror each other about the
        // centre, so the inner rectangle has the same size. A FALSE here is no error: the result
        // stays at the input's size.
        if (autoCrop && AutoCropRect(input->GetWidth(), input->GetHeight(), r, out->GetWidth(), out->GetHeight(), &crop))
        {
            out = IP_CropDIB(out, crop, nullptr, nullptr);
            if (out.IsNull())
                return FALSE;
        }
    }
    if (out.IsNull())
        return FALSE;
    // Recorded only after a successful render, so a failed one is not remembered.
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    *destination = out;
    return TRUE;
}

void CRotateAngleDlg::GetXMLParameterString(std::u16string& out)
{
    out = RotateXml(TotalAngle(), fillColor, IsChecked(kRotateAutoCrop) || !m_hWnd ? 1 : 0,
                    IsChecked(kRotateShowGrid) ? 1 : 0);
}

void CRotateAngleDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int autoCrop = 1, colour = int(kRotateDefaultFill);
    double angle = 0.0;
    // Grid is not read: the box is set from the page's own showGrid, so choosing a preset does not
    // change the user's grid choice.
    doc.GetInt(u"AutoCrop", &autoCrop);
    doc.GetInt(u"Color", &colour);
    doc.GetFloat(u"Angle", &angle);
    if (m_hWnd)
    {
        ::CheckDlgButton(m_hWnd, kRotateAutoCrop, autoCrop == 1 ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(m_hWnd, kRotateFillCorners, autoCrop == 0 ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(m_hWnd, kRotateFillColour), autoCrop == 0 ? TRUE : FALSE);
        ::SendDlgItemMessageW(m_hWnd, kRotateFillColour, kColorPickerSetColor, 0, LPARAM(colour));
        ::CheckDlgButton(m_hWnd, kRotateShowGrid, showGrid ? BST_CHECKED : BST_UNCHECKED);
    }
    // The colour and both angle parts are stored before QuarterSync, which requests a preview.
    fillColor = COLORREF(colour);
    const SplitAngle split = SplitRotateAngle(angle);
    quarterTurns = split.quarterTurns;
    fineAngle = split.fineAngle;
    QuarterSync();
    // Rounds halves away from zero as FineAngleToSlider does: a stored 300 gives three quarter
    // turns and slider position 300, that is 30.0 degrees.
    SetSlider(int(std::lround(fineAngle * 10.0)));
    SetCaption();
    UpdatePreview(FALSE);
}

BOOL CRotateAngleDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    const struct
    {
        UINT name;
        double angle;
    } presets[] = {{kTextPresetQuarterRight, 90.0}, {kTextPresetHalf, 180.0}, {kTextPresetQuarterLeft, 270.0}};
    // Built-in entries use the default fill and cropping on, whatever the page currently holds;
    // only the grid flag comes from its present state.
    for (const auto& p : presets)
        panels2::AddBuiltInPreset(list, p.name, RotateXml(p.angle, kRotateDefaultFill, 1, showGrid));
    return TRUE;
}

// ---- the flip page --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFlipDlg, CTabFilterPage)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFlipDlg::~CFlipDlg()
{
    // As on the rotate page, the window is destroyed before the members attached to its controls.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFlipDlg::CreatePage(CWnd* parent) { return Create(kFlipTemplate, parent); }

void CFlipDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kFlipVertical, verticalBox);
    DDX_Control(pDX, kFlipHorizontal, horizontalBox);
    DDX_Control(pDX, kRotateReset, resetButton);
}

BOOL CFlipDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kFlipFlags;
    info->renderFlags = kFlipRenderFlags;
    SetTitle(info, kTextFlipPage);
    return TRUE;
}

int CFlipDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextFlipPage, buffer); }

BOOL CFlipDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    SetFlips(false, false);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    return TRUE;
}

void CFlipDlg::OnSysColorChange()
{
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

// The check boxes are the only place the flip state is held. Without a window both flips read as
// off and SetFlips does nothing.
bool CFlipDlg::IsVertical() const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, kFlipVertical) == BST_CHECKED; }

bool CFlipDlg::IsHorizontal() const
{
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, kFlipHorizontal) == BST_CHECKED;
}

void CFlipDlg::SetFlips(bool vertical, bool horizontal)
{
    if (!m_hWnd)
        return;
    ::CheckDlgButton(m_hWnd, kFlipVertical, vertical ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kFlipHorizontal, horizontal ? BST_CHECKED : BST_UNCHECKED);
}

// Setting a box from code sends no click notification, so the preview has to be requested here.
void CFlipDlg::OnUndoRedo()
{
    SetFlips(false, false);
    UpdatePreview(FALSE);
}

// With neither box checked the picture would come out unchanged, so there is nothing to apply.
BOOL CFlipDlg::CanApply(int) { return IsVertical() || IsHorizontal() ? TRUE : FALSE; }

BOOL CFlipDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kFlipVertical:
        case kFlipHorizontal: UpdatePreview(FALSE); return TRUE;
        case kRotateReset: OnUndoRedo(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CFlipDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                   IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = IP_TransformDIB(source, IsHorizontal() ? 1 : 0, IsVertical() ? 1 : 0, progress, context);
    return destination->IsNull() ? FALSE : TRUE;
}

void CFlipDlg::GetXMLParameterString(std::u16string& out) { out = FlipXml(IsVertical() ? 1 : 0, IsHorizontal() ? 1 : 0); }

void CFlipDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int vertical = 0, horizontal = 0;
    doc.GetInt(u"Vertical", &vertical);
    doc.GetInt(u"Horizontal", &horizontal);
    // Any nonzero stored value counts as on.
    SetFlips(vertical != 0, horizontal != 0);
    UpdatePreview(FALSE);
}

BOOL CFlipDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    // No vertical flip and a horizontal one: left and right change places.
    panels2::AddBuiltInPreset(list, kTextPresetMirror, FlipXml(0, 1));
    return TRUE;
}
