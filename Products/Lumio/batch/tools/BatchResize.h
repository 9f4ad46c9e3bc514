// The batch resize tool: scales the chosen pictures by a percentage, to a
// size in pixels or to a printed size at a resolution, and writes them
// beside the sources, into a folder or over them.
//
//     CDirRefTable changed, added, removed;
//     CBatchResize tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.Run(productKey, picturesFolder, &chosen);
//
// The wizard: the settings page (the kind and its panel: percentage,
// pixels, printed size; the options dialog), the progress page and the
// finish page. Settings are the "BatchResize..." values under HKCU and the
// settings key (the printed sizes as 8-byte doubles; an unset unit follows
// the user's measurement system, LC_MEASUREMENT). User-interface thread only.
#pragma once

#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/BatchToolOutput.h"

#include <memory>
#include <string>

enum ResizeKind : int
{
    kResizePercentage = 0,
    kResizePixels = 1,
    kResizePrinted = 2,
};
// What the percentage applies to, and the fit modes (a shared list).
enum ResizeFit : int
{
    kFitWidth = 0,  // the width asked for, the height from the aspect ratio
    kFitHeight = 1, // the height asked for, the width from the aspect ratio
    kFitInside = 2, // inside the box asked for
    kFitCover = 3,  // covering it
};
// When a picture is resized in pixel mode.
enum ResizeCondition : int
{
    kOnlyEnlarge = 0, // a picture that would shrink is refused
    kOnlyReduce = 1,  // a picture that would grow is refused
    kAlways = 2,
};
enum ResizeUnit : int
{
    kUnitInches = 0,
    kUnitCentimetres = 1,
    kUnitMillimetres = 2,
    kUnitUnset = 0xFFFF, // as stored when never chosen
};
// The resolution entries' pixels per inch.
inline constexpr int kResizeResolutions[] = {72, 96, 120, 300, 600};

class CBatchResize : public CBatchOperation
{
public:
    CBatchResize(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                 LPCWSTR helpFile);
    ~CBatchResize() override;

    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder, CDirRefTable* files);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                      CDirRefTable* files);
    void SaveSettings();

    // The size a picture of width × height gets with the settings; false
    // (with the error text's id) when the resize condition refuses it.
    bool TargetSize(int width, int height, int* outWidth, int* outHeight, UINT* refusal) const;
    // A box fitted to a picture's aspect ratio by a fit mode (halves up).
    static SIZE FitSize(SIZE picture, SIZE box, int fit);
    // One file: resized and written as the output settings say; failures
    // and refusals go into the error list. 1 when it was written.
    int ProcessFile(int index, CBatchProgressPage* page);
    // The written file given the resolution in its EXIF table (printed
    // sizes): ResolutionUnit inches, X and Y resolution; the date kept as
    // the settings say, a read-only file's mark given back.
    void WriteResolution(const std::u16string& output);
    // The factor from one unit to another.
    static double UnitFactor(int from, int to);
    // The unit a first run starts with: centimetres where the user's
    // measurement system is metric, else inches.
    static int DefaultUnit();

    int m_kind = kResizePixels;
    int m_percent = 50;
    int m_percentApplyTo = kFitInside;
    int m_keepAspect = 1;
    int m_fit = kFitInside;
    int m_condition = kAlways;
    int m_width = 800;
    int m_height = 600;
    int m_keepAspectPrinted = 1;
    int m_fitPrinted = kFitInside;
    int m_unit = kUnitInches;
    int m_resolution = 3;
    double m_printedWidth = 6.0;
    double m_printedHeight = 4.0;
    // Where the output goes and the rest of the shared output block.
    CBatchToolOutput m_output;
    int m_saveSettings = 1;
    std::u16string m_settingsKey;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;
};

class CBatchResizePercentageDialog;
class CBatchResizePixelsDialog;
class CBatchResizeActualDialog;

// The settings page: the kind's radio group and the panel of the kind.
class CBatchResizeDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchResizeDialog(CBatchResize* operation);
    ~CBatchResizeDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    CBatchResizePercentageDialog* Percentage() const { return m_percentage.get(); }
    CBatchResizePixelsDialog* Pixels() const { return m_pixels.get(); }
    CBatchResizeActualDialog* Printed() const { return m_printed.get(); }

protected:
    void OnKind();
    void ShowKind();
    void OnOptions();
    void OnHelp();
    CBatchResize* m_operation;
    std::unique_ptr<CBatchResizePercentageDialog> m_percentage;
    std::unique_ptr<CBatchResizePixelsDialog> m_pixels;
    std::unique_ptr<CBatchResizeActualDialog> m_printed;
};

// A panel: loads its controls, stores them (true when valid), and keeps
// the enabled state of its controls.
class CBatchResizePanel : public CDialog
{
public:
    CBatchResizePanel(UINT templateId, CBatchResize* operation, CWnd* parent)
        : CDialog(templateId, parent), m_operation(operation)
    {
    }
    virtual void Load() = 0;
    virtual bool Store() = 0;
    virtual void UpdateEnabled() {}
    void OnOK() override {}
    void OnCancel() override {}

protected:
    CBatchResize* m_operation;
};

class CBatchResizePercentageDialog : public CBatchResizePanel
{
public:
    CBatchResizePercentageDialog(CBatchResize* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void Load() override;
    bool Store() override;
};

class CBatchResizePixelsDialog : public CBatchResizePanel
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchResizePixelsDialog(CBatchResize* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void Load() override;
    bool Store() override;
    void UpdateEnabled() override;

protected:
    void OnChanged();
};

class CBatchResizeActualDialog : public CBatchResizePanel
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchResizeActualDialog(CBatchResize* operation, CWnd* parent);
    BOOL OnInitDialog() override;
    void Load() override;
    bool Store() override;
    void UpdateEnabled() override;
    int ShownUnit() const { return m_shownUnit; }

protected:
    void OnChanged();
    void OnUnit();
    void OnSpin(NMHDR*, LRESULT*);
    int m_shownUnit = kUnitInches;
};


class CBatchResizeProgressDialog : public CBatchProgressPage
{
public:
    explicit CBatchResizeProgressDialog(CBatchResize* operation);
    BOOL OnSetActive() override;
    void AddError(const std::u16string& text);

protected:
    bool BeforeRun() override;
    void ProcessFile(int index) override { m_resize->ProcessFile(index, this); }
    bool CloseWhenDone() const override { return m_resize->m_output.closeWhenDone != 0; }
    CBatchResize* m_resize;
};
