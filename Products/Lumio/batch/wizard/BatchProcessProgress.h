// The batch wizard's progress page (CBatchProcessProgress2, template 11021).
// The small window the main page shows while a preview renders is
// CBatchProcessPopupProgress (BatchPopupProgress.h).
//
//     CBatchProcessProgress2 progress(host, &context, &entries);
//     sheet.AddPage(&progress);   // becoming active starts the run
//
// Becoming active hands the engine the current profile and starts the run
// on its worker thread; the engine sends each step to the page's window as
// message 0x401 with its record and waits for the answer (7 stops the run).
// The page shows three bars (files, operations of the file, the operation's
// own progress), the file and operation at work, an estimate of the time
// left from the pixels still to do and the last file's time, and the last
// finished file before and after. When the engine has gone through every
// file the page presses Next itself; Back, Next and Cancel stop the run
// (Next and Cancel after asking). The estimate's and the views' rules are
// free functions here. User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/PropertySheet.h"

#include <memory>

class CBatchEngineCallbackParam;
class CBatchContext;
class CEditDIBView;
class IBrowser;

namespace batchwizard
{
enum ProgressControl : int
{
    kFilesBar = 3735,
    kOperationsBar = 3667,
    kStepBar = 11055,
    kCountsText = 11057,
    kFileText = 11058,
    kOperationText = 11059,
    kEstimateText = 11152,
    kSourcePlaceholder = 11062,
    kResultPlaceholder = 11063,
    kPopupText = 10917,
};
enum ProgressText : UINT
{
    kTextCounts = 11065,    // "%d files, %d to go"
    kTextFile = 11066,      // "%s"
    kTextOperation = 11067, // "%s"
    kTextNoEstimate = 11153,
    kTextHoursLeft = 11154, // hours, minutes
    kTextMinutesLeft = 11155,
    kTextSecondsLeft = 11156,
    kTextDone = 11157,
    kTextAskStop = 11163,
};
constexpr UINT kProgressTemplate = 11021;
constexpr UINT kPopupTemplate = 10814;
constexpr LRESULT kAnswerGoOn = 1;
constexpr LRESULT kAnswerStop = 7;

// What the estimate shows after an update.
struct EstimateStep
{
    enum Kind
    {
        kNoTotal,  // text 11153
        kKeep,     // the text stays
        kEmpty,    // emptied
        kSeconds,  // 11156 with first
        kMinutes,  // 11155 with first
        kHours,    // 11154 with first (hours) and second (minutes)
    };
    Kind kind = kKeep;
    int first = 0;
    int second = 0;
};
// One update of the estimate: `remainingPixels` (-1: no total) loses the
// pixels of the file at the current index (none before the first file),
// and the seconds left are the remaining pixels times the last file's whole
// seconds over that file's pixels; a file under a second keeps the old
// text while pixels remain.
EstimateStep UpdateEstimate(double& remainingPixels, long long filePixels, unsigned lastFileMilliseconds,
                            int currentIndex);
// The zoom factors of the before and after views: 100 each, but the smaller
// picture's is 100 times how many times the larger one holds it.
void PreviewFactors(long long resultPixels, long long sourcePixels, int* resultFactor, int* sourceFactor);
// The percentage that fits a picture into the area (the smaller of height
// and width ratios times 100, truncated); 100 for an empty picture.
int FitPercent(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);
// Width times height of a file's picture from its header; 0 when it cannot be opened.
long long PicturePixels(const DirEntryRefCountPtr& entry);
} // namespace batchwizard

class CBatchProcessProgress2 : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchProcessProgress2(IBrowser* host, CBatchContext* context, CDirRefTable* entries);
    ~CBatchProcessProgress2() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL OnQueryCancel() override;

    // A notification record handled as the page's message does (tests use
    // it); 7 while the page has stopped, else 1.
    LRESULT HandleNotification(CBatchEngineCallbackParam* record);
    bool IsRunning() const { return m_running != 0; }
    bool IsStopped() const { return m_stopped != 0; }
    // The estimate's text as shown.
    CString EstimateText() const;
    unsigned m_lastFileTime = 0;
    double m_remainingPixels = -1;

protected:
    LRESULT OnEngineMessage(WPARAM wParam, LPARAM lParam);
    void OnHelp();
    void UpdateEstimate();
    void ShowFinalPictures();
    void SetBar(int id, int percent);
    void SetText(int id, const CString& text);
    CString Format(UINT textId, ...) const;
    bool AskStop();

    IBrowser* m_host;
    CBatchContext* m_context;
    CDirRefTable* m_entries;
    int m_running = 0;
    int m_stopped = 0;
    CDIBPtr m_sourcePicture, m_resultPicture;
    std::unique_ptr<CEditDIBView> m_sourceView, m_resultView;
    RECT m_sourceArea{}, m_resultArea{};
    unsigned m_fileStartTime = 0;
};
