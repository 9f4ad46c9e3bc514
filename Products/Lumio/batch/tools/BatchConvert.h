// The batch convert tool: writes every chosen picture again in one format of
// the installed encoders, beside the source or into an output folder, one
// file per source, per page or for the whole selection (multi-page
// formats), keeping the modification time, metadata and catalog
// information as asked, and replacing the sources when asked.
//
//     CDirRefTable changed, added, removed;
//     CBatchConvert tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.Run(productKey, picturesFolder, &chosen);
//
// The wizard: the format page (a list of the formats and an options tab),
// the options page, the pages page, the progress page and the finish page.
// Settings are the "BatchConvert..." values under HKCU and the settings
// key; an encoder's parameter block is stored as "BatchConvertEncoderParams-
// %08x" only when its dialog was confirmed. User-interface thread only.
//
// An output never replaces an existing file before it is complete: an
// existing name (or a source's own) is written under a temporary name and
// put in place after the writer committed. A source is deleted (replace
// originals) only after every page chosen of it was written and the output
// holding them was committed.
#pragma once

#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <memory>
#include <string>
#include <vector>

class CImageFileWriter;
class IE_PlugIn;

enum ConvertPages : int
{
    kConvertFirstPage = 1,
    kConvertAllPages = 2,
};
enum ConvertMultiPage : int
{
    kFilePerSource = 1,
    kFilePerPage = 2,
    kOneFileForAll = 3,
};

class CBatchConvert : public CBatchOperation
{
public:
    CBatchConvert(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed, LPCWSTR helpFile);
    ~CBatchConvert() override;

    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder, CDirRefTable* files);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                      CDirRefTable* files);
    void SaveSettings();

    // One file of the run; stop is set when the run must not go on.
    void ConvertFile(int index, HWND progressBar, HWND parent, int* stop);
    // The output names of page p of n of file i: 1 write, 0 skip.
    int MakeOutputName(int index, int page, int pageCount, std::u16string* writingName, std::u16string* finalName,
                       HWND parent);
    void AddDecodeError(int code, const std::u16string& source);
    void AddEncodeError(int code, const CImageFileWriter* writer, const std::u16string& source);
    // The format's record flags and default extension (lower case); false
    // when no encoder offers the format.
    bool FormatRecord(DWORD formatId, DWORD* flags, std::u16string* extension, IE_PlugIn** encoder) const;
    // The encoder parameter block of the format id, loaded when none is held.
    void EnsureEncoderParams();
    void SetEncoderParams(BYTE* block);

    DWORD m_keepModified = 1;
    DWORD m_overwrite = 0;
    DWORD m_rememberSettings = 1;
    std::u16string m_historyValue = u"ConvertHistDstFolders";
    std::u16string m_outputFolder;
    std::u16string m_settingsKey;
    DWORD m_multiPageFormat = 0;
    DWORD m_pageSelection = kConvertAllPages;
    DWORD m_multiPageMode = kFilePerSource;
    DWORD m_scalableSizeSet = 0;
    DWORD m_scalableSize = 1;
    DWORD m_antialias = 0;
    DWORD m_skipOptions = 0;
    DWORD m_closeWhenDone = 0;
    std::unique_ptr<BYTE[]> m_encoderParams;
    DWORD m_formatId = 0;
    DWORD m_askOnExisting = 1;
    DWORD m_answerForAll = 0;
    DWORD m_useOutputFolder = 0;
    DWORD m_replaceOriginals = 0;
    DWORD m_keepCatalogInfo = 1;
    DWORD m_keepMetadata = 1;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;

private:
    bool CloseOutput(HWND parent, const std::u16string& source);
    void DeleteSources(HWND parent);

    // The open output.
    int m_pagesWritten = -1;
    std::unique_ptr<CImageFileWriter> m_writer;
    FILETIME m_latestTime{};
    std::u16string m_writingName, m_finalName;
    bool m_existedBefore = false;
    bool m_sourceReadOnly = false, m_sourceHidden = false;
    DirEntryRefCountPtr m_outputSource; // the source the open output's catalog information comes from
    // Sources whose every chosen page is in the open output, and those
    // waiting for it to be committed before they are deleted.
    std::vector<std::u16string> m_complete;
};

// The format page: a format list and an options tab.
class CConvertFormatTabDialog;
class CConvertOptionsTabDialog;
class CConvertFormatDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CConvertFormatDialog(CBatchConvert* operation);
    ~CConvertFormatDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void ApplyStartLabel(bool start);
    CConvertFormatTabDialog* FormatTab() const { return m_formatTab.get(); }

protected:
    void OnTabChanged(NMHDR*, LRESULT*);
    LRESULT OnPressNext(WPARAM, LPARAM);
    void OnHelp();
    CBatchConvert* m_operation;
    std::unique_ptr<CConvertFormatTabDialog> m_formatTab;
    std::unique_ptr<CConvertOptionsTabDialog> m_optionsTab;
    CStartLabel m_startLabel;
};

class CConvertFormatTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CConvertFormatTabDialog(CBatchConvert* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    // The focused row's format made the operation's (when storing).
    void CheckSelection(bool store);
    int RowCount() const;
    DWORD RowFormat(int row) const;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void OnItemChanged(NMHDR*, LRESULT*);
    void OnDoubleClick(NMHDR*, LRESULT*);
    void OnOptions();
    void OnScalable();
    CBatchConvert* m_operation;
    int m_optionsAvailable = 0;
    std::vector<DWORD> m_formats;
};

class CConvertOptionsTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CConvertOptionsTabDialog(CBatchConvert* operation, CConvertFormatDialog* page, CWnd* parent);
    BOOL OnInitDialog() override;
    void Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void OnSkipOptions();
    CBatchConvert* m_operation;
    CConvertFormatDialog* m_page;
};

class CConvertVectorSettingsDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CConvertVectorSettingsDialog(CBatchConvert* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnChoice();
    CBatchConvert* m_operation;
};

class CConvertOptionsDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CConvertOptionsDialog(CBatchConvert* operation);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void UpdateFolderControls();
    void OnBrowse();
    void OnClearHistory();
    void OnHelp();
    CBatchConvert* m_operation;
};

class CConvertPagesDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CConvertPagesDialog(CBatchConvert* operation);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void OnHelp();
    CBatchConvert* m_operation;
    CStartLabel m_startLabel;
};

class CConvertProgressDialog : public CBatchProgressPage
{
public:
    explicit CConvertProgressDialog(CBatchConvert* operation);
    int m_endedByQuestion = 0;

protected:
    bool BeforeRun() override;
    void ProcessFile(int index) override;
    bool CloseWhenDone() const override { return m_convert->m_closeWhenDone != 0 || m_endedByQuestion != 0; }
    bool RetitleFinish() const override { return false; }
    CBatchConvert* m_convert;
};
