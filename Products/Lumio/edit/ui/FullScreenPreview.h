// CFullScreenPreview: the picture being edited or developed alone on a black
// screen over the whole monitor of its parent, fading in through the
// window's layered alpha (1 to 255 over 0.5 s in steps of 1/60 s) and out
// (254 to 0) on the first key press that is not a repeat or a left click,
// drawn through the display's colour management (and a soft proof for a
// target profile) when asked. A profile path longer than 259 characters is
// refused: the preview then draws unmanaged.
//
//     CFullScreenPreview preview(viewerWindow);
//     preview.SetColorManagement(TRUE, nullptr, monitor, u"", FALSE);
//     preview.ShowPicture(developed);                // modal until it has faded out
//
// GetMonitorRect and GetMonitorSize give a window's monitor (the primary
// one for none).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/LayerView.h"

#include "Common/foundation/AnimationTimer.h"
#include "Common/imaging/DIB.h"
#include "Platform/mfc/Dialog.h"

inline constexpr UINT kFullScreenTemplate = 27250;
// The fades: their duration and step (s) and their values.
inline constexpr double kPreviewFadeSeconds = 0.5, kPreviewFadeStep = 1.0 / 60;
inline constexpr double kPreviewFadeInFrom = 1, kPreviewFadeInTo = 255, kPreviewFadeOutFrom = 254,
                        kPreviewFadeOutTo = 0;
// The fader's step message to the window.
inline constexpr UINT kPreviewFadeMessage = WM_USER + 11;

RECT GetMonitorRect(CWnd* window);
SIZE GetMonitorSize(CWnd* window);

class CFullScreenPreview : public CDialog
{
public:
    explicit CFullScreenPreview(CWnd* parent);
    ~CFullScreenPreview() override;

    void SetColorManagement(BOOL enabled, HCOLORSPACE colorSpace, const WCHAR* displayProfile,
                            const WCHAR* targetProfile, BOOL proof);
    const ViewColorManagement& GetColorManagement() const { return colourMgmt; }
    // Stores the picture (64-bit and 16-bit grey as 24-bit) and runs the dialog modally.
    INT_PTR ShowPicture(CDIBPtr picture);
    // The same without the modal loop (the window ends itself when faded out).
    BOOL ShowModeless(CDIBPtr picture);
    CDIBPtr GetPicture() const { return picture; }
    // The first key press or click: the fade out starts (later ones do nothing).
    void Close();
    BOOL IsClosing() const { return closing; }
    // Where the picture is drawn in a client of that size: fitted when larger, centred.
    static RECT PictureRect(const SIZE& client, const SIZE& picture);

    BOOL OnInitDialog() override;
    void OnCancel() override { Close(); }
    void OnOK() override { Close(); }
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Prepare(CDIBPtr shown);
    void OnFadeStep(double value);
    void Paint();

    CWnd* parent;
    CDIBPtr picture;
    CAnimationTimer fade;
    BOOL closing = FALSE;
    BOOL modal = FALSE;
    ViewColorManagement colourMgmt;
};
