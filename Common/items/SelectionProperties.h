// What a selection of directory entries allows: the answer the browser's
// update handlers read instead of walking the selection at every idle pass.
//
// A list or tree that selects entries keeps one CSelectionProperties and
// recomputes it (Compute) whenever its selection changes, on its window's
// thread; the object then holds the count and the yes/no summaries below.
// Trees with several nodes selected store a few answers with Set.
//
//     CSelectionProperties properties;
//     properties.Compute(selected);            // on each selection change
//     ui->Enable(properties.GetCount() > 0 && properties.AnyEncodable());
//
// The per-entry questions (permissions, picture, media, RAW, archive ...)
// are asked of the entries; each stops once its flag is decided, and the
// existence and read-only questions are never asked of the roots of
// removable, network and optical drives. Whether a picture's type or
// extension has a usable encoder comes from CIsEncodableMap, a process-wide
// cache filled on first demand from the plug-in manager.
//
// CSelectionProperties has no lock (one window thread uses it);
// CIsEncodableMap has one, held only for a lookup or an insert: the plug-in
// manager is asked outside it.
#pragma once

#include "Common/foundation/HashTable.h"
#include "Common/foundation/Table.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <cstdint>

class CDirEntry;
class PlugIn;

class CSelectionProperties
{
public:
    CSelectionProperties() { Reset(); }
    CSelectionProperties(const CSelectionProperties&) = default;
    CSelectionProperties& operator=(const CSelectionProperties&) = default;

    // Count 0 and every flag at its start value.
    void Reset();
    // Recomputes the count and every flag from the entries, in table order.
    void Compute(const Table<CDirEntry, DirEntryRefCountPtr>& entries);
    // Reset, then the seven answers given; the count stays 0.
    void Set(BOOL canDelete, BOOL canMove, BOOL canCopy, BOOL canRename, BOOL anyFile, BOOL anyFolder,
             BOOL allPictures);

    virtual BOOL CanDelete() const { return canDelete; }
    virtual BOOL CanMove() const { return canMove; }
    virtual BOOL CanCopy() const { return canCopy; }
    virtual BOOL CanRename() const { return canRename; }

    int GetCount() const { return count; }
    BOOL AnyFile() const { return anyFile; }
    BOOL AnyFolder() const { return anyFolder; }
    // An image that is not audio.
    BOOL AnyPicture() const { return anyPicture; }
    // A picture that can be written back in its own format.
    BOOL AnyEncodable() const { return anyEncodable; }
    // No picture, or a picture without a usable encoder.
    BOOL AnyNotEncodable() const { return anyNotEncodable; }
    BOOL AnyRenamable() const { return anyRenamable; }
    // The root of a drive or of a network share.
    BOOL AnyVolumeRoot() const { return anyVolumeRoot; }
    BOOL AnyReadOnly() const { return anyReadOnly; }
    BOOL AllPictures() const { return allPictures; }
    // A video or audio file.
    BOOL AnyMedia() const { return anyMedia; }
    // Its folder can receive new files.
    BOOL AnyAcceptsFiles() const { return anyAcceptsFiles; }
    BOOL AnyExcluded() const { return anyExcluded; }
    BOOL AllExcluded() const { return allExcluded; }
    // A file, or no file-system folder on non-removable storage.
    BOOL AnyNotFixedFolder() const { return anyNotFixedFolder; }
    BOOL AnyRaw() const { return anyRaw; }
    // A writable still picture: no media, a picture, not read-only.
    BOOL AnyRotatable() const { return anyRotatable; }
    // Every entry tested still exists on its medium.
    BOOL AllExist() const { return allExist; }
    BOOL AnyInArchive() const { return anyInArchive; }
    BOOL AllArchives() const { return allArchives; }
    // Lies in an offline disc's catalogue folder.
    BOOL AnyOnShelfDisc() const { return anyOnShelfDisc; }
    // An offline disc listed directly under the offline media root.
    BOOL AnyCataloguedDisc() const { return anyCataloguedDisc; }
    BOOL AnyMultiPage() const { return anyMultiPage; }
    BOOL AnyLibrariesRoot() const { return anyLibrariesRoot; }
    BOOL AnyLibrary() const { return anyLibrary; }

