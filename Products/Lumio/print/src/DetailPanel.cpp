// The contact-sheet format details panel: the grid, spacing, frame,
// shadow, edges, matte and background of the sheet, and the named presets
// of the complete contact-sheet settings.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/items/ShellRoutines.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Scrolling.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>

namespace
{
// Ids of strings and captions loaded through LoadPrintText from the module that the request names
// as its resources, so each has to match an entry there.
enum DetailText : UINT
{
    kPixelsAcrossText = 13393,
    kPixelsDownText = 13394,
    kEmptyNameText = 13225,
    kEmptyNameCaption = 13226,
    kReplaceText = 13227,
    kReplaceCaption = 13228,
    kDeleteText = 13229,
    kDeleteCaption = 13230,
    kPictureTitle = 13363,
    kNoPictureText = 13397,
    kNoPictureCaption = 13373,
};
// The colour buttons' state marks and the preset buttons' pictures.
enum DetailIcon : UINT
{
    kOptionOnIcon = 13011,
    kPressedIcon = 13012,
    kOptionOffIcon = 13013,
    kSavePresetIcon = 13218,
    kDeletePresetIcon = 13219,
};
constexpr UINT kNameTemplate = 13223;
constexpr int kNameEdit = 13224;
// The most characters taken from the name box; the buffer holds one more for the ending null, and
// longer input is cut by the read.
constexpr int kNameLimit = 499;
// The delete question carries the preset's name, so its length varies; it is cut to this many
// characters before it is shown.
constexpr int kDeleteTextLimit = 756;
// Starting values for sheets written to files, where lengths are whole pixels and not paper units.
constexpr float kFileSpacing = 30.0f, kFileFrame = 1.0f;
constexpr int kEnumeratedNameLimit = 1000;
// Lower bound of a scroll step, so that a short scroll range still moves visibly with each click.
constexpr int kLeastScrollStep = 5;

// Compares lower-cased copies, as registry key names ignore case. It decides both whether two
// presets share a key and whether a key is the reserved "Default".
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    return win32::Utf16Lower(a) == win32::Utf16Lower(b);
}

// The small dialog that asks for a preset's name.
class CPresetNameDlg : public CDialog
{
public:
    CPresetNameDlg(CWnd* parent) : CDialog(kNameTemplate, parent) {}
    std::u16string name;

protected:
    // Any button click ends the dialog with that button's id as the result, so no button needs
    // handling of its own. The text is read whichever button it was; the caller must look for IDOK
    // before using the name.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED)
        {
            // Zero-filled, so the name comes out empty when nothing is read from the edit.
            WCHAR text[kNameLimit + 1] = {};
            ::GetDlgItemTextW(GetSafeHwnd(), kNameEdit, text, kNameLimit + 1);
            name = text;
            EndDialog(LOWORD(wParam));
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};
} // namespace

CContactSheetFormatDetailDlg::~CContactSheetFormatDetailDlg()
{
    for (HICON icon : stateIcons)
        if (icon)
            ::DestroyIcon(icon);
    for (HICON icon : buttonIcons)
        if (icon)
            ::DestroyIcon(icon);
}

void CContactSheetFormatDetailDlg::LoadIcons()
{
    const HINSTANCE module = dialog.GetRequest().resources;
    auto load = [module](UINT id) { return ::LoadIconW(module, MAKEINTRESOURCEW(id)); };
    stateIcons[kStateOn] = load(kOptionOnIcon);
    stateIcons[kStatePressed] = load(kPressedIcon);
    stateIcons[kStateOff] = load(kOptionOffIcon);
    buttonIcons[0] = load(kSavePresetIcon);
    buttonIcons[1] = load(kDeletePresetIcon);
    const int buttons[2] = {kSavePresetButton, kDeletePresetButton};
    for (int i = 0; i < 2; ++i)
        if (buttonIcons[i])
            ::SendMessageW(::GetDlgItem(GetSafeHwnd(), buttons[i]), BM_SETIMAGE, IMAGE_ICON,
                           reinterpret_cast<LPARAM>(buttonIcons[i]));
}

// The one test of whether the sheet goes to files. It picks the unit of the lengths (whole pixels,
// or paper lengths times the unit factor), the registry branch of the presets and the defaults
// used when nothing is stored.
bool CContactSheetFormatDetailDlg::OutputMode() const { return dialog.GetFormat() == kFormatContactSheetFiles; }

