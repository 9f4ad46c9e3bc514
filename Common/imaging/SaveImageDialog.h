// Saving one picture to an image file, with or without asking the user.
//
// RunSaveImageAsDialog chooses the file (the save-file dialog with the
// template IDD_SAVE_IMAGE_AS below it: the encoder's Options and check boxes
// for the colour profile and the descriptive metadata), warns when the format
// drops the picture's audio annotation or colour profile, prepares the pixels
// (loading the picture deep, or the caller's bitmap) and writes every page
// through CImageFileWriter with a progress window and the caller's keeper of
// earlier file versions.
//
//     CSaveImageOptions o;
//     o.resources = language;
//     o.owner = mainWindow;
//     o.dialogOwner = mainWindow;
//     o.image = &image;
//     o.sourcePath = image path;
//     o.quiet = FALSE;                       // ask the user
//     wcscpy_s(o.targetPath, MAX_PATH, u"/pictures/beach.jpg");
//     if (RunSaveImageAsDialog(o)) ...
//
// Runs on the user-interface thread. Texts and the template come from the
// options' language resources by the numbers below.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>

class CClientFinalize;
class Image;
struct MD_MetadataList;

// The template below the save-file dialog and its controls.
#define IDD_SAVE_IMAGE_AS 3403
#define IDC_SAVE_OPTIONS 3402       // the encoder's settings dialog
#define IDC_SAVE_PROFILE_NAME 3421  // the colour profile's name
#define IDC_SAVE_EMBED_PROFILE 3422 // keep the colour profile
#define IDC_SAVE_KEEP_EXIF 3424     // keep EXIF and the other descriptive metadata
#define IDC_SAVE_OPTION3425 3425    // the further check box

// Texts.
#define IDS_SAVE_CANNOT_WRITE 3408
#define IDS_SAVE_ERROR_CAPTION 3410
#define IDS_SAVE_NOTHING 3411
#define IDS_SAVE_TITLE 3412
#define IDS_SAVE_LOADING 3413        // followed by the source's file name
#define IDS_SAVE_DROPS_AUDIO 3414
#define IDS_SAVE_PROGRESS_TITLE 3415 // %s: the file name
#define IDS_SAVE_WRITING 3416        // %s: the file name
#define IDS_SAVE_READ_ONLY 3418
#define IDS_SAVE_DEVELOPING 3419     // followed by the source's file name
#define IDS_SAVE_DROPS_PROFILE 3420
#define IDS_SAVE_SOURCE_NAME 3426

// Help on a control of the dialog: the control, the help command
// (HELP_WM_HELP, 12) and the table of control ids and topics ended by 0, 0.
using SaveImageHelpCallback = void (*)(HWND control, UINT command, const DWORD* helpTable);

// What the caller fills; the constructor gives the defaults.
struct CSaveImageOptions
{
    CSaveImageOptions() = default;
    ~CSaveImageOptions();
    CSaveImageOptions(const CSaveImageOptions&) = delete;
    CSaveImageOptions& operator=(const CSaveImageOptions&) = delete;

    HINSTANCE resources = nullptr; // texts and the template
    HWND owner = nullptr;          // message boxes and the progress window
    Image* image = nullptr;        // the decoded picture to save (borrowed), or none
    CDIBPtr bitmap;                // without an image: the picture to save
    int page = 0;                  // the image's current page
    BOOL embedProfile = TRUE;
    std::u16string profileName;    // shown beside the embed check box; empty: none
    BOOL option3425 = TRUE;        // the saving steps do not read it
    BOOL keepExif = TRUE;
    MD_MetadataList* metadata = nullptr; // of the bitmap (borrowed); the page's items are merged into it
    const RECT* crop = nullptr;          // the picture is cropped to it
    CDIBPtr editedBitmap;                // when set, the picture to save after developing
    int developValues[3] = {0, 0, 0};    // for the develop processing of the edited bitmap
    std::u16string developTexts[2];
    int reservedValues[4] = {3, 0, 2, 1}; // not read by the saving steps
    uint32_t formatId = 0;               // 0: choose one
    std::u16string sourcePath;           // the file the picture came from; empty: none
    HWND dialogOwner = nullptr;
    std::u16string paramsKey;  // registry sub-key of saved encoder parameters
    std::u16string paramsName; // and the value-name prefix
    WCHAR targetPath[MAX_PATH] = {};
    std::unique_ptr<BYTE[]> encoderParams; // the encoder's parameter block, or none
    SaveImageHelpCallback helpCallback = nullptr;
    std::u16string title; // the dialog's title; empty: text IDS_SAVE_TITLE
    BOOL highBitDepth = TRUE; // load 16 bits per sample where the format keeps them
    BOOL quiet = TRUE;        // no dialog: targetPath and formatId as they are
    int loadMode = 2;         // the decode mode of the loads
    int filterMode = 0;       // nonzero: the format list also offers DNG formats
    CClientFinalize* finaliser = nullptr;
    BOOL refuseSourceName = FALSE; // the dialog refuses the source file's own name
    int finaliserValue = 0;
    BOOL showProgress = TRUE;
    BOOL overwriteSource = FALSE;    // when the target is the source: the finaliser's second value
    BOOL keepSourceOriginal = FALSE; // and its third, when overwriteSource is off
};

// 1 saved, 0 cancelled or failed (the user has been told why).
int RunSaveImageAsDialog(CSaveImageOptions& options);
