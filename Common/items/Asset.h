// The file behind a directory entry: its path, file facts and catalog values.
//
// The asset holds: path and names, the folder, existence and shortcut tests,
// the file-system facts (size, times, attributes), values by field kept in
// memory (SetRecordValue), the sort and custom positions, the asset's lock,
// the first entry registered with it, and its catalog row (AssetRecord.h)
// with the known and dirty masks that say, column by column, what the row
// holds and what still has to be written.
//
// Catalog rows: every getter and setter takes an AssetAccess. Catalog calls
// go through the data manager's asset-row calls and are made under the
// asset's lock. Lock order: nothing waits for DirEntryLock or for another
// asset's lock while an asset lock is held; the entries an operation needs
// (its folder entry, the veto, the folder id) are asked before the lock.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/RefCountPtr.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

class CDataCache;
class CDataManager;
class CDirEntry;
class Image;
struct CMetaLookupItemRec;

class CAsset
{
public:
    // The four ways an asset is made. Each gives a fresh serial, no cached
    // answer (but those named below) and a row with at least its name.
    //
    // An item at `path` relative to the root entry's root text (without a
    // root entry, the whole path), held by `folderEntry` (may be empty):
    // the name column is the path's last component; `isFolder` answers the
    // folder test at once; `online` sets the row's online column.
    CAsset(const WCHAR* path, const DirEntryRefCountPtr& folderEntry, const DirEntryRefCountPtr& rootEntry,
           CDataManager* dataManager, bool isFolder, bool online);
    // A pseudo-item or a root whose text is its whole path ("vor root", a
    // drive's mount point, "<Unmounted [n]>"): a folder, with no root entry;
    // its text is the root text of the items under it.
    CAsset(const WCHAR* text, const DirEntryRefCountPtr& folderEntry, CDataManager* dataManager, bool online);
    // An item a folder listing found: its path is the folder entry's
    // relative path and the found name; the listing's facts answer the
    // folder and existence tests.
    CAsset(const WIN32_FIND_DATAW& found, const DirEntryRefCountPtr& folderEntry, const DirEntryRefCountPtr& rootEntry,
           CDataManager* dataManager, bool online);
    // An item a catalog query read: the asset takes the row as it is; its
    // path is the row's folder path and name relative to the root entry.
    // A known file-type id answers the folder test (1 a folder) without the
    // file system.
    CAsset(std::unique_ptr<CEntryAssetRec> row, const DirEntryRefCountPtr& folderEntry,
           const DirEntryRefCountPtr& rootEntry, CDataManager* dataManager, bool online);
    // The item at fullPath with neither entry.
    CAsset(const WCHAR* fullPath, CDataManager* dataManager)
        : CAsset(fullPath, DirEntryRefCountPtr(), DirEntryRefCountPtr(), dataManager, /*isFolder=*/false,
                 /*online=*/false)
    {
    }
    ~CAsset();
    CAsset(const CAsset&) = delete;
    CAsset& operator=(const CAsset&) = delete;

    // The serial: unique in the process, the asset's identity.
    LONG GetUniqueID() const { return uniqueID; }
    LONG GetSerial() const { return uniqueID; }
    // Whether other is this asset (the same serial); false for none.
    bool IsSameAsset(const CAsset* other) const { return other && other->uniqueID == uniqueID; }
    CDataManager* GetDataManager() const { return dataManager; }

    // The full path: the root entry's root text joined with the relative
    // path, so that every item under a root follows a change of the root's
    // text (a volume mounted elsewhere or not present); a pseudo-item's or
    // an item without root entry its whole path. Path texts take only the
    // asset's path lock, which is held while nothing else is taken.
    CWideString GetPath() const;
    // The path relative to the root entry; empty for a pseudo-item.
    CWideString GetRelativePath() const;
    // The text that prefixes the relative paths of the items under this
    // one: the root entry's, else a pseudo-item's whole text, else empty.
    CWideString GetRootText() const;
    // Whether another asset's items are prefixed by the same root text
    // (the same root asset answers without reading the texts).
    bool SharesRootTextWith(const CAsset& other) const;
    // Whether the relative path is the text given (a pseudo-item's is empty).
    bool RelativePathIs(std::u16string_view text) const;
    // The root text is the placeholder of a volume that is not present.
    bool IsUnmounted() const;
    // A new path: the name column follows; another extension forgets the
    // image type, the decoder answers and the file-type id. No catalog call.
    // Outside the root entry's text the path is kept whole.
    void SetPath(const WCHAR* path);
    // The last path component and the part before it.
    CWideString GetName() const;
    CWideString GetFolderPath() const;
    // The folder's text: the folder entry's own path, else the folder part
    // of the path (the path itself when that part is only the root "/").
    CWideString GetFolderText() const;
    // The data manager's entry of the folder part of the path; empty when
    // the path has no folder part.
    DirEntryRefCountPtr GetParentFolderEntry() const;

