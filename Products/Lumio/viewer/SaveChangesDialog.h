// CSaveChangesDlg (template 21488): what to do with the changes of the
// picture on show before the viewer moves on: save over the file (21489),
// save through the save dialog (21510), forget them (21488) or stay
// (IDCANCEL). It opens folded; its link (21492) unfolds the two lines that
// say what each answer does (21561, 21562), once.
//
//     CSaveChangesDlg dialog(parent, /*textChoice=*/TRUE, /*editMode=*/false);
//     switch (dialog.DoModal()) { case CSaveChangesDlg::kSave: ... }
//
// User-interface thread; one run on the stack.
#pragma once

#include "Common/ui/HyperlinkBtn.h"
#include "Platform/mfc/Dialog.h"

class CSaveChangesDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 21488,
        kSave = 21489,      // over the file
        kSaveAs = 21510,    // through the save dialog
        kDoNotSave = 21488, // the changes forgotten
        kLink = 21492,
        kMessage = 21560,
        kMoreFirst = 21561,
        kMoreSecond = 21562,
    };
    // The message: 22004 in edit mode, else 21489 with the text choice, 21490 without.
    static constexpr UINT kTextEditMode = 22004, kTextChanged = 21489, kTextChangedOther = 21490;

    CSaveChangesDlg(CWnd* parent, BOOL textChoice, bool editMode);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool IsUnfolded() const { return unfolded; }
    // The link clicked: the two lines shown below the message, the buttons
    // below them, the dialog taller by the second line's height.
    void Unfold();

private:
    // Moves the four buttons by `dy` and the dialog's bottom with them.
    void MoveButtons(int dy);

    CHyperlinkBtn link;
    BOOL textChoice;
    bool editMode;
    bool unfolded = false;
    int foldHeight = 0; // the second line's height
};
