// The resize page.
#include "Products/Lumio/batch/pages/BatchResizePage.h"

#include "PageSupport.h"

#include "Common/foundation/Timing.h"
#include "Common/ui/ColorPicker.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using Resize = CBatchPlusResize;
constexpr GUID kResizeTool = {0x113E2898, 0x7DB3, 0x48A9, {0xAD, 0x4D, 0x83, 0x78, 0xE8, 0xB1, 0xFE, 0x13}};

// The combo boxes' items: a text of the program and the item's data.
struct ComboItem
{
    UINT text;
    int data;
};
constexpr ComboItem kModeItems[] = {{29600, Resize::kMegaPixels}, {29601, Resize::kPercent}, {29602, Resize::kPixelDimensions},
                           {29603, Resize::kPrintDimensions}};
constexpr ComboItem kUnitItems[] = {{29604, Resize::kInches}, {29605, Resize::kCentimetres}, {29606, Resize::kMillimetres}};
constexpr ComboItem kReduceEnlargeItems[] = {{29607, Resize::kReduce}, {29608, Resize::kEnlarge}, {29609, Resize::kReduceOrEnlarge}};
constexpr ComboItem kResamplingItems[] = {{29610, Resize::kBox},     {29611, Resize::kTriangle}, {29612, Resize::kBicubic},
                                {29613, Resize::kBell},    {29614, Resize::kBSpline},  {29615, Resize::kLanczos},
                                {29616, Resize::kMitchell}, {29617, Resize::kZarozave}};
constexpr const WCHAR* kDpiChoices[] = {u"72", u"96", u"150", u"200", u"300", u"600"};

// The spins' ranges at the start and by mode.
constexpr int kMegaPixelSpinMax = 600, kStartSpinMax = 20000, kPercentSpinMax = 10000, kPixelSpinMax = 32767;
constexpr int kMegaPixelStart = 10, kWidthStart = 800, kHeightStart = 600;

// The presets' texts, as written.
constexpr const WCHAR* kMegaPixelPresets[] = {u"0.1", u"0.2", u"0.3", u"0.4", u"0.5", u"1", u"1.5", u"2",
                                              u"3",   u"4",   u"5",   u"6",   u"7",   u"8", u"9",   u"10"};
constexpr const WCHAR* kPercentPresets[] = {u"5%",   u"10%",  u"20%",  u"25%",  u"33%",  u"50%",  u"100%",
                                            u"150%", u"200%", u"300%", u"400%", u"500%", u"1000%"};
constexpr const WCHAR* kPixelPresets[] = {
    u"160x160 (Zire 31, Handspring Visor)", u"176x220 (Motorola)", u"176x208 (Nokia)", u"128x160 (Sony Ericcson)",
    u"320x200", u"320x240", u"320x320 (Tungsten E, Zire 72)", u"320x480 (Tungsten T3)", u"640x480 (VGA / NTSC)",
    u"720x480", u"720x576", u"800x600 (SVGA)", u"1024x512", u"1024x768 (UVGA, XGA, EVGA)", u"1152x864 (XGA+)",
    u"1280x720 (HDTV 720p)", u"1280x768 (WXGA)", u"1280x960", u"1280x1024 (SXGA)", u"1400x1050 (SXGA+)",
    u"1680x1024 (WSXGA)", u"1680x1050 (WSXGA+)", u"1600x1200 (UXGA)", u"1600x1280", u"1792x1344", u"1800x1440",
    u"1856x1393", u"1920x1080 (HDTV 1080i 16:9)", u"1920x1200 (HDTV/WUXGA 16:10)", u"1920x1440",
    u"2048x1536 (QXGA)", u"2560x1600 (WQXGA 16:10)", u"2560x2048 (QSXGA)", u"3200x2048  (WQSXGA)",
    u"3200x2400 (QUXGA)", u"3840x2400 (WQUXGA)", u"5120x4096 (HSXGA)", u"6400x4096 (WHSXGA)",
    u"6400x4800 (HUXGA 4:3)", u"7680x4320 (UHDTV/UHDV)", u"7680x4800 (WHUXGA)"};
