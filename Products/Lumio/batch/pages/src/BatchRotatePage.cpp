// The rotate page.
#include "Products/Lumio/batch/pages/BatchRotatePage.h"

#include "PageSupport.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"

#include <cmath>

namespace
{
// The rotate tool a page asks its host for.
constexpr GUID kRotateTool = {0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}};
// The radio buttons by choice, and what each writes into the edit (the custom choice nothing).
constexpr int kChoiceButtons[] = {CDialogBatchRotate::kNoRotation, CDialogBatchRotate::kLeft90,
                                  CDialogBatchRotate::kHalfTurn, CDialogBatchRotate::kRight90,
                                  CDialogBatchRotate::kCustom};
// The null in the last slot is not written anywhere, because ShowChoice takes a text just for
// choices below kChoiceCustom.
constexpr const WCHAR* kChoiceTexts[] = {u"0", u"-90", u"180", u"90", nullptr};
// Choice -> option: none 1, left 3, 180 2, right 4, custom 5.
constexpr int kOptions[] = {CBatchPlusRotate::kNoRotation, CBatchPlusRotate::kLeft90, CBatchPlusRotate::kHalfTurn,
                            CBatchPlusRotate::kRight90, CBatchPlusRotate::kCustomAngle};
// In degrees. It is both the tolerance for a quarter turn and the smallest dial movement DialMoved
// reacts to.
constexpr double kNear = 0.01;
// kDialTurn is a full circle plus a right angle, which keeps kDialTurn - a positive for the angles
// the page handles.
constexpr double kHalfCircle = 180.0, kFullCircle = 360.0, kDialTurn = 450.0, kRightAngle = 90.0;
// Compared with an angle already cut to whole degrees, so 179 passes and 180 is folded to -180.
constexpr double kWholeMax = 179.99;
constexpr int kIconSize = 16;

// The remainder can sit just above 0 or just below 90, so both ends are tested: 90.004 leaves
// 0.004 and 89.995 leaves 89.995, and both count. Zero and negative multiples such as -180 count
// too.
bool NearQuarterTurn(double a)
{
    const double r = std::fmod(std::fabs(a), kRightAngle);
    return r < kNear || kRightAngle - r < kNear;
}
} // namespace

// A choice outside the table is stored as no rotation.
int CDialogBatchRotate::OptionOfChoice(int c) { return c >= 0 && c <= kChoiceCustom ? kOptions[c] : kOptions[0]; }

// The reverse lookup of OptionOfChoice. An option the table does not hold comes back as
// kChoiceNone.
int CDialogBatchRotate::ChoiceOfOption(int option)
{
    for (int c = 0; c <= kChoiceCustom; ++c)
        if (kOptions[c] == option)
            return c;
    return kChoiceNone;
}

// Reads the edit's text as whole degrees from -180 to 179. A comma is taken as the decimal point
// and decimals are cut: "12,7" gives 12, "270" gives -90, "-270" gives 90 and "180" gives -180.
// Text that does not start with a number gives 0.
double CDialogBatchRotate::TypedAngle(const CString& typed)
{
    std::u16string text(typed.GetString());
    for (auto& c : text)
        if (c == u',')
            c = u'.';
    const double value = std::strtod(CString(text.c_str()).ToUtf8().c_str(), nullptr);
    double a = std::fmod(std::trunc(value), kFullCircle);
    if (a > kWholeMax)
        a -= kFullCircle;
    if (a < -kHalfCircle)
        a += kFullCircle;
    return a;
}

// The dial counts from another zero and in the opposite direction: angle 0 is dial 90, 90 is dial
// 0 and -90 is dial 180. Both 180 and -180 land on dial 270.
double CDialogBatchRotate::DialOfAngle(double a) { return std::fmod(kDialTurn - a, kFullCircle); }

