// The folder pre-scan (template 243). A catalog search finds only what the
// catalog holds: before a search kept to folders whose fast choice is off
// (the search pane's Search, a saved search the category tree runs), the
// folders are browsed and scanned into the catalog on the browser's
// browse-and-scan manager, with their sub-folders. A modal window shows
// the folder being scanned (3611, its path shortened in the middle to fit)
// over a busy snake (3612, a step every 100 ms: timer 32) until the scan
// reports its end (0x8005); Cancel closes it while the scan goes on.
//
//     CSearchPreScanDlg scan(browser, quickFlags & kQuickPicturesOnly, &request, pane);
//     scan.DoModal(); // the search runs after it however it ended
//
// User-interface thread; the scan's worker reaches the dialog only through
// the messages it posts (each 0x800A's entry handle is the dialog's).
#pragma once

#include "Platform/mfc/Dialog.h"

#include <memory>
#include <string>

class CEZSnakeCtrl;
class IBrowser;
struct SearchUpdatedUT;

class CSearchPreScanDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 243;
    static constexpr int kFolderDisplay = 3611;
    static constexpr int kSnake = 3612;
    static constexpr UINT_PTR kSnakeTimer = 32;
    static constexpr UINT kSnakeTickMs = 100;
    static constexpr int kSnakeLength = 20;
    static constexpr int kSnakeRange = 75;
    // The longest folder text fitted into the display.
    static constexpr int kDisplayLimit = 260;

    // `picturesOnly`: bit 6 (0x40) of the quick flags, the scan keeping to
    // pictures; the request's folders are scanned (not owned).
    CSearchPreScanDlg(IBrowser* browser, int picturesOnly, SearchUpdatedUT* request, CWnd* parent);
    ~CSearchPreScanDlg() override;

    // The path of the folder shown last; empty before the first.
    const std::u16string& GetLastFolder() const { return lastFolder; }
    CEZSnakeCtrl* GetSnake() const { return snake.get(); }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartScan();
    // The folder of an entry being scanned, when it is another than the last.
    void ShowFolderOf(LPARAM handle);

    IBrowser* browser;
    int picturesOnly;
    SearchUpdatedUT* request;
    std::unique_ptr<CEZSnakeCtrl> snake;
    std::u16string lastFolder;
};
