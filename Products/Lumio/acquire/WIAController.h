// CWIAController: the process-wide access point to the cameras and phones
// libgphoto2 finds (PTP, MTP and the rest) and to the scanners SANE finds.
// Refresh lists them: each camera becomes a root CWIAEntry whose device id
// is its port ("usb:001,007", as the device watcher names it) and whose
// children mirror the camera's folders and files, every item's facts read
// once; each scanner a root entry with no items (IsScanner, id
// "sane:<name>"). Cameras on "disk:" ports that detection finds are mounted
// volumes, imported as drives: left out. A file item that the camera gives
// neither a preview nor a size other than 0 no longer counts as a file.
//
//     CWIAController* wia = CWIAController::GetInstance(dataManager);
//     wia->Refresh();
//     DirEntryRefCountPtr camera = wia->FindDevice(u"usb:001,007");
//     CDirRefTable files;
//     wia->CollectFiles(camera, files);
//     wia->TransferItem(files.GetAt(0), u"/pictures/IMG_0001.JPG");
//
// Threads: Refresh, GetDevices, FindDevice and CollectFiles run on the
// user-interface thread; TransferItem and DeleteItem on any thread (each
// opens the camera itself; one open camera per port at a time). The
// instance lock guards only the making and ending of the instance.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class CDataManager;

class CWIAController
{
public:
    // The scanners' device type (the high word 1), as WIA_DIP_DEV_TYPE holds it.
    static constexpr LONG kScannerDeviceType = 0x10000;

    // The instance, made on the first call; a non-null context becomes the
    // data manager the entries made from now on are made with.
    static CWIAController* GetInstance(CDataManager* context);
    static void ReleaseInstance();

    void Refresh();
    std::vector<DirEntryRefCountPtr> GetDevices() const { return devices; }
    // The first device whose id equals the text exactly; empty when none.
    DirEntryRefCountPtr FindDevice(const std::u16string& deviceId) const;
    // Every file item at and below the entry, depth first, a node before
    // its children.
    void CollectFiles(const DirEntryRefCountPtr& entry, CDirRefTable& table) const;
    // Downloads the item into the file (through "<file>.part", renamed once
    // complete, never replacing a file).
    bool TransferItem(const DirEntryRefCountPtr& entry, const std::u16string& destinationPath);
    bool DeleteItem(const DirEntryRefCountPtr& entry);
    // Nothing to give back here: entries reach their camera by port, folder
    // and name.
    void UnregisterItem(const DirEntryRefCountPtr&) {}
    static bool IsScanner(const DirEntryRefCountPtr& root);
    // Whether a file item still counts as a file: not when the camera gave
    // it no preview and a size of 0 (a size it did not give keeps it).
    static bool CountsAsFile(bool hasPreview, bool hasSize, UINT64 size) { return hasPreview || !hasSize || size != 0; }

private:
    CWIAController() = default;
    DirEntryRefCountPtr ReadCamera(const std::string& model, const std::string& port);

    std::vector<DirEntryRefCountPtr> devices;
    CDataManager* context = nullptr;
};
