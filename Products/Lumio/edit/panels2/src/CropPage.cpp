// The crop page: its units, ratios, registry, messages, render and estimate.
#include "Products/Lumio/edit/panels2/CropPage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/CropTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/MessageBox.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr GUID kCropToolGuid{0xDD7B12CE, 0xBB99, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}};
// The spins of width and height: only their steps count.
constexpr int kSizeSpinLeast = -32768, kSizeSpinLargest = 32767;
// The default also serves Resolution() whenever the edit holds no usable number.
constexpr int kResolutionLeast = 1, kResolutionLargest = 10000, kDefaultResolution = 300;
constexpr int kSizeTextLength = 20;
// Slack for comparing a typed size with its limit, so that a tiny floating point difference does
// not count as too large.
constexpr double kTolerance = 0.001;

// One ratio for the first filling of the registry. A nameText other than 0 is loaded as the name;
// otherwise name is used and must not be null.
struct BuiltInRatio
{
    UINT nameText; // 0: the name below
    const char16_t* name;
    DWORD width, height;
};
// These rows are written to the registry when it holds no ratios yet. After that the list is built
// from the registry alone, so a change here does not reach a user who already has saved ratios.
constexpr BuiltInRatio kBuiltInRatios[] = {
    {kTextRatioSquare, nullptr, 1, 1}, {0, u"2 x 3", 2, 3},  {0, u"3 x 5", 3, 5},   {0, u"4 x 3", 4, 3},
    {0, u"4 x 5", 4, 5},               {0, u"4 x 6", 4, 6},  {0, u"5 x 7", 5, 7},   {0, u"5 x 8", 5, 8},
    {0, u"8 x 10", 8, 10},             {0, u"16 x 9", 9, 16}, {kTextRatioLast, nullptr, 5, 7},
};

using panels2::NumberOf;
using panels2::ReadDword;

// Opens the key under the current user, creating it when it is missing. On success the caller owns
// the handle and must close it.
bool CreateKey(const WCHAR* path, HKEY* key)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                           key, nullptr) == ERROR_SUCCESS;
}

void WriteDword(HKEY key, const WCHAR* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// A saved ratio: a sub-key of "Crop Ratios" named as listed.
void SaveRatio(HKEY ratios, const std::u16string& name, DWORD width, DWORD height)
{
    // The ratio's name is the key's name, so saving under a name that exists overwrites its two
    // numbers and adds no second entry.
    HKEY sub = nullptr;
    if (RegCreateKeyExW(ratios, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &sub,
                        nullptr) != ERROR_SUCCESS)
        return;
    WriteDword(sub, u"Width", width);
    WriteDword(sub, u"Height", height);
    RegCloseKey(sub);
}

// Collects the names of the direct sub-keys and stops at the first call that does not succeed,
// which is also how the end of the list shows itself.
std::vector<std::u16string> SubKeys(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        // The call takes the buffer size here and returns the name's length in the same variable,
        // so it has to be set again on each pass. A registry key name has at most 255 characters,
        // which leaves room for the terminator.
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}
} // namespace

// ---- units ----------------------------------------------------------------------------------------

void ConvertUnits(double* a, double* b, int from, int to, int resolution)
{
    // Converts two lengths in place with one common factor. Equal units leave them untouched, so
    // no rounding creeps in.
    if (from == to)
        return;
    const double d = resolution;
    // The factor leads through inches: pixels are divided by the resolution on the way in and
    // multiplied by it on the way out. At 300 pixels per inch, 600 pixels are 2 inches, or 5.08
    // centimetres. The resolution must not be 0 when the source unit is pixels.
    double factor = from == kUnitPixels ? 1.0 / d : (to == kUnitPixels ? d : 1.0);
    if (from == kUnitCentimetres)
        factor *= kInchesPerCentimetre;
    else if (to == kUnitCentimetres)
        factor *= kCentimetresPerInch;
    // Centimetres and millimetres are tested apart, so a change from one to the other passes
    // through both blocks: 1 centimetre goes to inches above and from inches to 10 millimetres
    // here.
    if (from == kUnitMillimetres)
        factor *= kInchesPerMillimetre;
    else if (to == kUnitMillimetres)
        factor *= kMillimetresPerInch;
    *a *= factor;
    *b *= factor;
}

// Pixels are shown whole and the other units with two decimals: 599.6 pixels read "600" and 2
// inches read "2.00". The rounded text is also what OnResolutionChanged later computes with.
std::u16string FormatLength(double value, int unit)
{
    WCHAR text[64] = {};
    swprintf_s(text, 64, unit == kUnitPixels ? u"%.0f" : u"%.2f", value);
    return text;
}

LONG PixelsPerMetre(int resolution)
{
    // The product rounded to single precision, then truncated.
    const float product = float(resolution) * kPixelsPerMetrePerInch;
    return LONG(product);
}

// ---- the page -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCropDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CCropDlg::CCropDlg() : CTabFilterPage(kCropTemplate) {}

// The window is destroyed while this object is still a whole CCropDlg; in the base destructor,
// messages during destruction would no longer reach the overrides here.
CCropDlg::~CCropDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCropDlg::CreatePage(CWnd* parent) { return Create(kCropTemplate, parent); }

void CCropDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kCropRatioList, ratioList);
    DDX_Control(pDX, kCropUnitList, unitList);
    DDX_Control(pDX, kCropWidthEdit, widthEdit);
    DDX_Control(pDX, kCropHeightEdit, heightEdit);
    DDX_Control(pDX, kCropResolutionEdit, resolutionEdit);
    DDX_Control(pDX, kCropWidthSpin, widthSpin);
    DDX_Control(pDX, kCropHeightSpin, heightSpin);
    DDX_Control(pDX, kCropResolutionSpin, resolutionSpin);
    DDX_Control(pDX, kCropConstrainBox, constrainBox);
    DDX_Control(pDX, kCropLandscapeBox, landscapeBox);
    DDX_Control(pDX, kCropDeleteRatio, deleteButton);
    DDX_Control(pDX, kCropEstimateButton, estimateButton);
}

