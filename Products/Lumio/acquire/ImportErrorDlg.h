// CImportErrorDlg (template 21594): the error messages collected during an
// import, one per line of list box 11155, whose horizontal extent is the
// widest line plus the font's average character width, so long messages
// scroll sideways. Shown by the progress window when an import ends with
// errors. User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <string>
#include <vector>

class CImportErrorDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 21594;
    static constexpr int kList = 11155;

    explicit CImportErrorDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void SetErrors(const std::vector<std::u16string>& texts) { errors = texts; }
    const std::vector<std::u16string>& GetErrors() const { return errors; }

protected:
    BOOL OnInitDialog() override;

private:
    std::vector<std::u16string> errors;
};
