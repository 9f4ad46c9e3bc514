// Where and how a batch run writes its results (CBatchOutputOption, the
// "OutputOption" element): next to each source or into a chosen folder
// (with a sub-folder), the source's name or a rename template, the format
// (an encoder plug-in's format code) with its settings block, the pixel
// format, the metadata kept, the modification date and catalog
// information, and what happens to an existing output; and, during a run,
// a result record per output and a log of time-stamped lines. Its reader is
// in BatchOutputOptionImpl.h.
//
//     CBatchOutputOption output; // its formats from the loaded encoder plug-ins
//     output.SetFormatWord(u"PNG - PNG picture");
//     output.AddRecord(u"/out/a.jpg");
//     output.AddLogItem(u"a.jpg", u"written", u"", u"");
//
// Its words are texts 21046-21075 of the program's language resources, so
// a profile holds them in the user's language. Free texts are written with
// XML references for "&", '"', "<", ">", CR, LF and tab and in the quoted
// UTF-8 form. No lock: the wizard sets it before a run and reads its
// records and log after it; the engine's worker uses it in between.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <ctime>
#include <memory>
#include <vector>

class CPlugInManager;
class CWnd;

// One line of the run's log: the local time "%04d-%02d-%02d %02d:%02d:%02d"
// it was made at, then the four texts given.
struct _LogItem
{
    CString texts[5];
};

class CBatchOutputOption : public CBatchPlusOperation
{
public:
    // One result per output: a new record has code 5.
    struct iRecordItem
    {
        int code = 5;
        CString name; // unique within the records
        CString value;
    };
    using RecordArray = std::vector<std::unique_ptr<iRecordItem>>;

    // The word numbers.
    enum Word
    {
        kPixelFormatOwn = 1,        // read as -1: the source's own
        kNextToSource = 2,          // m_nDestinationOption
        kChosenFolder = 3,
        kKeepName = 4,              // m_nFileNameOption
        kByTemplate = 5,
        kExistAsk = 6,              // m_nOutputExistOption: the fourth flag
        kExistFirst = 7,
        kExistSecond = 8,
        kExistThird = 9,
    };
    static constexpr DWORD kJpgCode = 0x0047504A; // "JPG" in memory order
    static constexpr int kDefaultMetadata = 11;  // bits 1, 2 and 8
    static constexpr int kNewRecordCode = 5;

    // The formats of the process's plug-in manager's encoders.
    CBatchOutputOption();
    // The formats of this manager's encoders.
    explicit CBatchOutputOption(CPlugInManager& plugIns);
    ~CBatchOutputOption() override;
    CBatchOutputOption(const CBatchOutputOption&) = delete;
    CBatchOutputOption& operator=(const CBatchOutputOption&) = delete;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // The number fields' defaults and no settings block; the texts, the
    // records and the log stay.
    void SetDefaults() override;

    // Copies; an empty text is refused (false, the field kept).
    CString GetSpecificFolder() const { return m_strSpecificFolder; }
    CString GetSubFolderName() const { return m_strSubFolderName; }
    CString GetTemplate() const { return m_strTemplate; }
    bool SetSpecificFolder(const CString& text) { return SetText(m_strSpecificFolder, text); }
    bool SetSubFolderName(const CString& text) { return SetText(m_strSubFolderName, text); }
    bool SetTemplate(const CString& text) { return SetText(m_strTemplate, text); }

    // The word's number when above 0, and true; otherwise the fallback
    // (2, 4, -1, 9) and false. The pixel format's word of 1 stores -1.
    bool SetDestinationOptionWord(const CString& word) { return SetWordField(word, m_nDestinationOption, kNextToSource); }
    bool SetFileNameOptionWord(const CString& word) { return SetWordField(word, m_nFileNameOption, kKeepName); }
    bool SetPixelFormatWord(const CString& word);
    bool SetOutputExistOptionWord(const CString& word)
    {
        return SetWordField(word, m_nOutputExistOption, kExistThird);
    }
    // The format of the word in the code list; an unknown word stores the
    // JPG code and gives false.
    bool SetFormatWord(const CString& word);
    CString GetFormatWord() const { return GetWordOfCode(m_nFormatCode); }
    // The formats offered ("JPG - JPEG picture" with its code, ...), for the
    // wizard's format list.
    const CBatchCodeList& GetFormatList() const { return m_codes; }