    // Folder test, cached: a directory, or the root item "vor root"; with
    // includeArchives also files an archive plug-in lists (none yet).
    bool IsFolder(bool includeArchives);
    // Existence, cached unless recheck.
    bool Exists(bool recheck);
    // Takes what a folder listing found: the folder and existence tests
    // answer from it until the path changes.
    void SetFindData(const WIN32_FIND_DATAW& data);
    // ".lnk", ".url" or ".desktop" files and symbolic links, cached.
    bool IsShortcut();
    // The file's extension is "xmp" (no case); decided once, a later path
    // change does not change the answer.
    bool IsXmpFile();
    // The XMP companion of the file: a RAW file's path with its extension
    // replaced by ".xmp", an XMP file's own path, any other path with ".xmp"
    // appended (only "xmp" after a final "."). Empty (an error) when the
    // companion path would be longer than a path may be: never the file's
    // own path for a file that is not itself an XMP file.
    CWideString GetSidecarPath();
    // Whether the companion exists, cached unless force.
    bool SidecarExists(bool force);
    // The sound file of the picture: the file-name part's last extension
    // replaced by ".wav" (a name without a dot has none); out gets the path
    // and the answer is whether that file exists.
    bool HasAudioFile(CWideString* out);
    // Takes the picture's sound away. A sound inside the picture: an empty
    // sound item is written into the file, which is then opened again (from
    // the folder's local copy) and gives the row its flag word (access 1);
    // true when the write succeeded. Otherwise the sound file is deleted when
    // there is one; true when it was deleted.
    bool DeleteAudioAnnotation();
    // A RAW format: the format's decoder flag 0x20, or for TIF and TIFF
    // files a decoder that names itself a RAW plug-in. Cached.
    bool IsRaw();
    // Not RAW and a decoder plug-in takes the extension. Cached.
    bool HasDecoderForExtension();
    // Not RAW and an encoder plug-in writes the extension ("tiff" as
    // "tif"): edits go into the file itself and its original is kept.
    // Cached.
    bool IsWritableFormat();
    // The develop-settings text of the file (the row's RPP column) by
    // access: 3 the row (a text a scan read from the file when the column
    // holds none); 0 and 1 the known text, else the catalog's (1 stops
    // there); 2 the catalog again; 4 and 5, and 0 when the catalog had
    // none, field 25 read from the file or its companion (not for a format
    // the encoders write), a file without settings leaving the column known
    // and empty; 4 then writes the row unless vetoed.
    CWideString GetDevelopSettings(int access);
    // Whether the developed output is to be made again from the settings
    // (RPPUSED) by access: 3 the row; 0 and 1 a known yes, else the
    // catalog's (1 stops there); 2 the catalog again; 4 and 5 (and 0
    // without a yes) field 30 read from the file, for a format the encoders
    // do not write and not for a camera file inside an archive; found
    // nothing, the column becomes no. 4 then writes the row unless vetoed.
    // out is whether the flag is set; false only for an unknown access.
    bool GetRppUsed(bool& out, int access);
    // Mode 0 writes field 30 into the file's own metadata or its XMP
    // companion first (a format the encoders do not write; nothing changes
    // when that fails), then as 1; 1 sets the column and stores the row
    // unless vetoed; 2 sets and marks it only. False for another mode or a
    // failed write.
    bool SetRppUsed(bool used, int mode);
    // The categories the file is in (field 23): the catalog's category
    // status list of the asset (its id looked up, never added); false when
    // vetoed, without an id or when the catalog does not answer.
    bool GetCategories(MetadataValue& value);
    // New develop settings. A file whose format the encoders cannot write
    // (a RAW file above all): the text (empty removes them), with its
    // developed size stamped, goes into the RPP column and, with the RPP-used
    // flag (field 30: 1 when not regenerating and the flag was set), into
    // the file's own metadata or its XMP companion. On success the developed
    // state follows (and regenerating clears the RPP-used flag); a failed
    // write restores the column. A format the encoders write: the text goes
    // into the companion of its kept original (false without an originals
    // folder), an empty text deletes that companion; the developed state
    // follows and the picture counts as not edited.
    // With regenerate, the developed-output service then deletes the stale
    // developed output (and its cached item); after a change the cache
    // drops the entry's item so that its pictures are made again.
    struct DevelopSettingsRequest
    {
        const WCHAR* text = nullptr;
        DirEntryRefCountPtr entry; // the item's entry (may be empty)
        CDataCache* cache = nullptr;
        bool regenerate = false;
    };
    bool SetDevelopSettings(const DevelopSettingsRequest& request);
    // Writes the developed size into a develop-settings text whose crop or
    // rotation is in use: the file's full size through the settings'
    // geometry. The text stays as it is when it does not parse, uses neither,
    // corrects perspective, or the file does not open.
    void StampDevelopSize(CWideString& text);
    // The developed state (DEVELOPED) by access: 3 the row; 2 the catalog
    // again; 0 and 1 the known state, else the catalog's; 4 and 5 (and 0
    // when the catalog has none) from the file: for a format the encoders
    // write, whether its kept original and the original's companion both
    // exist (removeOrphans, which reads the file with access 4, deletes a
    // companion whose original is gone), else whether it has develop
    // settings; 4 then writes the row unless vetoed. out is whether the file
    // is developed.
    bool IsDeveloped(bool& out, int access, bool removeOrphans = false);
    // DEVELOPED set and marked; access 0 and 1 then catalogue the file
    // unless vetoed.
    void SetDeveloped(bool developed, int access);
    // Whether a picture edited in place differs from its kept original
    // (IMGEDITED), by access as IsDeveloped: from the file, no kept original
    // is not edited, a kept original without companion is, and one with a
    // companion is what the companion's field 27 says. Formats the encoders
    // do not write are never edited (out false, true). False when the kept
    // original cannot be named.
    bool IsImageEdited(bool& out, int access);
    // Mode 0 writes field 27 into the kept original's companion first when
    // it exists (nothing changes when that fails), then as 1; 1 sets the
    // column and stores the row unless vetoed; 2 sets and marks it only.
    // True at once for a format the encoders do not write.
    bool SetImageEdited(bool edited, int mode);
    // The develop settings kept in the companion of a picture's kept
    // original; false for a format the encoders do not write, without a
    // kept original or when its companion cannot be read.
    bool GetOriginalDevelopSettings(CWideString& out);
    // The file-system facts are read from the path itself.
    bool IsInFileSystem() const { return true; }

