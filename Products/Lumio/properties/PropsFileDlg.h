// CPropsFileDlg (template 142): the file page of the properties pane's file
// tab. For the selection it shows the name (or "n files and m folders"),
// the folder they lie in as a link (741 + path, or 742 for several
// folders), the type (743 + type, or 744), the total size, the three times
// of a single entry, and the read-only and hidden attributes as check boxes
// (three-state while the entries disagree; both disabled for an entry that
// is gone or lies on an optical volume). A click on a box sets or clears
// the attribute of every entry that differs.
//
// The size of selected folders is walked by a worker started one second
// after the last selection update (timer 1); a newer walk tells the older
// to quit, and a worker told to quit posts nothing. The walk follows no
// symbolic link, so a link loop is never entered. The worker reports with
// WM_APP (0x8000): wParam a heap string the page frees; a post that cannot
// be delivered is freed by the worker.
//
// User-interface thread only, except the size worker (its own copy of the
// selection, its quit flag, posts).
#pragma once

#include "Common/ui/DlgLayout.h"
#include "Common/ui/Label.h"
#include "Common/ui/ThreadStore.h"
#include "Products/Lumio/properties/DBDateTimeCtrl.h"
#include "Products/Lumio/properties/PropertyDialog.h"

#include <atomic>

class CPropsFileDlg : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 142;
    // Controls.
    static constexpr int kTitle = 3620;
    static constexpr int kFrame = 3583;
    static constexpr int kReadOnly = 3303;
    static constexpr int kHidden = 3330;
    static constexpr int kName = 3337;
    static constexpr int kLocation = 3376;
    static constexpr int kType = 3360;
    static constexpr int kCreated = 3339;
    static constexpr int kModified = 3336;
    static constexpr int kAccessed = 3340;
    static constexpr int kSize = 3334;
    // Texts.
    static constexpr UINT kTextCounts = 740;       // "%d files and %d folders"
    static constexpr UINT kTextSameFolder = 741;   // followed by the path
    static constexpr UINT kTextSeveralFolders = 742;
    static constexpr UINT kTextSameType = 743;     // followed by the type
    static constexpr UINT kTextSeveralTypes = 744;
    static constexpr UINT kTextLinkTip = 2064;
    // The worker's report and the quiet time before a walk.
    static constexpr UINT kSizeMessage = 0x8000; // WM_APP
    static constexpr UINT_PTR kSizeTimer = 1;
    static constexpr UINT kSizeDelay = 1000;
    static constexpr int kSizeTextChars = 128; // 256 bytes
    // The drive type of an optical volume.
    static constexpr UINT kDriveOptical = 5;

    explicit CPropsFileDlg(CPropertyBar2* pane);
    ~CPropsFileDlg() override;

    void UpdateFromSelection() override;
    bool IsApplicable(const CDirRefTable& selection) override { return selection.GetCount() > 0; }

    // What tests read: the size text, the walks started and finished.
    CString GetSizeText() const { return sizeText; }
    int GetWalksStarted() const { return walksStarted; }
    int GetSizeReports() const { return sizeReports; }
    // Starts the walk at once (what timer 1 does).
    void StartSizeWorker();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowName(const CDirRefTable& selection);
    void ShowLocation(const CDirRefTable& selection);
    void ShowType(const CDirRefTable& selection);
    void ShowSize(const CDirRefTable& selection);
    void ShowDates(const CDirRefTable& selection);
    void SetCheckState(int id, int setCount, int total);
    void OnAttributeClicked(int id);
    void OnLinkClicked();
    void ApplyLinkColours();

    CDlgPaneLayout layout;
    CThreadStore sizeThreads;
    CLabel locationLink;
    CString typeText;
    CString nameText;
    CString sizeText;
    CDBDateEdit createdDate;
    CDBDateEdit modifiedDate;
    CDBDateEdit accessedDate;
    bool readOnlyMixed = false;
    bool hiddenMixed = false;
    int walksStarted = 0;
    int sizeReports = 0;
};
