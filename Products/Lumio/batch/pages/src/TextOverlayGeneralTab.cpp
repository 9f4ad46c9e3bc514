// The text overlay page's text tab.
#include "Products/Lumio/batch/pages/TextOverlayPage.h"

#include "OverlayPageSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/ColorPicker.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include "Platform/mfc/WinApp.h"

#include <algorithm>

namespace
{
using T = CBatchTextOverlayText;
using namespace overlaypages;
constexpr UINT kSizeCaption = 26908, kAutomaticText = 27064;
// The spins are opened to this range on both sides before a value is set. A spin cuts a position
// to its range, so limits left over from an earlier layout would alter the new number.
constexpr int kOpenRange = 32767;
// The order of these texts fixes the stored kinds. OnInitDialog gives entries 1 to 4 the numbers 2
// to 5 here and 6 to 9 in the vertical list, so moving a text changes what its choice means.
constexpr UINT kHorizontalKindTexts[5] = {kAutomaticText, 10951, 10952, 10955, 10956};
constexpr UINT kVerticalKindTexts[5] = {kAutomaticText, 10953, 10954, 10957, 10958};
// Edges are numbered left, right, top, bottom here, in the two lists below and in every array of
// four in this file.
constexpr UINT kKindLists[4] = {CDialogBatchProcessTextOverlayGeneral::kLeftKind,
                                CDialogBatchProcessTextOverlayGeneral::kRightKind,
                                CDialogBatchProcessTextOverlayGeneral::kTopKind,
                                CDialogBatchProcessTextOverlayGeneral::kBottomKind};
constexpr UINT kOffsetEdits[4] = {CDialogBatchProcessTextOverlayGeneral::kLeftEdit,
                                  CDialogBatchProcessTextOverlayGeneral::kRightEdit,
                                  CDialogBatchProcessTextOverlayGeneral::kTopEdit,
                                  CDialogBatchProcessTextOverlayGeneral::kBottomEdit};
constexpr UINT kOffsetSpins[4] = {CDialogBatchProcessTextOverlayGeneral::kLeftSpin,
                                  CDialogBatchProcessTextOverlayGeneral::kRightSpin,
                                  CDialogBatchProcessTextOverlayGeneral::kTopSpin,
                                  CDialogBatchProcessTextOverlayGeneral::kBottomSpin};

// The icon is loaded without sharing, so whoever receives the handle must destroy it.
HICON LoadSmallIcon(UINT id)
{
    return static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
}

// Left and right are measured along the picture's width, top and bottom along its height.
bool IsHorizontalEdge(int edge)
{
    return edge < 2;
}
} // namespace

// The edit finishes its own handling of the focus loss first. Only then are the offsets brought
// into range, because doing so while the user types would change half-entered numbers.
LRESULT CDialogBatchProcessTextOverlayGeneral::CMyEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT answer = CEdit::WindowProc(message, wParam, lParam);
    if (message == WM_KILLFOCUS && tab)
        tab->ClampOffsets();
    return answer;
}

CDialogBatchProcessTextOverlayGeneral::CDialogBatchProcessTextOverlayGeneral() : CTabFilterPageEx(kTemplate, kTitle)
{
    // The colour picker classes must be registered before the dialog is created, since a template
    // naming an unknown class fails.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

CDialogBatchProcessTextOverlayGeneral::~CDialogBatchProcessTextOverlayGeneral()
{
    // The alignment buttons share these two icons, so they are destroyed once here and never by
    // SetButtonIcon.
    if (alignOn)
        ::DestroyIcon(alignOn);
    if (alignOff)
        ::DestroyIcon(alignOff);
}

BOOL CDialogBatchProcessTextOverlayGeneral::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

CComboBox& CDialogBatchProcessTextOverlayGeneral::GetKindList(int edge)
{
    // An edge number outside 0 to 3 is moved to the nearest one, so 7 gives the bottom list.
    return kinds[static_cast<size_t>(std::clamp(edge, 0, 3))];
}

void CDialogBatchProcessTextOverlayGeneral::SetButtonIcon(UINT control, UINT icon)
{
    // The two alignment icons are taken from the members and must be loaded before this is called
    // for them. Other icons are loaded anew on each call. If no icon can be had, the button keeps
    // its present one.
    if (CWnd* button = GetDlgItem(static_cast<int>(control)))
        if (HICON h = icon == kAlignOnIcon ? alignOn : icon == kAlignOffIcon ? alignOff : LoadSmallIcon(icon))
        {
            // The button hands back the icon it held. That one was loaded for this button alone
            // unless it is one of the shared pair, and it would leak if it were not destroyed.
            HICON old = reinterpret_cast<HICON>(button->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h)));
            if (old && old != alignOn && old != alignOff)
                ::DestroyIcon(old);
        }
}