// Undoes DialOfAngle for dial values from 0 up to 360, with a result above -180 and up to 180.
// Dial 300 gives -210, which becomes 150; dial 270 gives 180, where TypedAngle would give -180.
double CDialogBatchRotate::AngleOfDial(double dial)
{
    double a = kRightAngle - dial;
    if (a <= -kHalfCircle)
        a += kFullCircle;
    return a;
}

// Turns the slope of the drawn line into the rotation that levels it. For a horizontal line a
// slope of 5 gives -5. For a vertical one 80 gives 10 and -80 gives 350, so the result can exceed
// 180; LoadSettings folds such a value back when it is loaded.
double CDialogBatchRotate::MeasuredAngle(double slope, bool vertical)
{
    if (!vertical)
        return -slope;
    if (slope == 0)
        return 270.0;
    return slope > 0 ? kRightAngle - slope : 270.0 - slope;
}

// The choice and level buttons have no entry here, since OnCommand handles their clicks before the
// map is searched.
BEGIN_MESSAGE_MAP(CDialogBatchRotate, CTabFilterPage)
ON_MESSAGE(kAngleChanged, OnDialChanged)
ON_MESSAGE(kColorPickerChanged, OnColourPicked)
ON_CONTROL(EN_CHANGE, CDialogBatchRotate::kAngleEdit, OnAngleTyped)
ON_NOTIFY(UDN_DELTAPOS, CDialogBatchRotate::kAngleSpin, OnSpinDelta)
ON_BN_CLICKED(CDialogBatchRotate::kAutoCrop, OnAutoCrop)
ON_BN_CLICKED(CDialogBatchRotate::kReset, OnReset)
END_MESSAGE_MAP()

CDialogBatchRotate::CDialogBatchRotate() : CTabFilterPageEx(kTemplate, kTitle)
{
    // Done in the constructor so that both window classes exist before the dialog and its controls
    // are created.
    RegisterAngleControlClass(AfxGetInstanceHandle());
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

CDialogBatchRotate::~CDialogBatchRotate()
{
    // BM_SETIMAGE does not hand the icons over to the buttons, so the page still owns them.
    // Entries that failed to load are null and skipped.
    for (HICON icon : icons)
        if (icon)
            ::DestroyIcon(icon);
}

void CDialogBatchRotate::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, kAngleEdit, angleEdit);
    DDX_Control(pDX, kAngleSpin, angleSpin);
}

BOOL CDialogBatchRotate::OnInitDialog()
{
    // Goes first, as the MFC base call runs DoDataExchange, which binds angleEdit and angleSpin
    // used below.
    CTabFilterPageEx::OnInitDialog();
    // While this is 0 AskPreview does nothing, so filling the controls does not redraw the preview
    // repeatedly.
    ready = 0;
    const int buttons[] = {kLevelVertical, kLevelHorizontal};
    const UINT iconIds[] = {kIconVertical, kIconHorizontal};
    for (int i = 0; i < 2; ++i)
    {
        icons[i] = LoadSizedIcon(AfxGetResourceHandle(), iconIds[i], kIconSize, kIconSize);
        if (icons[i])
            SendDlgItemMessage(buttons[i], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icons[i]));
    }
    angleEdit.SetMaxWholeDigits(3);
    angleEdit.SetMaxDecimalPlaces(2);
    angleEdit.AllowNegative(true);
    angleEdit.SetRange(-kAngleLimit, kAngleLimit);
    if (HWND picker = ::GetDlgItem(m_hWnd, kColorPicker))
        ::SendMessageW(picker, kColorPickerSetColor, 0, static_cast<LPARAM>(colour));
    CheckDlgButton(kNoRotation, BST_CHECKED);
    // Writing the choice's text raises EN_CHANGE, which OnAngleTyped ignores as long as the page
    // is not visible.
    ShowChoice();
    // OnDialChanged reads the dial's report as a pointer to a double, so this format has to be
    // switched on.
    SendDlgItemMessage(kDial, kAngleReportAsDouble, 0, 1);
    angleSpin.SetRange32(kSpinMin, kSpinMax);
    angleSpin.SetPos32(0);
    ready = 1;
    return TRUE;
}