    // ---- kind tests (answers cached) ----------------------------------------------
    // The full path is a volume's mount point or a network share's root.
    bool IsRootPathItem();
    bool IsFile() { return !IsFolder(false); }
    // An archive plug-in takes the extension and the item is no folder.
    bool IsArchive();
    // The decoder format flags of the extension (0x4, 0x8, either); each
    // reads them once with the RAW answer.
    bool IsDecoderFlag4();
    bool IsDecoderFlag8();
    bool IsDecoderFlag4Or8();
    // The folder entry's folder is a real folder (cached); the other query
    // (file operations) is asked every time. False without folder entry.
    bool HasFolderCapability();
    bool QueryFolderCapability();
    // A picture: a known image type other than 0 and 1, else a decoder
    // format of the name, else (when the plug-ins ignore extensions) a file
    // whose information reads. Cached.
    bool IsImage();
    // What a read of the file found: no decoder takes it as a picture. The
    // record's image type becomes none, and IsImage answers false.
    void MarkNoPicture();

    // ---- the picture ----------------------------------------------------------------
    // The decoded file: with fresh clear the asset's own (made once and kept
    // until the extension changes; not the caller's to delete), with fresh
    // set a new one the caller owns. Develop settings are attached for a
    // format the encoders cannot write when applyDevelop is set. Null when
    // the file does not open or the path is empty.
    Image* GetImage(bool fresh, bool applyDevelop);
    // A fresh picture's colour-profile test; false without picture.
    bool HasColorProfile();

    // ---- image type and the metadata kinds it carries ---------------------------
    // The image-type item by access: 3 the known one; 2 the catalog again;
    // 0 and 1 the known one when the row was scanned, else the catalog (1
    // stops there); 4, 5 and 0 after a failed fetch the file (4 then
    // catalogues the row unless vetoed). A fetched or derived type sets the
    // seven kind flags from the handler's table. True when the item was
    // found; out may be null.
    bool ResolveImageType(int access, CMetaLookupItemRec* out);
    // Whether the format carries a kind of metadata: true when access is 3
    // or the flag is known, else ResolveImageType's answer; out is the flag.
    bool SupportsComment(bool& out, int access) { return SupportsKind(kKindComment, out, access); }
    bool SupportsExif(bool& out, int access) { return SupportsKind(kKindExif, out, access); }
    bool SupportsMedia(bool& out, int access) { return SupportsKind(kKindMedia, out, access); }
    bool SupportsIptc(bool& out, int access) { return SupportsKind(kKindIptc, out, access); }
    bool SupportsOwnMetadata(bool& out, int access) { return SupportsKind(kKindOwn, out, access); }
    bool SupportsColorProfile(bool& out, int access) { return SupportsKind(kKindColorProfile, out, access); }
    bool SupportsAudio(bool& out, int access) { return SupportsKind(kKindAudio, out, access); }
    // Sets the seven flags from the known image type's item.
    void RefreshImageTypeFlags();