constexpr const WCHAR* kInchPresets[] = {u"1 x 1", u"2 x 3", u"2.5 x 3.5", u"3 x 5",  u"4 x 3",
                                         u"4 x 5", u"4 x 6", u"4.5 x 6",   u"5 x 7",  u"6 x 8",
                                         u"6 x 9", u"8 x 10", u"8 x 12",   u"8.5 x 11", u"8.5 x 14"};
// ISO 216 A0 to A10 in mm, the shorter side first.
struct Paper
{
    int width, height;
};
constexpr Paper kASeries[] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}, {148, 210},
                              {105, 148},  {74, 105},  {52, 74},   {37, 52},   {26, 37}};
constexpr int kASeriesCount = 11;

void FillCombo(CComboBox& combo, const ComboItem* items, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int at = combo.AddString(batchwizard::WizardText(items[i].text));
        combo.SetItemData(at, static_cast<DWORD_PTR>(items[i].data));
    }
}
} // namespace

// ---- the page's edit -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchProcessResize::CMyNumericEdit, CNumericEdit)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CDialogBatchProcessResize::CMyNumericEdit::OnKillFocus(CWnd* newWnd)
{
    CNumericEdit::OnKillFocus(newWnd);
    if (owner)
        owner->ClampOnLeave(*this);
}

// ---- rules -----------------------------------------------------------------------------------------

bool CDialogBatchProcessResize::ClampToSpin(double& value, double step, CSpinButtonCtrl& spin)
{
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    const double before = value;
    if (value < step * lower)
        value = step;
    else if (value > step * upper)
        value = step * upper;
    spin.SetPos32(static_cast<int>(value / step));
    return value != before;
}

double CDialogBatchProcessResize::UnitStep(int unit)
{
    return unit == Resize::kMillimetres ? 1.0 : unit == Resize::kCentimetres ? 0.1 : 0.01;
}

double CDialogBatchProcessResize::ConvertUnit(double value, int from, int to)
{
    if (from == to)
        return value;
    switch (to)
    {
    case Resize::kInches: return value * (from == Resize::kMillimetres ? 0.03937008 : 0.3937008);
    case Resize::kMillimetres: return value * (from == Resize::kInches ? 25.4 : 10.0);
    case Resize::kCentimetres: return value * (from == Resize::kInches ? 2.54 : 0.1);
    default: return value;
    }
}

int CDialogBatchProcessResize::DpiOfText(const CString& text) { return std::atoi(text.ToUtf8().c_str()); }

std::vector<std::u16string> CDialogBatchProcessResize::Presets(int m)
{
    std::vector<std::u16string> items;
    auto add = [&](const auto& list) {
        for (const WCHAR* text : list)
            items.emplace_back(text);
    };
    switch (m)
    {
    case Resize::kMegaPixels: add(kMegaPixelPresets); break;
    case Resize::kPercent: add(kPercentPresets); break;
    case Resize::kPixelDimensions: add(kPixelPresets); break;
    case Resize::kPrintDimensions:
        add(kInchPresets);
        for (int a = 0; a < kASeriesCount; ++a)
            items.push_back(win32::Format(u"A%d", a));
        break;
    default: break;
    }
    return items;
}

