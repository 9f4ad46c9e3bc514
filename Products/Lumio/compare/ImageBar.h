// CImageBar: the client area of the comparison window. One to four panes
// side by side (two by two for four), each a picture window
// (CComparatorViewWindow, holding the pane's CCImageView) with, below it, an
// optional histogram, an optional caption (CCompareMenu, a read-only rich
// edit showing the caption RTF centred) and an optional button bar
// (CCompareButtonBar). It lays the panes out (ComputePaneLayout), keeps the
// active pane, loads pictures into panes, steps a pane to the next or
// previous picture no other pane shows, zooms panes alone or together along
// the viewer's zoom steps, moves the other panes along while the pan lock is
// on, and keeps four decoded pictures for the one-up mode.
//
// The pane area owns the pictures it shows: each pane either owns its
// picture or shows one of the cache's (one-up mode); the views never delete
// them.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/RichEditCtrl.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browser/ComparisonImageView.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CImageBar;
class CCompareButtonBar;
class COptions;
class HistogramDisplay;
class Image;

// What the pane area asks of the comparison window.
class IImageBarOwner
{
public:
    virtual ~IImageBarOwner() = default;
    // The decoded (or decodable) picture of a picture index, owned by the
    // caller from now on; null when it cannot be had.
    virtual std::unique_ptr<Image> GetPicture(int index) = 0;
    // The full path of a picture index; empty when none.
    virtual std::u16string GetPicturePath(int index) = 0;
    // The caption RTF of a picture index (against the shown panes).
    virtual std::u16string BuildImageText(int index) = 0;
    // The strip's next or previous picture after `index` in its order; -1 at its end.
    virtual int GetNextStripPicture(int index) = 0;
    virtual int GetPrevStripPicture(int index) = 0;
    virtual void SelectStripPicture(int index) = 0;
    virtual void UpdateTitle() = 0;
    virtual void RefreshPaneCaptions() = 0;
    virtual int IsPanLocked() = 0;
    virtual int GetZoomMode() = 0;
    // Whether the user set a zoom by hand (zoom in, out, the slider).
    virtual int IsManualZoom() = 0;
    virtual int IsOneUp() = 0;
    virtual int UsesEmbeddedPreview(int index) = 0;
    virtual void ShowContextMenu(POINT screen) = 0;
    virtual void OnPictureDropped(const std::u16string& path, int pane) = 0;
    // A pane's button-bar command, after its pane became the active one.
    virtual void RunPaneCommand(UINT id, int pane) = 0;
    virtual BOOL IsPaneCommandEnabled(UINT id, int pane, int* checked) = 0;
    // After a pane's size changed: the fit modes applied again (0x5F4).
    virtual void OnPaneResized() = 0;
    // The properties pane in the one-picture mode: its overview (the first
    // pane's zoom to the slider, refreshed first), its histogram, its list
    // for a picture index.
    virtual void PanelOverview(BOOL zoom, BOOL refresh) = 0;
    virtual void PanelHistogram(CDIBPtr picture) = 0;
    virtual void BuildPanelText(int index) = 0;
};

// The rectangles of one pane of the layout (pane-area client coordinates).
struct PaneRects
{
    RECT view{};
    RECT histogram{};
    RECT text{};
    RECT buttons{};
};

struct PaneLayoutInput
{
    int count = 1;       // panes shown, 1 to 4
    int width = 0;       // W
    int height = 0;      // H
    bool histograms = false;
    bool buttons = false;
    int textHeight = 0;  // e: 0 unless the captions show
};

