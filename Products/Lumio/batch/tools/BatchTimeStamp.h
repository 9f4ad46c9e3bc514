// The batch time stamp tool: changes one time stamp of many files at once
// (the date taken in the file's metadata, the file's modified or created
// time, or the catalog date the catalog record alone keeps), copied from
// another time stamp of the same file, set to a fixed date, set so that the
// earliest file gets a fixed date and the intervals stay, or shifted by
// hours, minutes and seconds.
//
//     CDirRefTable changed, added, removed;
//     CBatchTimeStamp tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.Run(productKey, picturesFolder, &chosen);
//
// The wizard: the source page (which time stamp; an options tab), the
// destination page (how the new value is made), the progress page (two
// passes over the files on the user-interface thread) and the finish page
// with the errors. Settings are the "BatchTimeStamp..." values under HKCU
// and the settings key. Date taken and catalog date are local times, the
// file system's times UTC: a value copied or set across the two is
// converted at the instant it names; a shift keeps the base.
#pragma once

#include "Platform/mfc/DateTimeCtrl.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <memory>
#include <string>

// The time stamp a run changes (its settings' numbering).
enum TimeStampKind : int
{
    kStampDateTaken = 0, // the file's metadata and its catalog record; local time
    kStampModified = 1,  // the file system's last-write time; UTC
    kStampCreated = 2,   // the file system's creation time; UTC
    kStampCatalog = 3,   // the catalog record only; local time
};
// Where a copied value comes from (created and modified swap places
// against TimeStampKind).
enum TimeStampSource : int
{
    kFromDateTaken = 0,
    kFromCreated = 1,
    kFromModified = 2,
    kFromCatalog = 3,
    kFromNow = 4, // the run's current date and time, local
};
// How the new value is made.
enum TimeStampWay : int
{
    kWayCopy = 0,      // from another time stamp of the file
    kWayFixed = 1,     // a fixed date and time
    kWayKeepSteps = 2, // the earliest file gets the fixed date, the intervals stay
    kWayShift = 3,     // later or earlier by hours, minutes and seconds
};
// What ReadTimeStamp and ComputeNewTime answer.
enum TimeStampRead : int
{
    kStampRead = 0,
    kStampNoDateTaken = 1,
    kStampNoCatalogDate = 2,
};
// SetCatalogDate's refusal.
constexpr int kStampRefused = 4;

class CBatchTimeStamp : public CBatchOperation
{
public:
    CBatchTimeStamp(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                    LPCWSTR helpFile);
    ~CBatchTimeStamp() override;

    // The whole tool, modal; the default folder is not used by this tool.
    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultFolder, CDirRefTable* files);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& folder, CDirRefTable* files);
    void SaveSettings();

    // The continue callback of the run: steps the bar, keeps the window
    // alive; 0 once the user cancelled.
    using ContinueCallback = int (*)(void* context);
    // Both passes over the files; the errors go into the error list.
    void ChangeTimeStamps(CWnd* progressPage, ContinueCallback callback, void* context);
    // The new time of one file (before the time-base conversion); a
    // TimeStampRead value.
    int ComputeNewTime(HANDLE file, const DirEntryRefCountPtr& entry, FILETIME* out, int way,
                       const FILETIME& earliest);
    // The file's time stamp of that kind (a TimeStampKind): kStampRead, or
    // what is missing.
    int ReadTimeStamp(HANDLE file, const DirEntryRefCountPtr& entry, FILETIME* out, int kind);
    // The file time (UTC) through the open file, then the catalog record's
    // in local time: 1 done, 0 the file time could not be set.
    int SetModifiedTime(const DirEntryRefCountPtr& entry, const FILETIME& utc, HANDLE file);
    int SetCreatedTime(const DirEntryRefCountPtr& entry, const FILETIME& utc, HANDLE file);
    // 0 done, kStampRefused when the entry may not be changed.
    int SetCatalogDate(const DirEntryRefCountPtr& entry, const FILETIME& local);
    // The run's current date and time (local), taken once per tool.
    FILETIME CurrentTime();
    // The earliest date taken of the entries (their modified time as the
    // catalog record keeps it where there is none); false when none has
    // either.
    static bool EarliestDate(const CDirRefTable& entries, FILETIME* out);

    int m_skipOptions = 0;
    int m_loaded = 0; // LoadSettings ran: only then does SaveSettings write
    int m_rememberSettings = 1;
    int m_closeWhenDone = 0;
    std::u16string m_settingsKey;
    int m_kind = kStampModified;
    int m_way = kWayCopy;
    int m_source = kFromCreated;
    FILETIME m_fixedDate{};
    int m_direction = 0; // way 3: 0 later, 1 earlier
    int m_hours = 1;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_endedByQuestion = 0;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;

private:
    std::unique_ptr<CDirRefTable> m_ownFiles;
    bool m_nowTaken = false;
    FILETIME m_now{};
};

class CTimeStampSourceTabDialog;
class CTimeStampOptionsTabDialog;

class CTimeStampSourceDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CTimeStampSourceDialog(CBatchTimeStamp* operation);
    ~CTimeStampSourceDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void ApplyStartLabel(bool start);

protected:
    void SaveTabs();
    void OnTabChanged(NMHDR*, LRESULT*);
    void OnHelp();
    CBatchTimeStamp* m_operation;
    std::unique_ptr<CTimeStampSourceTabDialog> m_sourceTab;
    std::unique_ptr<CTimeStampOptionsTabDialog> m_optionsTab;
    CStartLabel m_startLabel;
};

class CTimeStampSourceTabDialog : public CDialog
{
public:
    CTimeStampSourceTabDialog(CBatchTimeStamp* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    CBatchTimeStamp* m_operation;
};

class CTimeStampOptionsTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CTimeStampOptionsTabDialog(CBatchTimeStamp* operation, CTimeStampSourceDialog* page, CWnd* parent);
    BOOL OnInitDialog() override;
    void Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void OnSkipOptions();
    CBatchTimeStamp* m_operation;
    CTimeStampSourceDialog* m_page;
};

class CTimeStampDestinationDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CTimeStampDestinationDialog(CBatchTimeStamp* operation, const CDirRefTable& files);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    // The page's values into the operation (save) or out of it; false (the
    // page stays) when a number is out of its range.
    bool Exchange(bool save);
    // The controls of the way shown, the others hidden.
    void Layout();

protected:
    void FillSources();
    void ShowPickers(const FILETIME& local);
    void OnWayChanged();
    void OnEarliest();
    void OnHelp();
    CBatchTimeStamp* m_operation;
    CStartLabel m_startLabel;
    CDirRefTable m_files;
    CDateTimeCtrl m_date, m_time;
};

class CTimeStampProgressDialog : public CBatchProgressPage
{
public:
    explicit CTimeStampProgressDialog(CBatchTimeStamp* operation);
    BOOL OnInitDialog() override;
    // The run's continue callback: steps the bar, drains the queue; 0 once stopped.
    static int Continue(void* context);

protected:
    bool BeforeRun() override;
    void ProcessFile(int) override {}
    bool CloseWhenDone() const override
    {
        return m_stamp->m_closeWhenDone != 0 || m_stamp->m_endedByQuestion != 0;
    }
    CBatchTimeStamp* m_stamp;
};
