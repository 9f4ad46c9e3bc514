// The layer's font dialog behind ChooseFontW: a dialog of the window system
// (so that the callers' code and tests meet it as any other dialog) with
// the face, style and size lists, and, with CF_EFFECTS, the strikeout and
// underline boxes and the colour list of the sixteen standard colours
// (the caller's own colour added as "Custom" when it is none of them).
#include "FontDialog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/DialogItem.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace win
{
namespace
{
struct NamedColour
{
    const char16_t* name;
    COLORREF colour;
};
// The order matters: Fill adds these to the colour list by position and ChosenColour reads the
// selection back as an index here, so the list must stay unsorted.
constexpr std::array<NamedColour, 16> kColours{{
    {u"Black", RGB(0, 0, 0)},        {u"Maroon", RGB(128, 0, 0)},   {u"Green", RGB(0, 128, 0)},
    {u"Olive", RGB(128, 128, 0)},    {u"Navy", RGB(0, 0, 128)},     {u"Purple", RGB(128, 0, 128)},
    {u"Teal", RGB(0, 128, 128)},     {u"Grey", RGB(128, 128, 128)}, {u"Silver", RGB(192, 192, 192)},
    {u"Red", RGB(255, 0, 0)},        {u"Lime", RGB(0, 255, 0)},     {u"Yellow", RGB(255, 255, 0)},
    {u"Blue", RGB(0, 0, 255)},       {u"Fuchsia", RGB(255, 0, 255)}, {u"Aqua", RGB(0, 255, 255)},
    {u"White", RGB(255, 255, 255)},
}};
// The index carries the style: 1 stands for italic and 2 for bold, so 3 is both. Fill and
// Described rely on this order.
constexpr std::array<const char16_t*, 4> kStyles{u"Regular", u"Italic", u"Bold", u"Bold Italic"};
constexpr std::array<int, 16> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Pixels a point at 96 pixels an inch.
constexpr int kPixelsPerInch = 96, kPointsPerInch = 72;
// A typed size beyond this is not read further.
constexpr int kMostPoints = 1638;
// The id of labels nothing asks for.
constexpr UINT kNoId = 0xFFFF;

// One run's working data, held on RunFontDialog's stack and reached by the dialog procedure
// through DWLP_USER. It owns `sample`; `request` and `answer` belong to the caller. `custom` means
// something only while `hasCustom` is set.
struct FontDialogState
{
    const CommonDialogRequest* request = nullptr;
    CommonDialogAnswer* answer = nullptr;
    COLORREF custom = 0;
    bool hasCustom = false;
    HFONT sample = nullptr;
};

std::u16string ItemText(HWND dialog, int id) { return win::WindowText(GetDlgItem(dialog, id)); }

// Widening char by char is enough, as the digits and sign are plain ASCII.
std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Turns a height in pixels into points, rounded to the nearest; the sign is dropped. A height of
// -16 gives (16 * 72 + 48) / 96 = 12, and a height of 0, which asks for a default size, shows as
// 10.
int Points(const LOGFONTW& font)
{
    return font.lfHeight == 0 ? 10 : (std::abs(int(font.lfHeight)) * kPointsPerInch + kPixelsPerInch / 2) / kPixelsPerInch;
}

// The font the controls describe, from the request's own.
LOGFONTW Described(HWND dialog, const FontDialogState& s)
{
    // Starting from the request's font keeps the fields that no control shows, such as the
    // character set.
    LOGFONTW font = s.request->font;
    // Cut to 31 characters, so that with the array zeroed first the name always ends in a null.
    const std::u16string face = ItemText(dialog, kFontFaceList).substr(0, LF_FACESIZE - 1);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), WCHAR(0));
    std::copy(face.begin(), face.end(), font.lfFaceName);
    const int style = int(SendDlgItemMessageW(dialog, kFontStyleList, CB_GETCURSEL, 0, 0));
    // With nothing selected the index is -1, which falls through to normal weight and no italic.
    font.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style == 1 || style == 3 ? 1 : 0;
    int points = 0;
    for (char16_t c : ItemText(dialog, kFontSizeList))
    {
        // Reading stops at the first character that is not a digit, so "12.5" counts as 12. The
        // limit is tested before a digit is added, so the value can reach 16389 at most and the
        // sums below cannot overflow.
        if (c < u'0' || c > u'9' || points > kMostPoints)
            break;
        points = points * 10 + int(c - u'0');
    }
    // An empty or unreadable size leaves the request's height alone. The negative sign asks for a
    // character height: 12 points give (12 * 96 + 36) / 72 = 16, stored as -16, which Points turns
    // back into 12.
    if (points > 0)
        font.lfHeight = -((points * kPixelsPerInch + kPointsPerInch / 2) / kPointsPerInch);
    if (s.request->flags & CF_EFFECTS)
    {
        font.lfStrikeOut = IsDlgButtonChecked(dialog, kFontStrikeOut) == BST_CHECKED ? 1 : 0;
        font.lfUnderline = IsDlgButtonChecked(dialog, kFontUnderline) == BST_CHECKED ? 1 : 0;
    }
    return font;
}