// Null without a host, and also when the host's current tool is of another type, so each caller
// tests the result.
CRotateAngleTool* CDialogBatchRotate::RotateTool()
{
    return host ? dynamic_cast<CRotateAngleTool*>(host->GetTool()) : nullptr;
}

// The tool is fetched back through RotateTool after its creation, so if the host ends up with
// another tool, nothing is attached. Both level buttons start released because no line is being
// drawn yet.
void CDialogBatchRotate::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kRotateTool, nullptr);
    if (CRotateAngleTool* t = RotateTool())
        t->Attach(this);
    SetLevelButtons(0, 0);
}

void CDialogBatchRotate::SetLevelButtons(int vertical, int horizontal)
{
    CheckDlgButton(kLevelVertical, vertical ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kLevelHorizontal, horizontal ? BST_CHECKED : BST_UNCHECKED);
}

// The message carries the address of a local variable, which works because SendDlgItemMessage
// returns only after the dial has handled it. Posting it would leave a dangling pointer.
void CDialogBatchRotate::SetDial()
{
    const double dial = DialOfAngle(angle);
    SendDlgItemMessage(kDial, kAngleSetDouble, 0, reinterpret_cast<LPARAM>(&dial));
    if (CWnd* d = GetDlgItem(kDial))
        d->Invalidate(FALSE);
}

// The gate for user changes. LoadSettings and OnReset hold ready at 0 and call the host
// themselves, which gives one refresh at the end instead of one per control.
void CDialogBatchRotate::AskPreview()
{
    if (ready == 1 && host)
        host->RefreshPreview(0);
}

// Any other way of setting the angle ends the drawing of a level line. The early return is for
// OnLevel, which passes through ShowChoice while it is switching the mode on and would otherwise
// cancel it.
void CDialogBatchRotate::StopLevelling()
{
    if (levelling)
        return;
    if (CRotateAngleTool* t = RotateTool())
    {
        t->cursorMode = kToolIdle;
        t->SetImage(FALSE);
    }
    SetLevelButtons(0, 0);
}

// Brings the page in line with choice. For a fixed choice the angle itself is set indirectly: the
// text raises EN_CHANGE, and OnAngleTyped reads it into angle, the spin and the dial. The right
// turn writes "90" and so ends with angle 90. With updating set, as in LoadSettings, that reading
// is skipped.
void CDialogBatchRotate::ShowChoice()
{
    StopLevelling();
    for (int c = 0; c <= kChoiceCustom; ++c)
        CheckDlgButton(kChoiceButtons[c], c == choice ? BST_CHECKED : BST_UNCHECKED);
    if (!levelling)
        SetLevelButtons(0, 0);
    if (CWnd* d = GetDlgItem(kDial))
        d->Invalidate(FALSE);
    // The custom choice keeps the text and angle that are already there.
    if (choice >= 0 && choice < kChoiceCustom)
        SetDlgItemText(kAngleEdit, kChoiceTexts[choice]);
    AskPreview();
    Invalidate(FALSE);
}

// A button's index in kChoiceButtons is its choice number, so the table order has to match the
// choice constants. Handled clicks return TRUE and stop here; the remaining commands, such as the
// edit's EN_CHANGE, go on to the message map.
BOOL CDialogBatchRotate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        for (int c = 0; c <= kChoiceCustom; ++c)
            if (kChoiceButtons[c] == id)
            {
                choice = c;
                ShowChoice();
                return TRUE;
            }
        if (id == kLevelVertical || id == kLevelHorizontal)
        {
            OnLevel(id);
            return TRUE;
        }
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