    // ---- image properties (row columns) ------------------------------------------
    // Reads the image type, full size of the current page, bits per pixel,
    // page count and flag word from the cached picture into the row (known
    // and dirty); false for a non-picture or a file that does not open.
    bool ReadImageProperties();
    // Makes the columns of the mask available by access: 3 as they are; 2
    // the catalog again; 0 and 1 known and scanned, else the catalog; 4, 5
    // and 0 after that failed the file (4 then stores the row unless
    // vetoed). False for a non-picture unless access is 3.
    bool FetchImageProperty(DWORD low, DWORD high, int access);
    // The columns of a picture by access; false for anything else.
    bool GetWidth(int& out, int access);
    bool GetHeight(int& out, int access);
    bool GetBitsPerPixel(int& out, int access);
    bool GetPageCount(int& out, int access);
    bool GetAttributes(int& out, int access);
    bool HasRotatedThumbnail(bool& out, int access);
    // The flag word has bit 0x4.
    bool HasAttributeFlag4(int access);

    // ---- file-system facts from a listing ------------------------------------------
    // The listing's times (local time, those not zero), read-only, hidden and
    // size go into the row (known and dirty); the size text is dropped; an
    // unknown folder answer follows the directory attribute.
    void ApplyFindData(const WIN32_FIND_DATAW& data);

    // ---- sound -----------------------------------------------------------------------
    // Whether the picture has a sound file (HASASAUDIO): unless skip, found
    // again when unknown or forced, for a picture only.
    bool HasAudio(bool skip, bool force);
    // Writes the picture's embedded sound, else copies its sound file, to
    // target (replaced); false when there is neither or the write failed.
    bool SaveAudioAnnotation(const WCHAR* target);

    // Reads field into value by access; true when present. The keywords
    // (22) and the fields above 48 (but the EXIF date and the texts 350 and
    // 351) are typed values of the row's field-value map, under the query
    // id the catalog gives the field: a field above 48 only for a format
    // that carries its kind of metadata (52 the comment, 157-180 media, 352-
    // 377 IPTC, the rest EXIF); access 3 the map as it is; 1 the map, else
    // the catalog; 2 the catalog again; 0 a value read before, else the
    // catalog, else the file unless the catalog says the file's EXIF was
    // read already; 4 and 5 the file (4 then writes the row unless vetoed).
    // The keywords never come from the file. Other fields answer from the
    // values held in memory and the file system.
    bool GetMetadataValue(int field, MetadataValue& value, int loadPolicy);
    // Sets a field's value by access: the cataloguing columns (read-only,
    // hidden, author, date, caption, notes, rating, tagged) through their
    // setters; texts made from other values are ignored (true); any other
    // field is held, and with access 0 a field above 48 is first written into
    // the file (the comment, IPTC or EXIF; media properties 157-180 are
    // refused), a failed write changing nothing. Unless access is 2 or the
    // location vetoed, a catalogued row is written. False for a field
    // without a descriptor.
    bool SetMetadataValue(int fieldId, const MetadataValue& value, int access, bool noMark);
    // A lookup-list field's item ids as the row holds them (beside each the
    // text that stands for an item the catalog has no id of), read by
    // access as GetMetadataValue reads the field, but the items not looked
    // up: a gathering over many entries looks each id up once
    // (ResolveLookupItem). False when the field holds no value.
    bool GetLookupIds(int fieldId, std::vector<INT64>& ids, std::vector<CWideString>& texts, int access);
    // The item of a lookup field's id: the catalog's record, else the
    // field's own list's, else one of the id and the text given.
    CMetaLookupItemRec ResolveLookupItem(int fieldId, INT64 id, const CWideString& text);
    // Stores a value read for the item (a scan's): a typed field's entry of
    // the map (read, and to be written), any other field held in memory.
    void SetRecordValue(int field, const MetadataValue& value);
    void ClearRecordValue(int field);
    // Whether a value read for the item (SetRecordValue) is held for field.
    bool HasRecordValue(int field);
    // Stores a number or a time as a value of the field's own type; false
    // when the field's type takes no such value.
    bool SetRecordNumber(int field, double number);
    bool SetRecordTime(int field, const FILETIME& time);
    // A stored or file-system value of the field as a number (Integer,
    // Boolean, Double, Rational) or time; false when there is none.
    bool GetNumber(int field, double* out, int loadPolicy);
    // A lookup field value as a metadata value of the field: the single
    // form binds its item id (an item without id stands as its text); the
    // list form gives each item its record, the catalog's, else the field
    // list's, else one of its id and text. An empty list is true without a
    // value.
    bool LookupToValue(const CEntryFieldValue& fieldValue, MetadataValue& out, int fieldId);
    bool LookupListToValue(const CEntryFieldValue& fieldValue, MetadataValue& out, int fieldId);
    // Whether the item's format carries the kind of metadata of a field
    // above 48 (the known image type, else the format of the extension's
    // decoder); false without a format.
    bool SupportsFieldKind(int fieldId);
    // The file format (field 43): the image-type item of the format, or an
    // item of no list whose key is the format written as a decimal number.
    bool SetImageTypeCode(DWORD formatId);
    bool GetImageTypeCode(DWORD* out, int loadPolicy);