BOOL CDialogBatchProcessTextOverlayGeneral::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // Filling the controls raises change messages. While ready is 0 the handlers do not lay out
    // the text box from half-filled fields.
    ready = 0;
    alignOn = LoadSmallIcon(kAlignOnIcon);
    alignOff = LoadSmallIcon(kAlignOffIcon);
    text.SubclassDlgItem(kText, this);
    text.SetWindowText(Text(kDefaultText).GetString());
    struct
    {
        CFancySlider& slider;
        UINT id;
        int minimum, maximum;
        UINT caption;
    } sliders[] = {{size, kSize, 1, 256, kSizeCaption},
                   {opacity, kOpacity, 1, 100, kOpacityCaption},
                   {borderOpacity, kBorderOpacity, 1, 100, kOpacityCaption},
                   {fillOpacity, kFillOpacity, 1, 100, kOpacityCaption}};
    for (auto& s : sliders)
    {
        s.slider.SubclassDlgItem(static_cast<int>(s.id), this);
        s.slider.SetWindowText(Text(s.caption).GetString());
        InitFancySlider(s.slider, s.minimum, s.maximum, 100, kSliderStyle);
    }
    for (int edge = 0; edge < 4; ++edge)
    {
        // The edit needs its way back to the tab before it is attached, because its messages
        // arrive from then on.
        offsetEdits[edge].tab = this;
        offsetEdits[edge].SubclassDlgItem(static_cast<int>(kOffsetEdits[edge]), this);
        CComboBox& list = kinds[static_cast<size_t>(edge)];
        list.SubclassDlgItem(static_cast<int>(kKindLists[edge]), this);
        const UINT* texts = IsHorizontalEdge(edge) ? kHorizontalKindTexts : kVerticalKindTexts;
        for (int i = 0; i < 5; ++i)
        {
            // Left and right lists get the kinds 2 to 5, top and bottom lists 6 to 9. The fourth
            // entry, with i at 3, is 4 in the first case and 8 in the second.
            const int data = i == 0 ? kLocationAutomatic : (IsHorizontalEdge(edge) ? 1 : 5) + i;
            list.SetItemData(list.AddString(Text(texts[i]).GetString()), static_cast<DWORD_PTR>(data));
        }
        list.SetCurSel(0);
        if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
            spin->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(-kOpenRange), kOpenRange);
    }
    SetButtonIcon(kBold, kBoldIcon);
    SetButtonIcon(kItalic, kItalicIcon);
    SetButtonIcon(kUnderline, kUnderlineIcon);
    SetButtonIcon(kSpecialCharacters, kMenuIcon);
    SetButtonIcon(kSizeKind, kMenuIcon);
    font.SubclassDlgItem(kFont, this);
    font.FillFontList();
    font.SetFlat(FALSE);
    SelectAlignment(storedAlignment);
    SetRotationIcon();
    ShowOffsetFields();
    // The layout reads all the controls above, so it comes after they are filled.
    LayoutTextBox();
    ScheduleToolUpdate();
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kColour), kColorPickerSetColor, 0, static_cast<LPARAM>(textColour));
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kBorderColour), kColorPickerSetColor, 0, static_cast<LPARAM>(borderColour));
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kFillColour), kColorPickerSetColor, 0, static_cast<LPARAM>(fillColour));
    ready = 1;
    return TRUE;
}