bool CDialogBatchProcessResize::ApplyPreset(CBatchPlusResize& s, int item)
{
    const std::vector<std::u16string> items = Presets(s.m_nType);
    if (item < 1 || item > static_cast<int>(items.size()))
        return false;
    const std::string text = win32::Utf16ToUtf8(items[static_cast<std::size_t>(item - 1)]);
    switch (s.m_nType)
    {
    case Resize::kMegaPixels: s.m_dMegaPixels = std::strtod(text.c_str(), nullptr); return true;
    case Resize::kPercent:
        s.m_dPercentWidth = s.m_dPercentHeight = std::strtod(text.c_str(), nullptr);
        return true;
    case Resize::kPixelDimensions:
    {
        char* end = nullptr;
        s.m_nPixelWidth = static_cast<int>(std::strtol(text.c_str(), &end, 10));
        s.m_nPixelHeight = static_cast<int>(std::strtol(end + 1, nullptr, 10));
        return true;
    }
    case Resize::kPrintDimensions:
    {
        const int inchCount = static_cast<int>(std::size(kInchPresets));
        if (item <= inchCount)
        {
            char* end = nullptr;
            s.m_dPrintWidth = std::strtod(text.c_str(), &end);
            s.m_dPrintHeight = std::strtod(end + 3, nullptr); // past " x "
            s.m_nUnit = Resize::kInches;
        }
        else
        {
            const Paper& paper = kASeries[item - inchCount - 1];
            s.m_dPrintWidth = paper.width;
            s.m_dPrintHeight = paper.height;
            s.m_nUnit = Resize::kMillimetres;
        }
        return true;
    }
    default: return false;
    }
}

// ---- the page --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchProcessResize, CTabFilterPage)
ON_MESSAGE(kColorPickerChanged, OnColourPicked)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDialogBatchProcessResize::CDialogBatchProcessResize() : CTabFilterPageEx(kTemplate, kTitle)
{
    // The bar colour's picker is a control of the template.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
    choosePreset = [this](const std::vector<std::u16string>& items) {
        CMenu menu;
        if (!menu.CreatePopupMenu())
            return 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            menu.AppendMenu(MF_STRING, i + 1, items[i].c_str());
        CRect button;
        if (CWnd* b = GetDlgItem(kPresets))
            b->GetWindowRect(&button);
        return static_cast<int>(
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom, this));
    };
}

void CDialogBatchProcessResize::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, kMode, mode);
    DDX_Control(pDX, kPrintUnit, printUnit);
    DDX_Control(pDX, kDpi, dpi);
    DDX_Control(pDX, kReduceEnlarge, reduceEnlarge);
    DDX_Control(pDX, kResampling, resampling);
    DDX_Control(pDX, kMegaPixels, megaPixels);
    DDX_Control(pDX, kWidth, width);
    DDX_Control(pDX, kHeight, height);
    DDX_Control(pDX, kMegaPixelSpin, megaPixelSpin);
    DDX_Control(pDX, kWidthSpin, widthSpin);
    DDX_Control(pDX, kHeightSpin, heightSpin);
}

BOOL CDialogBatchProcessResize::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    megaPixelSpin.SetRange32(1, kMegaPixelSpinMax);
    widthSpin.SetRange32(1, kStartSpinMax);
    heightSpin.SetRange32(1, kStartSpinMax);
    megaPixelSpin.SetPos32(kMegaPixelStart);
    widthSpin.SetPos32(kWidthStart);
    heightSpin.SetPos32(kHeightStart);
    for (CMyNumericEdit* edit : {&megaPixels, &width, &height})
    {
        edit->SetLimitText(kTextLimit);
        edit->owner = this;
    }
    FillCombo(mode, kModeItems, static_cast<int>(std::size(kModeItems)));
    FillCombo(printUnit, kUnitItems, static_cast<int>(std::size(kUnitItems)));
    FillCombo(reduceEnlarge, kReduceEnlargeItems, static_cast<int>(std::size(kReduceEnlargeItems)));
    FillCombo(resampling, kResamplingItems, static_cast<int>(std::size(kResamplingItems)));
    for (const WCHAR* choice : kDpiChoices)
        dpi.AddString(choice);
    ready = 1;
    return TRUE;
}

void CDialogBatchProcessResize::Show(int id, bool on)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

double CDialogBatchProcessResize::StepOfMode() const
{
    switch (work.m_nType)
    {
    case Resize::kMegaPixels: return kMegaPixelStep;
    case Resize::kPrintDimensions: return UnitStep(work.m_nUnit);
    default: return 1.0;
    }
}