    int GetSortPosition(int loadPolicy);
    void SetSortPosition(int position);
    int GetCustomPosition() const;
    void SetCustomPosition(int position);

    // The catalog row, present from construction to destruction; read or
    // change it only under the asset's lock.
    CEntryAssetRec* GetRecord() { return record.get(); }
    // Replaces the row (a null row is replaced by an empty one).
    void AttachRecord(std::unique_ptr<CEntryAssetRec> rec);
    // The known asset id (no catalog call).
    INT64 GetAssetID() const;

    // ---- the row and the catalog -------------------------------------------------
    // The folder entry's location refuses catalog reads and writes (a folder
    // item asks its own entry). An asset without entries is never vetoed.
    bool IsCatalogVetoed();
    // Reads the columns of the mask and the field values of the ids; true
    // when the catalog answered and filled the row.
    bool Fetch(const INT64* fieldIds, int count, DWORD low, DWORD high);
    // Fetch of columns (the last-scan date added when unknown); true when
    // it succeeded and the last-scan date is not the zero date.
    bool FetchColumns(DWORD low, DWORD high);
    bool FetchFieldValue(INT64 fieldId) { return Fetch(&fieldId, 1, 0, 0); }
    bool HasLastScanDate();
    // Writes the dirty columns (and field values); clears the dirty mask on
    // success, keeps it on failure.
    bool WriteToCatalog(bool addIfMissing, bool replaceMetadata);
    // Writes the columns, never the field values; only for a catalogued row.
    bool StoreRecord();
    // WriteToCatalog unless vetoed: the write's result, true when vetoed.
    bool Sync(bool addIfMissing, bool replaceMetadata);
    // With create, looks the file up and adds its row when missing (not for
    // vetoed items and shortcuts); then stores the row when it has an id.
    bool EnsureCatalogued(bool create);
    // Mode 0 the known id; 1 looked up; 2 looked up and added when missing.
    INT64 GetAssetID(int mode);
    // The row's catalog folder id, asked of the folder entry when 0 (its
    // folder row made when needed).
    INT64 GetFolderID();
    // 1 a folder, 2 a name without extension, else the catalog's type of the
    // extension; computed once, marked known and dirty.
    INT64 GetFileTypeID();
    void SetFileTypeID(INT64 id);
    // Takes from another row the asset id when this has none, the columns
    // it knows that this does not (known only, not dirty) and the field
    // values this lacks.
    void MergeRecord(const CEntryAssetRec& other);
    // Prepares the row to be written as a new catalog row.
    void ResetForNewCatalogEntry();
    // Forgets the catalog row it holds: a fresh row with only the name (and
    // the online mark) as a new asset has, so nothing the catalog answered
    // before, its asset id included, is kept.
    void DropCatalogData();
    // Drops the field values and the EXIF date.
    bool DiscardScannedMetadata();

    // The EXIF date (field 76) by access: 2 the catalog again; 3 the row;
    // 4 and 5 the file (4 then writes the row unless vetoed); 0 and 1 the
    // known date, else the catalog's, and with 0 the file's when the catalog
    // has none and the file's EXIF was never read. True when the date is
    // not zero (access 3: always); out takes the row's date.
    bool GetExifDate(FILETIME& out, int access);
    // Mode 0 writes the date into the file first (nothing changes when that
    // fails), then as 1; 1 sets the column and stores the row unless vetoed;
    // 2 sets and marks it only.
    bool SetExifDate(const FILETIME& date, int mode);
    // Reads the file's metadata again for one field (a picture only; the
    // values reach the asset through its entry) and marks the file's EXIF
    // as scanned; false when nothing could be read.
    bool ScanEmbeddedField(int fieldId);
    // Writes the values of the fields into the file: the comment (52), then
    // the IPTC fields (352-377), the own kind (17-38; a RAW file's go to its
    // companion, an XMP file takes none), then every other field as EXIF;
    // media properties (157-180) and fields without a value are left out.
    // The first write that fails ends the work with false (a failed write
    // leaves its file as it was). Then the row is written unless vetoed.
    // Values come from the row's cataloguing columns when known, else from
    // the values held (access 3).
    bool EmbedFields(const int* fieldIds, int count);