void CDialogBatchProcessTextOverlayGeneral::ScheduleToolUpdate()
{
    if (owner)
        owner->ScheduleToolUpdate();
}

int CDialogBatchProcessTextOverlayGeneral::GetAlignment() const
{
    for (const AlignmentButton& b : kAlignments)
        if (IsDlgButtonChecked(static_cast<int>(b.control)) == BST_CHECKED)
            return b.alignment;
    // When no button is down, the loaded alignment is returned, so a value that no button stands
    // for survives loading and storing.
    return storedAlignment;
}

int CDialogBatchProcessTextOverlayGeneral::GetAlignmentFlags() const
{
    for (const AlignmentButton& b : kAlignments)
        if (IsDlgButtonChecked(static_cast<int>(b.control)) == BST_CHECKED)
            return b.flags;
    return kNoAlignmentFlags;
}

// All buttons are set again on each call, which releases the one pressed before. An alignment
// without a button releases them all, and GetAlignment then falls back on storedAlignment.
void CDialogBatchProcessTextOverlayGeneral::SelectAlignment(int alignment)
{
    for (const AlignmentButton& b : kAlignments)
    {
        const bool on = b.alignment == alignment;
        CheckDlgButton(static_cast<int>(b.control), on ? BST_CHECKED : BST_UNCHECKED);
        SetButtonIcon(b.control, on ? kAlignOnIcon : kAlignOffIcon);
    }
    ScheduleToolUpdate();
}

void CDialogBatchProcessTextOverlayGeneral::SetRotationIcon()
{
    // Only an angle of exactly 0 gets the level icon. Others go by their sign, so a loaded 45
    // shows the same icon as 90.
    SetButtonIcon(kRotation, angle == 0.0 ? kRotation0Icon : angle > 0 ? kRotationPlusIcon : kRotationMinusIcon);
}

int CDialogBatchProcessTextOverlayGeneral::EdgeSpinValue(int edge) const
{
    // The edit's text: a value beyond the spin's range stays until the field is left.
    BOOL ok = FALSE;
    // Text that is no number, such as an empty field or a lone minus sign while typing, falls back
    // on the spin's position.
    const int typed = static_cast<int>(GetDlgItemInt(static_cast<int>(kOffsetEdits[edge]), &ok, TRUE));
    if (ok)
        return typed;
    CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge]));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

// The spin limits the value to its present range, so callers that bring in a new number open the
// range first. With ready at 0, a change this causes in the edit does not start a layout.
void CDialogBatchProcessTextOverlayGeneral::SetEdgeSpinValue(int edge, int value)
{
    const int wasReady = ready;
    ready = 0;
    if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
        spin->SendMessage(UDM_SETPOS32, 0, value);
    ready = wasReady;
}

void CDialogBatchProcessTextOverlayGeneral::GetOffsetRange(int edge, int& lower, int& upper) const
{
    // Without the spin both limits stay 0, so callers never read unset numbers.
    lower = upper = 0;
    if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
        spin->SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

void CDialogBatchProcessTextOverlayGeneral::GetEdges(int kindsOut[4], int values[4]) const
{
    for (int edge = 0; edge < 4; ++edge)
    {
        const int data = GetSelectedComboItemData(const_cast<CComboBox&>(kinds[static_cast<size_t>(edge)]));
        // A list with nothing chosen counts as automatic.
        kindsOut[edge] = data > 0 ? data : kLocationAutomatic;
        values[edge] = EdgeSpinValue(edge);
    }
}

// Sets kinds and numbers without laying out the text box, which is left to the caller. The number
// of an automatic edge is not used, so its field keeps the old one.
void CDialogBatchProcessTextOverlayGeneral::SetEdges(const int kindsIn[4], const int values[4])
{
    for (int edge = 0; edge < 4; ++edge)
    {
        SelectComboItemByData(kinds[static_cast<size_t>(edge)], kindsIn[edge]);
        if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
            spin->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(-kOpenRange), kOpenRange);
        if (kindsIn[edge] != kLocationAutomatic)
            SetEdgeSpinValue(edge, values[edge]);
    }
    ShowOffsetFields();
}

