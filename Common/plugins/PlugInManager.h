// CPlugInManager: the one owner of every plug-in object of the six kinds.
//
// It finds ".lpx" files in the plug-in folders, decides per file and kind
// whether the file is a plug-in of that kind (from the information cache in
// the registry when the cached record matches the file's size and time, else
// by loading the library once), keeps one table per kind sorted by order
// value and file name, and hands out snapshots of them. Every library loaded
// by a scan is unloaded at its end; lookups load plug-ins on demand.
//
//     CPlugInManager& pm = GetPlugInManager();
//     pm.Initialize(PlugInHostInfo{resources, u"Vor Systems", u"Lumio"});
//     pm.ScanPlugIns(PLUGIN_ALL_KINDS);
//     pm.LoadPlugInByFileName(STANDARD_DECODER_FILE);
//     pm.CloseLoadingWindow();
//     int index = -1;
//     ID_PlugIn* jpeg = pm.FindDecoderForExtension(u"jpg", &index);
//
// Folders: the "PlugIns" folder beside the program, the folder of the
// setting "PIFolderV2" (else the program's own folder), and the folder of
// the older setting "PIFolder". Folders named by settings are used only when
// they are owned by the user or by root and writable by nobody else; they are
// searched after the installation's own folders, so that of two files of the
// same name and version the installation's copy wins. Folder identity is
// case-sensitive, as the file systems here are; plug-in file names compare
// without regard to case.
//
// Locks: one semaphore per kind table and one for allPlugIns; never two at
// once, never one while calling into a plug-in. Lookups work on snapshots.
// Plug-in objects live until Close.
#pragma once

#include "Common/foundation/Semaphore.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/CommandPlugIn.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/DevicePlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PanePlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/SpecialPlugIns.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kind mask.
#define PLUGIN_ARCHIVES 0x01
#define PLUGIN_DEVICES 0x02
#define PLUGIN_DECODERS 0x04
#define PLUGIN_ENCODERS 0x08
#define PLUGIN_COMMANDS 0x10
#define PLUGIN_PANES 0x20
#define PLUGIN_ALL_KINDS (-1)

// A format identifier that names no format.
#define NO_FORMAT_ID 1u

// Plug-in tables sort by PlugInOrderLess: order value, then file name
// without regard to case.
template <class T>
    requires std::derived_from<T, PlugIn>
struct STableCompare<T, T*>
{
    static int Compare(T* const& a, T* const& b)
    {
        if (PlugInOrderLess(*a, *b))
            return -1;
        if (PlugInOrderLess(*b, *a))
            return 1;
        return 0;
    }
};

using PlugInTable = STable<PlugIn>;
using ArchiveTable = STable<AM_PlugIn>;
using CommandTable = STable<CX_PlugIn>;
using DeviceTable = STable<DC_PlugIn>;
using DecoderTable = STable<ID_PlugIn>;
using EncoderTable = STable<IE_PlugIn>;
using PaneTable = STable<PX_PlugIn>;

class CPlugInManager;

// A snapshot of one kind's table kept between lookups: made under the
// table's semaphore like a copied one (retired plug-ins left out, sorted),
// never changed after; read like a table.
template <class T> struct PlugInSnapshot
{
    int GetCount() const { return static_cast<int>(items.size()); }
    T* GetAt(int i) const { return items[static_cast<std::size_t>(i)]; }

    std::vector<T*> items;
    // Each item's order value when the snapshot was made: a value moved
    // since (the user's order changed) makes the snapshot stale.
    std::vector<WORD> orders;
    // The manager and its table's version the snapshot was made from.
    const CPlugInManager* owner = nullptr;
    std::uint64_t version = 0;
};
template <class T> using PlugInSnapshotPtr = std::shared_ptr<const PlugInSnapshot<T>>;

// A pair of DisableSupersededPlugIns; the list ends with an empty old name.
struct SupersededPlugIn
{
    LPCWSTR oldName;
    LPCWSTR newName;
};

class CPlugInManager
{
public:
    CPlugInManager();
    ~CPlugInManager();
    CPlugInManager(const CPlugInManager&) = delete;
    CPlugInManager& operator=(const CPlugInManager&) = delete;

    // ---- start-up and folders ----
    // Opens the keys, fills the host block, reads the folders and adds them.
    // May be called again before a scan of further kinds.
    void Initialize(const PlugInHostInfo& info);
    // The folder of the program file, as Initialize uses it; hosts that run
    // the manager from elsewhere (tests, tools) set it before Initialize.
    void SetProgramFolder(LPCWSTR folder);
    // Adds an existing folder (full path below 260 characters) to `folders`.
    void AddPlugInFolder(LPCWSTR path);
    // The same for a folder a setting names: used only when the user or root
    // owns it and nobody else may write to it.
    void AddSettingsPlugInFolder(LPCWSTR path);
    // Number of plug-in objects added.
    int ScanPlugIns(int kindMask);
    void AddFolderAndScan(int kindMask, LPCWSTR folder);
    // True when at least one object was added. A bare file name is looked
    // up in the plug-in folders.
    bool ProcessPlugInFile(int kindMask, LPCWSTR path);
    bool ProcessFolderFile(int kindMask, LPCWSTR folder, LPCWSTR fileName);