// Registry path of the presets for the current output kind. Callers append a preset's name or
// "Default" directly, and cut the last character to get the parent key, so the path has to end in
// one backslash. Sheets for files and for paper have separate branches, so their presets never
// mix.
std::u16string CContactSheetFormatDetailDlg::KindKey() const
{
    return dialog.GetRequest().settingsKey + u"\\" +
           ContactSheetPresetKind(OutputMode() ? kLaunchContactSheetFiles : kLaunchContactSheet);
}

BOOL CContactSheetFormatDetailDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    RECT whole{};
    ::GetWindowRect(GetSafeHwnd(), &whole);
    // The height before any resizing, kept as the full extent of the panel; WM_SIZE and WM_VSCROLL
    // measure the scroll range against it.
    fullHeight = whole.bottom - whole.top;
    scroll = 0;
    HWND self = GetSafeHwnd();
    LoadIcons();
    // Each up-down control is paired with its edit. The values themselves are changed in OnNotify,
    // which finds the edit from the id of the spin control.
    for (const auto& [spin, edit] : {std::pair{kHorizontalSpacingSpin, kHorizontalSpacingEdit},
                                     {kVerticalSpacingSpin, kVerticalSpacingEdit},
                                     {kFrameAcrossSpin, kFrameAcrossEdit},
                                     {kFrameDownSpin, kFrameDownEdit}})
        ::SendMessageW(::GetDlgItem(self, spin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(self, edit)), 0);
    // Must come before FillPresetList, which returns at once while this is false.
    initialized = true;
    FillPresetList();
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string defaultKey = KindKey() + u"Default";
    HKEY probe = nullptr;
    // Opened only to learn whether stored settings exist. Without this test a first run could not
    // be told from a stored one, and the file defaults would have no place to apply.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, defaultKey.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS)
    {
        RegCloseKey(probe);
        // The name in use is put aside and restored after the read, so the working settings keep
        // it whatever the "Default" key holds.
        const CString name = s.strPresetName;
        s.strPresetName = CString();
        const CSettingsKey key(HKEY_CURRENT_USER, defaultKey.c_str());
        ReadContactSheetSettings(key, s, OutputMode());
        s.strPresetName = name;
    }
    else if (OutputMode())
        SetOutputDefaults();
    ShowSettings();
    return TRUE;
}

// Only the values measured in pixels are replaced: spacing 30, frame 1 and no margins. Colours,
// options and the grid stay as they are.
void CContactSheetFormatDetailDlg::SetOutputDefaults()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    s.xThumbSpacing = s.yThumbSpacing = kFileSpacing;
    s.xFrameThickness = s.yFrameThickness = kFileFrame;
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = 0.0f;
}

// Shows a stored length in the unit of the current output. For files 30.7 appears as "30", since
// the conversion to int drops the fraction; for paper 2.0 with a unit factor of 2.54 appears as
// "5.08". OnLengthChanged divides by the same factor on the way back.
void CContactSheetFormatDetailDlg::ShowLength(int id, float value)
{
    const bool files = OutputMode();
    // Setting the text sends EN_CHANGE before the call returns. Without this flag OnLengthChanged
    // would store the rounded text over the exact value, for example 0.33 over 0.333, and rebuild
    // the pages for every field filled.
    filling = true;
    SetDlgItemText(id, files ? win32::Format(u"%d", int(value)).c_str()
                             : win32::Format(u"%.2f", double(value * dialog.GetUnitFactor())).c_str());
    filling = false;
}

