// Naming on the acquire side: a scanned file's name from a template, a
// taken path made unique, and the default templates of the scan and card
// dialogs.
#pragma once

#include "Common/items/DirEntry.h"
#include "Platform/win32/Types.h"

#include <string>

class CMetadataHandler;
class COptions;

enum AcquireNamingText : UINT
{
    IDS_ACQUIRE_NO_SAMPLE = 692,     // the example of a template without a file
    IDS_ACQUIRE_NUMBERED_NAME = 695, // "%s (%d)%s": stem, number, extension
};

// Metadata fields of the default templates: the card rules' (group 8,
// field 76) and the scan file-name page's (group 1, tag 11).
constexpr int kAcquireTemplateGroup = 8;
constexpr int kAcquireTemplateField = 76;
constexpr int kScanTemplateGroup = 1;
constexpr int kScanTemplateTag = 11;
constexpr char16_t kTemplateCounterSuffix[] = u"_####";
// A file path stays below this many characters.
constexpr int kAcquirePathLimit = 260;

// The template expanded for `entry`: its "<Group:Field>" placeholders by the
// file's values (dates and times in the browser options' output formats
// when they ask for them), characters a file name cannot hold turned into
// "-", cut to 259 characters, and each run of "#" the counter with at least
// as many digits. An empty entry gives text 692 and false.
bool ExpandAcquireName(const std::u16string& templateText, std::u16string& out, const DirEntryRefCountPtr& entry,
                       int counter, COptions* options);

// A path that does not exist: the path itself, else the first free
// "stem (n).ext" (text 695) from n = 2. Where a candidate would reach 260
// characters only the file's name is cut, never its folder; when the name
// cannot hold the number the answer is false and the path stays as it was
// (the caller skips the file, never overwrites).
bool MakeUniquePath(std::u16string& path);

// "<Group:Field>" of the field followed by "_####".
std::u16string DefaultAcquireTemplate(CMetadataHandler* handler, int group, int field);