double CDialogBatchProcessResize::MaxOfMode() const
{
    switch (work.m_nType)
    {
    case Resize::kMegaPixels: return kMegaPixelMax;
    case Resize::kPercent: return kPercentMax;
    case Resize::kPrintDimensions: return UnitStep(work.m_nUnit) * kPrintSteps;
    default: return kPixelMax;
    }
}

void CDialogBatchProcessResize::WriteEdit(CMyNumericEdit& edit, double value)
{
    if (edit.m_hWnd)
        edit.SetValue(value);
}

void CDialogBatchProcessResize::LayOut()
{
    const int m = work.m_nType;
    const bool sizes = m == Resize::kPercent || m == Resize::kPixelDimensions || m == Resize::kPrintDimensions;
    const bool boxed = m == Resize::kPixelDimensions || m == Resize::kPrintDimensions;
    for (int id : {kMegaPixels, kMegaPixelSpin, kMegaPixelLabel})
        Show(id, m == Resize::kMegaPixels);
    for (int id : {kAspectLabel, kAspectOriginal, kAspectBars, kAspectStretch, kWidth, kWidthSpin, kHeight, kHeightSpin,
                   kWidthLabel, kHeightLabel, kSwap, kUnitLabel})
        Show(id, sizes);
    for (int id : {kBarLabel, kBarColor})
        Show(id, work.m_nAspect == Resize::kAddBars && m != Resize::kMegaPixels);
    for (int id : {kPrintUnit, kDpi, kPrintUnitLabel, kDpiLabel})
        Show(id, m == Resize::kPrintDimensions);
    for (int id : {kConstrainWidth, kConstrainHeight})
        Show(id, boxed);
    for (int id : {kReduceEnlarge, kReduceEnlargeLabel})
        Show(id, m != Resize::kPercent);

    changeGuard = 1; // the edits are written from here, not typed
    switch (m)
    {
    case Resize::kMegaPixels:
        ClampToSpin(work.m_dMegaPixels, kMegaPixelStep, megaPixelSpin);
        WriteEdit(megaPixels, work.m_dMegaPixels);
        break;
    case Resize::kPercent:
        widthSpin.SetRange32(1, kPercentSpinMax);
        heightSpin.SetRange32(1, kPercentSpinMax);
        ClampToSpin(work.m_dPercentWidth, 1, widthSpin);
        ClampToSpin(work.m_dPercentHeight, 1, heightSpin);
        SetDlgItemText(kUnitLabel, batchwizard::WizardText(kTextPercentUnit));
        WriteEdit(width, work.m_dPercentWidth);
        WriteEdit(height, work.m_dPercentHeight);
        break;
    case Resize::kPixelDimensions:
    {
        widthSpin.SetRange32(1, kPixelSpinMax);
        heightSpin.SetRange32(1, kPixelSpinMax);
        double w = work.m_nPixelWidth, h = work.m_nPixelHeight;
        ClampToSpin(w, 1, widthSpin);
        ClampToSpin(h, 1, heightSpin);
        work.m_nPixelWidth = static_cast<int>(w);
        work.m_nPixelHeight = static_cast<int>(h);
        SetDlgItemText(kUnitLabel, batchwizard::WizardText(kTextPixelUnit));
        if (work.m_nAspect == Resize::kAspectOriginal)
            OriginalAspectRule();
        WriteEdit(width, work.m_nPixelWidth);
        WriteEdit(height, work.m_nPixelHeight);
        break;
    }
    case Resize::kPrintDimensions:
    {
        widthSpin.SetRange32(1, kPixelSpinMax);
        heightSpin.SetRange32(1, kPixelSpinMax);
        const double step = UnitStep(work.m_nUnit);
        ClampToSpin(work.m_dPrintWidth, step, widthSpin);
        ClampToSpin(work.m_dPrintHeight, step, heightSpin);
        SetDlgItemText(kUnitLabel, batchwizard::WizardText(kTextPrintUnit));
        if (work.m_nAspect == Resize::kAspectOriginal)
            OriginalAspectRule();
        WriteEdit(width, work.m_dPrintWidth);
        WriteEdit(height, work.m_dPrintHeight);
        break;
    }
    default: break;
    }
    changeGuard = 0;
}