// Copies the settings into the controls and never the other way, so it can be called after any
// change to the settings as a whole. It does nothing before the window exists.
void CContactSheetFormatDetailDlg::ShowSettings()
{
    if (!GetSafeHwnd())
        return;
    shown = false;
    HWND self = GetSafeHwnd();
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // The lower end is 1, as a sheet needs at least one column and row, and the upper end is kept
    // at 1 or more so that the range is never reversed.
    auto slider = [&](int id, int edit, int value, int most) {
        HWND bar = ::GetDlgItem(self, id);
        ::SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(1, std::max(most, 1)));
        ::SendMessageW(bar, TBM_SETPOS, TRUE, value);
        SetDlgItemText(edit, win32::Format(u"%d", value).c_str());
    };
    // The range is widened to the value in use. With a maximum of 4 and 6 columns set, the slider
    // runs from 1 to 6; with a range ending at 4 the thumb would stop there while the text said 6.
    slider(kColumnsSlider, kColumnsText, s.iThumbColumns, std::max<int>(s.iMaxColumns, s.iThumbColumns));
    slider(kRowsSlider, kRowsText, s.iThumbRows, std::max<int>(s.iMaxRows, s.iThumbRows));
    ShowLength(kHorizontalSpacingEdit, s.xThumbSpacing);
    ShowLength(kVerticalSpacingEdit, s.yThumbSpacing);
    // The unit labels are replaced for files only; for paper they keep the text they already have.
    if (OutputMode())
    {
        SetDlgItemText(kUnitLabelAcross, LoadPrintText(dialog.GetRequest().resources, kPixelsAcrossText).c_str());
        SetDlgItemText(kUnitLabelDown, LoadPrintText(dialog.GetRequest().resources, kPixelsDownText).c_str());
    }
    ShowLength(kFrameAcrossEdit, s.xFrameThickness);
    ShowLength(kFrameDownEdit, s.yFrameThickness);
    ::CheckDlgButton(self, kFrameCheck, s.fUseFrame ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(self, kShadowCheck, s.fUseDropShadow ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(self, kBevelCheck, s.fUseBevelEdges ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(self, kEdgeCheck, s.fUseColorEdgeFrame ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(self, kMatteCheck, s.fUseColorMatte ? BST_CHECKED : BST_UNCHECKED);
    ::CheckRadioButton(self, kFrameSolidRadio, kFramePictureRadio, s.fUseFrameSolidColor ? kFrameSolidRadio : kFramePictureRadio);
    ::CheckRadioButton(self, kBackgroundSolidRadio, kBackgroundPictureRadio,
                       s.fUseBkgndSolidColor ? kBackgroundSolidRadio : kBackgroundPictureRadio);
    // Comes last, but works from the settings and not from the check boxes, so the two agree only
    // because both are filled from the same values.
    EnableDependents();
    shown = true;
}

// Greys out the controls whose option is off. The frame needs two tests: its colour button works
// only with the frame on and solid, its picture button only with the frame on and not solid. The
// background has no switch of its own, so exactly one of its two buttons is enabled.
void CContactSheetFormatDetailDlg::EnableDependents()
{
    HWND self = GetSafeHwnd();
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    auto enable = [self](int id, bool on) { ::EnableWindow(::GetDlgItem(self, id), on ? TRUE : FALSE); };
    for (int id : {int(kFrameAcrossEdit), int(kFrameDownEdit), int(kFrameAcrossSpin), int(kFrameDownSpin),
                   int(kFrameSolidRadio), int(kFramePictureRadio)})
        enable(id, s.fUseFrame != 0);
    enable(kFrameColorButton, s.fUseFrame && s.fUseFrameSolidColor);
    enable(kFramePictureButton, s.fUseFrame && !s.fUseFrameSolidColor);
    enable(kShadowColorButton, s.fUseDropShadow != 0);
    enable(kEdgeColorButton, s.fUseColorEdgeFrame != 0);
    enable(kMatteColorButton, s.fUseColorMatte != 0);
    enable(kBackgroundColorButton, s.fUseBkgndSolidColor != 0);
    enable(kBackgroundPictureButton, !s.fUseBkgndSolidColor);
}

// Points into the dialog's own settings, so a write through it takes effect directly. Null means
// that the id is not a length edit, which OnLengthChanged uses to leave early.
float* CContactSheetFormatDetailDlg::LengthOf(int id)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    switch (id)
    {
    case kHorizontalSpacingEdit: return &s.xThumbSpacing;
    case kVerticalSpacingEdit: return &s.yThumbSpacing;
    case kFrameAcrossEdit: return &s.xFrameThickness;
    case kFrameDownEdit: return &s.yFrameThickness;
    default: return nullptr;
    }
}

// Runs on each keystroke: a text that reads as a length is stored and the pages are rebuilt,
// anything else is replaced with zero. The replacement sends EN_CHANGE again, and that nested call
// finds a valid text and does the storing.
void CContactSheetFormatDetailDlg::OnLengthChanged(int id)
{
    float* field = LengthOf(id);
    if (filling || !field)
        return;
    const std::u16string text = ItemText(id);
    // The parser works on its own copy, so the character check below still sees the text as typed.
    std::u16string parsed = text;
    const float value = ::ParseDoubleLocale(parsed.data());
    // An empty edit counts as no length, so clearing the box puts a selected zero there and the
    // next digit typed replaces it.
    bool digitsOnly = !text.empty();
    // Digits, a point and the first character of the locale's decimal separator pass; signs,
    // spaces and exponents do not, so "-1" and "1e3" are refused even where the parser would take
    // a number from them.
    for (char16_t c : text)
        if (!(c >= u'0' && c <= u'9') && c != u'.' && !(dialog.GetDecimalSeparator().size() && c == dialog.GetDecimalSeparator()[0]))
            digitsOnly = false;
    if (digitsOnly && value >= 0.0f)
    {
        *field = value / (OutputMode() ? 1.0f : dialog.GetUnitFactor());
        dialog.RebuildPages(FALSE);
        return;
    }
    // Not a length: 0, selected; its own change stores it.
    HWND edit = ::GetDlgItem(GetSafeHwnd(), id);
    // Runs with filling off on purpose: the change message it causes is what stores the 0.
    SetDlgItemText(id, OutputMode() ? u"0" : u"0.00");
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
}


void CContactSheetFormatDetailDlg::OnCheck(int id)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // Every id other than the first four lands on the matte flag, so a new check box needs its own
    // branch here as well as a case in OnCommand.
    int* flag = id == kFrameCheck    ? &s.fUseFrame
                : id == kShadowCheck ? &s.fUseDropShadow
                : id == kBevelCheck  ? &s.fUseBevelEdges
                : id == kEdgeCheck   ? &s.fUseColorEdgeFrame
                                     : &s.fUseColorMatte;
    const int state = ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED ? 1 : 0;
    // Nothing changed, so the costly rebuild of the pages is saved.
    if (state == *flag)
        return;
    *flag = state;
    EnableDependents();
    dialog.RebuildPages(FALSE);
}

// Serves the radio buttons and also OnPicture, which calls it with the solid button's id when no
// picture was chosen. That call comes without a click on the radio, which is why the radio pair is
// set here explicitly.
void CContactSheetFormatDetailDlg::OnStyle(int id)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const bool frame = id == kFrameSolidRadio || id == kFramePictureRadio;
    const bool solid = id == kFrameSolidRadio || id == kBackgroundSolidRadio;
    int& flag = frame ? s.fUseFrameSolidColor : s.fUseBkgndSolidColor;
    // Already in this style: a click on the selected radio button leaves the pages alone.
    if ((flag != 0) == solid)
        return;
    flag = solid ? 1 : 0;
    ::CheckRadioButton(GetSafeHwnd(), frame ? kFrameSolidRadio : kBackgroundSolidRadio,
                       frame ? kFramePictureRadio : kBackgroundPictureRadio, id);
    EnableDependents();
    dialog.RebuildPages(FALSE);
}