    // ---- snapshots (destination does not own; retired plug-ins left out) ----
    void CopyArchivePlugIns(ArchiveTable& destination);
    void CopyCommandPlugIns(CommandTable& destination);
    void CopyDevicePlugIns(DeviceTable& destination);
    void CopyDecoderPlugIns(DecoderTable& destination);
    void CopyEncoderPlugIns(EncoderTable& destination);
    void CopyPanePlugIns(PaneTable& destination);
    void CopyAllPlugIns(PlugInTable& destination);
    // The same snapshots chosen by the table's kind, for code written once
    // for every kind.
    void CopyPlugIns(ArchiveTable& destination) { CopyArchivePlugIns(destination); }
    void CopyPlugIns(CommandTable& destination) { CopyCommandPlugIns(destination); }
    void CopyPlugIns(DeviceTable& destination) { CopyDevicePlugIns(destination); }
    void CopyPlugIns(DecoderTable& destination) { CopyDecoderPlugIns(destination); }
    void CopyPlugIns(EncoderTable& destination) { CopyEncoderPlugIns(destination); }
    void CopyPlugIns(PaneTable& destination) { CopyPanePlugIns(destination); }

    // The archive and decoder snapshots the lookups use, kept per thread and
    // made again only when the table changed since (a plug-in added or
    // retired, the order renumbered, the manager closed) or an order value
    // moved. The caller may hold one across calls into plug-ins and into the
    // manager; it stays valid, as a copied snapshot does.
    PlugInSnapshotPtr<AM_PlugIn> KeptArchivePlugIns();
    PlugInSnapshotPtr<ID_PlugIn> KeptDecoderPlugIns();

    // ---- adding objects (the manager owns them from here on) ----
    void AddArchivePlugIn(AM_PlugIn* plugIn);
    void AddCommandPlugIn(CX_PlugIn* plugIn);
    void AddDevicePlugIn(DC_PlugIn* plugIn);
    void AddDecoderPlugIn(ID_PlugIn* plugIn);
    void AddEncoderPlugIn(IE_PlugIn* plugIn);
    void AddPanePlugIn(PX_PlugIn* plugIn);

    // Sorts the archive, device, decoder and encoder tables again by their
    // order values (which the settings sheet moves), each under its
    // semaphore; the command and pane tables stay as they are.
    void SortPlugInTables();
    // The settings sheet's move of a plug-in of a kind (its bit): its order
    // value goes up by `step`, its neighbour's down by as much, written as
    // RenumberPlugInOrder writes them.
    void ShiftOrderValues(int kindBit, PlugIn& moved, PlugIn& neighbour, int step);
    // Archives, decoders and encoders: their table positions; the other
    // kinds 0x8000. Retired plug-ins keep their values.
    void RenumberPlugInOrder();
    // 0 when every non-retired object of the file loaded, -1 otherwise.
    int LoadPlugInByFileName(LPCWSTR fileName);
    bool EnablePlugInsByFileName(LPCWSTR fileName);
    bool DisablePlugInsByFileName(LPCWSTR fileName);
    void DisableSupersededPlugIns(const SupersededPlugIn* pairs);
    // Marks every object of the file retired and deletes its cached records
    // from the mask's kinds. True when any object matched.
    bool RetirePlugInFile(int kindMask, LPCWSTR nameOrPath);

    // ---- the loading window ----
    void ShowLoadingWindow(const PlugIn* plugIn);
    void CloseLoadingWindow();
    int SetLoadingWindowParent(HWND parent);

    // ---- host block flags ----
    void SetAutoQuarantine();
    void ClearAutoQuarantine();
    void SetHandleExceptions(bool on);
    void SetIgnoreFileExtension(bool on);
    bool GetIgnoreFileExtension() const;
    void GetPlugInFolder(LPWSTR buffer /* MAX_PATH */) const;
    // Releases everything; the objects are deleted (and their libraries
    // unloaded). The process's manager also closes the quarantine. Also run
    // by the destructor.
    void Close();

    // ---- the information cache ----
    // True when the cached records of the file must not be used because a
    // component its plug-in relies on appeared or went away.
    bool NeedsFreshPlugInInfo(LPCWSTR path);
    void SaveAllPlugInInfo(int kindMask);
    void DeleteCachedInfo(int kindMask, LPCWSTR valueName);

    // ---- lookups: decoders ----
    ID_PlugIn* FindDecoderPlugIn(uint32_t formatId, int* formatIndex);
    ID_PlugIn* FindDecoderForExtension(LPCWSTR extension, int* formatIndex);
    bool CanDecodeExtension(LPCWSTR extension);
    bool CanDecodeExtensionOf(LPCWSTR path);
    uint32_t IsDecodableExtension(LPCWSTR extension);
    uint32_t CanDecodeFile(LPCWSTR path);
    int32_t GetDecoderFormatColor(uint32_t formatId);
    bool GetDecoderFormatName(uint32_t formatId, LPWSTR buffer, int capacity, bool longName);
    // The source's name (UTF-16), when present, is the file's path.
    ID_PlugIn* FindDecoderForFile(const IDP_OpenRecord* source, ID_PlugIn* preferred, LPX_HANDLE* image,
                                  bool namedSource);
    // A file-dialog filter: NUL-terminated strings ended by an empty one.
    // Returns the characters written without the final NUL; never writes
    // more than `capacity` characters (a list that does not fit is cut at a
    // whole entry and still ends with its two NULs).
    int BuildDecoderFilter(HINSTANCE resources, LPWSTR buffer, int capacity, bool perFormat);

