// The small progress window the batch wizard shows at its bottom-left while
// a preview render takes long (CBatchProcessPopupProgress, template 10814):
// a bar from 0 to 100 and a line of text. A modeless child of the wizard.
// User-interface thread only; the render thread sets the bar through
// SendMessage-free calls (PBM_SETPOS is posted).
#pragma once

#include "Platform/mfc/Dialog.h"

class CBatchProcessPopupProgress : public CDialog
{
public:
    static constexpr UINT kTemplate = 10814;
    static constexpr int kBar = 10815;
    static constexpr int kText = 10816;

    CBatchProcessPopupProgress() : CDialog(kTemplate) {}
    BOOL Make(CWnd* parent) { return Create(kTemplate, parent); }
    void SetRange(int low, int high);
    // From any thread: the bar's position is posted to it.
    void PostPosition(int position);
    void SetText(LPCWSTR text);
    CString GetText() const;
    int GetPosition() const;
};
