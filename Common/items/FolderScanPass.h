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
