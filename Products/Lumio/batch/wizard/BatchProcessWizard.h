// The batch process wizard (CBatchProcessWizard): the modal, resizable
// Wizard97 sheet in which the user chains operations over the chosen files
// with a live preview, chooses the output, runs the batch and reads the
// result. The browser's and the viewer's command 10576 make it on their
// chosen entries and call Run; a nonzero `result` afterwards (output written
// beside a processed picture) makes them read their files again.
//
//     CBatchProcessWizard wizard(kCaption, nullptr, 0);
//     wizard.Run(host, &entries);
//     if (wizard.result) ... refresh
//
// The sheet lays out its own controls when resized (buttons, grip and
// divider at the bottom right, pages grown with it), keeps its placement in
// "BatchWndPos" and shows compact pages (no header strip) on a work area
// less than 650 scaled pixels high. User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/ui/DlgLayout.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"

#include <functional>
#include <memory>
#include <vector>

class IBrowser;

// What a page of the wizard is made from.
struct BatchWizardPageArgs
{
    IBrowser* host = nullptr;
    CBatchContext* context = nullptr;
    CDirRefTable* entries = nullptr;
};
// The pages after the main page (output, progress, finish), in order; each
// gets its template, texts and flags from the wizard afterwards. Empty until
// those pages are installed.
using BatchWizardPageMaker = std::function<std::vector<std::unique_ptr<CPropertyPage>>(const BatchWizardPageArgs&)>;
void SetBatchWizardLaterPages(BatchWizardPageMaker maker);
// The finish page's report: nonzero when output went into a processed picture's folder.
using BatchWizardResultReader = std::function<int(const std::vector<std::unique_ptr<CPropertyPage>>& pages)>;
void SetBatchWizardResultReader(BatchWizardResultReader reader);

class CBatchProcessWizard : public CPropertySheet
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kCaption = 10704;
    static constexpr UINT kHeaderBitmap = 502;
    static constexpr int kSizeGrip = 1124;
    static constexpr int kButtonShift = 20;
    static constexpr int kCompactHeight = 650; // scaled pixels of work area
    static constexpr DWORD kHeaderFlag = 0x80000;      // PSH_HEADER: Wizard97 pages get their header strip
    static constexpr DWORD kHideHeaderFlag = 0x800;    // PSP_HIDEHEADER in compact mode
    static constexpr UINT kMainTitle = 10705, kMainSubTitle = 10703;
    static constexpr const char16_t* kPlacementValue = u"BatchWndPos";

    CBatchProcessWizard(UINT captionId, CWnd* parent, UINT firstPage);
    CBatchProcessWizard(LPCWSTR caption, CWnd* parent, UINT firstPage);
    ~CBatchProcessWizard() override;

    // Runs the wizard to its end; 1. Test options: the context's own (the
    // engine's filters, the profile folder) beside host and data.
    int Run(IBrowser* host, CDirRefTable* entries);
    int Run(BatchContextOptions options, CDirRefTable* entries);

    int result = 0;
    int maxTrackWidth = 0, maxTrackHeight = 0;
    bool IsCompact() const { return compact; }
    // The pages while the wizard runs (the main page first).
    CPropertyPage* GetWizardPage(int index) const;
    CBatchContext* GetContext() const { return context.get(); }
    // Called once the sheet's window is set up (tests drive it from here).
    std::function<void(CBatchProcessWizard&)> onShown;
    const CRect& GetInitialClientRect() const { return initialClientRect; }
    CDlgItemResizer& GetResizer() { return resizer; }
    CRect PageRect() const;

    BOOL OnInitDialog();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnDestroy();
    void StorePlacement();
    void RestorePlacement();

private:
    void Construct();

    CDirRefTable* entries = nullptr;
    CDlgItemResizer resizer;
    CStatic sizeGrip;
    CRect initialClientRect, initialPageRect, headerStripRect;
    CString registryKey;
    bool compact = false;
    bool initDone = false;
    std::unique_ptr<CBatchContext> context;
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    HBITMAP gripBitmap = nullptr;
};