    // ---- lookups: encoders ----
    IE_PlugIn* FindEncoderPlugIn(uint32_t formatId, int* formatIndex);
    IE_PlugIn* FindEncodersForExtension(LPCWSTR extension, int* formatIndex);
    bool FindEncodersForFormatName(uint32_t formatId, LPWSTR buffer, int capacity);
    void GetEncoderPlugIns(EncoderTable& destination, bool all);
    // Flags: ENCODER_FILTER_WITH_DNG, ENCODER_FILTER_WITH_RAW_FILE.
    enum : int
    {
        ENCODER_FILTER_WITH_DNG = 0x02,      // include "DNG" formats
        ENCODER_FILTER_WITH_RAW_FILE = 0x04, // include the raw decoder file's formats
    };
    int BuildEncoderFilter(LPWSTR buffer, int capacity, uint32_t selectedFormatId, int flags);

    // ---- lookups: the other kinds ----
    AM_PlugIn* FindArchivePlugIn(LPCWSTR extension, int* formatIndex);
    // The path is UTF-8 ("ANSI"), as the archive folder's file description
    // carries it.
    AM_PlugIn* FindArchivePlugInForFile(const char* path);
    bool IsArchiveExtension(LPCWSTR extension);
    bool IsArchiveFile(LPCWSTR path);
    int32_t GetArchiveFormatColor(LPCWSTR path);
    DC_PlugIn* FindDevicePlugIn(const char* deviceName, int* recordIndex);
    CX_PlugIn* FindCommandPlugIn(LPCWSTR fileName);
    PX_PlugIn* FindPanePlugIn(LPCWSTR fileName);

    // ---- result texts (resource strings 6742 ...) ----
    int GetDecoderResultText(HINSTANCE resources, ID_PlugIn* decoder, int32_t code, LPWSTR buffer, int size);
    int GetEncoderResultText(HINSTANCE resources, IE_PlugIn* encoder, int32_t code, LPWSTR buffer, int size);
    int GetArchiveResultText(HINSTANCE resources, AM_PlugIn* archive, int32_t code, LPWSTR buffer, int size);
    int GetDeviceResultText(HINSTANCE resources, DC_PlugIn* device, int32_t code, LPWSTR buffer, int size);
    int GetCommandResultText(HINSTANCE resources, int32_t code, LPWSTR buffer, int size);

    // ---- fields ----
    ArchiveTable archiveTable;
    CommandTable commandTable;
    DeviceTable deviceTable;
    DecoderTable decoderTable;
    PaneTable paneTable;
    PlugInTable allPlugIns;
    DecoderTable newDecoders;
    ArchiveTable newArchives;
    std::unique_ptr<CSettingsKey> settingsKey;
    // Archives, commands, devices, decoders, encoders, panes.
    std::unique_ptr<CSettingsKey> cacheKeys[6];
    HINSTANCE resourceModule = nullptr;
    // The tables' semaphores: the six kinds in cache-key order, then allPlugIns.
    CSemaphore kindLocks[7] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    // Each table's version, in the same order: a new value, unique in the
    // process, at every change of what the table's snapshot holds (set
    // under the table's semaphore). Tables change only through the manager.
    std::atomic<std::uint64_t> tableVersions[7];
    struct Folder
    {
        int rank; // 0 the installation's folders, 1 the others
        std::u16string path;
    };
    // Ordered by rank, then by path (code units); equal paths are one entry.
    std::vector<Folder> folders;
    EncoderTable encoderTable;

    // The plug-in folder (with a trailing '/') and the older setting's folder.
    std::u16string plugInFolder;
    std::u16string legacyPlugInFolder;

private:
    // A new version of the table of a kind index (under its semaphore).
    void TableChanged(int kindIndex);
    void AddFolder(LPCWSTR path, int rank, bool fromSettings);
    // Lower-cased file name → full path of the newest file of that name.
    void CollectFiles(LPCWSTR pattern, std::vector<std::pair<std::u16string, std::u16string>>& files);
    template <class Kind> Kind* NewKindObject(int kindIndex, LPCWSTR path, DWORD size, const FILETIME& time,
                                              bool forced, bool& fresh);
    bool HoldsFileName(int kindIndex, const std::u16string& fileName);
    ID_PlugIn* StandardDecoder();

    std::u16string programFolder;
    bool closed = false;
    bool saveHookInstalled = false;
};

// The process's manager: made on first use and never destroyed; the program
// calls Close at exit.
CPlugInManager& GetPlugInManager();