// An automatic edge has no number to enter, so its edit and spin are hidden. This must be called
// after any change of a kind.
void CDialogBatchProcessTextOverlayGeneral::ShowOffsetFields()
{
    for (int edge = 0; edge < 4; ++edge)
    {
        const bool shown = GetSelectedComboItemData(kinds[static_cast<size_t>(edge)]) != kLocationAutomatic;
        for (UINT id : {kOffsetEdits[edge], kOffsetSpins[edge]})
            if (CWnd* w = GetDlgItem(static_cast<int>(id)))
                w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
}

// The central step after a change of text, font, size or edge. The owner works out the box from
// the controls in preview coordinates, then each spin gets new limits so that an edge cannot be
// stepped past the opposite one.
void CDialogBatchProcessTextOverlayGeneral::LayoutTextBox()
{
    if (!owner || !GetSafeHwnd())
        return;
    // Until there is a preview with a real size, no box can be placed and the limits stay as they
    // are.
    const SIZE preview = owner->PreviewSize();
    if (preview.cx <= 0 || preview.cy <= 0)
        return;
    const SIZE input = owner->InputSize();
    TextOverlayDrawParams record;
    owner->LayOutFromControls(record, /*scaled=*/true);
    const RECT& box = record.boxRect;
    owner->SetTextBox(box.left, box.top, box.right, box.bottom);
    owner->ScheduleToolUpdate();
    // Each edge may run up to the other one, reckoned in its own kind.
    int kindsNow[4], values[4];
    GetEdges(kindsNow, values);
    const int extents[4] = {static_cast<int>(input.cx), static_cast<int>(input.cx), static_cast<int>(input.cy),
                            static_cast<int>(input.cy)};
    // An automatic edge counts as lying at the picture's border: in a picture 800 wide, left is 0
    // and right is 800.
    const int defaults[4] = {0, extents[1], 0, extents[3]};
    int at[4];
    // The edges may each use a different kind, so all are first turned into pixels from the left
    // or top, where they can be compared.
    for (int edge = 0; edge < 4; ++edge)
        at[edge] = kindsNow[edge] == kLocationAutomatic
                       ? defaults[edge]
                       : ConvertLocation(values[edge], kindsNow[edge],
                                         IsHorizontalEdge(edge) ? kLocationPixelsFromLeft : kLocationPixelsFromTop,
                                         extents[edge]);
    // Left and top run from 0 to the opposite edge, right and bottom from the opposite edge to the
    // border. With a width of 800, left at 100 and right at 600, left may take 0 to 600 and right
    // 100 to 800.
    const int lows[4] = {0, at[0], 0, at[2]};
    const int highs[4] = {at[1], extents[1], at[3], extents[3]};
    for (int edge = 0; edge < 4; ++edge)
    {
        if (kindsNow[edge] == kLocationAutomatic)
            continue;
        const int from = IsHorizontalEdge(edge) ? kLocationPixelsFromLeft : kLocationPixelsFromTop;
        int a = ConvertLocation(lows[edge], from, kindsNow[edge], extents[edge]);
        int b = ConvertLocation(highs[edge], from, kindsNow[edge], extents[edge]);
        // A kind that counts from the far side reverses the order: 0 to 600 of 800 becomes 800 to
        // 200. The swap restores a lower and an upper limit.
        if (a > b)
            std::swap(a, b);
        const int value = values[edge];
        if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
            spin->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(a), b);
        // The range leaves the typed value as it was until the field is left.
        const int wasReady = ready;
        // Writing to the edit raises EN_CHANGE, whose handler calls this method. Without ready at
        // 0 it would call itself again and again.
        ready = 0;
        SetDlgItemInt(static_cast<int>(kOffsetEdits[edge]), static_cast<UINT>(value), TRUE);
        ready = wasReady;
    }
}