// The host kept here is where the tool and the picture come from. Without it GetCropTool gives
// null and SourceSize gives 0 by 0.
BOOL CCropDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kCropFlags;
    info->renderFlags = kCropRenderFlags;
    SetTitle(info, kTextCropPage);
    return TRUE;
}

int CCropDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextCropPage, buffer); }

void CCropDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextCropPresets, buffer); }

// Asks the host each time and keeps no pointer, since the host can replace its tool. The cast
// gives null when another kind of tool is active, so callers have to test the result.
CCropTool* CCropDlg::GetCropTool() const { return host ? dynamic_cast<CCropTool*>(host->GetTool()) : nullptr; }

// Makes sure that the host has a crop tool and that this page is attached to it. It can be called
// repeatedly: an existing crop tool is reused, and attached prevents a second Attach to the same
// one.
void CCropDlg::ActivateTool()
{
    if (!host)
        return;
    CCropTool* tool = GetCropTool();
    if (!tool)
    {
        host->CreateTool(kCropToolGuid, nullptr);
        tool = GetCropTool();
    }
    if (tool && tool != attached)
    {
        tool->Attach(this);
        attached = tool;
    }
}

void CCropDlg::OnUndoRedo()
{
    if (CCropTool* tool = GetCropTool())
        tool->SetView(nullptr);
}

void CCropDlg::OnSourceImageChanged()
{
    if (!host)
        return;
    if (CCropTool* tool = GetCropTool())
        tool->Detach(this);
    // A new tool may be created at the address of the old one. If attached still held that
    // address, ActivateTool would take the new tool for the known one and not attach to it.
    attached = nullptr;
    host->DestroyTool();
    ActivateTool();
}

CDIBPtr CCropDlg::PreviewImage()
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    return picture;
}

// Size in pixels of the host's working picture, or 0 by 0 without one. Code that divides by the
// width has to test it first.
SIZE CCropDlg::SourceSize()
{
    const CDIBPtr picture = PreviewImage();
    return picture.IsNull() ? SIZE{0, 0} : SIZE{picture->GetWidth(), picture->GetHeight()};
}

// Sets up the controls and the first crop rectangle. The order matters: the tool is activated
// first so that it can be asked for its rectangle, and updating stays set until the controls and
// the tool agree.
BOOL CCropDlg::OnInitDialog()
{
    ActivateTool();
    CTabFilterPage::OnInitDialog();
    // Filling the edits sends EN_CHANGE, which OnCommand would take for typing and pass to the
    // tool as a new size.
    updating = 1;
    ::SetDlgItemTextW(m_hWnd, kCropFileSizeLabel, u"---");
    SetChecked(kCropConstrainBox, false);
    SetChecked(kCropLandscapeBox, false);
    EnableItem(kCropLandscapeBox, false);
    EnableItem(kCropRatioList, false);

    if (!shadeSlider.m_hWnd)
        shadeSlider.SubclassDlgItem(int(kCropShadeSlider), this);
    shadeSlider.SetWindowText(panelcolors::LoadPanelText(kTextCropShade).c_str());
    InitFancySlider(shadeSlider, kCropOpaqueShade, 0, kDefaultOutsideBrightness, 33);
    // The saved shade replaces the slider's start value, and the tool receives it further down,
    // once the slider has it.
    shadeSlider.SetPos(ReadShade());

    FillRatioList();
    ratioList.SetCurSel(-1);
    deleteButton.SetIconById(kIconDeleteRatio, 16, 16, 0, 0, 0);
    deleteButton.SetTooltipTextById(kTextDeleteRatioTip, TRUE);
    EnableItem(kCropDeleteRatio, false);

    const SIZE size = SourceSize();
    // The middle half of the picture in both directions: 4000 by 3000 pixels give left 1000, top
    // 750, right 3000 and bottom 2250.
    RECT start{size.cx / 4, size.cy / 4, size.cx / 2 + size.cx / 4, size.cy / 2 + size.cy / 4};
    // Proportion is height divided by width throughout this class, so 4000 by 3000 gives 0.75, and
    // values below 1 are landscape.
    if (size.cx > 0)
        proportion = double(size.cy) / double(size.cx);
    CCropTool* tool = GetCropTool();
    if (tool)
    {
        const RECT had = tool->GetCropRect();
        // A rectangle the tool already has is kept if it is not empty, lies inside the picture and
        // is not the tool's default; otherwise the middle half is used.
        const bool taken = had.right > had.left && had.bottom > had.top &&
                           !tool->IsOutsidePicture(had.left, had.top, had.right, had.bottom) &&
                           !(had.left == kDefaultCropRect.left && had.top == kDefaultCropRect.top &&
                             had.right == kDefaultCropRect.right && had.bottom == kDefaultCropRect.bottom);
        if (taken)
            start = had;
    }

    widthSpin.SetRange32(kSizeSpinLeast, kSizeSpinLargest);
    widthSpin.SetPos32(kSizeSpinLeast);
    heightSpin.SetRange32(kSizeSpinLeast, kSizeSpinLargest);
    heightSpin.SetPos32(kSizeSpinLeast);
    unitList.ResetContent();
    // OnUnitChosen takes the selected row as the unit itself, so the rows must stand in the order
    // of the unit constants.
    for (UINT text : {kTextUnitPixels, kTextUnitInches, kTextUnitCentimetres, kTextUnitMillimetres})
        unitList.AddString(panelcolors::LoadPanelText(text).c_str());
    unitList.SetCurSel(kUnitPixels);
    units = kUnitPixels;
    resolutionSpin.SetBuddy(&resolutionEdit);
    resolutionSpin.SetRange32(kResolutionLeast, kResolutionLargest);
    resolutionSpin.SetPos32(kDefaultResolution);
    ::SetDlgItemInt(m_hWnd, kCropResolutionEdit, kDefaultResolution, FALSE);
    // The resolution has no effect on a size in pixels, so its edit is enabled only when
    // OnUnitChosen sees another unit.
    EnableItem(kCropResolutionEdit, false);

    if (tool)
    {
        tool->SetCropRect(start.left, start.top, start.right, start.bottom);
        tool->SetShadeAmount(shadeSlider.GetPos());
    }
    // Has to be cleared before the next step, because ShowCropSize does nothing while it is set.
    updating = 0;
    if (tool)
        ShowCropSize(tool->GetCropSize().cx, tool->GetCropSize().cy);
    if (host && host->GetHost())
        host->GetHost()->FitWholePicture();
    InitPanelButton(estimateButton, 0, 0);
    OnSysColorChange();
    return TRUE;
}

