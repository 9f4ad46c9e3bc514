// The batch rotate tool: turns or mirrors the chosen pictures, each by its
// own operation or all alike, in place, beside the source or into an output
// folder. JPEG files turn without loss through an encoder plug-in's
// transform where their size allows (or always, with force lossless); every
// other file is decoded page by page, turned and encoded again in its own
// format through CImageOperationHelper.
//
//     CDirRefTable changed, added, removed;
//     CBatchRotate tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.Run(productKey, picturesFolder, &chosen);
//     // then the caller applies the three tables
//
// The wizard: the source page (an operation per file with a live preview,
// the options dialog), the progress page, the finish page with the errors.
// Settings are the "BatchRotate..." values directly under HKCU and the
// settings key, read at each run and written on Finish. User-interface
// thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <memory>
#include <string>
#include <vector>

class Image;

// The operations (stored per file and as the previous operation).
enum RotateOperation : DWORD
{
    kRotateNone = 0,
    kRotateLeft = 1,       // 90 degrees counter-clockwise
    kRotate180 = 2,
    kRotateRight = 3,      // 90 degrees clockwise
    kRotateByExif = 4,     // by the EXIF orientation
    kMirrorLeftRight = 5,
    kMirrorTopBottom = 6,
    kRotateTranspose = 7,  // clockwise, then mirrored left-right
    kRotateTransverse = 8, // counter-clockwise, then mirrored left-right
    kRotateAsShown = 9,    // by the EXIF orientation, the decoder showing the picture upright
};
// Output modes and overwrite policies.
enum RotateOutput : DWORD
{
    kOutputReplace = 0,
    kOutputBeside = 1,
    kOutputFolder = 2,
};
enum OverwritePolicy : DWORD
{
    kOverwriteAsk = 0,
    kOverwriteSkip = 1,
    kOverwriteReplace = 2,
    kOverwriteNumbered = 3,
};

class CBatchRotateProgressDialog;

class CBatchRotate : public CBatchOperation
{
public:
    struct RotateFile
    {
        DWORD operation = kRotateNone;
        DWORD allPages = 0;
    };

    CBatchRotate(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed, LPCWSTR helpFile);
    ~CBatchRotate() override;

    // The whole tool, modal: ID_WIZFINISH, IDCANCEL or -1.
    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder, CDirRefTable* files);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                      CDirRefTable* files);
    void SaveSettings(BOOL moreThanOneFile);

    // One file of the run (the progress page's step); the outcome reaches
    // the user through the error list, the tables and the written file.
    void ProcessFile(int index, CBatchRotateProgressDialog* page);

    // The settings, in the order of the tool.
    DWORD m_forceLossless = 1;
    DWORD m_outputMode = kOutputReplace;
    DWORD m_overwrite = kOverwriteAsk;
    DWORD m_currentOperation = kRotateNone;
    DWORD m_previousOperation = kRotateNone;
    DWORD m_usePrevious = 1;
    DWORD m_keepLastModified = 0;
    DWORD m_rememberSettings = 1;
    DWORD m_applyToAll = 0;
    DWORD m_allPages = 0;
    DWORD m_closeWhenDone = 0;
    std::u16string m_outputFolder;
    std::u16string m_settingsKey;
    DWORD m_keepCatalogInfo = 1;
    DWORD m_keepMetadata = 1;
    DWORD m_overwriteAll = 0;
    DWORD m_skipAll = 0;
    std::vector<RotateFile> m_records;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;

private:
    // The output name of a source by the output mode and overwrite policy;
    // empty when the file is skipped. existed: the output counts as existing.
    std::u16string OutputPath(const std::u16string& source, HWND owner, bool* existed);
    bool LosslessFile(int index, DWORD operation, Image& image, const std::u16string& source,
                      const std::u16string& output, bool existed, bool readOnly, bool hidden,
                      CBatchRotateProgressDialog* page);
    bool GeneralFile(int index, DWORD operation, Image& image, const DirEntryRefCountPtr& entry,
                     const std::u16string& source, const std::u16string& output, CBatchRotateProgressDialog* page);
};

// The source page: the file shown with its preview, the eight operations.
class CBatchRotateDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchRotateDialog(CBatchRotate* operation);
    ~CBatchRotateDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int ShownIndex() const { return m_index; }
    // The shown file's preview as decoded and as the chosen operation turns it.
    const CDIBPtr& SourcePreview() const { return m_source; }
    const CDIBPtr& TurnedPreview() const { return m_turned; }

protected:
    void UpdateButtons();
    void ShowFile();
    void ShowPreview();
    void ApplyOperation(DWORD operation);
    void StoreRecord();
    void GoBack();
    void OnOperation(UINT id);
    void OnApplyToAll();
    void OnAllPages();
    void OnOptions();
    void OnHelp();
    void ShowPicture(const CDIBPtr& picture);

    CBatchRotate* m_operation;
    int m_index = 0;
    int m_previewSize = 0;
    CDIBPtr m_source;
    CDIBPtr m_turned;
    std::unique_ptr<Image> m_image;
    RECT m_frame{};
};

class CBatchRotateOptionsDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchRotateOptionsDialog(CBatchRotate* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void UpdateEnabled(bool selectFirstFolder);
    void OnMode();
    void OnBrowse();
    void OnHelpButton();
    CBatchRotate* m_operation;
};

class CBatchRotateProgressDialog : public CBatchProgressPage
{
public:
    explicit CBatchRotateProgressDialog(CBatchRotate* operation);
    DWORD m_writeReadOnlyAll = 0;
    DWORD m_skipReadOnlyAll = 0;

protected:
    bool BeforeRun() override;
    void ProcessFile(int index) override;
    bool CloseWhenDone() const override { return m_rotate->m_closeWhenDone != 0; }
    CBatchRotate* m_rotate;
};

// The code of the lossless transform for an operation (9: the EXIF
// orientation's own), -1 for none.
int LosslessCodeOf(DWORD operation, int exifOrientation);
