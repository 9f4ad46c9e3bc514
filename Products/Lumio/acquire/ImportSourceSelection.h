// Choosing the source of an import before the import dialog opens: a folder
// the user picks (kind 17), or among the drives of the requested kind that
// hold pictures and the cameras that hold items, the one there is or the
// one the user picks in CImportDeviceSelectDlg (template 21425). Also the
// display name of a source, the import dialog's title.
//
// Drives are GetLogicalDriveStringsW's roots in its order (mount points);
// floppies are the drives udev marks as such; a drive's name is its volume
// label, else udev's vendor and model of its disk, followed by
// "(<mount point>)"; a network server path is "//server".
//
//     int kind = kImportSourceDrive;
//     std::u16string path, name;
//     if (ChooseImportSource({.kind = &kind, .catalog = dm, .path = &path, .name = &name, .parent = frame}) == 1)
//         ... import from path
//
// User-interface thread (the wait cursor shows while the drives are listed).
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Common/ui/DlgLayout.h"

#include <string>
#include <vector>

class CDataManager;

// One candidate: a drive root or folder path, or a camera's display name.
struct TDevice
{
    std::u16string path;
    int kind = 0;  // the drive type 2 to 6, 16 a camera, 17 a folder
    int spare = 0; // always 0
};

enum ChooseImportSourceResult : int
{
    kNoSourceChosen = 0,  // cancelled, or nothing found (21427 was shown)
    kSourceChosen = 1,
    kDevicesWithoutFiles = 2, // cameras present, none with items, and no drive with pictures
};

struct ChooseImportSourceArgs
{
    int* kind = nullptr; // in: the kind asked for; out: the kind chosen
    CDataManager* catalog = nullptr;
    std::u16string* path = nullptr; // out: the path, or a camera's device id
    std::u16string* name = nullptr; // out: the display name
    HWND parent = nullptr;
};

// The texts of the choice.
enum : UINT
{
    IDS_SOURCE_FOLDER_TITLE = 21655, // the folder browser's title
    IDS_SOURCE_NOTHING_FOUND = 21427,
};

int ChooseImportSource(const ChooseImportSourceArgs& args);
std::u16string GetImportSourceName(const std::u16string& path, int kind);
// The candidates of a kind other than 17: drives (floppies never), each
// holding at least one picture, then the cameras with items; `devicesSeen`
// tells whether any camera was there at all; `deviceIds` (optional) gets a
// camera's device id per candidate ("" for a drive).
std::vector<TDevice> GatherImportSources(int kind, CDataManager* catalog, bool* devicesSeen,
                                         std::vector<std::u16string>* deviceIds = nullptr);

class CImportDeviceSelectDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 21425;
    static constexpr int kList = 21426;

    CImportDeviceSelectDlg(CWnd* parent, int kind);
    // A copy; the list is refilled when the window is up.
    void SetDevices(const std::vector<TDevice>& candidates);

    const std::u16string& GetChosenPath() const { return chosenPath; }
    const std::u16string& GetChosenText() const { return chosenText; }
    int GetChosenKind() const { return chosenKind; }
    int GetChosenIndex() const { return chosenIndex; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fill();

    CDlgItemResizer layout; // the list grows with the dialog, OK and Cancel keep to its corner
    std::vector<TDevice> devices;
    std::u16string chosenPath;
    std::u16string chosenText;
    int chosenKind;
    int chosenIndex = -1;
};
