// The folder scan pass: after a list of entries has been shown, each entry
// gets its file-system properties, its picture information (type, size,
// bits per pixel, pages) and a thumbnail, which goes into the requester's
// data cache; every finished entry is announced through the job.
//
// Pictures are opened through the image core (Image) and decoded by the
// decoder plug-ins. The pass knows its job only as the parameter block's
// cancel token, which it polls between steps and a decode polls between
// bands, and its scan sink, which gives the entries and takes the results.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/ScanControl.h"
#include "Platform/win32/Types.h"

class CDataCache;
class CDataManager;
class CDirRefTable;
class CScanThreadParam;
class Image;
struct ImageLoadOptions;

// The pass over every entry of the parameter block's scan sink; returns 1.
int ScanPass(CScanThreadParam* param);

// One entry's work; false when cancelled or a decode did not complete.
bool ScanEntry(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
               int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord);

// 0 when the file has no developed output; otherwise non-zero, and 1 when
// the picture to show is obtained by developing (a file that does not open
// with a decoder of its own and is not in an excluded folder, a file whose
// own decoder has a develop text, a RAW file, or one with an XMP companion).
// canOpen: the file opens with a decoder of its own.
int ComputeEntryState(const DirEntryRefCountPtr& entry, BOOL canOpen, CDataManager* owner);

// Scans the entry's XMP companion (when it has one and is no XMP file
// itself): its last-write time is read afresh and it gets the first-pass
// work of an entry of its own.
void ScanXmpSidecar(const DirEntryRefCountPtr& entry, CScanThreadParam* param);

// Gathers the file's metadata into its entry when the scan imports it
// (importExifMetadata, or entryOption); image may be null. An exception of
// the collection sets error. True when the file's metadata changed.
bool CollectMetadata(const DirEntryRefCountPtr& entry, CScanThreadParam* param, Image* image, bool& error);

// Reads the file's size, times and attributes; false when it is gone.
bool RefreshFileProperties(const DirEntryRefCountPtr& entry);

// Decodes with the cancel token as the progress callback (TIFF in
// bands of 100 rows). An exception of the decoder sets error and answers
// true; otherwise true unless cancelled or a synchronous load failed.
bool DecodeWithCancel(Image& image, ImageLoadOptions& options, CScanThreadParam* param, bool& error);
// The same over a cancel token alone (the decode's progress callback becomes
// the token's); an exception of the decoder sets error and answers false.
bool DecodeWithToken(Image& image, ImageLoadOptions& options, const ScanCancelToken& cancel, bool& error);

// After a quick decode into the box (options hold the box): a picture
// smaller than the box both ways is decoded again in full quality (from
// the decoder's own preview, load mode 4, only for a page marked as a
// preview with developLess and managerOption set; once more in full when
// that is still too small). A big enough page marked as a preview (decode
// flag 0x40) sets bit 0 of the flag word, asking for the second pass.
// False when cancelled or a decode failed.
bool RefineThumbnail(Image& image, ImageLoadOptions& options, CScanThreadParam* param, int developLess,
                     int managerOption, bool& error, DWORD* flagWord);

// The full thumbnail of one entry (the second pass).
bool MakeThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible, int preferQuick);
// The picture of a file whose thumbnail is its whole picture as the
// developed-output routine shows it, fitted to the box and stored (a camera
// file the catalog scan does not develop now); false when it did not decode.
bool PreviewThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible);
// The thumbnail made from the entry's developed output file; false without
// one or when it did not decode.
bool DevelopedThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible);

// The composed thumbnail of a folder (a shortcut's target) for the scan's
// box: up to four of its pictures on a gradient, drawn by
// DrawFolderThumbnail, as a picture. A drive or share root, and a location
// that is not ordinary (Desktop, Computer, Network, Libraries), shows none
// of its pictures, only the gradient. An empty folder handle, or no room
// to draw, gives an empty picture.
void FolderThumbnail(CDIBPtr& out, CScanThreadParam* param, const DirEntryRefCountPtr& folder);

// The composed thumbnail of a folder: a 24-bit top-down bitmap of
// (width - 6) x (height - 13) pixels filled with a vertical gradient, with up
// to four of the entries' pictures centred in its four cells. A picture comes
// from the cache when it holds one that fits its cell, else from its file.
// Null when the size leaves no room.
HBITMAP DrawFolderThumbnail(int width, int height, const CDirRefTable& entries, int quickOpen,
                            int archiveFolder, int fastListing, const ScanCancelToken* cancel,
                            CDataCache* cache = nullptr);