// Called when any offset field loses the focus, and goes through all four, since a change at one
// edge also moves the limits of the opposite one. With limits of 0 to 600, a typed 900 becomes
// 600.
void CDialogBatchProcessTextOverlayGeneral::ClampOffsets()
{
    for (int edge = 0; edge < 4; ++edge)
    {
        BOOL ok = FALSE;
        const int value = static_cast<int>(GetDlgItemInt(static_cast<int>(kOffsetEdits[edge]), &ok, TRUE));
        int lower = 0, upper = 0;
        GetOffsetRange(edge, lower, upper);
        // std::clamp requires the lower limit to be no greater than the upper one.
        if (lower > upper)
            std::swap(lower, upper);
        if (value < lower || value > upper)
        {
            const int wasReady = ready;
            ready = 0;
            SetDlgItemInt(static_cast<int>(kOffsetEdits[edge]), static_cast<UINT>(std::clamp(value, lower, upper)), TRUE);
            ready = wasReady;
        }
    }
}

// Keeps the edge where it is on the picture and restates its position in the new kind, so that
// changing the unit does not move the box.
void CDialogBatchProcessTextOverlayGeneral::OnKindChanged(int edge)
{
    const int kind = GetSelectedComboItemData(kinds[static_cast<size_t>(edge)]);
    if (owner && kind != kLocationAutomatic)
    {
        const SIZE preview = owner->PreviewSize();
        const SIZE input = owner->InputSize();
        if (preview.cx > 0 && preview.cy > 0)
        {
            const RECT& box = owner->GetTextBox();
            // The order follows the edge numbers, not the left, top, right, bottom of a RECT.
            const LONG at[4] = {box.left, box.right, box.top, box.bottom};
            // The box is in preview coordinates and the offsets refer to the input picture. With a
            // preview 400 wide and an input 1600 wide, an edge at 50 becomes 200.
            const int pixels = IsHorizontalEdge(edge) ? MulDiv(at[edge], input.cx, preview.cx)
                                                : MulDiv(at[edge], input.cy, preview.cy);
            const int value = ConvertLocation(pixels, IsHorizontalEdge(edge) ? kLocationPixelsFromLeft : kLocationPixelsFromTop,
                                              kind, IsHorizontalEdge(edge) ? input.cx : input.cy);
            // The limits still belong to the old kind and could cut the converted value.
            // LayoutTextBox below sets the right ones.
            if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
                spin->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(-kOpenRange), kOpenRange);
            SetEdgeSpinValue(edge, value);
        }
    }
    ShowOffsetFields();
    LayoutTextBox();
}

// Returns the chosen command, or 0 if the menu is missing or is closed without a choice. A checked
// value of 0 marks no entry.
UINT CDialogBatchProcessTextOverlayGeneral::ShowMenu(UINT menuId, UINT button, UINT checked)
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
    HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
    UINT command = 0;
    if (popup)
    {
        if (checked)
            ::CheckMenuItem(popup, checked, MF_BYCOMMAND | MF_CHECKED);
        // When this function is set it makes the choice and no menu appears on the screen.
        if (chooseMenuCommand)
            command = chooseMenuCommand(menuId);
        else
        {
            RECT r{};
            ::GetWindowRect(::GetDlgItem(GetSafeHwnd(), static_cast<int>(button)), &r);
            // The choice comes back as the return value and no WM_COMMAND is sent, so OnCommand
            // needs no cases for these menus.
            command = static_cast<UINT>(
                ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, r.left, r.bottom, 0, GetSafeHwnd(), nullptr));
        }
        lastMenuChecked = checked;
    }
    // Destroying the menu also destroys the popup inside it.
    if (menu)
        ::DestroyMenu(menu);
    return command;
}

void CDialogBatchProcessTextOverlayGeneral::OnSizeKindMenu()
{
    const UINT command = ShowMenu(kSizeKindMenu, kSizeKind, sizeKind == CBatchFont::kRelative ? kRelativeCommand : kPixelsCommand);
    // Zero stands for a menu closed without a choice, and the test below leaves everything as it
    // was.
    const int wanted = command == kRelativeCommand ? CBatchFont::kRelative
                       : command == kPixelsCommand ? CBatchFont::kPixels
                                                   : 0;
    if (!wanted || wanted == sizeKind || !owner)
        return;
    const int now = size.GetPos();
    // The number is converted along with the unit, so that the text keeps about the same size on
    // the picture. The new kind must be in place before the layout below.
    size.SetPos(wanted == CBatchFont::kRelative ? owner->PixelsToRelative(now) : owner->RelativeToPixels(now));
    sizeKind = wanted;
    LayoutTextBox();
    ScheduleToolUpdate();
}