// Besides answering the system message this is called at the end of OnInitDialog to give the
// buttons their first colours. The window tests cover a message that arrives before the buttons
// exist.
void CCropDlg::OnSysColorChange()
{
    if (deleteButton.m_hWnd)
        ApplyToolButtonColors(deleteButton);
    if (estimateButton.m_hWnd)
        ApplyPanelButtonColors(estimateButton);
}

// ---- registry -------------------------------------------------------------------------------------

int CCropDlg::ReadShade()
{
    HKEY key = nullptr;
    if (!CreateKey(kCropKey, &key))
        return 0;
    // The shade is 0 or negative but stored as an unsigned DWORD. The cast to LONG brings the sign
    // back: -60 is stored as 0xFFFFFFC4 and read as -60 again.
    const int value = int(LONG(ReadDword(key, kOutsideBrightnessValue, DWORD(kDefaultOutsideBrightness))));
    RegCloseKey(key);
    // Holds the stored number between kCropOpaqueShade and 0, so a value of 20 in the registry
    // becomes 0.
    return std::max(kCropOpaqueShade, std::min(0, value));
}

void CCropDlg::WriteShade(int value)
{
    HKEY key = nullptr;
    if (!CreateKey(kCropKey, &key))
        return;
    WriteDword(key, kOutsideBrightnessValue, DWORD(value));
    RegCloseKey(key);
}

