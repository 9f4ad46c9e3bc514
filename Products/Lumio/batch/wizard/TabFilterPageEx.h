// CTabFilterPageEx: the base of the batch wizard's operation pages. A page
// is a modeless child dialog the main page makes in its operation area the
// first time its operation is chosen; it shows one operation's settings,
// writes every change back into the operation's settings object and asks
// its host for a new preview (IFilterCB::RefreshPreview, the render
// request). It does not filter the preview itself: the batch engine's
// filters render it.
//
//     class CDialogBatchSepia : public CTabFilterPageEx { ... };
//     page->AttachHost(&descriptor, host);      // the title into the record
//     page->SetBatchHost(batchHost);
//     page->CreatePage(mainPage);
//     page->LoadSettings(settings, /*noPreview=*/TRUE);
//
// The ready flag: a page clears it while it fills its controls and sets it
// at the end; change handlers ask for a preview only while it is set, and
// StoreSettings switches the operation on only while it is set.
//
// A page taller than the room the main page has for it is given that room's
// height (FitToHeight): it then scrolls its content by a scroll bar of its
// own and the mouse wheel, and grows back as the room grows.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/PageScroller.h"
#include "Products/Lumio/edit/panels/FilterPage.h"

#include "Platform/mfc/Controls.h"

class CBatchPlusOperation;
class CEditViewTool;
class IBatchProcessHostCB;
class IFilterCB;

// What AttachHost fills for the host.
struct PageDescriptor
{
    int kind = 0;  // always 0 for batch pages
    int flags = 0; // always 7 for batch pages
    WCHAR title[260] = {};
};

class CTabFilterPageEx : public CTabFilterPage
{
public:
    // The descriptor's values every batch page writes.
    static constexpr int kDescriptorKind = 0;
    static constexpr int kDescriptorFlags = 7;
    static constexpr int kTitleLength = 260;

    // The page's template and its title text (a text of the resource module).
    CTabFilterPageEx(UINT templateId, UINT titleId, CWnd* parent = nullptr);
    ~CTabFilterPageEx() override;

    // Keeps the host and fills the descriptor (kind 0, flags 7, the title); 1.
    virtual int AttachHost(PageDescriptor* descriptor, IFilterCB* host);
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* host) override;
    // The title text into the buffer (at most 260 characters); its length.
    virtual int GetPageTitle(WCHAR* buffer, int flag);
    int GetFilterName(WCHAR* buffer, int currentVariant) override { return GetPageTitle(buffer, currentVariant); }
    // The copy every batch page's render is: the input duplicated; TRUE.
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    // Detaches from the host's current tool and has the host destroy it.
    void DeactivateTool() override;
    virtual void RefreshTool() {}
    virtual int GetHelpId() { return GetHelpContextId(); }
    // Batch pages have no preset strip and keep the dialog colours.
    BOOL HasPresetControls() override { return FALSE; }
    BOOL UsesSchemeColors() override { return FALSE; }

    virtual void SetBatchHost(IBatchProcessHostCB* host) { batchHost = host; }
    // Fills the controls from the settings (nothing for null); without
    // noPreview a preview is asked for.
    virtual void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) = 0;
    // Writes the controls into the settings; the base only switches the
    // operation on, and only while the page is ready.
    virtual void StoreSettings(CBatchPlusOperation* settings);
    virtual int UsesPreviewTool() { return 0; }
    virtual int AllowsPreviewNavigation() { return 1; }
    virtual void OnPreviewZoom(int zoom, int scale) { (void)zoom, (void)scale; }
    // After a preview render of the page's operation: the values its filter
    // computed (local contrast: its automatic settings), or null.
    virtual void OnPreviewData(CBatchPlusOperation* autoSettings) { (void)autoSettings; }
    virtual void OnPreviewSourceChanged() {}

    // 1.0 unless both hosts are set and the preview picture exists: then the
    // preview's longer side over the stage input's.
    double GetPreviewScale();
    int ImageToPreview(int v);
    int PreviewToImage(int v);
    static BOOL SelectComboItemByData(CComboBox& combo, int value);
    static int GetSelectedComboItemData(CComboBox& combo);

    // The room's height in pixels: a taller page is cut to it (widened by
    // its scroll bar) and scrolls; a page that fits keeps its own size.
    void FitToHeight(int height);
    // Where the page's own scroll bar stands (0 at the top) and how far it goes.
    int GetScrollPosition() const { return scroller.Position(); }
    int GetScrollRange() const { return scroller.Range(); }

    IBatchProcessHostCB* GetBatchHost() const { return batchHost; }
    int IsReady() const { return ready; }
    void SetReady(int on) { ready = on; }

protected:
    BOOL OnInitDialog() override;
    // The parent translates the page's keys; the page itself none.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditViewTool* tool = nullptr;
    IBatchProcessHostCB* batchHost = nullptr;
    int ready = 1;
    UINT titleId;

private:
    PageScroller scroller;
    CSize fullSize; // the page's own size, before it was first fitted
    bool scrolls = false;
};
