// The question before a contact-sheet file replaces one already there:
// Yes, Yes to All, No or Cancel.
//
//     COverwriteWarning question(&dialog);
//     switch (question.Ask(u"sheet.jpg is there already. Replace it?")) ...
//
// Threads: the user-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <string>

class COverwriteWarning : public CDialog
{
public:
    static constexpr UINT kTemplate = 13009;
    static constexpr int kYesToAll = 13018; // the answer, and its button's id
    static constexpr int kTextId = 13206;

    explicit COverwriteWarning(CWnd* owner) : CDialog(kTemplate, owner) {}
    // IDYES, IDNO, IDCANCEL or kYesToAll.
    int Ask(const std::u16string& text);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string question;
};
