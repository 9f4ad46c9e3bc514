// The output the picture tools share (resize, colour profile, filter): one
// block of settings per tool (where the output goes, what happens to an
// existing output, the kept date, closing when done, catalog information,
// metadata, the folder and the JPEG encoder's block) under value names of
// the tool's own, the output's name, the settling of an existing output or
// a read-only source, and one file's processing: opened, each page made by
// the tool's picture step and written through CImageOperationHelper, the
// catalog information carried over and the written file registered.
//
//     CBatchToolOutput output(this, kIccValues);
//     output.Load(settingsKey, defaultFolder);
//     ...
//     ToolFileStep step;
//     step.existsText = 4288; step.openFailureText = 4277;
//     step.picture = [&](Image& image, int page, CDIBPtr decoded) { return Convert(decoded); };
//     output.ProcessFile(index, progressPage, step);
//
// A failed file never stops the run: it leaves one line ("name : text") in
// the tool's error list. User-interface thread only (the progress page's).
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <functional>
#include <memory>
#include <string>

class Image;

namespace batchtools
{
// Where the output goes.
enum ToolFileOutput : int
{
    kOutputOverSource = 0, // the source file written over
    kOutputBesideSource = 1, // base name + "_" + the tool's suffix + extension
    kOutputInFolder = 2,     // the same name in the output folder
};
// What happens to an output that exists already.
enum ToolOverwrite : int
{
    kOverwriteAsk = 0,
    kOverwriteSkip = 1,
    kOverwriteReplace = 2,
    kOverwriteFreeName = 3, // "_2" to "_98" before the extension
};
inline constexpr int kFirstFreeNumber = 2, kLastFreeNumber = 98;
// The shared texts of the output.
enum ToolOutputText : UINT
{
    kTextExistsQuestion = 4094, // "%s exists already. Replace it?"
    kTextExistsTitle = 4095,
    kTextReadOnlyQuestion = 4003,
    kTextReadOnlyTitle = 4136,
    kTextReadOnlySkipped = 4073,
};
// The JPEG format's id, the only one whose encoder block a tool keeps.
inline constexpr uint32_t kJpegFormatId = 0x0047504A;

// A written output changed once more in place (its metadata): a read-only
// file made writable meanwhile and given its mark back, its last-write time
// put back afterwards with keepDate. The change's own answer.
int RewriteWrittenFile(const std::u16string& path, bool keepDate, const std::function<int()>& change);

// The value names of one tool's output block.
struct ToolOutputValues
{
    LPCWSTR fileOutput, overwrite, keepDate, autoClose, catalog, metadata, folder, encoder;
};

// What a tool gives ProcessFile for one file.
struct ToolFileStep
{
    UINT existsText = 0;        // the line of an output that was not written over (0: none)
    UINT openFailureText = 0;   // the line of a picture that could not be opened (0: none)
    UINT writeFailureText = 0;  // the line of a failed write without a text of its own (0: none)
    // The processed picture of a page from its full-size decode (16 bits a
    // sample where the decoder gives them); empty leaves the file unwritten.
    std::function<CDIBPtr(Image& image, int page, const CDIBPtr& decoded)> picture;
    // After the output was written (the path written).
    std::function<void(const std::u16string& written)> afterWrite;
};
} // namespace batchtools

class CBatchToolOutput
{
public:
    CBatchToolOutput(CBatchOperation* tool, const batchtools::ToolOutputValues& values);

    // The block read under the key (the folder: the default when missing or
    // empty) and the encoder's block; the run's overwrite-all and skip-all
    // answers cleared.
    void Load(const std::u16string& settingsKey, const std::u16string& defaultFolder);
    // Every value but the encoder's block.
    void Save(const std::u16string& settingsKey) const;
    // The encoder's block stored under its name (the options dialog does
    // this when the encoder's dialog was confirmed).
    void SaveEncoderBlock(const std::u16string& settingsKey) const;

    // The output's path for a source path.
    std::u16string GetOutputName(const std::u16string& source) const;
    // Whether an output is written at *output (which may change to a free
    // name); false: skip it.
    bool CheckOutputExists(std::u16string* output, HWND owner);
    // One file of the tool: 1 written, 0 failed or skipped (its line in the
    // error list, unless the step left one itself or the user cancelled).
    int ProcessFile(int index, CBatchProgressPage* page, const batchtools::ToolFileStep& step);
    // The step says it put a line of its own for the file in the list.
    void NoteStepLine() { m_stepLine = true; }

    const batchtools::ToolOutputValues& Values() const { return m_values; }

    int fileOutput = batchtools::kOutputBesideSource;
    int overwrite = batchtools::kOverwriteAsk;
    int keepLastModified = 0;
    int closeWhenDone = 0;
    int keepCatalogInfo = 1;
    int keepMetadata = 1;
    std::u16string outputFolder;
    std::u16string suffix; // the text after "_" of an output beside its source
    std::unique_ptr<BYTE[]> encoderParams;
    // The run's answers: existing outputs, read-only sources.
    DWORD overwriteAll = 0, skipAll = 0;
    DWORD overwriteAllReadOnly = 0, skipAllReadOnly = 0;

private:
    CBatchOperation* m_tool;
    batchtools::ToolOutputValues m_values;
    bool m_stepLine = false;
};

// The options dialog of the picture tools: where the output goes (the
// folder with its history "BatchRotateHistDstFolders" and browser), the
// existing-file policy, the kept date, closing when done, remembering the
// settings, catalog information, metadata and the JPEG encoder's options
// (stored at once when its dialog was confirmed). OK stores the controls;
// in folder mode the folder is checked first (the dialog stays when that
// fails) and the history stored.
struct ToolOptionsControls
{
    UINT templateId;
    int catalogBox, metadataBox;
    DWORD helpContext;
};
class CBatchToolOptionsDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchToolOptionsDialog(const ToolOptionsControls& controls, CBatchOperation* tool, CBatchToolOutput* output,
                            const std::u16string& settingsKey, int* saveSettings, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void UpdateEnabled(bool selectFirstFolder);
    void OnMode();
    void OnBrowse();
    void OnEncoder();
    void OnHelpButton();
    ToolOptionsControls m_controls;
    CBatchOperation* m_tool;
    CBatchToolOutput* m_output;
    std::u16string m_settingsKey;
    int* m_saveSettings;
};
