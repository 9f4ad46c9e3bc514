// The interactive tools of the edit view (pickers, crop frames, rotate line,
// red-eye marker, text and watermark boxes, batch preview frames): each is a
// CEditViewTool that sees the mouse, focus, cursor and paint events of the
// one CEditDIBView it is attached to first, and tells what the user did to
// the panel that created it through CSubject's numbered notifications.
//
// The host creates the tool, makes it the view's current tool
// (CEditDIBView::SetTool, which calls SetView); the panel attaches itself
// (Attach) and sets the tool's options. The view never owns the tool: the
// host clears the view's pointer, then deletes it. User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <vector>

class CEditDIBView;

// Receives a tool's notifications; `data` belongs to the sender and is valid
// only during the call.
class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void OnNotify(int code, void* data) = 0;
};

class CSubject
{
public:
    virtual ~CSubject() = default;
    // Appends (twice attached, twice told); observers are not owned.
    void Attach(IObserver* observer) { observers.push_back(observer); }
    // Removes every entry of the observer.
    void Detach(IObserver* observer) { std::erase(observers, observer); }
    // Tells every observer in attach order before it returns.
    void Notify(int code, void* data)
    {
        for (IObserver* o : observers)
            o->OnNotify(code, data);
    }
    size_t GetObserverCount() const { return observers.size(); }

private:
    std::vector<IObserver*> observers;
};

// GetPickMode's answer of a tool that is engaged (has no pick mode).
inline constexpr int kToolEngaged = -1;
inline constexpr int kPickModeIdle = 0;
// SetSampleMode: the 8-bit preview (3 x 3 mean) or 16-bit data (7 x 7).
inline constexpr int kSample8Bit = 3;
inline constexpr int kSample16Bit = 4;

class CEditViewTool : public CSubject
{
public:
    CEditViewTool() = default;
    ~CEditViewTool() override = default;

    virtual void SetView(CEditDIBView* view) {}
    // Button, move and wheel operations: client coordinates, the message's
    // key flags; nonzero = handled (the view does nothing more).
    virtual int OnLButtonDown(UINT flags, int x, int y) { return 0; }
    virtual int OnLButtonUp(UINT flags, int x, int y) { return 0; }
    virtual int OnRButtonDown(UINT flags, int x, int y) { return 0; }
    virtual int OnRButtonUp(UINT flags, int x, int y) { return 0; }
    virtual int OnLButtonDblClk(UINT flags, int x, int y) { return 0; }
    virtual int OnRButtonDblClk(UINT flags, int x, int y) { return 0; }
    virtual int OnMouseMove(UINT flags, int x, int y) { return 0; }
    // The wheel point in screen coordinates, the signed delta.
    virtual int OnMouseWheel(UINT flags, short delta, int screenX, int screenY) { return 0; }
    virtual int OnMouseLeave() { return 0; }
    // Nonzero: the tool painted the whole view.
    virtual int OnPaint() { return 0; }
    // Nonzero: the tool set the cursor (else the view sets the arrow).
    virtual int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) { return 0; }
    virtual void SetActive(BOOL on) {}
    virtual int OnKillFocus(CWnd* newFocus) { return 0; }
    virtual void SetPickMode(int mode) {}
    virtual int GetPickMode() { return kToolEngaged; }
    virtual void DrawOverlay(CDC* dc) {}
    virtual void Reset() {}
    virtual void SetSampleMode(int mode) {}
    virtual int GetSampleMode() { return kSample8Bit; }
    virtual void SetOption(int id, const void* value) {}

    int ownerTag = 0;
    CString text;
};