// Builds the list in a fixed layout that the other methods count on: row 0 is the picture's own
// ratio, the last row is the custom entry, and the saved ratios stand between them. When the
// registry key cannot be opened, those two rows still appear.
void CCropDlg::FillRatioList()
{
    ratioList.ResetContent();
    HKEY ratios = nullptr;
    const bool opened = CreateKey(kCropRatiosKey, &ratios);
    std::vector<std::u16string> names;
    if (opened)
    {
        names = SubKeys(ratios);
        if (names.empty())
        {
            for (const BuiltInRatio& r : kBuiltInRatios)
                SaveRatio(ratios, r.nameText ? panelcolors::LoadPanelText(r.nameText) : std::u16string(r.name),
                          r.width, r.height);
            // The names are read again after saving, so the first filling takes the same path and
            // order as later ones.
            names = SubKeys(ratios);
        }
    }
    ratioList.AddString(panelcolors::LoadPanelText(kTextRatioOfPicture).c_str());
    for (const std::u16string& name : names)
    {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(ratios, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        const DWORD w = ReadDword(sub, u"Width", 0), h = ReadDword(sub, u"Height", 0);
        RegCloseKey(sub);
        // A ratio with a zero side is left out, as it would give OnRatioChosen a zero proportion
        // or none at all.
        if (!w || !h)
            continue;
        const int index = ratioList.AddString(name.c_str());
        // The number belongs to the row AddString returned, which need not be the last one.
        // OnRatioChosen divides its high 16 bits by its low 16 bits to get height over width.
        ratioList.SetItemData(index, RatioItemData(int(w), int(h)));
    }
    ratioList.AddString(panelcolors::LoadPanelText(kTextRatioCustom).c_str());
    if (opened)
        RegCloseKey(ratios);
}

// ---- small helpers --------------------------------------------------------------------------------

std::u16string CCropDlg::GetDlgText(UINT id)
{
    return m_hWnd ? win::WindowText(::GetDlgItem(m_hWnd, int(id))) : std::u16string();
}

// Writes only a text that differs. Setting an edit's text sends EN_CHANGE even when nothing is
// new, and would move the caret while the user types.
void CCropDlg::SetEditText(UINT id, const std::u16string& text)
{
    if (m_hWnd && GetDlgText(id) != text)
        ::SetDlgItemTextW(m_hWnd, int(id), text.c_str());
}

bool CCropDlg::IsChecked(UINT id) { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

void CCropDlg::SetChecked(UINT id, bool on)
{
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

void CCropDlg::EnableItem(UINT id, bool on)
{
    if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
        ::EnableWindow(item, on ? TRUE : FALSE);
}

// Gives a positive number in any case: an empty edit, letters or 0 yield 300. The callers can
// divide by it without a test.
int CCropDlg::Resolution()
{
    BOOL ok = FALSE;
    const UINT d = m_hWnd ? ::GetDlgItemInt(m_hWnd, kCropResolutionEdit, &ok, FALSE) : 0;
    return ok && d > 0 ? int(d) : kDefaultResolution;
}

// Turns a spin step into the current unit: one step is 0.01 inch, 0.1 centimetre, 1 millimetre or
// 1 pixel.
double CCropDlg::SpinStep(int delta) const
{
    switch (units)
    {
    case kUnitInches: return delta / 100.0;
    case kUnitCentimetres: return delta / 10.0;
    default: return double(delta);
    }
}

// Largest width that can be entered, in the current unit. The result -1 means that there is no
// picture, and callers then apply no limit.
double CCropDlg::GetMaxWidth()
{
    const SIZE s = SourceSize();
    if (s.cx <= 0)
        return -1.0;
    const double W = s.cx, H = s.cy, p = proportion;
    double w = W;
    // With the proportion held, the matching height must fit as well. In a picture of 4000 by 3000
    // a square can be 3000 / 1 = 3000 wide, while a proportion of 0.5 would allow 6000 and is held
    // to 4000.
    if (IsChecked(kCropConstrainBox) && p > 0)
        w = H / p > W ? W : H / p;
    if (units != kUnitPixels)
    {
        w /= Resolution();
        if (units == kUnitCentimetres)
            w *= kCentimetresPerInch;
        else if (units == kUnitMillimetres)
            w *= kMillimetresPerInch;
    }
    return w;
}

// The counterpart of GetMaxWidth, with the same -1 for no picture. In 4000 by 3000 a constrained
// proportion of 0.5 allows a height of 2000, and a proportion of 1 is held to 3000.
double CCropDlg::GetMaxHeight()
{
    const SIZE s = SourceSize();
    if (s.cx <= 0)
        return -1.0;
    const double W = s.cx, H = s.cy, p = proportion;
    double h = H;
    if (IsChecked(kCropConstrainBox))
        h = W * p > H ? H : W * p;
    if (units != kUnitPixels)
    {
        h /= Resolution();
        if (units == kUnitCentimetres)
            h *= kCentimetresPerInch;
        else if (units == kUnitMillimetres)
            h *= kMillimetresPerInch;
    }
    return h;
}

// Gives the tool's rectangle cut to the working picture. A left or top edge that is negative, or
// beyond the opposite edge after the cut, goes to 0. The result is FALSE, with out untouched, when
// there is no crop tool.
BOOL CCropDlg::GetCropRectInImage(RECT* out)
{
    CCropTool* tool = GetCropTool();
    if (!tool)
        return FALSE;
    const SIZE s = SourceSize();
    RECT r = tool->GetCropRect();
    r.right = std::min<LONG>(r.right, s.cx);
    r.bottom = std::min<LONG>(r.bottom, s.cy);
    if (r.left > r.right || r.left < 0)
        r.left = 0;
    if (r.top > r.bottom || r.top < 0)
        r.top = 0;
    *out = r;
    return TRUE;
}

// Shows a size given in pixels in the current unit.
void CCropDlg::ShowCropSize(int width, int height)
{
    if (updating)
        return;
    double w = width, h = height;
    ConvertUnits(&w, &h, kUnitPixels, units, Resolution());
    // The kept texts are set before the edits are written. The EN_CHANGE that follows then finds
    // its text unchanged in OnSizeTyped, and the size does not travel back to the tool.
    widthText = FormatLength(w, units);
    heightText = FormatLength(h, units);
    SetEditText(kCropWidthEdit, widthText);
    SetEditText(kCropHeightEdit, heightText);
}

// ---- typed sizes ----------------------------------------------------------------------------------

void CCropDlg::OnSizeTyped(bool width)
{
    // Handles typing in either size edit; width says which one. It holds the value to its limit,
    // works out the other side when the proportion is fixed, and resizes the tool's rectangle. An
    // EN_CHANGE can arrive before both edits are bound, and is then ignored.
    if (!m_hWnd || !widthEdit.m_hWnd || !heightEdit.m_hWnd)
        return;
    const UINT editId = width ? kCropWidthEdit : kCropHeightEdit;
    const UINT otherId = width ? kCropHeightEdit : kCropWidthEdit;
    std::u16string& ownText = width ? widthText : heightText;
    std::u16string& otherText = width ? heightText : widthText;
    const std::u16string typed = GetDlgText(editId);
    // The other side comes from its kept text, not from its edit.
    double value = NumberOf(typed), other = NumberOf(otherText);
    const double largest = width ? GetMaxWidth() : GetMaxHeight();
    // A value held to the limits is written back and, unlike the plain
    // rewrite of the edit, also goes to the tool: the frame then shows the
    // size the edit does.
    bool held = false;
    if (largest >= 0 && value > largest + kTolerance)
        value = largest, held = true;
    else if (value < 0)
        value = 0, held = true;
    if (held)
    {
        // Writing the edit sends EN_CHANGE and enters this method again. As the kept text is
        // already the new one, that inner call sees no change and does not resize.
        ownText = FormatLength(value, units);
        SetEditText(editId, ownText);
    }
    const std::u16string now = GetDlgText(editId);
    // After a held value was written back, edit and kept text are equal, so the comparison alone
    // would miss the change; held makes up for that.
    const bool changed = now != ownText || held;
    if (changed && IsChecked(kCropConstrainBox) && proportion > 0)
    {
        // Proportion is height over width: at 0.75 a typed width of 1200 gives a height of 900,
        // and a typed height of 900 gives a width of 1200.
        other = width ? proportion * value : value / proportion;
        const double otherLargest = width ? GetMaxHeight() : GetMaxWidth();
        if (otherLargest >= 0 && other > otherLargest + kTolerance)
            other = otherLargest;
        if (other < 0)
            other = 0;
        // The kept text goes first here too, so that the message from the other edit does not
        // start a calculation in the opposite direction.
        otherText = FormatLength(other, units);
        SetEditText(otherId, otherText);
    }
    if (changed)
    {
        ownText = now;
        double w = width ? value : other, h = width ? other : value;
        // The tool works in pixels. Adding 0.5 before the cut rounds to the nearest one: 1.51
        // inches at 300 pixels per inch are 453 pixels.
        ConvertUnits(&w, &h, units, kUnitPixels, Resolution());
        if (CCropTool* tool = GetCropTool())
            tool->ResizeAroundCentre(int(w + 0.5), int(h + 0.5));
    }
    const double w = width ? value : other, h = width ? other : value;
    // A square is neither upright nor landscape, so equal sides leave the box as it was.
    if (w != h)
        SetChecked(kCropLandscapeBox, w > h);
}

// Adds a step to the number in the edit and holds it between 0 and the largest size. The kept text
// is left alone on purpose: the EN_CHANGE from the edit then finds a difference in OnSizeTyped,
// which resizes the rectangle and adjusts the other side.
void CCropDlg::OnSpinStep(bool width, int delta)
{
    const UINT editId = width ? kCropWidthEdit : kCropHeightEdit;
    double value = NumberOf(GetDlgText(editId)) + SpinStep(delta);
    const double largest = width ? GetMaxWidth() : GetMaxHeight();
    if (largest >= 0 && value > largest)
        value = largest;
    if (value < 0)
        value = 0;
    SetEditText(editId, FormatLength(value, units));
}

void CCropDlg::OnUnitChosen()
{
    // Without a selection GetCurSel gives -1, which becomes 0, the first row.
    units = std::max(0, unitList.m_hWnd ? unitList.GetCurSel() : 0);
    if (CCropTool* tool = GetCropTool())
    {
        // The size is taken in pixels from the tool and not converted from the texts, so rounding
        // does not add up when the user goes back and forth between units. Unlike ShowCropSize,
        // this also writes while updating is set, as it is in SetParameters.
        double w = tool->GetCropSize().cx, h = tool->GetCropSize().cy;
        ConvertUnits(&w, &h, kUnitPixels, units, Resolution());
        widthText = FormatLength(w, units);
        heightText = FormatLength(h, units);
        SetEditText(kCropWidthEdit, widthText);
        SetEditText(kCropHeightEdit, heightText);
    }
    EnableItem(kCropResolutionEdit, units != kUnitPixels);
    if (resolutionSpin.m_hWnd)
        resolutionSpin.Invalidate();
}

// Keeps the size in inches, centimetres or millimetres and changes the number of pixels: 2 inches
// are 600 pixels at a resolution of 300 and 300 pixels at 150. In pixels the size stays the same,
// because ConvertUnits has nothing to convert.
void CCropDlg::OnResolutionChanged()
{
    if (!m_hWnd || !resolutionEdit.m_hWnd)
        return;
    CCropTool* tool = GetCropTool();
    if (!tool)
        return;
    double w = NumberOf(widthText), h = NumberOf(heightText);
    ConvertUnits(&w, &h, units, kUnitPixels, Resolution());
    tool->ResizeAroundCentre(int(w + 0.5), int(h + 0.5));
}

// Passes the shade to the tool and saves it at once, so the next page to open starts with it.
void CCropDlg::OnShadeChanged()
{
    const int value = shadeSlider.GetPos();
    if (CCropTool* tool = GetCropTool())
        tool->SetShadeAmount(value);
    WriteShade(value);
}

// ---- ratios ---------------------------------------------------------------------------------------

BOOL CCropDlg::FromWholePicture() { return ratioList.GetCurSel() > 0 && !rectMoved ? TRUE : FALSE; }

// Has the tool take a proportion and shows the size that results.
void CCropDlg::ApplyAndShow(double p, BOOL fromWhole, BOOL keep)
{
    CCropTool* tool = GetCropTool();
    if (!tool)
        return;
    SIZE size = tool->ApplyRatio(p, fromWhole, keep);
    // A proportion the tool could not reach inside the picture (its longer
    // side kept, the other side past the picture's edge): the largest
    // rectangle of that proportion the picture holds.
    const SIZE picture = SourceSize();
    // A difference of up to one pixel is rounding and is accepted. Beyond that, the rectangle is
    // replaced by the largest one of proportion p that fits.
    if (p > 0 && picture.cx > 0 && size.cx > 0 && std::abs(size.cy - size.cx * p) > 1.0)
    {
        // The width is limited by the picture's width and by the width whose height just fits. For
        // a picture of 4000 by 3000 and p = 1.5 that is the smaller of 4000 and 2000, giving 2000
        // by 3000.
        int w = int(std::min(double(picture.cx), picture.cy / p));
        int h = int(w * p);
        if (h > picture.cy)
            h = picture.cy;
        if (tool->ResizeAroundCentre(w, h))
            size = tool->GetCropSize();
    }
    ShowCropSize(size.cx, size.cy);
}

// Turns the selected row into a proportion and applies it. Choosing a row switches the constraint
// on; cancelling the custom dialog switches it off again.
void CCropDlg::OnRatioChosen()
{
    SetChecked(kCropConstrainBox, true);
    const int selected = ratioList.GetCurSel();
    const int count = ratioList.GetCount();
    EnableItem(kCropDeleteRatio, selected > 0);
    const SIZE s = SourceSize();
    double p = proportion;
    // Row 0 is the picture's own ratio, with 1 standing in when there is no picture to divide by.
    if (selected == 0)
        p = s.cx > 0 ? double(s.cy) / double(s.cx) : 1.0;
    else if (selected == count - 1)
    {
        CResizeCustomRatioDlg dialog(this);
        dialog.SetRatio(1, 1);
        if (dialog.DoModal() != IDOK)
        {
            // After a cancel no row is selected, the constraint and the controls that depend on it
            // are off, and the tool gets 0.0, the value used here for a free rectangle.
            ratioList.SetCurSel(-1);
            SetChecked(kCropConstrainBox, false);
            EnableItem(kCropDeleteRatio, false);
            EnableItem(kCropLandscapeBox, false);
            EnableItem(kCropRatioList, false);
            if (CCropTool* tool = GetCropTool())
                tool->SetRatio(0.0);
            return;
        }
        int a = 1, b = 1;
        dialog.GetRatio(a, b);
        p = double(b) / double(a);
        // The order of the two numbers sets the orientation: 3 x 2 checks the landscape box, so
        // the turn further down leaves its proportion of 2/3 as it is.
        if (a != b)
            SetChecked(kCropLandscapeBox, b < a);
        WCHAR name[64] = {};
        swprintf_s(name, 64, u"%d x %d", a, b);
        int found = -1;
        // Looks for the same name among the saved rows, without the first and the last, so that
        // entering a ratio again selects its row and adds no second one.
        for (int i = 1; i < ratioList.GetCount() - 1 && found < 0; ++i)
        {
            CString text;
            ratioList.GetLBText(i, text);
            if (std::u16string(text.GetString()) == name)
                found = i;
        }
        if (found < 0)
        {
            HKEY ratios = nullptr;
            if (CreateKey(kCropRatiosKey, &ratios))
            {
                SaveRatio(ratios, name, DWORD(a), DWORD(b));
                RegCloseKey(ratios);
            }
            // The new row goes in before the last one and never above row 1, so the picture's
            // ratio stays first and the custom entry last. With only those two rows the index is
            // 1; with 13 rows it is 11.
            found = ratioList.InsertString(ratioList.GetCount() - 2 < 1 ? 1 : ratioList.GetCount() - 2, name);
            ratioList.SetItemData(found, RatioItemData(a, b));
        }
        ratioList.SetCurSel(found);
        EnableItem(kCropDeleteRatio, true);
    }
    else if (selected > 0)
    {
        const DWORD_PTR data = ratioList.GetItemData(selected);
        const int high = int((data >> 16) & 0xFFFF), low = int(data & 0xFFFF);
        if (low)
            p = double(high) / double(low);
    }
    // Turns the proportion to match the landscape box: 4 x 3 gives 0.75, which stays when the box
    // is checked and becomes 1.333 when it is clear. A square is the same either way.
    if (IsChecked(kCropLandscapeBox) ? p > 1.0 : p < 1.0)
        p = 1.0 / p;
    proportion = p;
    // FromWholePicture is true for rows after the first as long as the tool has not reported a
    // changed rectangle.
    ApplyAndShow(p, FromWholePicture(), TRUE);
}

// Switches the fixed proportion on or off. Switching it off frees the tool's rectangle but keeps
// proportion for later.
void CCropDlg::OnConstrainClicked()
{
    const bool on = IsChecked(kCropConstrainBox);
    EnableItem(kCropLandscapeBox, on);
    EnableItem(kCropRatioList, on);
    CCropTool* tool = GetCropTool();
    if (!on)
    {
        if (tool)
            tool->SetRatio(0.0);
        return;
    }
    // SetCurSel sends no message, so OnRatioChosen has to be called directly after it.
    if (ratioList.GetCurSel() < 0)
        ratioList.SetCurSel(0);
    OnRatioChosen();
    // The box is tested again because a cancelled custom dialog inside OnRatioChosen clears it.
    if (IsChecked(kCropConstrainBox))
        ApplyAndShow(proportion, FALSE, TRUE);
}

// Swaps height and width by taking the reciprocal: 0.75 becomes 1.333, and a second click brings
// it back. The test keeps a proportion of 0 from being a divisor.
void CCropDlg::OnLandscapeClicked()
{
    if (proportion != 0.0)
        proportion = 1.0 / proportion;
    ApplyAndShow(proportion, FromWholePicture(), IsChecked(kCropConstrainBox) ? TRUE : FALSE);
}

void CCropDlg::OnDeleteRatio()
{
    const int selected = ratioList.GetCurSel();
    // Row 0 and the last row are not saved ratios and have no key to delete.
    if (selected <= 0 || selected >= ratioList.GetCount() - 1)
        return;
    CString name;
    // The row's text is also the name of its registry key.
    ratioList.GetLBText(selected, name);
    WCHAR question[512] = {};
    swprintf_s(question, 512, panelcolors::LoadPanelText(kTextDeleteRatioQuestion).c_str(), name.GetString());
    if (MessageBoxW(m_hWnd, question, panelcolors::LoadPanelText(kTextDeleteRatioCaption).c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    HKEY ratios = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCropRatiosKey, 0, KEY_READ | KEY_WRITE, &ratios) == ERROR_SUCCESS)
    {
        RegDeleteTreeW(ratios, name.GetString());
        RegDeleteKeyW(ratios, name.GetString());
        RegCloseKey(ratios);
    }
    // The row goes from the list even when the key could not be opened. With it goes the
    // selection, and so the constraint is switched off too. Once the last saved ratio is deleted,
    // the next FillRatioList finds no keys and writes the built-in ones again.
    ratioList.DeleteString(UINT(selected));
    ratioList.SetCurSel(-1);
    SetChecked(kCropConstrainBox, false);
    EnableItem(kCropDeleteRatio, false);
    if (CCropTool* tool = GetCropTool())
        tool->SetRatio(0.0);
}

// ---- messages -------------------------------------------------------------------------------------

BOOL CCropDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control and the high word its notification. Handled messages return
    // TRUE; the rest go on to the base class.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
        switch (id)
        {
        case kCropConstrainBox: OnConstrainClicked(); return TRUE;
        case kCropLandscapeBox: OnLandscapeClicked(); return TRUE;
        case kCropEstimateButton: EstimateFileSize(); return TRUE;
        case kCropDeleteRatio: OnDeleteRatio(); return TRUE;
        default: break;
        }
    if (code == CBN_SELCHANGE && id == kCropRatioList)
        return OnRatioChosen(), TRUE;
    if (code == CBN_SELCHANGE && id == kCropUnitList)
        return OnUnitChosen(), TRUE;
    // While updating is set, the edits are being filled by code and their changes are not treated
    // as typing.
    if (code == EN_CHANGE && !updating)
        switch (id)
        {
        case kCropWidthEdit: OnWidthChanged(); return TRUE;
        case kCropHeightEdit: OnHeightChanged(); return TRUE;
        case kCropResolutionEdit: OnResolutionChanged(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CCropDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // The two size spins serve only as sources of steps: the delta is added to the number in the
    // edit, whose value can have decimals, and the spin's own position is not used.
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == kCropWidthSpin || header->idFrom == kCropHeightSpin))
    {
        const NMUPDOWN* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        OnSpinStep(header->idFrom == kCropWidthSpin, step->iDelta);
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CCropDlg::OnSliderChanged(WPARAM, LPARAM)
{
    OnShadeChanged();
    return 0;
}

// Receives what the crop tool reports: a new rectangle in pixels, or the wish to apply the crop.
void CCropDlg::OnNotify(int code, void* data)
{
    if (code == kCropChanged && data)
    {
        // From here on FromWholePicture answers FALSE, so a ratio chosen later is no longer
        // applied from the whole picture.
        rectMoved = 1;
        const RECT& r = *static_cast<const RECT*>(data);
        double w = r.right - r.left, h = r.bottom - r.top;
        ConvertUnits(&w, &h, kUnitPixels, units, Resolution());
        widthText = FormatLength(w, units);
        heightText = FormatLength(h, units);
        // The earlier value is restored, not simply cleared, because the tool may report a change
        // while OnInitDialog or SetParameters still holds updating set.
        const int wasUpdating = updating;
        updating = 1; // the texts are the tool's: no size goes back to it
        SetEditText(kCropWidthEdit, widthText);
        SetEditText(kCropHeightEdit, heightText);
        updating = wasUpdating;
        // Paint messages wait behind mouse messages, so during a drag the numbers would lag;
        // UpdateWindow paints them at once.
        if (widthEdit.m_hWnd)
            widthEdit.UpdateWindow();
        if (heightEdit.m_hWnd)
            heightEdit.UpdateWindow();
    }
    else if (code == kCropApply)
    {
        // The frame is two levels up. The message is posted, not sent, so this call returns to the
        // tool before the frame begins to apply.
        CWnd* parent = GetParent();
        CWnd* frame = parent ? parent->GetParent() : nullptr;
        if (frame && frame->m_hWnd)
            ::PostMessageW(frame->m_hWnd, kFrameApplyMessage, 0, 0);
    }
}

// ---- render and estimate --------------------------------------------------------------------------

BOOL CCropDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                   IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    // Crops the source to the tool's rectangle. Without a crop tool it returns FALSE and leaves
    // the destination as it was.
    if (!destination || source.IsNull())
        return FALSE;
    if (m_hWnd)
    {
        WCHAR label[128] = {};
        swprintf_s(label, 128, u"%s %d x %d", panelcolors::LoadPanelText(kTextCropSource).c_str(), source->GetWidth(),
                   source->GetHeight());
        ::SetDlgItemTextW(m_hWnd, kCropSourceLabel, label);
    }
    CCropTool* tool = GetCropTool();
    if (!tool)
        return FALSE;
    RECT r = tool->GetCropRect();
    // The same cut as in GetCropRectInImage, but measured against the picture to be rendered,
    // which need not have the size of the working picture.
    r.right = std::min<LONG>(r.right, source->GetWidth());
    r.bottom = std::min<LONG>(r.bottom, source->GetHeight());
    if (r.left > r.right || r.left < 0)
        r.left = 0;
    if (r.top > r.bottom || r.top < 0)
        r.top = 0;
    CDIBPtr out = IP_CropDIB(source, r, progress, context, 0.0, 1.0);
    // A resolution is written to the result only when the size was given in a real length. The
    // edit is read directly here because Resolution() would put 300 in place of an unreadable
    // entry, whereas here the header then keeps what it had.
    if (!out.IsNull() && units != kUnitPixels)
    {
        BOOL ok = FALSE;
        const UINT d = m_hWnd ? ::GetDlgItemInt(m_hWnd, kCropResolutionEdit, &ok, FALSE) : 0;
        if (ok && d)
        {
            out->GetInfoHeader()->biXPelsPerMeter = PixelsPerMetre(int(d));
            out->GetInfoHeader()->biYPelsPerMeter = PixelsPerMetre(int(d));
        }
    }
    *destination = out;
    return out.IsNull() ? FALSE : TRUE;
}

// Finds the file size by really writing the crop to a temporary file and asking for its length.
BOOL CCropDlg::EstimateFileSize()
{
    RECT r{};
    const CDIBPtr picture = PreviewImage();
    if (picture.IsNull() || !GetCropRectInImage(&r))
        return FALSE;
    WCHAR folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW creates an empty file to reserve the name. From this
    // point the file exists and has to be deleted, whatever happens next.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"vor", 0, path))
        return FALSE;
    const CDIBPtr crop = IP_CropDIB(picture, r, nullptr, nullptr, 0.0, 1.0);
    BOOL written = FALSE;
    if (!crop.IsNull())
        for (int format : {fileFormat, int(panels2::kEncoderFormatJpeg)})
        {
            if (!format)
                continue;
            CImageFileWriter writer;
            if (writer.OpenReserved(uint32_t(format), path) != kImageWriteOk)
                continue;
            IEP_ImageRecord page{};
            // The record only points into crop, which is declared outside the loop and so outlives
            // each writer.
            page.header = crop->GetInfoHeader();
            page.bits = crop->GetBits();
            page.pixelFormat = crop->GetPixelFormat();
            if (writer.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1) != kImageWriteOk)
            {
                // A page that failed ends this writer's work on the path, so the next format can
                // use the same name.
                writer.Abandon();
                continue;
            }
            if (writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0) != kImageWriteOk)
                continue;
            written = TRUE;
            break;
        }
    if (written)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        {
            WCHAR text[64] = {};
            FormatByteSize(AfxGetResourceHandle(), LONGLONG(data.nFileSizeLow), text, 64);
            ::SetDlgItemTextW(m_hWnd, kCropFileSizeLabel, text);
        }
    }
    // Runs after success and failure alike, since the reserved file is there in both cases.
    DeleteFileW(path);
    return written;
}