void CDialogBatchProcessTextOverlayGeneral::OnRotationMenu()
{
    // Exact comparison works because this menu stores exactly these values. Any other angle, such
    // as a loaded 45, leaves all entries unmarked and stays as it is unless one is chosen.
    const UINT checked = angle == 0.0 ? kRotation0Command
                         : angle == -90.0 ? kRotationMinus90Command
                         : angle == 90.0  ? kRotationPlus90Command
                                          : 0;
    const UINT command = ShowMenu(kRotationMenu, kRotation, checked);
    if (command == kRotation0Command)
        angle = 0.0;
    else if (command == kRotationMinus90Command)
        angle = -90.0;
    else if (command == kRotationPlus90Command)
        angle = 90.0;
    else
        return;
    SetRotationIcon();
    LayoutTextBox();
}

void CDialogBatchProcessTextOverlayGeneral::OnSpecialCharacters()
{
    const UINT command = ShowMenu(kCharacterMenu, kSpecialCharacters, 0);
    const WCHAR* character = command == kRegisteredCommand   ? u"\u00AE"
                             : command == kCopyrightCommand  ? u"\u00A9"
                             : command == kTrademarkCommand ? u"\u2122"
                                                            : nullptr;
    if (!character)
        return;
    // The character replaces the selection or goes in at the caret. The focus then returns from
    // the button to the text, so typing can go on.
    text.ReplaceSel(character, /*bCanUndo=*/FALSE);
    text.SetFocus();
    ScheduleToolUpdate();
}

void CDialogBatchProcessTextOverlayGeneral::OnMetadata()
{
    // The chosen entry, its data manager and its metadata handler may each be absent, and then the
    // button does nothing.
    DirEntryRefCountPtr entry = batchHost ? batchHost->GetChosenEntry() : DirEntryRefCountPtr();
    if (entry.IsNull())
        return;
    CDataManager* data = entry->GetDataManager();
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    if (!handler)
        return;
    std::vector<int> groups, tags;
    bool chosen = false;
    // When this function is set it supplies the groups and tags in place of the dialog.
    if (pickProperties)
        chosen = pickProperties(groups, tags);
    else
    {
        CMultiplePropertyPickerDialog picker(data, this);
        if (picker.DoModal() == IDOK)
        {
            groups = picker.groups;
            tags = picker.tags;
            chosen = true;
        }
    }
    // Confirming without a single tag is treated like cancelling.
    if (!chosen || tags.empty())
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, handler, groups, tags);
    if (!placeholders.GetText())
        return;
    text.ReplaceSel(placeholders.GetText(), /*bCanUndo=*/TRUE);
    text.SetFocus();
}