void CDialogBatchProcessResize::EnableEdits()
{
    const bool boxed = work.m_nType == Resize::kPixelDimensions || work.m_nType == Resize::kPrintDimensions;
    width.EnableWindow(!(boxed && work.m_nFit == Resize::kFitHeight));
    height.EnableWindow(!(boxed && work.m_nFit == Resize::kFitWidth));
}

void CDialogBatchProcessResize::OriginalAspectRule()
{
    if (work.m_nType == Resize::kPercent)
        work.m_dPercentHeight = work.m_dPercentWidth;
    else if ((work.m_nType == Resize::kPixelDimensions || work.m_nType == Resize::kPrintDimensions) &&
             (work.m_nFit == Resize::kFitWidthAndHeight || work.m_nFit == Resize::kFitWidthOrHeight))
    {
        work.m_nFit = Resize::kFitWidth;
        CheckDlgButton(kConstrainWidth, BST_CHECKED);
        CheckDlgButton(kConstrainHeight, BST_UNCHECKED);
        EnableEdits();
    }
}

void CDialogBatchProcessResize::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* from = dynamic_cast<CBatchPlusResize*>(settings);
    if (!from || !m_hWnd)
        return;
    if (from != &work)
        work.Copy(from);
    ready = 0;
    SelectComboItemByData(mode, work.m_nType);
    SelectComboItemByData(printUnit, work.m_nUnit);
    SelectComboItemByData(reduceEnlarge, work.m_nReduceEnlarge);
    SelectComboItemByData(resampling, work.m_nResampling);
    const std::u16string dpiText = win32::Format(u"%d", work.m_nDpi);
    int at = dpi.FindStringExact(-1, dpiText.c_str());
    if (at < 0)
        at = dpi.AddString(dpiText.c_str());
    dpi.SetCurSel(at);
    CheckDlgButton(kAspectOriginal, work.m_nAspect == Resize::kAspectOriginal ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kAspectBars, work.m_nAspect == Resize::kAddBars ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kAspectStretch, work.m_nAspect == Resize::kStretch ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kConstrainWidth, work.m_nFit != Resize::kFitHeight ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kConstrainHeight, work.m_nFit != Resize::kFitWidth ? BST_CHECKED : BST_UNCHECKED);
    if (HWND picker = ::GetDlgItem(m_hWnd, kBarColor))
        ::SendMessageW(picker, kColorPickerSetColor, 0, static_cast<LPARAM>(work.GetBarColor()));
    LayOut();
    EnableEdits();
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

void CDialogBatchProcessResize::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* to = dynamic_cast<CBatchPlusResize*>(settings);
    if (!to || to == &work)
        return;
    work.SetActivated(to->IsActivated());
    to->Copy(&work);
}