// Ties a colour button to its setting and tells whether that colour is in use at present. The
// frame's colour counts only while the frame is on and solid. The result is null for any other
// control, with inEffect false; inEffect itself must not be null.
COLORREF* CContactSheetFormatDetailDlg::ColourOf(int button, bool* inEffect)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    switch (button)
    {
    case kFrameColorButton: *inEffect = s.fUseFrame && s.fUseFrameSolidColor; return &s.clrFrame;
    case kShadowColorButton: *inEffect = s.fUseDropShadow != 0; return &s.clrDropShadow;
    case kEdgeColorButton: *inEffect = s.fUseColorEdgeFrame != 0; return &s.clrEdgeFade;
    case kMatteColorButton: *inEffect = s.fUseColorMatte != 0; return &s.clrColorMatte;
    case kBackgroundColorButton: *inEffect = s.fUseBkgndSolidColor != 0; return &s.clrBKGND;
    default: *inEffect = false; return nullptr;
    }
}

void CContactSheetFormatDetailDlg::OnColour(int button)
{
    bool inEffect = false;
    COLORREF* colour = ColourOf(button, &inEffect);
    if (!colour)
        return;
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = GetSafeHwnd();
    choose.rgbResult = *colour;
    // The colour dialog reads and writes this array, and as it belongs to the panel, custom
    // colours made in one call are there for the next button too.
    choose.lpCustColors = customColours;
    choose.Flags = CC_FULLOPEN | CC_RGBINIT;
    // Cancelling and confirming the same colour both leave the settings and the pages untouched.
    if (!::ChooseColorW(&choose) || choose.rgbResult == *colour)
        return;
    *colour = choose.rgbResult;
    ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), button), nullptr, TRUE);
    dialog.RebuildPages(FALSE);
}

