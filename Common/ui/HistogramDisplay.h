// The histogram window and its statistics panel. `HistogramDisplay` draws
// the red, green, blue and luminance curves of a picture's histogram on a
// power-law height scale, optionally beside a second histogram, over a
// channel strip, with an optional levels transfer curve and a range of levels
// the user drags with the mouse. Components get it through `IHistogramView`,
// whose operations keep their order. `CHistogramDlg` (template 17027) shows
// the range, mean, median and the shares below, within and above it.
//
//     auto* view = new HistogramDisplay;
//     view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, rect, parent, 123);
//     view->SetChannels(1, 1, 1, 1);
//     view->SetImage(picture);
//     ...
//     view->Release();   // the last reference destroys window and object
//
// Channel codes, shared with CImageHistogram::GetStatistics: 0 red, 1 blue,
// 2 green, 3 luminance.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageHistogram.h"
#include "Common/imaging/RefCountBase.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/Wnd.h"

inline constexpr UINT WM_HISTOGRAM_LEVELCHANGED = WM_USER + 10;    // 1034, to the parent: wParam 0, lParam 0
inline constexpr UINT WM_HISTOGRAM_CHANNELCHANGED = WM_USER + 600; // 1624, to the parent: wParam the channel code

enum HistogramChannel
{
    kHistogramRed = 0,
    kHistogramBlue = 1,
    kHistogramGreen = 2,
    kHistogramLuminance = 3,
};

// The levels transfer curve drawn over the histogram; levels 0..255.
struct HistogramLevels
{
    double gamma;
    int inputWhite;
    int inputBlack;
    int outputWhite;
    int outputBlack;
};

// What components see of a histogram display; the order of the operations is fixed.
class IHistogramView : public CRefCountBase
{
public:
    virtual bool SetImage(CDIBPtr picture) = 0;
    // The second only when the first could be counted; true when both were.
    virtual bool SetImages(CDIBPtr first, CDIBPtr second) = 0;
    virtual void EnableSelection(bool enable) = 0;
    virtual int GetSelectionLow() = 0;
    virtual int GetSelectionHigh() = 0;
    // -1: a thirtieth of the plot's width, 3 to 10 pixels.
    virtual void SetStripHeight(int height) = 0;
    // 1: the primary and the secondary histogram together.
    virtual void SetCompareMode(int mode) = 0;
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;
    // A non-null levels record is copied and its curve drawn; null hides the curve.
    virtual void SetDisplay(int channelMode, int showRed, int showGreen, int showBlue, int showLuminance,
                            const HistogramLevels* levels, int extraValue) = 0;
    virtual CImageHistogram* GetHistogram() = 0;
    virtual void SetExtraValue(int value) = 0;
    virtual void ShowBorder(bool show) = 0;
    virtual HWND GetWindowHandle() = 0;

protected:
    virtual ~IHistogramView() = default;
};

class HistogramDisplay : public CWnd, public IHistogramView
{
public:
    HistogramDisplay();
    ~HistogramDisplay() override;

    // IHistogramView
    void DeleteThis() override;
    bool SetImage(CDIBPtr picture) override;
    bool SetImages(CDIBPtr first, CDIBPtr second) override;
    void EnableSelection(bool enable) override { selectionEnabled = enable; }
    int GetSelectionLow() override { return selStart < selEnd ? selStart : selEnd; }
    int GetSelectionHigh() override { return selStart < selEnd ? selEnd : selStart; }
    void SetStripHeight(int height) override { stripHeight = height; }
    void SetCompareMode(int mode) override { compareMode = mode; }
    BOOL PreTranslateMessage(MSG* msg) override;
    void SetDisplay(int channelMode, int showRed, int showGreen, int showBlue, int showLuminance,
                    const HistogramLevels* levels, int extraValue) override;
    CImageHistogram* GetHistogram() override { return &primary; }
    void SetExtraValue(int value) override;
    void ShowBorder(bool show) override { border = show; }
    HWND GetWindowHandle() override { return m_hWnd; }

    void SetChannels(int red, int green, int blue, int luminance);
    // A copy of the histogram, or, given null, 256 empty bins in the current slot.
    void SetHistogramData(const CImageHistogram* histogram);
    void SetBackColors(COLORREF top, COLORREF bottom);
    void SetTextColor(COLORREF colour);
    // The plot's room inside the client area (1 pixel each side at first).
    void SetMargins(const RECT& room) { margins = room; }
    // Antialiased curves (the default) or plain ones.
    void SetSmoothCurves(bool smooth) { smoothCurves = smooth; }
    // The second histogram compared with the primary.
    CImageHistogram* GetSecondary() { return &secondary; }

    // The channel strip's height for a plot width when it is automatic.
    static int AutomaticStripHeight(int plotWidth);
    // The level under a client x in a client area `width` wide, 0..255.
    static int LevelAt(int x, int width);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    struct Plot;
    void Draw(HDC dc, const RECT& client);
    void DrawCurve(HDC dc, const Plot& plot, const DWORD* bins, double largest, int type, bool fill);
    void DrawLevelsCurve(HDC dc, const Plot& plot);
    void Repaint(bool erase);

    CImageHistogram primary;
    CImageHistogram secondary;
    int showRed = 0, showGreen = 0, showBlue = 0, showLuminance = 0;
    int curveOn = 0;
    HistogramLevels levels{};
    int selectionEnabled = 1;
    int compareMode = 0;
    int channelMode = kHistogramLuminance;
    int selecting = 0;
    int startSet = 0;
    int selStart = 0, selEnd = 0;
    int stripHeight = -1;
    int extraValue = 0;
    int border = 0;
    int baseline = 0;
    RECT margins{1, 1, 1, 1};
    int extraValue2 = 0;
    int smoothCurves = 1;
    COLORREF backTop = RGB(192, 192, 192), backBottom = RGB(192, 192, 192);
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF penColor = RGB(180, 180, 180);
};

// The statistics panel beside a histogram display (template 17027).
class CHistogramDlg : public CDialog
{
public:
    enum
    {
        IDD = 17027
    };
    explicit CHistogramDlg(CWnd* parent = nullptr);
    ~CHistogramDlg() override;

    void SetHistogramDisplay(HistogramDisplay* display) { this->display = display; }
    void SetDialogBackColor(COLORREF c) { dialogBack = c; }
    void SetDialogTextColor(COLORREF c) { dialogText = c; }
    void SetGraphBackColor(COLORREF c);
    void SetGraphTextColor(COLORREF c);
    void ShowStatistics(int low, int high, double withinPercent, double belowPercent, double abovePercent, int mean,
                        int median, int aboveCount, int belowCount, int withinCount);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnChannelChange();
    DECLARE_MESSAGE_MAP()

private:
    CStatic level, mean, median, within, above, below;
    CComboBox channel;
    COLORREF dialogBack;
    COLORREF dialogText;
    COLORREF graphBack;
    COLORREF graphText;
    HBRUSH brush = nullptr;
    HistogramDisplay* display = nullptr;
};