COLORREF ChosenColour(HWND dialog, const FontDialogState& s)
{
    // The "Custom" entry sits at index 16, just past the table, and so falls through to the stored
    // colour, as does -1 for no selection.
    const int index = int(SendDlgItemMessageW(dialog, kFontColourList, CB_GETCURSEL, 0, 0));
    if (index >= 0 && index < int(kColours.size()))
        return kColours[std::size_t(index)].colour;
    return s.hasCustom ? s.custom : s.request->color;
}

// Rebuilds the sample's font from the controls as they stand. The new font goes to the control
// before the old one is deleted, so the control is not left holding a dead handle.
void ShowSample(HWND dialog, FontDialogState& s)
{
    const LOGFONTW font = Described(dialog, s);
    HFONT made = CreateFontIndirectW(&font);
    SendDlgItemMessageW(dialog, kFontSample, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    if (s.sample)
        DeleteObject(s.sample);
    s.sample = made;
    InvalidateRect(GetDlgItem(dialog, kFontSample), nullptr, TRUE);
}

// Loads the lists, sets them to the request's font and colour, and draws the first sample. The
// sample comes last because Described reads its font back from these controls.
void Fill(HWND dialog, FontDialogState& s)
{
    const CommonDialogRequest& r = *s.request;
    const HWND faces = GetDlgItem(dialog, kFontFaceList);
    for (const QString& family : QFontDatabase::families())
        SendMessageW(faces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reinterpret_cast<const WCHAR*>(family.utf16())));
    // A face that matches no entry is put in the edit field as text, so that Described still
    // returns it if the user leaves it alone.
    if (SendMessageW(faces, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(r.font.lfFaceName)) == CB_ERR)
        SetWindowTextW(faces, r.font.lfFaceName);
    for (const char16_t* style : kStyles)
        SendDlgItemMessageW(dialog, kFontStyleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
    // Builds the index into kStyles: weight 700 with italic gives 2 + 1 = 3, "Bold Italic". A
    // weight below 700 counts as regular.
    const int style = (r.font.lfWeight >= FW_BOLD ? 2 : 0) + (r.font.lfItalic ? 1 : 0);
    SendDlgItemMessageW(dialog, kFontStyleList, CB_SETCURSEL, WPARAM(style), 0);
    for (int size : kSizes)
    {
        const std::u16string text = Number(size);
        SendDlgItemMessageW(dialog, kFontSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetDlgItemTextW(dialog, kFontSizeList, Number(Points(r.font)).c_str());
    const bool effects = (r.flags & CF_EFFECTS) != 0;
    // The template creates these controls visible, so without CF_EFFECTS they have to be hidden
    // here.
    for (int id : {kFontEffects, kFontStrikeOut, kFontUnderline, kFontColourLabel, kFontColourList})
        ShowWindow(GetDlgItem(dialog, id), effects ? SW_SHOW : SW_HIDE);
    if (effects)
    {
        CheckDlgButton(dialog, kFontStrikeOut, r.font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kFontUnderline, r.font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        const HWND colours = GetDlgItem(dialog, kFontColourList);
        int chosen = -1;
        for (std::size_t i = 0; i < kColours.size(); ++i)
        {
            SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kColours[i].name));
            // The top byte is masked off because the table's RGB values have it zero; a flag left
            // there would defeat the match.
            if (kColours[i].colour == (r.color & 0x00FFFFFF))
                chosen = int(i);
        }
        // No standard colour matched, so the request's own is added after the sixteen and
        // selected, and OK without a new choice returns it.
        if (chosen < 0)
        {
            s.custom = r.color & 0x00FFFFFF;
            s.hasCustom = true;
            chosen = int(SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Custom")));
        }
        SendMessageW(colours, CB_SETCURSEL, WPARAM(chosen), 0);
    }
    ShowSample(dialog, s);
}

// Fills the controls at the start, redraws the sample as they change, and writes the answer on OK
// only; Cancel leaves it untouched.
INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<FontDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message)
    {
    case WM_INITDIALOG:
        // Stored before Fill runs, so that a notification raised while the lists are filled finds
        // the state.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<FontDialogState*>(lParam);
        Fill(dialog, *s);
        return TRUE;
    case WM_COMMAND:
        // Commands can arrive while the controls are being created, before WM_INITDIALOG has
        // stored the state.
        if (!s)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDOK:
            s->answer->font = Described(dialog, *s);
            // Without CF_EFFECTS the colour list is hidden and empty, so the request's colour is
            // passed back.
            s->answer->color = (s->request->flags & CF_EFFECTS) ? ChosenColour(dialog, *s) : s->request->color;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kFontFaceList:
        case kFontStyleList:
        case kFontSizeList:
            if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_EDITCHANGE)
                ShowSample(dialog, *s);
            return TRUE;
        case kFontStrikeOut:
        case kFontUnderline: ShowSample(dialog, *s); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        // The last sample font is still owned here; the earlier ones were deleted by ShowSample as
        // they were replaced.
        if (s && s->sample)
        {
            DeleteObject(s->sample);
            s->sample = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Builds the dialog in memory, measured in dialog units, which scale with the font named here.
DialogTemplate FontTemplate(const std::u16string& title)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 264;
    t.cy = 120;
    t.caption = title.empty() ? u"Font" : title;
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    const DWORD visible = WS_VISIBLE | WS_CHILD;
    // The order is the tab order, and a label's access key moves to the control after it, so a
    // label must stay directly before its list. A list's height includes its dropped part.
    t.items = {
        {u"Static", kNoId, u"&Font:", visible | SS_LEFT, 0, 7, 7, 120, 9},
        {u"ComboBox", kFontFaceList, u"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 7, 17, 120, 120},
        {u"Static", kNoId, u"Font st&yle:", visible | SS_LEFT, 0, 133, 7, 70, 9},
        {u"ComboBox", kFontStyleList, u"", visible | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 133, 17, 70, 60},
        {u"Static", kNoId, u"&Size:", visible | SS_LEFT, 0, 209, 7, 48, 9},
        {u"ComboBox", kFontSizeList, u"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, 209, 17, 48, 90},
        {u"Button", kFontEffects, u"Effects", visible | BS_GROUPBOX, 0, 7, 38, 120, 52},
        {u"Button", kFontStrikeOut, u"Stri&keout", visible | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 13, 50, 100, 10},
        {u"Button", kFontUnderline, u"&Underline", visible | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 13, 62, 100, 10},
        {u"Static", kFontColourLabel, u"&Colour:", visible | SS_LEFT, 0, 13, 76, 30, 9},
        {u"ComboBox", kFontColourList, u"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 45, 74, 76, 120},
        {u"Static", kFontSample, u"AaBbYyZz", visible | SS_CENTER | SS_CENTERIMAGE | WS_BORDER, 0, 133, 42, 124, 48},
        {u"Button", IDOK, u"OK", visible | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 153, 100, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", visible | WS_TABSTOP | BS_PUSHBUTTON, 0, 207, 100, 50, 14},
    };
    return t;
}
} // namespace

bool RunFontDialog(const CommonDialogRequest& request, CommonDialogAnswer& answer)
{
    FontDialogState state;
    state.request = &request;
    state.answer = &answer;
    const DialogTemplate t = FontTemplate(request.title);
    // The call is modal, so `state` and `t` outlive the dialog. Cancel and a failure to create the
    // dialog both give something other than IDOK, hence false.
    return DialogBoxIndirectParamW(nullptr, &t, request.owner, FontDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}
} // namespace win
