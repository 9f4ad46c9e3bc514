// The read-only information pages of the properties pane:
//   - CPropsNoSel (template 155), the no-selection tab's page: the folders
//     (3377) and files (3378) of the frame's file list, while nothing is
//     selected.
//   - CPropsImageDlg (template 143), on the file tab for one picture: its
//     dimensions (745), depth (746, 1058 with a palette, 1059 for 1 bit with
//     a palette), size in memory (bits x height x width / 8 x pages),
//     pages (747), colour profile (its description, else 17082, else 860),
//     resolution (69 or 84) and print size (55) from the resolution tags
//     57 and 58, else the decoder's resolution record, else 860.
//   - CPropsMediaAudioDlg (template 152) and CPropsMediaVideoDlg (153), on
//     the file tab for one audio or video file: the display texts of the
//     media tags 158 to 166.
// Their texts are dialog texts of their templates; nothing is editable.
//
// User-interface thread only.
#pragma once

#include "Common/ui/DlgLayout.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/properties/PropertyDialog.h"

class CPropsNoSel : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 155;
    static constexpr int kFolderCount = 3377;
    static constexpr int kFileCount = 3378;

    explicit CPropsNoSel(CPropertyBar2* pane) : CPropertyDialog(kTemplate, pane) {}
    void UpdateFromSelection() override;
    bool IsApplicable(const CDirRefTable& selection) override { return selection.GetCount() == 0; }
};

class CPropsImageDlg : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 143;
    // Controls.
    static constexpr int kDimensions = 3332;
    static constexpr int kDepth = 3333;
    static constexpr int kMemorySize = 3334;
    static constexpr int kPages = 3335;
    static constexpr int kProfile = 3660;
    static constexpr int kResolution = 3661;
    static constexpr int kPrintSize = 3662;
    // Texts.
    static constexpr UINT kTextDimensions = 745;   // width, height, megapixels
    static constexpr UINT kTextDepth = 746;        // bits
    static constexpr UINT kTextPaletteDepth = 1058; // bits
    static constexpr UINT kTextOneBitPalette = 1059;
    static constexpr UINT kTextPages = 747;        // count
    static constexpr UINT kTextResolution = 69;    // dpi
    static constexpr UINT kTextTwoResolutions = 84; // x dpi, y dpi
    static constexpr UINT kTextPrintSize = 55;     // inches wide, high
    static constexpr UINT kTextUnknown = 860;
    static constexpr UINT kTextHasProfile = 17082;
    // The resolution tags.
    static constexpr int kTagXResolution = 57;
    static constexpr int kTagYResolution = 58;

    explicit CPropsImageDlg(CPropertyBar2* pane) : CPropertyDialog(kTemplate, pane) {}
    void UpdateFromSelection() override;
    bool IsApplicable(const CDirRefTable& selection) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDlgPaneLayout layout;
};

// The audio-file and video-file pages: one media tag per control.
class CPropsMediaDlg : public CPropertyDialog
{
public:
    struct Row
    {
        int control;
        int tag;
    };
    void UpdateFromSelection() override;

protected:
    CPropsMediaDlg(UINT templateId, CPropertyBar2* pane, const Row* rows, int rowCount, int frameId)
        : CPropertyDialog(templateId, pane), rows(rows), rowCount(rowCount), frameId(frameId)
    {
    }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const Row* rows;
    int rowCount;
    int frameId;
    CDlgPaneLayout layout;
};

class CPropsMediaAudioDlg : public CPropsMediaDlg
{
public:
    static constexpr UINT kTemplate = 152;
    explicit CPropsMediaAudioDlg(CPropertyBar2* pane);
    // One entry, an audio file.
    bool IsApplicable(const CDirRefTable& selection) override;
};

class CPropsMediaVideoDlg : public CPropsMediaDlg
{
public:
    static constexpr UINT kTemplate = 153;
    explicit CPropsMediaVideoDlg(CPropertyBar2* pane);
    // One entry, a video file (time-based media that is not audio).
    bool IsApplicable(const CDirRefTable& selection) override;
};
