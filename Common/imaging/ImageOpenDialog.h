// The dialog for opening pictures: the desktop's open-file dialog with a
// part of our own beside it (template 3222 of the module) that previews the
// chosen file in an ImageView and shows its format, size and colours, a
// check box that turns the preview on and off, and an optional check box of
// the caller's whose state comes back in `options`.
//
//     CImageOpenDialog dialog;
//     dialog.module = language;
//     dialog.owner = mainWindow;
//     dialog.multiple = true;
//     if (dialog.DoModal())
//         for (int i = 0; i < dialog.chosenCount; ++i) Open(dialog.chosen[i]);
//
// The chosen files come back as full paths, in reverse order of the dialog's
// list, at most 10000; files that cannot be read as pictures are left out
// and set `skipped`. DoModal never changes the process's current folder.
// The preview's state lives per thread: each thread may run one dialog.
#pragma once

#include "Platform/windows/Window.h"

#include <memory>
#include <string>
#include <vector>

// Bits of CImageOpenDialog::options.
#define IOD_EXTRA_CHECKBOX 0x1   // show the caller's check box (in) and its state (out)
#define IOD_CENTRE_OVER_PARENT 0x2 // centre over the owner's parent, not the owner
// The template and its controls.
#define IDD_IMAGE_OPEN 3222
#define IDC_IMAGE_OPEN_PREVIEW 3211
#define IDC_IMAGE_OPEN_WIDTH 3213
#define IDC_IMAGE_OPEN_FRAME 3215
#define IDC_IMAGE_OPEN_HEIGHT 3217
#define IDC_IMAGE_OPEN_DEPTH 3218
#define IDC_IMAGE_OPEN_FORMAT 3220
#define IDC_IMAGE_OPEN_EXTRA 3224
// Texts: the title and the filter names.
#define IDS_IMAGE_OPEN_TITLE 3205
#define IDS_IMAGE_OPEN_ALL_FILES 3206
#define IDS_IMAGE_OPEN_LSQ 3207

class CImageOpenDialog
{
public:
    static constexpr int kMostChosen = 10000;
    static constexpr int kNameBuffer = 65535; // characters of the dialog's file-name buffer
    static constexpr int kFilterBytes = 20000;
    static constexpr int kMostAllImagesPatterns = 330; // a longer all-pictures entry is dropped
    static constexpr int kTitleLength = 40;

    CImageOpenDialog();
    ~CImageOpenDialog();
    CImageOpenDialog(const CImageOpenDialog&) = delete;
    CImageOpenDialog& operator=(const CImageOpenDialog&) = delete;

    // True when at least one file was collected.
    bool DoModal();

    HINSTANCE module = nullptr; // strings and the template
    HWND owner = nullptr;
    int options = 0;            // IOD_ bits
    bool multiple = false;
    bool lsqFiles = false;      // offer "*.LSQ" and take files of other extensions unread
    bool previewOn = false;     // in and out
    int filterIndex = 0;        // in: 0 all pictures, 1 "*.LSQ"; out: the chosen filter's index - 1
    double previewGamma = 1.0;
    WCHAR title[kTitleLength + 1] = {};
    LPCWSTR initialFolder = nullptr;
    LPCWSTR initialFile = nullptr; // preselected; its folder is the start folder
    std::vector<std::u16string> chosen;
    bool skipped = false;       // a name was too long or not a readable picture

    // The folder of the first file chosen last time (process-wide).
    static std::u16string LastFolder();
};
