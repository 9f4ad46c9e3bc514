// CTaggingWnd: the tagged mark of the catalog page: state 0 (clear), 1
// (set) or 2 (the selected files differ). A left click toggles it (1
// becomes 0, 0 and 2 become 1), sends the registered message
// "TAGGING_CHANGED" to the parent and repaints. A box is drawn, with a
// check for 1 and a filled square for 2, on the background colour.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

class CTaggingWnd : public CWnd
{
public:
    enum State : int
    {
        kClear = 0,
        kTagged = 1,
        kMixed = 2,
    };
    static constexpr int kSize = 16;

    CTaggingWnd() = default;
    ~CTaggingWnd() override;
    // A visible child at the rectangle with that id.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);
    int GetState() const { return state; }
    void SetState(int value) { state = value; }
    COLORREF background = 0xFFFFFF;
    static UINT TaggingChangedMessage();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    int state = kClear;
};