    // Reads the file's listing (times, size, read-only and hidden state)
    // into the row as ApplyFindData does; false for a volume or share root
    // and when the file is not found.
    bool RefreshFromDisk();
    // The file-system columns by access: 3 the row; 2 the catalog again; 0
    // and 1 the known value when the row was scanned, else the catalog (1
    // stops there); 4, 5 and 0 after that the disk (4 then stores the row
    // unless vetoed). A folder's zero size is no answer.
    bool GetModified(FILETIME& out, int access);
    bool GetCreated(FILETIME& out, int access);
    bool GetAccessed(FILETIME& out, int access);
    bool GetFileSize(double& out, int access);

    // ---- display texts of the row's facts ----------------------------------------
    // Pages and "@" when not 1, then width, "x", height, "x", and the bits
    // with "b" above 8, else the number of colours; empty unless all four
    // are above 0.
    static CWideString FormatDimensions(int pages, int width, int height, int bits);
    // The size in kilobytes rounded up, in the user's digit grouping, a
    // space and text 17232.
    static CWideString FormatKilobytes(double bytes);
    // The texts of the row's values (fetched or read from the file by access);
    // false when a value could not be had.
    bool GetDimensionsText(CWideString& out, int access);
    bool GetFileSizeText(CWideString& out, int access);
    // The image flag word (ATTRS): access 0 and 1 set it and store the row
    // unless vetoed, 2 sets and marks it only; false for another access.
    bool SetAttributes(int flags, int access);
    // Picture facts of the row (a scan sets them); a changed value empties
    // the texts made from it.
    void SetPictureFacts(int width, int height, int bits, int pages, int access);
    // Text 17092 (landscape) when the width is above the height, else 17093;
    // a picture only.
    bool GetOrientationText(CWideString& out, int access);
    // Width "x" height; a picture with both above 0.
    bool GetSizeInPixelsText(CWideString& out, int access);
    // The width and height by access, or as the row holds them already (a
    // decode set them); false when neither gives them.
    bool GetKnownSize(int& width, int& height, int access);
    // Width x height x bits x pages / 8 bytes as the file-size text; false
    // unless that is above 0.
    bool GetUncompressedSizeText(CWideString& out, int access);
    // The text of the first field of its list with a value: 350 the camera
    // (195, 208, 224, 247, 262, 318), 351 the lens (196, 237, 291).
    bool GetField350Text(CWideString& out, int access);
    bool GetField351Text(CWideString& out, int access);
    // The type name of the file's extension, as for a plain file.
    bool GetFileTypeText(CWideString& out);
    // The decoder's colour of the name's format averaged with the window
    // background; false for a name without decoder format.
    bool GetTint(COLORREF& out);

    // ---- row columns (access as AssetAccess) ------------------------------------
    bool GetCaption(CWideString& out, int access);
    bool GetAuthor(CWideString& out, int access);
    bool GetNotes(CWideString& out, int access);
    bool GetVorDate(FILETIME& out, int access);
    bool GetRating(int& out, int access);
    bool IsRated(int access);
    int GetSortOrder(int access);
    bool IsTagged(int access);
    bool GetCatalogNewer(bool& out, int access);
    FILETIME GetLastScanDate();
    // Text getters with access 4 and 5 read the field from the file (the
    // column takes its value, known and dirty; 4 then writes the row unless
    // vetoed); false when the file could not be read.
    // Setters: access 0 and 1 write now (the row looked up, or added, when
    // this entry never read it), 2 marks only; a changed text or date marks
    // the catalog newer than the file unless noMark.
    bool SetCaption(const WCHAR* text, int access, bool noMark);
    bool SetAuthor(const WCHAR* text, int access, bool noMark);
    bool SetNotes(const WCHAR* text, int access, bool noMark);
    bool SetVorDate(const FILETIME& date, int access, bool noMark);
    // Rating or tagging an uncatalogued file adds its row.
    bool SetRating(int rating, int access, bool noMark);
    // After a scan read the file: the rating the file gave (its own, or
    // another program's) becomes the RATING column, written now and not
    // marked newer than the file; a row marked catalog-newer keeps its own
    // rating and the file's value is dropped. True when the column changed;
    // nothing for a vetoed location or a file that gave no rating.
    bool TakeFileRating();
    bool SetTagged(bool tagged, int access, bool noMark);
    // The row's thumbnail-rotated flag by access (0 and 1 store the row
    // unless vetoed, 2 marks it only).
    bool SetThumbnailRotated(bool rotated, int access);
    void SetSortOrder(int value, bool catalogue);
    // Read-only and hidden by mode: 0 the file first (read-only takes every
    // write bit away, or gives the owner's back; hidden adds the name to the
    // folder's ".hidden" list or takes it out, a dot name stays hidden),
    // then as 1; 1 the column set and the row stored unless vetoed; 2 the
    // column set and marked only. False when the file could not be changed
    // (nothing changed then) or for another mode.
    bool SetReadOnly(bool on, int mode);
    bool SetHidden(bool on, int mode);
    void SetHasExifScan(BYTE value);
    void SetHasCatalogInfoEmbedded(BYTE value);
    void CopyModifiedToLastScan();
    // The write's result (true when vetoed); the dirty bits stay on failure.
    bool ClearLastScanDate();
    // Sets the catalog-newer column and stores the row, or with store false
    // only marks it for the next write.
    void SetCatalogNewer(bool on, bool store = true);
    // VORDBUPOFF set, unless the item is an XMP file, has no folder entry,
    // lies in a folder of kind 1, 4 or 8 or on an optical drive.
    void MarkCatalogNewer();
    int GetCategorySortPosition();
    void SetCategorySortPosition(int position, INT64 categoryId, bool store);
    void ClearCategorySortPosition(INT64 categoryId, bool store) { SetCategorySortPosition(-1, categoryId, store); }

    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

