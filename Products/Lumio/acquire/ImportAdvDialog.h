// CImportAdvDialog (template 21667): the advanced options of one import,
// written into its import state as the user clicks: which date becomes the
// pictures' catalog date (radio group 21663/21665/21666: date taken, file
// date, the fixed date of picker 21669), and where the RAW or JPEG file of a
// RAW+JPEG pair goes (radio group 21671/21672/21673 with the pair subfolder
// of edit 21664 and its companion 21696). OK checks the subfolder name
// (blanks trimmed; empty or with \ / " * < > ? | : ' refused with text
// 21662); Cancel puts back what the state had. User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <string>

class CImportInfo;

class CImportAdvDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 21667;
    enum : int
    {
        kIdDateTaken = 21663,  // date source 0
        kIdDateOfFile = 21665, // 1
        kIdDateFixed = 21666,  // 2
        kIdPicker = 21669,
        kIdTogether = 21671, // mode 0
        kIdMoveJpeg = 21672, // 1
        kIdMoveRaw = 21673,  // 2
        kIdPairSubfolder = 21664,
        kIdPairSubfolderLabel = 21696,
    };
    static constexpr UINT IDS_ADV_DEFAULT_SUBFOLDER = 21661; // shown while the edit is off and empty
    static constexpr UINT IDS_ADV_BAD_SUBFOLDER = 21662;

    CImportAdvDialog(CImportInfo* import, CWnd* parent);

    // The characters a pair subfolder name cannot hold.
    static bool IsValidSubfolderName(const std::u16string& name);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDateSource(int source);
    void OnRawJpegMode(int mode);
    bool EditEnabled() const;

    CImportInfo* import;
    int dateSource;
    int rawJpegMode;
    std::u16string pairSubfolder;
    // What the state had when the dialog was made (for Cancel).
    int savedDateSource;
    int savedRawJpegMode;
    std::u16string savedPairSubfolder;
};