// Paints one owner-drawn button from the live settings: edge, colour field, state mark, then the
// focus rectangle on top. Controls that ColourOf does not know are left undrawn.
void CContactSheetFormatDetailDlg::DrawColourButton(const DRAWITEMSTRUCT* item)
{
    bool inEffect = false;
    COLORREF* colour = ColourOf(int(item->CtlID), &inEffect);
    if (!colour)
        return;
    RECT r = item->rcItem;
    ::DrawEdge(item->hDC, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    ::InflateRect(&r, -1, -1);
    ::InflateRect(&r, -2, -2);
    // An option that is off shows the plain button face instead of its colour, while the stored
    // colour stays for when it is turned on again.
    HBRUSH brush = ::CreateSolidBrush(inEffect ? *colour : ::GetSysColor(COLOR_BTNFACE));
    ::FillRect(item->hDC, &r, brush);
    ::DeleteObject(brush);
    // The mark of the option's state in the corner, darkened while pressed.
    if (HICON mark = stateIcons[inEffect ? kStateOn : kStateOff])
        ::DrawIconEx(item->hDC, r.left, r.top, mark, 0, 0, 0, nullptr, DI_NORMAL);
    if ((item->itemState & ODS_SELECTED) && stateIcons[kStatePressed])
        ::DrawIconEx(item->hDC, r.left, r.top, stateIcons[kStatePressed], 0, 0, 0, nullptr, DI_NORMAL);
    // Every drawing paints the whole button, so the focus rectangle follows
    // the focus itself: drawn while the button has it, gone once it leaves.
    if (item->itemState & ODS_FOCUS)
        ::DrawFocusRect(item->hDC, &r);
}

// Lets the user pick the frame's or the background's picture. A new path is stored and the pages
// rebuilt; the same path changes nothing. Cancelling switches that part to its solid colour but
// leaves the stored path, so the dialog can start from it the next time.
void CContactSheetFormatDetailDlg::OnPicture(int button)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const bool frame = button == kFramePictureButton;
    CString& stored = frame ? s.strFrameImageFN : s.strBkgndImageFN;
    const HINSTANCE texts = dialog.GetRequest().resources;
    const std::u16string old = TextOf(stored);
    // The open dialog with its preview, starting at the picture in use when it is there.
    CImageOpenDialog open;
    open.module = LibraryTexts("Foundation"); // the dialog's own template and texts
    open.owner = GetSafeHwnd();
    open.previewOn = true;
    wcsncpy_s(open.title, CImageOpenDialog::kTitleLength + 1, LoadPrintText(texts, kPictureTitle).c_str(), _TRUNCATE);
    // A stored path whose file has gone is not offered as the starting point.
    const bool readable = !old.empty() && FileExists(old.c_str());
    if (readable)
        open.initialFile = old.c_str();
    const int solid = frame ? kFrameSolidRadio : kBackgroundSolidRadio;
    if (!open.DoModal())
    {
        // Cancelled, or nothing that reads as a picture: back to the solid colour.
        OnStyle(solid);
        // Set apart from a plain cancel, which gets no message.
        if (open.skipped)
            ::MessageBoxW(GetSafeHwnd(), LoadPrintText(texts, kNoPictureText).c_str(),
                          LoadPrintText(texts, kNoPictureCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::u16string path = open.chosen.front();
    if (path == old)
        return;
    stored = CString(path.c_str());
    // The pictures held from before are dropped ahead of the rebuild, so that it does not draw
    // with the old one.
    dialog.ForgetDecorationPictures();
    dialog.RebuildPages(FALSE);
}

// ---- presets ----------------------------------------------------------------------------------

void CContactSheetFormatDetailDlg::FillPresetList()
{
    // Reads the registry into two lists that must stay in step: item i of the combo box is
    // presets[i]. Saving, deleting and choosing all rely on that, so both are emptied and filled
    // together. It ends with nothing selected.
    if (!initialized)
        return;
    HWND list = ::GetDlgItem(GetSafeHwnd(), kPresetCombo);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    presets.clear();
    HKEY kind = nullptr;
    // The last character, the backslash, is cut off to open the key that holds the presets as its
    // subkeys.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KindKey().substr(0, KindKey().size() - 1).c_str(), 0, KEY_READ, &kind) ==
        ERROR_SUCCESS)
    {
        for (DWORD i = 0;; ++i)
        {
            WCHAR name[kEnumeratedNameLimit + 1] = {};
            // Set anew on every pass, because the call replaces the buffer size with the length of
            // the name it found.
            DWORD length = kEnumeratedNameLimit + 1;
            // Any result but success ends the list, including the usual one after the last subkey.
            if (RegEnumKeyExW(kind, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // "Default" holds the working settings and is not a preset the user named, so it is
            // not listed.
            if (SameIgnoringCase(name, u"Default"))
                continue;
            auto record = std::make_unique<ContactSheetSettings>();
            // Set from the key's name before the read, since the key's name is what identifies a
            // preset.
            record->strPresetName = CString(name);
            const CSettingsKey key(HKEY_CURRENT_USER, (KindKey() + name).c_str());
            ReadContactSheetSettings(key, *record, OutputMode());
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            presets.push_back(std::move(record));
        }
        RegCloseKey(kind);
    }
    // The list box sorts nothing: its items stand in the presets' order.
    const BOOL any = presets.empty() ? FALSE : TRUE;
    ::EnableWindow(list, any);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeletePresetButton), any);
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(-1), 0);
}

// Writes the whole branch anew from memory: every listed preset, then the dialog's current
// settings as "Default". Whatever is under the key but not in presets is dropped, so the list must
// have been filled first. Returns 1 when done, 0 if the branch could not be created.
int CContactSheetFormatDetailDlg::SavePresets()
{
    const std::u16string kindKey = KindKey();
    const std::u16string kindPath = kindKey.substr(0, kindKey.size() - 1);
    // Clearing first removes keys and values of presets that are no longer in the list; writing
    // over them alone would leave those behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, kindPath.c_str());
    HKEY made = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kindPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    RegCloseKey(made);
    for (const auto& preset : presets)
    {
        const std::u16string name = TextOf(preset->strPresetName);
        // The key of that name is written below with the current settings, so no list entry may
        // claim it.
        if (SameIgnoringCase(name, u"Default"))
            continue;
        CSettingsKey key(HKEY_CURRENT_USER, (kindKey + name).c_str());
        WriteContactSheetSettings(key, *preset);
    }
    CSettingsKey current(HKEY_CURRENT_USER, (kindKey + u"Default").c_str());
    WriteContactSheetSettings(current, dialog.GetContactSheetSettings());
    return 1;
}

void CContactSheetFormatDetailDlg::SavePreset() { SavePresets(); }

// Replaces the working settings with the stored "Default" and refreshes the controls. The pages
// are not rebuilt here, so that is left to the caller.
void CContactSheetFormatDetailDlg::LoadDefaultPreset()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const CSettingsKey key(HKEY_CURRENT_USER, (KindKey() + u"Default").c_str());
    ReadContactSheetSettings(key, s, OutputMode());
    ShowSettings();
}