namespace compare
{
// The button bar's height, the histogram's share of the picture area, the
// margins of a caption.
constexpr int kButtonBarHeight = 24;
constexpr double kPictureShare = 0.8;
constexpr double kHistogramShare = 1.0 - 0.8; // 0.19999999999999996
constexpr int kCaptionInset = 5;
constexpr int kCaptionNarrower = 10;
// The picture window's focus band and the fit margins.
constexpr int kFocusBand = 4;
constexpr int kFitMargins = 8;
// The zoom in and out limits, in percent.
constexpr int kMostZoomPercent = 10000;
constexpr int kLeastZoomPercent = 1;
constexpr size_t kCachedPictures = 4;
// What the views show behind a picture (and under its transparent parts).
constexpr COLORREF kViewBackground = 0x000000;

// The rectangles of each shown pane; none when W or H is 0 or less.
std::vector<PaneRects> ComputePaneLayout(const PaneLayoutInput& in);
// The caption height e for the widest text (in pixels), the line height
// and the pane count: rows = ceil(widest / W), e = rows x line, one line
// more for three panes.
int CaptionHeight(int widestText, int lineHeight, int width, int count);
// The viewer's zoom steps (percent), up and down from a zoom ratio.
int NextZoomStepUp(double zoom);
int NextZoomStepDown(double zoom);
// A zoom ratio in rounded percent (zoom x 100 + 0.5, truncated).
int ZoomPercent(double zoom);
} // namespace compare

// The picture window of a pane: its image view, the focus band of the
// active pane, a dropped file, the visible centre kept for the pan lock.
class CComparatorViewWindow : public CWnd, public CComparatorViewWnd
{
public:
    static constexpr UINT kWindowId = 59648; // 0xE900

    CComparatorViewWindow();
    ~CComparatorViewWindow() override;

    void SetPaneIndex(int index) { paneIndex = index; }
    int GetPaneIndex() const { return paneIndex; }
    BOOL CreatePane(CImageBar* bar, COptions* options);
    void SetPictureIndex(int index) { pictureIndex = index; }
    int GetPictureIndex() const { return pictureIndex; }
    void SetPanLock(int on) { panLock = on; }
    CCImageView* GetView() const { return view.get(); }
    void ScrollViewBy(int dx, int dy, BOOL notify);
    void RememberCentre();
    void RestoreCentre();
    double GetCentreX() const { return centreX; }
    double GetCentreY() const { return centreY; }
    // The focus band's rectangle when this pane has it drawn.
    bool DrawsFocusBand() const;

    // CComparatorViewWnd
    HWND GetWindow() const override { return m_hWnd; }
    void MakeActive(CCImageView* from) override;
    void ScrollOthers(CCImageView* from, int dx, int dy) override;
    void RefreshNavigation(CCImageView* from) override;
    bool IsSynchronised() const override { return panLock != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void OnDropFiles(WPARAM drop);

    std::unique_ptr<CCImageView> view;
    CImageBar* bar = nullptr;
    int paneIndex = 0;
    int pictureIndex = -1;
    int panLock = 0;
    double centreX = 0.0, centreY = 0.0;
};

// The caption under a pane: a read-only rich edit showing the caption RTF.
class CCompareMenu : public CWnd
{
public:
    static constexpr UINT kWindowId = 59649;
    static constexpr UINT kEditId = 602;

    BOOL CreateCaption(CWnd* bar);
    void SetPaneIndex(int index) { paneIndex = index; }
    // The caption RTF: characters from 128 up become "\uN?" before it goes
    // to the rich edit as UTF-8; then every paragraph is centred.
    void SetText(const std::u16string& rtf);
    // The text's length times the average (flag set) or widest character
    // width of the caption window's font.
    int GetTextWidth(BOOL average);
    int GetLineHeight();
    CRichEditCtrl& GetEdit() { return edit; }
    void SetColors(COLORREF background, COLORREF text);

    // Characters from 128 up as "\uN?" (N unsigned).
    static std::u16string EscapeWide(const std::u16string& rtf);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRichEditCtrl edit;
    int paneIndex = -1;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
};

class CImageBar : public CWnd
{
public:
    static constexpr UINT kWindowId = 0xE900;
    static constexpr int kSlots = 4;

    explicit CImageBar(IImageBarOwner& owner);
    ~CImageBar() override;

    BOOL Create(CWnd* parent, COptions* options);