BOOL CDialogBatchProcessResize::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (code)
    {
    case EN_CHANGE:
        if (id == kMegaPixels || id == kWidth || id == kHeight)
        {
            OnEditChanged(id);
            return TRUE;
        }
        break;
    case CBN_SELCHANGE:
        switch (id)
        {
        case kMode: OnModeChanged(); return TRUE;
        case kPrintUnit: OnUnitChanged(); return TRUE;
        case kDpi: OnDpi(true); return TRUE;
        case kReduceEnlarge:
            work.m_nReduceEnlarge = GetSelectedComboItemData(reduceEnlarge);
            Changed();
            return TRUE;
        case kResampling:
            work.m_nResampling = GetSelectedComboItemData(resampling);
            Changed();
            return TRUE;
        default: break;
        }
        break;
    case CBN_EDITCHANGE:
        if (id == kDpi)
        {
            OnDpi(false);
            return TRUE;
        }
        break;
    case BN_CLICKED:
        switch (id)
        {
        case kConstrainWidth:
        case kConstrainHeight: OnConstraintClicked(id); return TRUE;
        case kAspectOriginal:
        case kAspectBars:
        case kAspectStretch: OnAspect(id); return TRUE;
        case kPresets: OnPresetMenu(); return TRUE;
        case kSwap: OnSwap(); return TRUE;
        case kReset: OnReset(); return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

BOOL CDialogBatchProcessResize::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == kMegaPixelSpin || header->idFrom == kWidthSpin || header->idFrom == kHeightSpin))
    {
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        *result = SpinStep(static_cast<int>(header->idFrom), step->iDelta) ? 0 : 1;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

bool CDialogBatchProcessResize::SpinStep(int spinId, int delta)
{
    CSpinButtonCtrl& spin = spinId == kMegaPixelSpin ? megaPixelSpin : spinId == kWidthSpin ? widthSpin : heightSpin;
    CMyNumericEdit& edit = spinId == kMegaPixelSpin ? megaPixels : spinId == kWidthSpin ? width : height;
    const double step = StepOfMode();
    double value = step * (spin.GetPos32() + delta);
    bool moved = true;
    if (value < step)
    {
        // Below one step: the spin stays and the edit shows one step.
        value = step;
        moved = false;
    }
    else
        value = std::min(value, MaxOfMode());
    fromSpin = 1;
    WriteEdit(edit, value);
    fromSpin = 0;
    return moved;
}

void CDialogBatchProcessResize::OnEditChanged(int id)
{
    CMyNumericEdit& edit = id == kMegaPixels ? megaPixels : id == kWidth ? width : height;
    if (!edit.m_hWnd || changeGuard)
        return;
    changeGuard = 1;
    const bool stepped = fromSpin != 0;
    double value = edit.GetValue();
    const int m = work.m_nType;
    bool accepted = true;
    auto clamp = [&](double step, CSpinButtonCtrl& spin) {
        if (!stepped && ClampToSpin(value, step, spin))
            WriteEdit(edit, value);
    };
    if (id == kMegaPixels)
    {
        if (m == Resize::kMegaPixels)
        {
            clamp(kMegaPixelStep, megaPixelSpin);
            work.m_dMegaPixels = value;
        }
        else
            accepted = false;
    }
    else
    {
        const bool isWidth = id == kWidth;
        CSpinButtonCtrl& spin = isWidth ? widthSpin : heightSpin;
        switch (m)
        {
        case Resize::kPercent:
            clamp(1, spin);
            (isWidth ? work.m_dPercentWidth : work.m_dPercentHeight) = value;
            if (work.m_nAspect == Resize::kAspectOriginal)
            {
                (isWidth ? work.m_dPercentHeight : work.m_dPercentWidth) = value;
                CMyNumericEdit& other = isWidth ? height : width;
                CSpinButtonCtrl& otherSpin = isWidth ? heightSpin : widthSpin;
                WriteEdit(other, value);
                otherSpin.SetPos32(static_cast<int>(value));
            }
            break;
        case Resize::kPixelDimensions:
            clamp(1, spin);
            (isWidth ? work.m_nPixelWidth : work.m_nPixelHeight) = static_cast<int>(value);
            break;
        case Resize::kPrintDimensions:
            clamp(UnitStep(work.m_nUnit), spin);
            (isWidth ? work.m_dPrintWidth : work.m_dPrintHeight) = value;
            break;
        default: accepted = false; break;
        }
    }
    changeGuard = 0;
    fromSpin = 0;
    if (accepted)
        Changed();
}

void CDialogBatchProcessResize::ClampOnLeave(CMyNumericEdit& edit)
{
    const double step = StepOfMode();
    const double low = work.m_nType == Resize::kMegaPixels ? kMegaPixelStep : step;
    const double value = std::clamp(edit.GetValue(), low, MaxOfMode());
    WriteEdit(edit, value);
}

void CDialogBatchProcessResize::OnConstraintClicked(int id)
{
    if (changeGuard)
        return;
    changeGuard = 1;
    const bool isWidth = id == kConstrainWidth;
    int& fit = work.m_nFit;
    if ((isWidth && fit == Resize::kFitWidth) || (!isWidth && fit == Resize::kFitHeight))
    {
        // The only dimension constrained stays so.
    }
    else if (fit == Resize::kFitWidthAndHeight || fit == Resize::kFitWidthOrHeight)
        fit = isWidth ? Resize::kFitHeight : Resize::kFitWidth;
    else if (work.m_nAspect == Resize::kAspectOriginal)
        fit = isWidth ? Resize::kFitWidth : Resize::kFitHeight;
    else
        fit = Resize::kFitWidthAndHeight;
    CheckDlgButton(kConstrainWidth, fit != Resize::kFitHeight ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kConstrainHeight, fit != Resize::kFitWidth ? BST_CHECKED : BST_UNCHECKED);
    EnableEdits();
    changeGuard = 0;
    Changed();
}

void CDialogBatchProcessResize::OnAspect(int id)
{
    const bool bars = id == kAspectBars;
    Show(kBarLabel, bars && work.m_nType != Resize::kMegaPixels);
    Show(kBarColor, bars && work.m_nType != Resize::kMegaPixels);
    work.m_nAspect = id == kAspectOriginal ? Resize::kAspectOriginal : bars ? Resize::kAddBars : Resize::kStretch;
    for (int button : {kAspectOriginal, kAspectBars, kAspectStretch})
        CheckDlgButton(button, button == id ? BST_CHECKED : BST_UNCHECKED);
    if (id == kAspectOriginal)
    {
        OriginalAspectRule();
        if (work.m_nType == Resize::kPercent)
        {
            changeGuard = 1;
            WriteEdit(height, work.m_dPercentHeight);
            heightSpin.SetPos32(static_cast<int>(work.m_dPercentHeight));
            changeGuard = 0;
        }
    }
    Changed();
}

LRESULT CDialogBatchProcessResize::OnColourPicked(WPARAM, LPARAM)
{
    if (HWND picker = ::GetDlgItem(m_hWnd, kBarColor))
        work.SetBarColor(static_cast<COLORREF>(::SendMessageW(picker, kColorPickerGetColor, 0, 0)));
    Changed();
    return 1;
}

void CDialogBatchProcessResize::OnUnitChanged()
{
    const int to = GetSelectedComboItemData(printUnit);
    const int from = work.m_nUnit;
    if (to == from || to < 0)
        return;
    const double step = UnitStep(to);
    auto convert = [&](double value) {
        return std::trunc(ConvertUnit(value, from, to) * (1.0 / step) + 0.5) * step;
    };
    work.m_dPrintWidth = convert(work.m_dPrintWidth);
    work.m_dPrintHeight = convert(work.m_dPrintHeight);
    work.m_nUnit = to;
    changeGuard = 1;
    ClampToSpin(work.m_dPrintWidth, step, widthSpin);
    ClampToSpin(work.m_dPrintHeight, step, heightSpin);
    WriteEdit(width, work.m_dPrintWidth);
    WriteEdit(height, work.m_dPrintHeight);
    changeGuard = 0;
    Changed();
}

void CDialogBatchProcessResize::OnDpi(bool fromSelection)
{
    CString text;
    if (fromSelection)
    {
        const int at = dpi.GetCurSel();
        if (at >= 0)
            dpi.GetLBText(at, text);
    }
    else
        dpi.GetWindowText(text);
    work.m_nDpi = DpiOfText(text);
    Changed();
}

void CDialogBatchProcessResize::OnPresetMenu()
{
    const int item = choosePreset ? choosePreset(Presets(work.m_nType)) : 0;
    if (ApplyPreset(work, item))
        LoadSettings(&work, /*noPreview=*/FALSE);
}

void CDialogBatchProcessResize::OnSwap()
{
    switch (work.m_nType)
    {
    case Resize::kPercent: std::swap(work.m_dPercentWidth, work.m_dPercentHeight); break;
    case Resize::kPixelDimensions: std::swap(work.m_nPixelWidth, work.m_nPixelHeight); break;
    case Resize::kPrintDimensions: std::swap(work.m_dPrintWidth, work.m_dPrintHeight); break;
    default: return;
    }
    LoadSettings(&work, /*noPreview=*/FALSE);
    Changed();
}

void CDialogBatchProcessResize::OnReset()
{
    work.SetDefaults();
    LoadSettings(&work, /*noPreview=*/FALSE);
}

void CDialogBatchProcessResize::OnModeChanged()
{
    work.m_nType = GetSelectedComboItemData(mode);
    EnableEdits();
    LayOut();
    Trace();
    RestartTimer();
}

void CDialogBatchProcessResize::Changed()
{
    RestartTimer();
    Trace();
}

void CDialogBatchProcessResize::RestartTimer()
{
    if (ready == 1 && m_hWnd)
    {
        SetTimer(kTimer, kTimerMs, nullptr);
        changeDue = true;
    }
}

void CDialogBatchProcessResize::OnTimer(UINT_PTR id)
{
    if (id != kTimer)
        return;
    KillTimer(kTimer);
    changeDue = false;
    if (!IsWindowVisible() || ready != 1)
        return;
    if (host)
        host->RefreshPreview(0);
    SyncTool();
}

void CDialogBatchProcessResize::OnShowWindow(BOOL show, UINT status)
{
    // Hidden with a change still due (the user chose another row at once): the
    // host stores it now, while this is still its current page.
    if (!show && changeDue)
    {
        KillTimer(kTimer);
        changeDue = false;
        if (ready == 1 && host)
            host->RefreshPreview(0);
    }
    CTabFilterPageEx::OnShowWindow(show, status);
}

void CDialogBatchProcessResize::Trace()
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    SIZE frame{}, image{};
    if (preview.IsNull() || !work.ComputeSize(preview->GetWidth(), preview->GetHeight(), &frame, &image))
        return;
    lastTrace = win32::Format(u"BatchResize: Input=(%d,%d); Output Frame=(%d,%d) Output Image=(%d,%d)\n",
                              preview->GetWidth(), preview->GetHeight(), frame.cx, frame.cy, image.cx, image.cy);
    DebugTrace(u"%s", lastTrace.c_str());
}