void CDialogBatchRotate::OnAngleTyped()
{
    // Skips changes made before the page is shown or the edit is bound, and those the page makes
    // itself under updating.
    if (!IsWindowVisible() || !angleEdit.m_hWnd || updating)
        return;
    StopLevelling();
    CString text;
    angleEdit.GetWindowText(text);
    angle = TypedAngle(text);
    // Should the spin put its position into the edit, the flag keeps that from entering this
    // handler again.
    updating = 1;
    angleSpin.SetPos32(static_cast<int>(angle));
    updating = 0;
    SetDial();
    // The fixed choices write quarter turns, so their own texts do not flip the page to custom.
    // Typing 45 with the left turn checked does. ShowChoice writes no text for custom, so this
    // does not loop.
    if (!NearQuarterTurn(angle) && IsDlgButtonChecked(kCustom) != BST_CHECKED)
    {
        CheckDlgButton(kCustom, BST_CHECKED);
        choice = kChoiceCustom;
        ShowChoice();
    }
    AskPreview();
}

void CDialogBatchRotate::OnSpinDelta(NMHDR* header, LRESULT* result)
{
    // A step of the spin types the next whole angle.
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    // iPos is the position before the step: 45 with a delta of 1 types "46", and OnAngleTyped then
    // does the rest. At either end the clamp keeps the limit.
    const int next = std::clamp(step->iPos + step->iDelta, kSpinMin, kSpinMax);
    SetDlgItemText(kAngleEdit, win32::Format(u"%d", next).c_str());
    *result = 0;
}

// Used where the angle comes from the dial, a drawn line or a reset. Without the updating flag
// OnAngleTyped would read the text through TypedAngle and cut 12.34 to 12.
void CDialogBatchRotate::WriteAngleBack()
{
    const std::u16string text = win32::Format(u"%f", angle);
    // The edit shows the angle as it is; its change does not read it back.
    updating = 1;
    angleSpin.SetPos32(static_cast<int>(angle + 0.5));
    angleEdit.SetValueFromText(CString(text.c_str()));
    updating = 0;
}

void CDialogBatchRotate::DialMoved(double dialAngle)
{
    StopLevelling();
    const double next = AngleOfDial(dialAngle);
    // Ignores a report of the angle the page already holds.
    if (std::fabs(next - angle) < kNear)
        return;
    // Set before ShowChoice, which may ask for a preview and should find the new angle in place.
    angle = next;
    if (!NearQuarterTurn(angle))
    {
        choice = kChoiceCustom;
        ShowChoice();
        if (CWnd* custom = GetDlgItem(kCustom))
            custom->SetFocus();
    }
    WriteAngleBack();
    AskPreview();
}

LRESULT CDialogBatchRotate::OnDialChanged(WPARAM, LPARAM lParam)
{
    if (const auto* dial = reinterpret_cast<const double*>(lParam))
        DialMoved(*dial);
    return 0;
}

// The page stays in this mode after the handler returns, until OnNotify brings the drawn line or
// another input calls StopLevelling. levelling is raised only during the handler, to protect the
// mode from the page's own updates.
void CDialogBatchRotate::OnLevel(int button)
{
    levelling = 1;
    // Kept for OnNotify, which needs to know which kind of line was asked for.
    levelVertical = button == kLevelVertical ? 1 : 0;
    if (IsDlgButtonChecked(kCustom) != BST_CHECKED)
    {
        CheckDlgButton(kCustom, BST_CHECKED);
        choice = kChoiceCustom;
        ShowChoice();
    }
    if (CRotateAngleTool* t = RotateTool())
    {
        t->cursorMode = levelVertical ? kToolVertical : kToolHorizontal;
        t->SetImage(TRUE);
    }
    angle = 0;
    choice = kChoiceCustom;
    WriteAngleBack();
    // Comes after ShowChoice and presses one button while releasing the other.
    SetLevelButtons(levelVertical, !levelVertical);
    SetDial();
    levelling = 0;
}

