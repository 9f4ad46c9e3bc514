// The Detail tab's groups: sharpening (27308), noise reduction (27309) and,
// above them, the 1:1 preview (27312) with its picture view.
//
// The two setting groups are sliders bound to parameters with an as-shot
// switch that any move of theirs clears. The preview group shows one region
// of the developed picture at full size: the edit view's preview-location
// tool chooses it, or a drag inside the view moves it; the page renders the
// region (UpdateDetailPreview) and hands it back (SetPreviewImage).
//
// User-interface thread only.
#pragma once

#include "Common/ui/FancySlider.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

class CDevelopNoiseReductionGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27309,
        kSliderLuma = 27310,
        kSliderColor = 27313,
    };
    static constexpr int kSliderLook = 33;
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void OnSettingsLoaded() override;
    void OnActivate() override {}
    void Reset() override;
    CFancySlider& GetSlider(UINT id) { return id == kSliderColor ? m_color : m_luma; }
    int GetAsShot() const { return m_asShot; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFancySlider m_luma, m_color;
    int m_asShot = 1;
};

class CDevelopSharpeningGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27308,
        kSliderAmount = 26363,
        kSliderRadius = 26364,
        kSliderThreshold = 26365,
    };
    static constexpr int kSliderLook = 33;
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void OnActivate() override {}
    void Reset() override;
    CFancySlider& GetSlider(UINT id);
    int GetAsShot() const { return m_asShot; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFancySlider m_amount, m_radius, m_threshold;
    int m_asShot = 1;
};

// A static control that paints a picture at its own size, centred, in a
// frame, and reports drags to its observers: 100 pressed (only with a
// picture), 101 moved while dragging, 102 released after a drag; each with
// the POINT in the view's pixels.
class CDevelopDIBView : public CStatic, public CSubject
{
public:
    static constexpr int kNotifyPressed = 100, kNotifyDragged = 101, kNotifyReleased = 102;
    static constexpr UINT kTextNoPreview = 27448;
    void SetImage(const CDIBPtr& image)
    {
        m_image = image;
        if (m_hWnd)
            Invalidate(FALSE);
    }
    const CDIBPtr& GetImage() const { return m_image; }
    BOOL IsDragging() const { return m_dragging; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    CDIBPtr m_image;
    BOOL m_dragging = FALSE;
};

class CDevelopPreviewGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27312,
        kView = 27315,
    };
    // The preview-location tool's notification (two doubles: the centre).
    static constexpr int kNotifyCentre = 20;

    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams*) override {}
    void ParamsToControls(const CDevelopParams*, const CDevelopSettingsFlags*) override {}
    BOOL HasEnableButton() override { return FALSE; }
    BOOL HasPresetButton() override { return FALSE; }
    void OnActivate() override {}
    CEditViewTool* ActivateTool(BOOL on) override;
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    void AfterRender() override;
    void OnNotify(int code, void* data) override;

    void SetPreviewImage(const CDIBPtr& image);
    // The region of the developed picture to render, in its pixels; FALSE
    // while the preview-location tool is not active.
    BOOL GetPreviewRect(RECT& out);
    // The region as the centre gives it, whether or not the tool is active.
    RECT PreviewRectAt(double cx, double cy);
    void ResetPreviewLocation();
    double GetCentreX() const { return m_centre[0]; }
    double GetCentreY() const { return m_centre[1]; }
    CDevelopDIBView& GetView() { return m_view; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CSetPreviewLocationTool* Tool();
    CDevelopDIBView m_view;
    CDIBPtr m_last;
    RECT m_dragRect{};
    POINT m_press{};
    double m_centre[2] = {0.5, 0.5};
};