// Stores the current settings under a name and selects it in the list. A preset of the same name
// is removed and the new one added at the end, so it moves to the last place. Returns 0 when the
// name is refused or the user declines to replace, with nothing changed in either case.
int CContactSheetFormatDetailDlg::SavePresetNamed(const std::u16string& name)
{
    const HINSTANCE texts = dialog.GetRequest().resources;
    // A name with a backslash would make keys inside keys, which the list never shows.
    if (name.empty() || name.find(u'\\') != std::u16string::npos)
    {
        ::MessageBoxW(GetSafeHwnd(), LoadPrintText(texts, kEmptyNameText).c_str(),
                      LoadPrintText(texts, kEmptyNameCaption).c_str(), MB_OK | MB_ICONWARNING);
        return 0;
    }
    // Key names ignore case: "beach" replaces "Beach", so it asks first.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (SameIgnoringCase(TextOf(presets[i]->strPresetName), name))
        {
            if (::MessageBoxW(GetSafeHwnd(), LoadPrintText(texts, kReplaceText).c_str(),
                              LoadPrintText(texts, kReplaceCaption).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return 0;
            ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kPresetCombo), CB_DELETESTRING, WPARAM(i), 0);
            // Same index as the item just removed from the combo box, which keeps the two lists in
            // step.
            presets.erase(presets.begin() + std::ptrdiff_t(i));
            break;
        }
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // The name is set before the copy is made, so both the working settings and the stored preset
    // carry it.
    s.strPresetName = CString(name.c_str());
    // A separate copy: later edits in the panel change the working settings and leave the preset
    // as saved.
    presets.push_back(std::make_unique<ContactSheetSettings>(s));
    HWND list = ::GetDlgItem(GetSafeHwnd(), kPresetCombo);
    const int at = int(::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(at), 0);
    ::EnableWindow(list, TRUE);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeletePresetButton), TRUE);
    SavePresets();
    return 1;
}