    // A new copy of the block (the caller frees it with delete[]), or null.
    BYTE* GetEncoderSettings() const;
    // The block's first four bytes (little-endian) say how many bytes it
    // has; that many are copied. Null leaves no block.
    void SetEncoderSettings(const BYTE* block);
    DWORD GetEncoderSettingsSize() const;

    void SetMetadata(int bits) { m_nMetadata = bits; }
    int GetMetadata() const { return m_nMetadata; }
    // One of the bits 1, 2, 4 and 8 set or cleared; the others stay.
    void SetMetadataBit(int bit, int on);
    int IsMetadataBit(int bit) const { return (m_nMetadata & bit) != 0; }
    void SetPreserveModifiedDate(int v) { m_bPreserveModifiedDate = v; }
    int GetPreserveModifiedDate() const { return m_bPreserveModifiedDate; }
    void SetCopyDatabaseInfo(int v) { m_bCopyDatabaseInfo = v; }
    int GetCopyDatabaseInfo() const { return m_bCopyDatabaseInfo; }
    void SetOutputExistOption(int v) { m_nOutputExistOption = v; }
    int GetOutputExistOption() const { return m_nOutputExistOption; }
    // At most one flag: 7 the first, 8 the second, 9 the third, 6 the fourth.
    void GetOutputExistChoice(int* first, int* second, int* third, int* fourth) const;

    // Records, by name (case counting).
    bool AddRecord(const CString& name);
    bool SetRecordCode(const CString& name, int code);
    bool SetRecordValue(const CString& name, const CString& value);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    CString GetRecordName(int index) const;
    CString GetRecordValue(const CString& name) const;
    bool GetRecordCode(const CString& name, int* code) const;
    // Copies of every record appended to the caller's array.
    void CopyRecordsTo(RecordArray& records) const;
    // This object's records become those of the array, which is emptied.
    void TakeRecordsFrom(RecordArray& records);
    void ClearRecords() { m_records.clear(); }

    // A log line of the current local time and the four texts.
    void AddLogItem(const CString& a, const CString& b, const CString& c, const CString& d);
    // The same at a given time (0000-00-00 -1:-1:-1 when it has no local time).
    void AddLogItemAt(std::time_t when, const CString& a, const CString& b, const CString& c, const CString& d);
    void ClearLog() { m_log.clear(); }
    const std::vector<std::unique_ptr<_LogItem>>& GetLog() const { return m_log; }

    // Read and written directly by the engine, the writer and the wizard.
    CWnd* m_pOptionsPage = nullptr;
    int m_nDestinationOption = kNextToSource;
    int m_nStartNumber = 1;
    int m_bCreateSubFolder = 0;
    int m_bNumbers = 1;
    int m_nFileNameOption = kKeepName;
    DWORD m_nFormatCode = kJpgCode;
    int m_nPixelFormat = -1;

private:
    void BuildWordList();
    void BuildFormatList(CPlugInManager& plugIns);
    bool SetWordField(const CString& word, int& field, int fallback);
    static bool SetText(CString& field, const CString& text);
    const iRecordItem* FindRecord(const CString& name) const;

    std::vector<std::unique_ptr<_LogItem>> m_log;
    RecordArray m_records;
    CString m_strSpecificFolder;
    CString m_strSubFolderName;
    CString m_strTemplate;
    std::unique_ptr<BYTE[]> m_pEncoderSettings;
    int m_nMetadata = kDefaultMetadata;
    int m_bPreserveModifiedDate = 0;
    int m_bCopyDatabaseInfo = 1;
    int m_nOutputExistOption = kExistAsk;
};
