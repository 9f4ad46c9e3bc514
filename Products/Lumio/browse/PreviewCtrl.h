// CPreviewCtrl: the preview of one picture, as the view pane above the
// film strip shows the list's focused item. A new item loads "PreviewDelay"
// milliseconds after the last change (timer 1025), so a quick run of focus
// changes loads only the last one; the picture decodes on the image view's
// own thread and shows centred at the zoom "PreviewMode" gives (0 full size,
// 1 a half, 2 a quarter, 3 an eighth, 4 fitted into the control). A resize
// reloads 50 ms later (timer 1026), not while the left button is held, and
// not at all for a fitted picture already decoded at full size. An item
// whose decoder makes a view of its own (a movie: CPlugInView, in its
// preview role, while "PreviewMCI" allows it) shows in that view over the
// whole control instead of a picture; its double click is the picture's.
//
//     CPreviewCtrl preview(PreviewCtrlOptions{.options = store});
//     preview.Create(pane, u"PreviewCtrl2", 102);
//     preview.SchedulePreview(path, FALSE);
//
// User-interface thread only; the image view's decode thread reports
// through the view's window.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/PlugInView.h"

#include <functional>
#include <memory>

class COptions;
class Image;
class ImageView;

struct PreviewCtrlOptions
{
    // The browser options ("PreviewMode", "PreviewDelay"); null: fitted, 10 ms.
    COptions* options = nullptr;
    // The picture's decode ended (the image view's notice 0x463).
    std::function<void()> onDecoded;
    // The picture was double-clicked.
    std::function<void()> onDoubleClick;
};

class CPreviewCtrl : public CWnd
{
public:
    static constexpr UINT_PTR kLoadTimer = 1025;
    static constexpr UINT_PTR kResizeTimer = 1026;
    static constexpr UINT kResizeDelay = 50;
    // The size a fit uses while the control has no area.
    static constexpr int kFallbackSize = 319;
    // "PreviewMode" values.
    static constexpr int kFullSize = 0;
    static constexpr int kEighthSize = 3;
    static constexpr int kFitted = 4;
    // The image view's notice of a finished decode, and its child id.
    static constexpr UINT kDecodedMessage = 0x463;
    static constexpr UINT kViewId = 1;

    explicit CPreviewCtrl(const PreviewCtrlOptions& options);
    ~CPreviewCtrl() override;
    CPreviewCtrl(const CPreviewCtrl&) = delete;
    CPreviewCtrl& operator=(const CPreviewCtrl&) = delete;

    BOOL Create(CWnd* parent, LPCWSTR name, UINT id);
    // The item to show (empty: none). With `force` clear an unchanged item
    // loads again. TRUE when a load was scheduled. With the item's entry a
    // file with a view of its own shows in the plug-in view.
    BOOL SchedulePreview(const CString& path, BOOL force, const DirEntryRefCountPtr& item = {});
    // Loads the shown item now (nothing while the control is hidden).
    void LoadPreview();
    // Drops the picture and the plug-in view's item (its window hidden);
    // with `hide` the image view's window hides too.
    void ClearPreview(BOOL hide);
    // "PreviewMode" read again and applied to the shown picture.
    void ApplyZoomMode();
    // The image view's window, centred and no larger than the control.
    void CentreImageView();

    const CString& GetShownPath() const { return shown; }
    // The image view's window (null before the first picture).
    HWND GetImageWindow() const;
    // The image view's zoom (0 without a picture).
    double GetZoom() const;
    // How many pictures were loaded (tests).
    int GetLoadCount() const { return loads; }
    // The picture shown (null without one); its pixels only once decoded.
    Image* GetPicture() const;
    // The page of it the view shows (its pixels: GetPageDIB of that page).
    int GetPage() const;
    // How many decodes ended (tests wait on it).
    int GetDecodeCount() const { return decodes; }
    // "PreviewMode" applied again and the shown item loaded afresh.
    void Refresh();
    // The view of an item whose decoder makes its own (null before the
    // control's window), and whether it shows the item now.
    CPlugInView* GetPlugInView() const { return plugInView.get(); }
    bool IsPlugInViewShown() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ViewDeleter
    {
        void operator()(ImageView* view) const;
    };
    int PreviewMode() const;
    UINT PreviewDelay() const;
    void OnResizeTimer();

    PreviewCtrlOptions options;
    CString shown;
    DirEntryRefCountPtr shownItem; // its entry, when the caller gave one
    CString loaded; // the item of the picture in the view
    std::unique_ptr<ImageView, ViewDeleter> view;
    CPlugInViewPtr plugInView;
    bool hasPicture = false;
    int loads = 0;
    int decodes = 0;
};