void CContactSheetFormatDetailDlg::DeleteSelectedPreset()
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kPresetCombo);
    const int at = int(::SendMessageW(list, CB_GETCURSEL, 0, 0));
    // Covers an empty selection, which is reported as a negative index, before the index is used
    // on presets.
    if (at < 0 || std::size_t(at) >= presets.size())
        return;
    const HINSTANCE texts = dialog.GetRequest().resources;
    // Copied out now, as the record that owns the name is erased before its registry key is
    // deleted.
    std::u16string name = TextOf(presets[std::size_t(at)]->strPresetName);
    std::u16string question = win32::Format(LoadPrintText(texts, kDeleteText).c_str(), name.c_str());
    if (question.size() > std::size_t(kDeleteTextLimit))
        question.resize(std::size_t(kDeleteTextLimit));
    if (::MessageBoxW(GetSafeHwnd(), question.c_str(), LoadPrintText(texts, kDeleteCaption).c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    presets.erase(presets.begin() + at);
    ::SendMessageW(list, CB_DELETESTRING, WPARAM(at), 0);
    // Selecting an item by message does not send CBN_SELCHANGE, so the first remaining preset is
    // shown as selected without being loaded into the settings.
    if (!presets.empty())
        ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    else
    {
        ::EnableWindow(list, FALSE);
        ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeletePresetButton), FALSE);
    }
    // Only this preset's key goes; the other presets and "Default" are not rewritten.
    RegDeleteTreeW(HKEY_CURRENT_USER, (KindKey() + name).c_str());
}

void CContactSheetFormatDetailDlg::OnPresetChosen()
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kPresetCombo);
    const int at = int(::SendMessageW(list, CB_GETCURSEL, 0, 0));
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeletePresetButton), at >= 0);
    // With a preset selected its settings replace the current ones entirely; with none, the sizes
    // go back to the defaults for files, or stay as they are for paper.
    if (at >= 0 && std::size_t(at) < presets.size())
    {
        dialog.GetContactSheetSettings() = *presets[std::size_t(at)];
        // The new settings may name other frame or background pictures, so the held ones go before
        // anything is drawn again.
        dialog.ForgetDecorationPictures();
        ShowSettings();
        for (int id : {int(kFrameColorButton), int(kShadowColorButton), int(kEdgeColorButton), int(kMatteColorButton),
                       int(kBackgroundColorButton)})
            ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), id), nullptr, TRUE);
        // The preset holds the header, footer, caption and output settings too:
        // the pages of the format show them again.
        dialog.ShowFormat(dialog.GetFormat());
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(at), 0);
        // The only rebuild in this panel that passes TRUE: here the whole settings were replaced,
        // not a single value.
        dialog.RebuildPages(TRUE);
        return;
    }
    if (OutputMode())
        SetOutputDefaults();
    ShowSettings();
    dialog.RebuildPages(FALSE);
}

// ---- messages ---------------------------------------------------------------------------------

BOOL CContactSheetFormatDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For the panel's own controls TRUE is returned whatever the notification code, so focus and
    // other unused notifications stop here; ids not listed go on to the base class.
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kHorizontalSpacingEdit:
    case kVerticalSpacingEdit:
    case kFrameAcrossEdit:
    case kFrameDownEdit:
        // Both typing and texts set by the program arrive here, the latter from the spin handling
        // and the zero put in for bad input.
        if (code == EN_CHANGE)
            OnLengthChanged(id);
        return TRUE;
    case kFrameCheck:
    case kShadowCheck:
    case kBevelCheck:
    case kEdgeCheck:
    case kMatteCheck:
        if (code == BN_CLICKED)
            OnCheck(id);
        return TRUE;
    case kFrameSolidRadio:
    case kFramePictureRadio:
    case kBackgroundSolidRadio:
    case kBackgroundPictureRadio:
        if (code == BN_CLICKED)
            OnStyle(id);
        return TRUE;
    case kFrameColorButton:
    case kShadowColorButton:
    case kEdgeColorButton:
    case kMatteColorButton:
    case kBackgroundColorButton:
        if (code == BN_CLICKED)
            OnColour(id);
        return TRUE;
    case kFramePictureButton:
    case kBackgroundPictureButton:
        if (code == BN_CLICKED)
            OnPicture(id);
        return TRUE;
    case kPresetCombo:
        if (code == CBN_SELCHANGE)
            OnPresetChosen();
        return TRUE;
    case kSavePresetButton:
        if (code == BN_CLICKED)
        {
            std::u16string name;
            // Stays in force unless the dialog or the callback answers IDOK, so an unanswered
            // question saves nothing.
            int answer = IDCANCEL;
            // When this callback is set it supplies both the name and the answer, and no dialog
            // opens.
            if (askPresetName)
                answer = askPresetName(name);
            else
            {
                CPresetNameDlg ask(this);
                answer = int(ask.DoModal());
                name = ask.name;
            }
            if (answer == IDOK)
                SavePresetNamed(name);
        }
        return TRUE;
    case kDeletePresetButton:
        if (code == BN_CLICKED)
            DeleteSelectedPreset();
        return TRUE;
    default: break;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