    void SetImageCount(int n) { paneCount = std::clamp(n, 1, kSlots); }
    int GetImageCount() const { return paneCount; }
    void RecalcLayout(int n);
    void SetShowText(BOOL on);
    void SetShowButtons(BOOL on);
    BOOL IsShowingText() const { return showText; }
    BOOL IsShowingButtons() const { return showButtons; }
    void SetHistograms(BOOL show, BOOL luminance, BOOL red, BOOL green, BOOL blue);
    BOOL IsShowingHistograms() const { return showHistograms; }
    // The one-picture mode with "PropertiesPanel" on: the properties pane follows the pane.
    bool PanelFollows() const;

    int GetActivePane() const;
    void SetActivePane(int pane, BOOL focus);
    int FindPaneOfImage(int index) const;
    int GetNextFreeImage(int pane);
    int GetPrevFreeImage(int pane);
    void ShowNextImage(int pane);
    void ShowPrevImage(int pane);
    // Puts `picture` into the pane (null: empties it), decoding it first
    // when it is not; in the one-up mode the decoded picture is cached.
    void LoadPaneImage(int pane, std::unique_ptr<Image> picture, BOOL embeddedPreview);
    // Shows a picture the cache holds (FindCachedImage) in the pane.
    void ShowCachedImage(int pane, Image* cached);
    void ClearPane(int pane);
    void FillEmptyPane(int pane);
    void SetPaneText(int pane, const std::u16string& rtf);
    void UpdateHistogram(int pane);
    Image* GetPanePicture(int pane) const;
    double GetPaneZoom(int pane) const;
    void SetPaneZoom(double percent, int pane);
    void SetPaneReady(BOOL on, int pane);
    void OnFileDropped(const std::u16string& file, int pane);

    void ZoomIn(BOOL all);
    void ZoomOut(BOOL all);
    BOOL CanZoomIn(int pane) const;
    BOOL CanZoomOut(int pane) const;
    double FitWidthFactor(int pane) const;
    double FitHeightFactor(int pane) const;
    double FitFactor(int pane) const;
    void SetPanLock(BOOL on);
    void ScrollOtherPanes(int dx, int dy);
    void SetResampleLevel(int pane, int level);
    void SetOverExposureWarning(BOOL on);
    void SetUnderExposureWarning(BOOL on);
    void SetUnderExposureThreshold(int value);
    void SetOverExposureThreshold(int value);

    Image* FindCachedImage(const std::u16string& path) const;
    void FreeImageCache();
    size_t GetCachedCount() const { return cache.size(); }

    CComparatorViewWindow& GetPaneWindow(int pane) { return panes[static_cast<size_t>(pane)]; }
    CCompareMenu& GetCaption(int pane) { return captions[static_cast<size_t>(pane)]; }
    CCompareButtonBar* GetButtonBar(int pane) const { return buttonBars[static_cast<size_t>(pane)]; }
    HistogramDisplay* GetHistogram(int pane) const { return histograms[static_cast<size_t>(pane)]; }
    IImageBarOwner& GetOwner() { return owner; }
    // The layout last applied.
    const std::vector<PaneRects>& GetLayout() const { return layout; }
    void ShowContextMenu();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnCreateSlots();
    void Paint();
    void CacheImage(std::unique_ptr<Image> picture);
    void ReleasePanePicture(int pane);
    void FinishZoom(int pane);
    bool IsSlot(int pane) const { return pane >= 0 && pane < kSlots; }

    IImageBarOwner& owner;
    COptions* options = nullptr;
    std::array<CComparatorViewWindow, kSlots> panes;
    std::array<CCompareMenu, kSlots> captions;
    std::array<CCompareButtonBar*, kSlots> buttonBars{};
    std::array<HistogramDisplay*, kSlots> histograms{};
    // What each pane owns (null while it shows a cached picture or none).
    std::array<std::unique_ptr<Image>, kSlots> owned;
    std::deque<std::unique_ptr<Image>> cache; // most recent first
    int paneCount = 1;
    int activePane = -1;
    BOOL showHistograms = FALSE;
    BOOL luminance = TRUE, red = FALSE, green = FALSE, blue = FALSE;
    BOOL showText = FALSE;
    BOOL showButtons = FALSE;
    int underThreshold = 0, overThreshold = 255;
    BOOL underWarning = FALSE, overWarning = FALSE;
    std::vector<PaneRects> layout;
};