void CDialogBatchProcessResize::SyncTool()
{
    auto* resize = host ? dynamic_cast<CBatchResizeTool*>(host->GetTool()) : nullptr;
    if (!resize || !batchHost)
        return;
    CBatchPlusResize settings;
    StoreSettings(&settings);
    int w = 0, h = 0;
    batchHost->GetStageInputSize(&w, &h);
    CDIBPtr preview;
    host->GetWorkingImage(&preview, FALSE);
    SIZE frame{}, image{};
    if (preview.IsNull() || !settings.ComputeSize(w, h, &frame, &image))
        return;
    layout = ToolLayout{w, h, frame.cx, frame.cy, image.cx, image.cy, settings.GetBarColor()};
    resize->SetResizeParameters(preview, w, h, frame.cx, frame.cy, image.cx, image.cy, settings.GetBarColor(),
                                /*backgroundColour=*/0);
}

void CDialogBatchProcessResize::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kResizeTool, nullptr);
    tool = host->GetTool();
    if (tool)
        tool->Attach(this);
    SyncTool();
}

void CDialogBatchProcessResize::DeactivateTool()
{
    CTabFilterPageEx::DeactivateTool();
    tool = nullptr;
}

void CDialogBatchProcessResize::RefreshTool()
{
    if (host && host->GetTool())
    {
        host->GetTool()->SetView(nullptr);
        SyncTool();
    }
    else
        ActivateTool();
}
