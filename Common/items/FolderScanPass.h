// The folder scan pass: after a list of entries has been shown, each entry
// gets its file-system properties, its picture information (type, size,
// bits per pixel, pages) and a thumbnail, which goes into the requester's
// data cache; every finished entry is announced through the job.
//
// Pictures are opened through the image core (Image) and decoded by the
// decoder plug-ins; a decode asks the job between bands whether to stop.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

class CBrowseScanJob;
class CDataCache;
class CDirRefTable;
class CScanThreadParam;
class Image;
struct ImageLoadOptions;

// The pass over every entry of the parameter block's job; returns 1.
int ScanPass(CScanThreadParam* param);

// One entry's work; false when cancelled or a decode did not complete.
bool ScanEntry(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
               int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord);

// Reads the file's size, times and attributes; false when it is gone.
bool RefreshFileProperties(const DirEntryRefCountPtr& entry);

// Decodes with the job's cancel test as the progress callback (TIFF in
// bands of 100 rows). An exception of the decoder sets error and answers
// true; otherwise true unless cancelled or a synchronous load failed.
bool DecodeWithCancel(Image& image, ImageLoadOptions& options, CScanThreadParam* param, bool& error);

// The full thumbnail of one entry (the second pass).
bool MakeThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible, int preferQuick);

// The composed thumbnail of a folder: a 24-bit top-down bitmap of
// (width - 6) x (height - 13) pixels filled with a vertical gradient, with up
// to four of the entries' pictures centred in its four cells. A picture comes
// from the cache when it holds one that fits its cell, else from its file.
// Null when the size leaves no room.
HBITMAP DrawFolderThumbnail(int width, int height, const CDirRefTable& entries, int quickOpen, int archiveFolder,
                            int fastListing, CBrowseScanJob* job, CDataCache* cache = nullptr);