// Handles the arrows of the four spin controls by rewriting the edit's text. Storing the value and
// rebuilding the pages follow from the EN_CHANGE that this sets off, so filling must be off here.
BOOL CContactSheetFormatDetailDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS)
    {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        int edit = 0;
        switch (int(header->idFrom))
        {
        case kHorizontalSpacingSpin: edit = kHorizontalSpacingEdit; break;
        case kVerticalSpacingSpin: edit = kVerticalSpacingEdit; break;
        case kFrameAcrossSpin: edit = kFrameAcrossEdit; break;
        case kFrameDownSpin: edit = kFrameDownEdit; break;
        default: break;
        }
        if (edit)
        {
            std::u16string text = ItemText(edit);
            const float now = ::ParseDoubleLocale(text.data());
            // One pixel per unit for files, a tenth of the shown unit for paper.
            const float step = OutputMode() ? float(change->iDelta) : float(change->iDelta) / 10.0f;
            // The step is subtracted, so a negative iDelta raises the value: with -1, "30" becomes
            // 31 for files and 1.00 becomes 1.10 for paper. Going down stops at 0, as in 0.05 less
            // 0.10.
            const float value = std::max(now - step, 0.0f);
            SetDlgItemText(edit, OutputMode() ? win32::Format(u"%d", int(value)).c_str()
                                              : win32::Format(u"%.2f", double(value)).c_str());
            *result = 0;
            return TRUE;
        }
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}

LRESULT CContactSheetFormatDetailDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DRAWITEM: DrawColourButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_HSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lParam);
        // Told apart by control id, since every slider of the panel sends the same message.
        const int id = ::GetDlgCtrlID(bar);
        if (id == kColumnsSlider || id == kRowsSlider)
        {
            ContactSheetSettings& s = dialog.GetContactSheetSettings();
            int16_t& field = id == kColumnsSlider ? s.iThumbColumns : s.iThumbRows;
            const int position = int(::SendMessageW(bar, TBM_GETPOS, 0, 0));
            // Dragging sends many messages for one position; only a real change is stored and
            // drawn.
            if (position != field)
            {
                field = int16_t(position);
                // The range is fitted to the new position: with a maximum of 4 and the slider at
                // 6, moving to 5 leaves a range of 1 to 5, and at 4 or below it ends at 4.
                const int most = id == kColumnsSlider ? s.iMaxColumns : s.iMaxRows;
                ::SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(1, std::max(most, position)));
                SetDlgItemText(id == kColumnsSlider ? kColumnsText : kRowsText, win32::Format(u"%d", position).c_str());
                dialog.RebuildPages(FALSE);
            }
            return 0;
        }
        break;
    }
    case WM_SIZE:
        // Back to the top; the bar's range is the whole panel, its page what shows.
        if (scroll)
            ::ScrollWindowEx(GetSafeHwnd(), 0, scroll, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
        // The children were moved back down by the old offset just above, so offset, positions and
        // scroll bar all start from 0 again.
        scroll = 0;
        visibleHeight = HIWORD(lParam);
        {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMin = 0;
            info.nMax = fullHeight;
            info.nPage = UINT(visibleHeight);
            info.nPos = 0;
            ::SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
        }
        break;
    case WM_VSCROLL: {
        if (lParam)
            break; // a control's, not the panel's bar
        // How far the panel can move: a full height of 600 with 400 showing gives 200, so a line
        // step is 10 and a page step 20. With a range of 60 a twentieth would be 3, and the least
        // step of 5 applies. A panel that fits entirely has range 0 and does not move.
        const int range = std::max(fullHeight - visibleHeight, 0);
        int position = scroll;
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: position -= std::max(kLeastScrollStep, range / 20); break;
        case SB_LINEDOWN: position += std::max(kLeastScrollStep, range / 20); break;
        case SB_PAGEUP: position -= std::max(kLeastScrollStep, range / 10); break;
        case SB_PAGEDOWN: position += std::max(kLeastScrollStep, range / 10); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = int(short(HIWORD(wParam))); break;
        default: return 0;
        }
        // Steps may overshoot either end; the clamp keeps the top at 0 and stops the bottom at the
        // window's lower edge.
        position = std::clamp(position, 0, range);
        // The contents move opposite to the bar: going from 0 to 40 shifts the children by -40,
        // which is upwards.
        if (position != scroll)
        {
            ::ScrollWindowEx(GetSafeHwnd(), 0, scroll - position, nullptr, nullptr, nullptr, nullptr,
                             SW_SCROLLCHILDREN | SW_INVALIDATE);
            scroll = position;
            ::SetScrollPos(GetSafeHwnd(), SB_VERT, scroll, TRUE);
        }
        return 0;
    }
    default: break;
    }
    return CPrintSettingsPage::WindowProc(message, wParam, lParam);
}