    // Keeps the first entry that registers unless replace is set.
    void RegisterEntry(CDirEntry* entry, bool replace = false);
    // An entry going away: the asset forgets it when it is the registered one.
    void UnregisterEntry(CDirEntry* entry);
    // Forgets the cached file-system answers (folder, existence, shortcut,
    // companion): they are asked of the disk again.
    void ResetCachedInfo();
    CDirEntry* GetRegisteredEntry() const
    {
        EnterCriticalSection(&lock);
        CDirEntry* entry = registeredEntry;
        LeaveCriticalSection(&lock);
        return entry;
    }
    // The entry of the folder that holds the file (the entry's own parent,
    // handed on by CDirEntry::SetParent); the same handle again changes no
    // reference count.
    void SetParentEntry(DirEntryRefCountPtr parent);
    DirEntryRefCountPtr GetParent() const;
    // The file as a local file: without a parent entry the asset's own path
    // (even an empty one) and 1; otherwise the parent folder's answer for the
    // path (CDirEntry::GetChildLocalPath: an archive extracts the member, a
    // plain folder gives the path back), 0 when the parent has no folder
    // object or the extraction failed; out is then left as it was.
    int GetLocalFile(CWideString& out, int flags, int progressValue, void* progress);

private:
    // The seven metadata kinds a format carries, in their order.
    enum MetadataKindFlag : int
    {
        kKindComment = 0,
        kKindExif = 1,
        kKindMedia = 2,
        kKindIptc = 3,
        kKindOwn = 4,
        kKindColorProfile = 5,
        kKindAudio = 6,
        kKindCount = 7,
    };
    bool SupportsKind(int kind, bool& out, int access);
    // The decoder format flags and the RAW answer, read together.
    void ReadDecoderFormatFlags();
    // One of the decoder format answers, read with the others when unknown.
    bool DecoderFlag(signed char CAsset::*state);
    // The cached text into out; false while it is not made yet.
    bool CachedText(const CWideString& cache, CWideString& out);
    // Under the lock: the item of the known image type; the kind flags set
    // from it when setFlags.
    bool LookUpImageTypeLocked(CMetaLookupItemRec* out, bool setFlags);
    // Under the lock: the image type of the picture (0 for a folder or a file
    // that does not open) into the row.
    void DeriveImageTypeLocked(Image* picture, bool folder);
    // A new picture of the item, asked of its folder entry (no lock held).
    Image* OpenImage();
    bool GetImageColumn(int CEntryAssetRec::*column, DWORD bit, int& out, int access);
    bool FetchColumnOrFile(DWORD low, DWORD high, int access);
    bool GetTimeColumn(FILETIME CEntryAssetRec::*column, DWORD bit, FILETIME& out, int access);
    bool GetCompositeText(const int* fields, int count, CWideString& cache, CWideString& out, int access);
    static CWideString LastComponent(const CWideString& path);
    bool ReadFileFacts(WIN32_FILE_ATTRIBUTE_DATA* data) const;
    // The metadata handler's field of a tag (null without a data manager).
    const MetadataField* FieldOf(int tag) const;
    // The field-value map: its fields, and their values read, converted and
    // set (AssetFieldValues.cpp).
    static bool IsTypedField(int fieldId);
    const MetadataField* TypedFieldOf(int fieldId) const;
    static bool ToFieldValue(const MetadataValue& value, CEntryFieldValue& out);
    bool ConvertFieldValue(const CEntryFieldValue& fieldValue, MetadataValue& out, int fieldId);
    void StoreFieldValueLocked(const MetadataField* field, const MetadataValue& value);
    bool GetFieldValue(int fieldId, MetadataValue& out, int access);
    bool SetFieldValue(int fieldId, const MetadataValue& value, int access, bool noMark);
    INT64 KnownFolderID();
    bool FetchLocked(const INT64* fieldIds, int count, DWORD low, DWORD high);
    bool WriteLocked(bool addIfMissing, bool replaceMetadata);
    bool StoreLocked();
    bool EnsureCataloguedLocked(INT64 folderId, bool shortcut);
    bool CanMarkCatalogNewer();
    bool SetAttributeColumn(DWORD attribute, bool on, int mode);
    bool EmbeddedValue(int fieldId, MetadataValue& value);
    bool FetchColumn(DWORD low, DWORD high, int fieldId, int access, bool vetoed);
    bool GetText(CWideString CEntryAssetRec::*column, DWORD bit, int fieldId, CWideString& out, int access);
    bool SetText(CWideString CEntryAssetRec::*column, DWORD bit, const WCHAR* text, int access, bool noMark);
    // Whether a read by access may ask the catalog (never with access 3 or
    // for a vetoed location); makes sure the row has its folder id first.
    // Asked before the asset's lock.
    bool CatalogReadable(int access);
    // Under the lock: a flag column (a high-word bit) by access from the row
    // (3), the catalog again (2), or the known value, else the catalog's (0
    // and 1); true when that is the answer, false when the file is to be
    // read (4, 5, and 0 without a value).
    bool FlagFromRowLocked(DWORD high, BYTE CEntryAssetRec::*column, int access, bool readable);
    // SetDevelopSettings of a format the encoders write: the settings go
    // into the kept original's companion.
    bool SetKeptOriginalSettings(const CWideString& text, bool vetoed);
    // `still`, when given, is asked under the asset's lock before the value
    // goes in; false leaves the row as it is and answers false.
    bool SetCataloguingValue(DWORD low, DWORD high, int access, bool changed, bool noMark,
                             void (*apply)(CEntryAssetRec&, const void*), const void* value,
                             bool (*still)(const CEntryAssetRec&, const void*) = nullptr);
    // GetMetadataValue of the author, dates, caption, notes, rating and tag
    // from the row's columns by access; false when the row does not answer.
    bool AnswerCataloguingField(int field, MetadataValue& value, int access);

