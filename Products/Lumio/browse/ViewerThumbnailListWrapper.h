// CViewerThumbnailListWrapper: the viewer's docking pane below its picture,
// holding the strip (CRawProcessFileList, control 100) under a caption of
// its own: the title at the left, "previous" and "next" parts with their
// icons around the middle (framed while the pointer is over them, unless
// the strip stands at that end), and the expand toggle 32 pixels from the
// right. A click on next or previous posts command 1992 or 1993 to the
// viewer's window; the toggle asks the viewer to expand or collapse the
// strip. The pane's height is 150 when the strip's items need a scroll bar,
// else 115.
//
// User-interface thread only.
#pragma once

#include "Common/ui/WindowFader.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/RawProcessFileList.h"

#include <array>
#include <memory>

class CViewerThumbnailListWrapper : public CLumioDockingControlBar
{
public:
    // The caption's parts.
    static constexpr UINT kNextPart = 1992;
    static constexpr UINT kPreviousPart = 1993;
    static constexpr UINT kTogglePart = 3453;
    static constexpr UINT kSparePart1 = 3454;
    static constexpr UINT kSparePart2 = 3455;
    // The commands posted to the viewer.
    static constexpr UINT kNextCommand = 1992;
    static constexpr UINT kPreviousCommand = 1993;
    // Texts and pictures.
    static constexpr UINT kPaneTitle = 11007;
    static constexpr UINT kPreviousText = 21332;
    static constexpr UINT kNextText = 21333;
    static constexpr UINT kToggleIcons[4] = {21930, 21931, 21932, 21933};
    static constexpr UINT kNextIcon = 27246;
    static constexpr UINT kPreviousIcon = 27247;
    static constexpr UINT kStripId = 100;
    static constexpr int kIconSize = 16;
    static constexpr int kCaptionHeight = CBCGPDockingControlBar::kCaptionHeight;
    static constexpr int kCollapsedHeight = 115;
    static constexpr int kScrollingHeight = 150;
    // What one item takes of the strip's width beside its picture.
    static constexpr int kItemExtra = 21;
    static constexpr UINT kFadeMessage = 1025;

    explicit CViewerThumbnailListWrapper(IStripViewer* viewer, IStripDevelop* develop = nullptr,
                                         COptions* options = nullptr);
    ~CViewerThumbnailListWrapper() override;

    CRawProcessFileList* GetStrip() const { return strip.get(); }

    // ---- passed on to the strip ----
    void SetEntries(const CDirRefTable& entries, int mode);
    int GetItemCount();
    void InsertAfterEntry(const DirEntryRefCountPtr& existing, const DirEntryRefCountPtr& added);
    void ClearEntries();
    void RefreshItemById(LONG id);
    void DeleteStrip();

    // ---- stepping ----
    void SetScrollFlag(BOOL on);
    BOOL GetScrollFlag() const { return scroll; }
    void StepNext(BOOL skip);
    void StepPrevious();
    void SelectFirst();
    void SelectSecond();
    void SelectLast();
    void SelectEntryQuietly(const DirEntryRefCountPtr& entry, BOOL quiet, BOOL hide);
    void Fade();
    CWindowFader* GetFader() const { return fader.get(); }

    // ---- the caption ----
    // Whether a screen point (the cursor when null) lies in a caption part.
    BOOL HitCaptionPart(UINT part, const POINT* screen = nullptr);
    // A part's rectangle in window co-ordinates (empty for the spare ones).
    RECT GetPartRect(UINT part) const;
    BOOL IsHovered(UINT part) const;
    void SetExpanded(BOOL on) { expanded = on; }
    BOOL IsExpanded() const { return expanded; }
    // The height the docked pane asks for.
    SIZE GetPreferredSize();
    // The draw state of the previous and next icons (0 grey, 1 as is, 2
    // toned) and the toggle icon shown, for the current item.
    int GetPreviousIconState();
    int GetNextIconState();
    UINT GetToggleIcon() const;
    // Paints the caption into a DC whose origin is the window's corner.
    void PaintCaption(HDC dc);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum HoverIndex
    {
        kHoverToggle = 0,
        kHoverPrevious = 1,
        kHoverNext = 2,
        kHoverSpare1 = 3,
        kHoverSpare2 = 4,
    };
    int OnCreateStrip();
    void LayoutStrip();
    void LayoutCaption();
    void RepaintCaption();
    void OnCaptionMouseMove(POINT screen);
    // Clears every hover flag.
    void OnCaptionMouseLeave();
    void OnCaptionClick(POINT screen);
    int CurrentIndex();

    IStripViewer* viewer = nullptr;
    IStripDevelop* develop = nullptr;
    COptions* options = nullptr;
    std::unique_ptr<CRawProcessFileList> strip;
    std::unique_ptr<CWindowFader> fader;
    BOOL scroll = TRUE;
    std::array<BOOL, 5> hover{};
    RECT previousRect{}, nextRect{}, toggleRect{}, spare1Rect{}, spare2Rect{};
    POINT previousIconAt{}, nextIconAt{};
    int previousTextX = 0, nextTextX = 0;
    std::array<HICON, 4> toggleIcons{};
    HFONT listFont = nullptr;
    BOOL expanded = TRUE;
};