// Messages of the tab's own controls are answered here even when their code needs no action. Only
// unknown ids go on to the base class.
BOOL CDialogBatchProcessTextOverlayGeneral::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    for (const AlignmentButton& b : kAlignments)
        if (id == b.control && code == BN_CLICKED)
        {
            SelectAlignment(b.alignment);
            return TRUE;
        }
    for (int edge = 0; edge < 4; ++edge)
    {
        if (id == kKindLists[edge] && code == CBN_SELCHANGE)
        {
            OnKindChanged(edge);
            return TRUE;
        }
        if (id == kOffsetEdits[edge] && code == EN_CHANGE)
        {
            // Changes made by code while ready is 0, or while the tab is hidden, do not start a
            // layout.
            if (ready && IsWindowVisible())
                LayoutTextBox();
            return TRUE;
        }
    }
    switch (id)
    {
    case kText:
        if (code == EN_CHANGE && ready && IsWindowVisible())
            LayoutTextBox();
        return TRUE;
    case kSpecialCharacters:
        if (code == BN_CLICKED)
            OnSpecialCharacters();
        return TRUE;
    case kMetadata:
        if (code == BN_CLICKED)
            OnMetadata();
        return TRUE;
    case kFont:
        if (code == CBN_SELCHANGE)
        {
            LayoutTextBox();
            ScheduleToolUpdate();
        }
        return TRUE;
    // No redraw is asked for here, because LayoutTextBox does that itself once it has placed the
    // box.
    case kBold:
    case kItalic:
    case kUnderline:
        if (code == BN_CLICKED)
            LayoutTextBox();
        return TRUE;
    case kSizeKind:
        if (code == BN_CLICKED)
            OnSizeKindMenu();
        return TRUE;
    case kRotation:
        if (code == BN_CLICKED)
            OnRotationMenu();
        return TRUE;
    // Switching the border or the fill only redraws the preview and leaves the text box as laid
    // out.
    case kBorder:
    case kFill:
        if (code == BN_CLICKED)
            ScheduleToolUpdate();
        return TRUE;
    case kReset:
        if (code == BN_CLICKED)
        {
            // The new operation carries the default settings. LoadSettings copies them into the
            // controls and members, so it may be a local object.
            CBatchTextOverlay fresh;
            LoadSettings(&fresh, FALSE);
            ScheduleToolUpdate();
        }
        return TRUE;
    default: break;
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

LRESULT CDialogBatchProcessTextOverlayGeneral::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // All sliders of the tab lead to a full layout, whichever one moved. Positions set while
        // the tab is being filled are ignored.
        if (ready)
            LayoutTextBox();
        return 0;
    }
    if (message == kColorPickerChanged)
    {
        // The three pickers send the same message and it is not examined for its sender, so all
        // three colours are read again.
        textColour = static_cast<COLORREF>(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kColour), kColorPickerGetColor, 0, 0));
        borderColour = static_cast<COLORREF>(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kBorderColour), kColorPickerGetColor, 0, 0));
        fillColour = static_cast<COLORREF>(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kFillColour), kColorPickerGetColor, 0, 0));
        ScheduleToolUpdate();
        return 0;
    }
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

void CDialogBatchProcessTextOverlayGeneral::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    const CBatchTextOverlayText& record = overlay->m_text;
    const CBatchFont& f = record.GetFont();
    const int wasReady = ready;
    // Setting the text and offsets raises change messages, which would lay out the box from a
    // mixture of old and new values. One layout follows at the end.
    ready = 0;
    text.SetWindowText(record.GetText().GetString());
    const CString face = f.GetFaceName();
    // Remembered for StoreSettings, in case the font list has no such face to select.
    loadedFace = face;
    font.SelectFont(face.GetString());
    CheckDlgButton(kBold, f.GetBold() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kItalic, f.GetItalic() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kUnderline, f.GetUnderline() ? BST_CHECKED : BST_UNCHECKED);
    size.SetPos(f.GetSize());
    opacity.SetPos(f.GetOpacity());
    // Any stored size type other than pixels is treated as relative, so sizeKind holds only these
    // two values.
    sizeKind = f.GetSizeType() == CBatchFont::kPixels ? CBatchFont::kPixels : CBatchFont::kRelative;
    angle = record.GetAngle();
    textColour = f.GetColor();
    borderColour = record.GetBorderColor();
    fillColour = record.GetFillColor();
    // The character set is kept so that StoreSettings can write it back. The margins and border
    // thickness below are carried along in the same way.
    charSet = f.GetCharSet();
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kColour), kColorPickerSetColor, 0, static_cast<LPARAM>(textColour));
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kBorderColour), kColorPickerSetColor, 0, static_cast<LPARAM>(borderColour));
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kFillColour), kColorPickerSetColor, 0, static_cast<LPARAM>(fillColour));
    // Stored before the buttons are set, because GetAlignment needs it if none of them matches.
    storedAlignment = f.GetAlignment();
    SelectAlignment(storedAlignment);
    const int kindsIn[4] = {record.GetLeftOffset(), record.GetRightOffset(), record.GetTopOffset(), record.GetBottomOffset()};
    const int values[4] = {record.GetLeftValue(), record.GetRightValue(), record.GetTopValue(), record.GetBottomValue()};
    for (int edge = 0; edge < 4; ++edge)
    {
        // The range is opened first, or the limits of the previous settings could cut the loaded
        // value.
        if (CWnd* spin = GetDlgItem(static_cast<int>(kOffsetSpins[edge])))
            spin->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(-kOpenRange), kOpenRange);
        SetEdgeSpinValue(edge, values[edge]);
        SelectComboItemByData(kinds[static_cast<size_t>(edge)], kindsIn[edge]);
    }
    CheckDlgButton(kBorder, record.GetBorderEnabled() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFill, record.GetFillEnabled() ? BST_CHECKED : BST_UNCHECKED);
    borderOpacity.SetPos(record.GetBorderOpacity());
    fillOpacity.SetPos(record.GetFillOpacity());
    margins = RECT{record.GetMarginLeft(), record.GetMarginTop(), record.GetMarginRight(), record.GetMarginBottom()};
    borderThickness = record.GetBorderThickness();
    ShowOffsetFields();
    SetRotationIcon();
    // Reads the controls and members filled above, so it has to come last. It also narrows the
    // spins opened in the loop.
    LayoutTextBox();
    // Restored only after the layout. A load leaves the tab ready even if it was not so before.
    ready = wasReady ? wasReady : 1;
}