// ---- parameters -----------------------------------------------------------------------------------

void CCropDlg::GetXMLParameterString(std::u16string& out)
{
    // Stores the settings in the form SetParameters reads. The rectangle is in pixels, while width
    // and height are the texts on display in the current unit. Without a tool the rectangle is all
    // zeros, which SetParameters takes as too small and replaces.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Crop");
    doc.SetInt(u"CropPortion", IsChecked(kCropConstrainBox) ? 1 : 0);
    doc.SetInt(u"CropLandscape", IsChecked(kCropLandscapeBox) ? 1 : 0);
    // This is the row in the ratio list and not the ratio itself, so its meaning depends on the
    // ratios saved at the time.
    doc.SetInt(u"Proportion", ratioList.m_hWnd ? ratioList.GetCurSel() : -1);
    doc.SetInt(u"Units", units);
    doc.SetString(u"Width", GetDlgText(kCropWidthEdit).c_str());
    doc.SetString(u"Height", GetDlgText(kCropHeightEdit).c_str());
    doc.SetString(u"DPI", GetDlgText(kCropResolutionEdit).c_str());
    RECT r{0, 0, 0, 0};
    if (CCropTool* tool = GetCropTool())
        r = tool->GetCropRect();
    doc.SetInt(u"RectLeft", r.left);
    doc.SetInt(u"RectTop", r.top);
    doc.SetInt(u"RectRight", r.right);
    doc.SetInt(u"RectBottom", r.bottom);
    out = panels2::XmlOf(doc);
}

void CCropDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // Holds back both the EN_CHANGE messages and ShowCropSize while the controls, the proportion
    // and the rectangle are changed one after another.
    updating = 1;
    int left = 0, top = 0, right = 0, bottom = 0, constrain = 0, landscape = 0, ratio = 0, unit = 0;
    doc.GetInt(u"RectLeft", &left);
    doc.GetInt(u"RectTop", &top);
    doc.GetInt(u"RectRight", &right);
    doc.GetInt(u"RectBottom", &bottom);
    doc.GetInt(u"CropPortion", &constrain);
    doc.GetInt(u"CropLandscape", &landscape);
    doc.GetInt(u"Proportion", &ratio);
    doc.GetInt(u"Units", &unit);
    WCHAR dpi[kSizeTextLength + 1] = {}, width[kSizeTextLength + 1] = {}, height[kSizeTextLength + 1] = {};
    doc.GetString(u"DPI", dpi, kSizeTextLength + 1);
    doc.GetString(u"Width", width, kSizeTextLength + 1);
    doc.GetString(u"Height", height, kSizeTextLength + 1);
    // The last row would open the custom dialog, so that row and anything past it become no
    // selection. With 13 rows, 11 is accepted and 12 turns into -1.
    if (ratioList.m_hWnd)
        ratioList.SetCurSel(ratio < ratioList.GetCount() - 1 ? ratio : -1);
    if (unitList.m_hWnd)
        unitList.SetCurSel(unit >= kUnitPixels && unit <= kUnitMillimetres ? unit : kUnitPixels);
    if (m_hWnd && dpi[0])
        ::SetDlgItemTextW(m_hWnd, kCropResolutionEdit, dpi);
    SetChecked(kCropConstrainBox, constrain != 0);
    SetChecked(kCropLandscapeBox, landscape != 0);
    if (constrain && ratioList.m_hWnd && ratioList.GetCurSel() == ratioList.GetCount() - 1)
        ratioList.SetCurSel(0); // the custom entry asks only when the user picks it
    // Checking a box or selecting a row from code sends no notification, so both handlers are
    // called here. They come before the rectangle is set because applying the ratio can resize it,
    // and before the texts because OnUnitChosen overwrites them with the tool's size.
    OnConstrainClicked();
    OnUnitChosen();
    SetEditText(kCropWidthEdit, width);
    SetEditText(kCropHeightEdit, height);
    const SIZE s = SourceSize();
    CCropTool* tool = GetCropTool();
    if (tool)
    {
        // Outside: left or top below 0, right or bottom beyond the picture (a
        // rectangle of the whole picture is inside).
        const bool outside = left < 0 || top < 0 || right > s.cx || bottom > s.cy;
        // A rectangle outside the picture, or less than 2 pixels wide or high, is replaced by the
        // middle half, as for a new page, and the constraint is switched off.
        if (outside || right - left <= 1 || bottom - top <= 1)
        {
            tool->SetCropRect(s.cx / 4, s.cy / 4, s.cx / 2 + s.cx / 4, s.cy / 2 + s.cy / 4);
            SetChecked(kCropConstrainBox, false);
            OnConstrainClicked();
        }
        else
        {
            tool->SetCropRect(left, top, right, bottom);
            // The size is read back from the tool, and the proportion follows it: 1000 by 750
            // gives 0.75. The constraint then holds the restored rectangle's own shape and not the
            // one the list row stands for.
            const SIZE kept = tool->GetCropSize();
            if (IsChecked(kCropConstrainBox) && kept.cx > 0)
                proportion = double(kept.cy) / double(kept.cx);
            tool->SetRatio(IsChecked(kCropConstrainBox) ? proportion : 0.0);
        }
    }
    updating = 0;
    // With updating cleared, the edits finally show the size the tool really has, in place of the
    // stored texts.
    if (tool)
        ShowCropSize(tool->GetCropSize().cx, tool->GetCropSize().cy);
}
