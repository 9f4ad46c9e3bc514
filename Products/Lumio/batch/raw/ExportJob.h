// The RAW export's job: every file of a list developed (a camera raw, or
// any file when the job carries develop settings), converted to what each
// output's encoder takes and written in up to three sizes, named after the
// source ("<prefix><base>.<ext>", or "<prefix><base>_<k>.<ext>" when more
// than one size is on), with the source's metadata fitted to the written
// picture and, when asked, a colour profile embedded. Every output leaves
// one log line: written (3138), kept or renamed beside an existing file
// (3139), failed (3137). The source itself is never written over, not even
// when the output says to overwrite and its name falls on the source.
//
//     std::vector<ProcessingOptions> outputs(1);   // one JPEG at full size
//     outputs[0].FormatID = kExportJpegFormat; outputs[0].OutputFolder = folder; outputs[0].Enabled = 1;
//     ExportJob job{.files = &files, .outputs = &outputs};
//     ExportLog log;
//     std::atomic<int> cancel{0};
//     RunExportWork(job, log, /*view=*/nullptr, cancel);
//
// Runs on the caller's thread (the export dialog's worker); the cancel flag
// is tested before every file, output and size and in every progress
// report; what the view is told is the view's to carry across threads.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CDirRefTable;
struct _LogItem;

// The JPEG encoder's format identifier, the default output's format.
inline constexpr uint32_t kExportJpegFormat = 0x0047504A;

// One output of the export, with its three sizes.
struct ProcessingOptions
{
    enum OverWritePolicy : int
    {
        kNewName = 0, // written under the first free "_<j>" name
        kSkip = 1,    // the existing file kept, the size skipped
        // any other value: the existing file written over
    };
    enum Unit : int
    {
        kPixels = 0,
        kInches = 1,
        kCentimetres = 2,
        kMillimetres = 3,
    };
    float Width[3] = {0, 0, 0};  // pixels
    float Height[3] = {0, 0, 0}; // shown and stored; the export derives heights from the ratio
    int SizeEnabled[3] = {1, 0, 0};
    int FullSize[3] = {1, 0, 0};
    int OverWrite = kNewName;
    std::u16string ICCProfile; // full path of the profile to embed
    int EmbeddedICC = 0;
    int Units[3] = {kPixels, kPixels, kPixels};
    int DPI[3] = {0, 0, 0};
    std::u16string Prefix;
    std::u16string OutputFolder;
    // The encoder's parameter block (its first 32-bit word its size); shared
    // by copies of the record, loaded when first needed.
    std::shared_ptr<BYTE[]> EncoderParams;
    uint32_t FormatID = 0;
    int Enabled = 0;
};

// What the caller hands the job.
struct ExportJob
{
    CDirRefTable* files = nullptr;
    CDirRefTable* added = nullptr; // receives the written files' entries; may be null
    CDataManager* dataManager = nullptr;
    std::u16string productKey;     // under HKEY_CURRENT_USER: saved encoder parameters
    std::vector<ProcessingOptions>* outputs = nullptr; // nothing is done without
    HWND owner = nullptr;
    int freeTables = 0;            // the caller's tables deleted at the normal end
    std::u16string developSettings;
    int useStoredSettings = 0;     // each file's own stored settings instead
};

// The log's line statuses, by their texts' numbers.
enum ExportLogStatus : UINT
{
    kExportFailed = 3137,
    kExportWritten = 3138,
    kExportMetExisting = 3139,
};
using ExportLog = std::vector<std::unique_ptr<_LogItem>>;

// What the job tells while it runs: the step (status line 1), what it does
// to which file (status line 2), the overall bar and the current picture's.
class IExportJobView
{
public:
    virtual ~IExportJobView() = default;
    virtual void SetStep(const CString& text) = 0;
    virtual void SetStatus(const CString& text) = 0;
    virtual void SetOverall(int position, int range) = 0;
    virtual void SetPicture(int position, int range) = 0;
};

// A line of the log stamped with the local time now.
void AddExportLogLine(ExportLog& log, UINT status, const std::u16string& file, const CString& message,
                      const CString& detail);

// The job over every file and output; the log receives its lines.
void RunExportWork(ExportJob& job, ExportLog& log, IExportJobView* view, const std::atomic<int>& cancel);

// The name an output of one size gets: the folder joined with the prefix and
// the base name, then "_<size>" when more than one size is on, a point and
// the extension.
std::u16string ExportTargetName(const ProcessingOptions& output, const std::u16string& baseName,
                                const std::u16string& extension, int size, bool severalSizes);
// A size's pixels for a picture of width x height: its own at full size,
// else Width truncated and the height Width x height / width rounded up.
SIZE ExportOutputSize(const ProcessingOptions& output, int size, int width, int height);