void CDialogBatchProcessTextOverlayGeneral::StoreSettings(CBatchPlusOperation* settings)
{
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    CBatchTextOverlayText& record = overlay->m_text;
    CBatchFont& f = record.GetFont();
    CString typed;
    text.GetWindowText(typed);
    record.SetText(typed);
    // A face this machine does not have selects nothing in the list: it is kept, not cleared.
    f.SetFaceName(font.GetCurSel() >= 0 ? font.GetSelectedText() : loadedFace);
    // The font takes its colour as separate channels, while the border and fill below take the
    // whole COLORREF.
    f.SetRed(GetRValue(textColour));
    f.SetGreen(GetGValue(textColour));
    f.SetBlue(GetBValue(textColour));
    f.SetSize(size.GetPos());
    f.SetSizeType(sizeKind);
    f.SetOpacity(opacity.GetPos());
    record.SetAngle(angle);
    f.SetBold(IsDlgButtonChecked(kBold) == BST_CHECKED ? 1 : 0);
    f.SetItalic(IsDlgButtonChecked(kItalic) == BST_CHECKED ? 1 : 0);
    f.SetUnderline(IsDlgButtonChecked(kUnderline) == BST_CHECKED ? 1 : 0);
    f.SetCharSet(charSet);
    // The pressed button decides, or the loaded alignment if none is pressed.
    f.SetAlignment(GetAlignment());
    int kindsNow[4], values[4];
    // Values come from the edits' text, so a number beyond the spin's limits is stored as typed if
    // its field has not been left yet. Automatic edges store the number in their hidden field as
    // well.
    GetEdges(kindsNow, values);
    record.SetLeftOffset(kindsNow[0]);
    record.SetRightOffset(kindsNow[1]);
    record.SetTopOffset(kindsNow[2]);
    record.SetBottomOffset(kindsNow[3]);
    record.SetLeftValue(values[0]);
    record.SetRightValue(values[1]);
    record.SetTopValue(values[2]);
    record.SetBottomValue(values[3]);
    record.SetBorderEnabled(IsDlgButtonChecked(kBorder) == BST_CHECKED ? 1 : 0);
    record.SetBorderColor(borderColour);
    record.SetBorderOpacity(borderOpacity.GetPos());
    record.SetBorderThickness(borderThickness);
    record.SetFillEnabled(IsDlgButtonChecked(kFill) == BST_CHECKED ? 1 : 0);
    record.SetFillColor(fillColour);
    record.SetFillOpacity(fillOpacity.GetPos());
    record.SetMarginLeft(margins.left);
    record.SetMarginTop(margins.top);
    record.SetMarginRight(margins.right);
    record.SetMarginBottom(margins.bottom);
}