    // The relative path under the root's text (whole when pathIsWhole).
    CWideString PathLocked() const;

    mutable CRITICAL_SECTION lock;
    LONG uniqueID;
    CDataManager* dataManager;
    // The root entry and its asset never change after construction; the
    // entry's handle keeps the asset alive.
    const DirEntryRefCountPtr rootEntry;
    CAsset* const rootAsset;
    bool pathOnly; // set by construction only
    // Guards path and pathIsWhole; a leaf lock.
    mutable CRITICAL_SECTION pathLock;
    CWideString path;         // relative to the root's text, else whole
    bool pathIsWhole = false; // moved outside its root's text
    signed char folderState = 0;
    signed char existsState = 0;
    signed char shortcutState = 0;
    signed char hiddenState = 0; // from the find data the item was listed with
    signed char xmpState = 0;
    signed char sidecarState = 0;
    signed char rawState = 0;
    signed char decoderState = 0;
    signed char writableState = 0;
    std::map<int, MetadataValue> recordValues;
    int customPosition = -1;
    std::unique_ptr<CEntryAssetRec> record;
    int categorySortPosition = -1;
    signed char rootPathState = 0;
    signed char archiveState = 0;
    signed char flag4State = 0;
    signed char flag8State = 0;
    signed char flag48State = 0;
    signed char folderCapabilityState = 0;
    signed char imageState = 0;
    signed char kindFlags[kKindCount] = {};
    std::unique_ptr<Image> image; // the cached picture
    CWideString dimensionsText; // empty: not made yet
    CWideString fileSizeText;
    CWideString fileTypeText;
    CWideString orientationText;
    CWideString sizeInPixelsText;
    CWideString uncompressedSizeText;
    CWideString field350Text;
    CWideString field351Text;
    DWORD tint = kNoTint;
    static constexpr DWORD kNoTint = 0xFFFFFFFF; // not computed
    CDirEntry* registeredEntry = nullptr;
    DirEntryRefCountPtr parent;
};

using CAssetPtr = RefCountPtr<CAsset>;

// The rows of several assets held together for one batched catalog read
// (the sort values of a list): each asset's lock taken once, in ascending
// unique-id order, and all released when the holder goes. That is the one
// order in which anything holds more than one asset lock, so two batches
// over the same assets never wait for each other in a circle. The caller
// keeps the assets alive meanwhile, and neither it nor the read it makes
// under the holder takes DirEntryLock.
class CAssetRowBatch
{
public:
    explicit CAssetRowBatch(const std::vector<CAsset*>& assets);
    ~CAssetRowBatch();
    CAssetRowBatch(const CAssetRowBatch&) = delete;
    CAssetRowBatch& operator=(const CAssetRowBatch&) = delete;

    // The row of each given asset in the given order (null for a null
    // asset; one row for an asset given twice).
    std::vector<CEntryAssetRec*>& Rows() { return rows; }

private:
    std::vector<CAsset*> locked; // distinct, in the order their locks were taken
    std::vector<CEntryAssetRec*> rows;
};
