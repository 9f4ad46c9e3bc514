// The captions dialog (template 110): the header and the footer the viewer
// (kind 0) or the slide show (kind 1) draws over the picture, each shown or
// not, its template text with "<Group:Field>" placeholders (the fields
// dialog puts those of the fields picked in place of the text selected),
// its place (left, centre, right), its font and text colour (the font
// dialog), and a box of a colour behind it or none. The settings of
// the kind are read from the product key when the dialog opens and written
// back by OK only.
//
//     CTextOverlaysDlg dialog(CaptionSettings::kViewer, parent, dataManager);
//     if (dialog.DoModal() == IDOK)
//         ... the captions were saved: read them again
//
// User-interface thread; one run on the stack.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/viewer/CaptionSettings.h"

class CDataManager;

class CTextOverlaysDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 110,
        kHeaderOn = 3044,
        kHeaderPlace = 3045,      // a drop-down list: left, centre, right
        kHeaderBackground = 3046, // a box behind the text
        kHeaderBackColour = 3047, // its colour (the colour dialog)
        kHeaderText = 3048,
        kHeaderInsert = 3049,     // the fields dialog
        kHeaderFont = 3050,       // the font dialog
        kHeaderLabel = 3058,
        kHeaderPlaceLabel = 3059,
        kFooterOn = 3051,
        kFooterPlace = 3052,
        kFooterBackground = 3053,
        kFooterBackColour = 3054,
        kFooterText = 3055,
        kFooterInsert = 3056,
        kFooterFont = 3057,
        kFooterLabel = 3060,
        kFooterPlaceLabel = 3061,
    };
    // The places in the lists' order: "Left", "Centre", "Right".
    static constexpr UINT kTextPlaces[] = {718, 720, 719};
    // The title for the viewer's captions and for the slide show's.
    static constexpr UINT kTextViewerTitle = 960, kTextSlideShowTitle = 961;

    // `kind`: CaptionSettings::kViewer or CaptionSettings::kSlideShow; the
    // data manager's metadata fields are offered to insert (none without).
    CTextOverlaysDlg(int kind, CWnd* parent, CDataManager* dataManager = nullptr)
        : CDialog(IDD, parent), kind(kind), dataManager(dataManager)
    {
    }
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // What the dialog edits (read when it opens; saved by OK).
    CaptionSettings settings;

private:
    // The controls into the settings, and back.
    void Take();
    void Show();
    // Each line's controls follow its check boxes.
    void UpdateEnabling();
    void ChooseBackColour(CaptionLine& line);
    void ChooseFont(CaptionLine& line);
    // The picked fields' placeholders in place of the edit's selection.
    void InsertFields(UINT edit);
    int kind;
    CDataManager* dataManager = nullptr;
};
