// The captions dialog.
#include "Products/Lumio/viewer/TextOverlaysDialog.h"

#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/ColorDialog.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Input.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <algorithm>

namespace text_overlays_dialog
{
// One line's controls.
struct LineControls
{
    // Show, Take and UpdateEnabling run one loop body over both lines through these ids. The
    // others have no value to show or take and are only enabled and disabled with their line.
    UINT on, place, background, backColour, text;
    UINT others[4];
};
constexpr LineControls kHeader{CTextOverlaysDlg::kHeaderOn,        CTextOverlaysDlg::kHeaderPlace,
                               CTextOverlaysDlg::kHeaderBackground, CTextOverlaysDlg::kHeaderBackColour,
                               CTextOverlaysDlg::kHeaderText,
                               {CTextOverlaysDlg::kHeaderLabel, CTextOverlaysDlg::kHeaderPlaceLabel,
                                CTextOverlaysDlg::kHeaderInsert, CTextOverlaysDlg::kHeaderFont}};
constexpr LineControls kFooter{CTextOverlaysDlg::kFooterOn,        CTextOverlaysDlg::kFooterPlace,
                               CTextOverlaysDlg::kFooterBackground, CTextOverlaysDlg::kFooterBackColour,
                               CTextOverlaysDlg::kFooterText,
                               {CTextOverlaysDlg::kFooterLabel, CTextOverlaysDlg::kFooterPlaceLabel,
                                CTextOverlaysDlg::kFooterInsert, CTextOverlaysDlg::kFooterFont}};
// Take cuts a longer text at this length; its buffer has one more place for the closing zero.
constexpr int kMostTextChars = 1024;
} // namespace text_overlays_dialog

// The kind has to be set before the dialog opens, as it picks both the settings loaded here and
// the title. Loading comes before Show and UpdateEnabling because both read the settings.
BOOL CTextOverlaysDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    settings.Load(kProductKeyPath, kind);
    // The order of kTextPlaces matters: Show and Take use an item's index in the list directly as
    // the line's horizontalPosition.
    for (UINT list : {UINT(kHeaderPlace), UINT(kFooterPlace)})
    {
        HWND box = ::GetDlgItem(m_hWnd, int(list));
        for (UINT text : kTextPlaces)
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadAppString(text).GetString()));
    }
    Show();
    SetWindowTextW(m_hWnd, LoadAppString(kind == CaptionSettings::kViewer ? kTextViewerTitle : kTextSlideShowTitle)
                               .GetString());
    UpdateEnabling();
    return TRUE;
}

void CTextOverlaysDlg::Show()
{
    using namespace text_overlays_dialog;
    for (const auto& [c, line] : {std::pair{kHeader, &settings.header}, std::pair{kFooter, &settings.footer}})
    {
        CheckDlgButton(int(c.on), line->enabled ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(int(c.background), line->showBackground ? BST_CHECKED : BST_UNCHECKED);
        ::SetDlgItemTextW(m_hWnd, int(c.text), line->text.c_str());
        // A stored position outside the range would leave the box without a choice, so it goes to
        // the nearer end.
        SendMessageW(::GetDlgItem(m_hWnd, int(c.place)), CB_SETCURSEL,
                     WPARAM(std::clamp(line->horizontalPosition, CaptionLine::kLeft, CaptionLine::kRight)), 0);
    }
}

// Copies the controls' state into the settings in memory. The colours and the font aren't read
// here, since their dialogs write them to the settings directly.
void CTextOverlaysDlg::Take()
{
    using namespace text_overlays_dialog;
    for (const auto& [c, line] : {std::pair{kHeader, &settings.header}, std::pair{kFooter, &settings.footer}})
    {
        line->enabled = IsDlgButtonChecked(int(c.on)) == BST_CHECKED ? 1 : 0;
        line->showBackground = IsDlgButtonChecked(int(c.background)) == BST_CHECKED ? 1 : 0;
        WCHAR text[kMostTextChars + 1] = {};
        ::GetDlgItemTextW(m_hWnd, int(c.text), text, kMostTextChars + 1);
        line->text = text;
        const LRESULT place = SendMessageW(::GetDlgItem(m_hWnd, int(c.place)), CB_GETCURSEL, 0, 0);
        // With nothing chosen the box answers CB_ERR, which is -1, and the line keeps the position
        // it had.
        if (place >= CaptionLine::kLeft && place <= CaptionLine::kRight)
            line->horizontalPosition = int(place);
    }
}

// Goes by the settings and not by the check boxes, so after a click Take has to run first.
void CTextOverlaysDlg::UpdateEnabling()
{
    using namespace text_overlays_dialog;
    for (const auto& [c, line] : {std::pair{kHeader, &settings.header}, std::pair{kFooter, &settings.footer}})
    {
        const BOOL on = line->enabled ? TRUE : FALSE;
        // The line's own check box is left out, or a line once switched off could not be switched
        // on again.
        for (UINT id : {c.others[0], c.others[1], c.others[2], c.others[3], c.place, c.background, c.text})
            ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), on);
        // The box's colour only matters while the line shows a box.
        ::EnableWindow(::GetDlgItem(m_hWnd, int(c.backColour)), on && line->showBackground ? TRUE : FALSE);
    }
}