// Takes the finished line from the tool, with data pointing to its slope as a double. The choice
// is already custom from OnLevel, so only the angle changes. StopLevelling then returns the tool
// to idle, and a further line needs another press of a level button.
void CDialogBatchRotate::OnNotify(int code, void* data)
{
    if (code != kRotateAngleDrawn || !data)
        return;
    angle = MeasuredAngle(*static_cast<const double*>(data), levelVertical != 0);
    SetLevelButtons(0, 0);
    WriteAngleBack();
    StopLevelling();
    AskPreview();
    SetDial();
    Invalidate(FALSE);
}

LRESULT CDialogBatchRotate::OnColourPicked(WPARAM, LPARAM)
{
    // The colour is read from the picker, not from the message; without a picker the old one
    // stays.
    if (HWND picker = ::GetDlgItem(m_hWnd, kColorPicker))
        colour = static_cast<COLORREF>(::SendMessageW(picker, kColorPickerGetColor, 0, 0));
    AskPreview();
    return 1;
}

// The check box is its own store, and StoreSettings reads it from there.
void CDialogBatchRotate::OnAutoCrop() { AskPreview(); }

// Writes nothing of its own when the operation is not a rotation or the window does not exist, as
// the check box could not be read then. The angle is stored beside the option for fixed choices
// too.
void CDialogBatchRotate::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* r = dynamic_cast<CBatchPlusRotate*>(settings);
    if (!r || !m_hWnd)
        return;
    r->SetOption(OptionOfChoice(choice));
    r->SetBackgroundRed(GetRValue(colour));
    r->SetBackgroundGreen(GetGValue(colour));
    r->SetBackgroundBlue(GetBValue(colour));
    r->SetAutomaticCropping(IsDlgButtonChecked(kAutoCrop) == BST_CHECKED ? 1 : 0);
    r->SetAngle(angle);
}

void CDialogBatchRotate::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* r = dynamic_cast<CBatchPlusRotate*>(settings);
    if (!r || !m_hWnd)
        return;
    ready = 0;
    choice = ChoiceOfOption(r->GetOption());
    colour = RGB(r->GetBackgroundRed(), r->GetBackgroundGreen(), r->GetBackgroundBlue());
    if (HWND picker = ::GetDlgItem(m_hWnd, kColorPicker))
        ::SendMessageW(picker, kColorPickerSetColor, 0, static_cast<LPARAM>(colour));
    CheckDlgButton(kAutoCrop, r->GetAutomaticCropping() ? BST_CHECKED : BST_UNCHECKED);
    updating = 1; // the choice's text is not read back as a typed angle
    // Has to run before the stored angle is shown, because it writes the choice's fixed text into
    // the edit.
    ShowChoice();
    // Folds angles above 180, so 270 is shown as -90 and 350 as -10.
    angle = r->GetAngle() > kHalfCircle ? r->GetAngle() - kFullCircle : r->GetAngle();
    SetDlgItemText(kAngleEdit, win32::Format(u"%.2f", angle).c_str());
    updating = 0;
    SetDial();
    // Calls the host directly, since AskPreview is still blocked by ready.
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

void CDialogBatchRotate::OnReset()
{
    ready = 0;
    colour = RGB(255, 255, 255);
    if (HWND picker = ::GetDlgItem(m_hWnd, kColorPicker))
        ::SendMessageW(picker, kColorPickerSetColor, 0, static_cast<LPARAM>(colour));
    // Sets the buttons directly instead of through ShowChoice, so the zero angle is written by
    // WriteAngleBack and not by way of EN_CHANGE.
    for (int c = 0; c <= kChoiceCustom; ++c)
        CheckDlgButton(kChoiceButtons[c], c == kChoiceNone ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kAutoCrop, BST_CHECKED);
    angle = 0;
    choice = kChoiceNone;
    WriteAngleBack();
    SetDial();
    if (host)
        host->RefreshPreview(0);
    ready = 1;
}