    // Fields in their declaration order; every flag is 0 or 1.
    int count;
    BOOL canDelete;
    BOOL canMove;
    BOOL canCopy;
    BOOL canRename;
    BOOL anyFile;
    BOOL anyFolder;
    BOOL anyPicture;
    BOOL anyEncodable;
    BOOL anyNotEncodable;
    BOOL anyRenamable;
    BOOL anyVolumeRoot;
    BOOL anyReadOnly;
    BOOL allPictures;
    BOOL anyMedia;
    BOOL anyAcceptsFiles;
    BOOL anyExcluded;
    BOOL allExcluded;
    BOOL anyNotFixedFolder;
    BOOL anyRaw;
    BOOL anyRotatable;
    BOOL allExist;
    BOOL anyInArchive;
    BOOL allArchives;
    BOOL anyOnShelfDisc;
    BOOL anyCataloguedDisc;
    BOOL anyMultiPage;
    // Is, or lies in, a private folder: read directly by the handlers.
    BOOL anyPrivate;
    BOOL anyLibrariesRoot;
    BOOL anyLibrary;

private:
    void ComputeEncodability(CDirEntry& entry, BOOL picture);
};

// The image basket's own selection: the same answers.
class CImageBasketSelectionProperties : public CSelectionProperties
{
};

// For each image type and each extension (without its dot, compared by
// case), whether a usable encoder plug-in writes it: one that is neither the
// DNG encoder ("IE_NegFile.lpx") nor the raw decoder ("ID_Sensor.lpx").
// Made on first use, never emptied: a plug-in installed while the program
// runs is seen at the next start.
class CIsEncodableMap
{
public:
    struct ImageType
    {
        int32_t type = 0;
        BOOL encodable = FALSE;
        ImageType* next = nullptr;
        int Bucket(int buckets) const;
        bool Equals(const ImageType& probe) const { return type == probe.type; }
    };
    struct Extension
    {
        WCHAR extension[260] = {};
        BOOL encodable = FALSE;
        Extension* next = nullptr;
        int Bucket(int buckets) const;
        bool Equals(const Extension& probe) const;
    };
    static constexpr int kTypeBuckets = 97;
    static constexpr int kExtensionBuckets = 199;
    // Longer extensions are not kept: every lookup of one asks again.
    static constexpr int kMaxExtension = 259;

    CIsEncodableMap();
    CIsEncodableMap(const CIsEncodableMap&) = delete;
    CIsEncodableMap& operator=(const CIsEncodableMap&) = delete;
    ~CIsEncodableMap();

    // The process's map.
    static CIsEncodableMap& Get();

    // TRUE when the key is known, with its answer in *encodable.
    BOOL IsEncodableType(int32_t type, BOOL* encodable);
    BOOL IsEncodableExtension(LPCWSTR extension, BOOL* encodable);
    // New elements go to the head of their bucket's chain.
    void AddType(int32_t type, BOOL encodable);
    void AddExtension(LPCWSTR extension, BOOL encodable);

    // h = h * 256 + c * 33 over the UTF-16 units, in unsigned 32 bits.
    static uint32_t HashExtension(LPCWSTR extension);

    // Where the answers of unknown keys come from: the process's plug-in
    // manager unless a test installs its own (null puts the manager back).
    struct IEncoderSource
    {
        virtual ~IEncoderSource() = default;
        virtual PlugIn* FindEncoderPlugIn(uint32_t type) = 0;
        virtual PlugIn* FindEncodersForExtension(LPCWSTR extension) = 0;
    };
    static void SetEncoderSource(IEncoderSource* source);
    static IEncoderSource& EncoderSource();
    // Whether an encoder found is usable for writing a picture back.
    static BOOL IsUsableEncoder(const PlugIn* encoder);

private:
    HashTable<ImageType> types{kTypeBuckets};
    HashTable<Extension> extensions{kExtensionBuckets};
    CRITICAL_SECTION lock;
};

namespace selectionproperties
{
// Time-based media (video or audio), and audio alone: the decoder's format
// flags for the extension (0x4 media, 0x8 audio), else the file's shared
// MIME type ("video/...", "audio/..."). Never a folder.
BOOL IsMedia(CDirEntry& entry);
BOOL IsAudio(CDirEntry& entry);
} // namespace selectionproperties