void CTextOverlaysDlg::ChooseBackColour(CaptionLine& line)
{
    CColorDialog colours(line.backColour, CC_FULLOPEN, this);
    if (colours.DoModal() == IDOK)
        line.backColour = colours.GetColor();
}

void CTextOverlaysDlg::ChooseFont(CaptionLine& line)
{
    // The font dialog works on a copy, so cancelling it leaves the line's font and colour as they
    // were.
    LOGFONTW font = line.font;
    CHOOSEFONTW choice{sizeof choice};
    choice.hwndOwner = m_hWnd;
    choice.lpLogFont = &font;
    // CF_INITTOLOGFONTSTRUCT opens the dialog on the present font, and CF_EFFECTS offers the
    // colour that goes in and out through rgbColors.
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    choice.rgbColors = line.colour;
    if (!ChooseFontW(&choice))
        return;
    // The face name always ends within its field.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    line.font = font;
    line.colour = choice.rgbColors;
}

// Puts the placeholders of the picked fields at the caret, or in place of the selected text. Only
// the edit control changes; the settings get the new text at the next Take.
void CTextOverlaysDlg::InsertFields(UINT edit)
{
    CMultiplePropertyPickerDialog picker(dataManager, this);
    if (picker.DoModal() != IDOK || picker.tags.empty() || !dataManager)
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, dataManager->GetMetadataHandler(), picker.groups, picker.tags);
    const HWND field = ::GetDlgItem(m_hWnd, int(edit));
    SendMessageW(field, EM_REPLACESEL, /*canUndo=*/TRUE,
                 reinterpret_cast<LPARAM>(placeholders.GetText() ? placeholders.GetText() : u""));
    ::SetFocus(field);
}

// Only clicks are handled here. Notifications with another code, such as an edit's EN_CHANGE, and
// the remaining buttons, OK among them, go on to the base class.
BOOL CTextOverlaysDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kHeaderOn:
        case kHeaderBackground:
        case kFooterOn:
        case kFooterBackground:
            Take();
            UpdateEnabling();
            return TRUE;
        case kHeaderBackColour: ChooseBackColour(settings.header); return TRUE;
        case kFooterBackColour: ChooseBackColour(settings.footer); return TRUE;
        case kHeaderFont: ChooseFont(settings.header); return TRUE;
        case kFooterFont: ChooseFont(settings.footer); return TRUE;
        case kHeaderInsert: InsertFields(kHeaderText); return TRUE;
        case kFooterInsert: InsertFields(kFooterText); return TRUE;
        default: break;
        }
    return CDialog::OnCommand(wParam, lParam);
}

// Takes the controls once more, because edits to the text or the position since the last check box
// click are not yet in the settings. This is where the dialog stores them; until then changes live
// in memory only.
void CTextOverlaysDlg::OnOK()
{
    Take();
    CDialog::OnOK();
    settings.Save(kProductKeyPath, kind);
}
