// The channel mixer operation's page (type 4): the red, green and blue
// weights and the brightness of the grey picture it makes, with two live
// illustrations: a hue ramp beside the same ramp mixed with the current
// weights, and, while the pointer rests on a colour slider, a thumbnail of
// the preview picture through that channel alone (the main page sends the
// picture with kPreviewPictureMessage once it loaded a new one).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/imaging/DIB.h"
#include "Common/ui/FancySlider.h"

class CBatchChannelMixer;
class CEditDIBView;

class CDialogBatchChannelMixer : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 21265;
    static constexpr UINT kTitle = 21242;
    static constexpr int kHelpId = 1648;
    enum Control : int
    {
        kRedSlider = 21213,
        kGreenSlider = 21214,
        kBlueSlider = 21215,
        kBrightnessSlider = 21216,
        kRampView = 21217,
        kMixedView = 21218,
        kReset = 21219,
        kChannelLabel = 21220,
    };
    static constexpr UINT kTextRed = 27211, kTextGreen = 27212, kTextBlue = 27213, kTextBrightness = 27214;
    // The label under a thumbnail.
    static constexpr UINT kTextRedChannel = 27194, kTextGreenChannel = 27196, kTextBlueChannel = 27195;
    // Slider looks by the table of the page.
    static constexpr int kRedStyle = 6, kGreenStyle = 7, kBlueStyle = 0, kBrightnessStyle = 8;
    // Hover ids, and the channel shown: 0 none.
    enum Channel : int
    {
        kNone = 0,
        kRed = 1,
        kGreen = 2,
        kBlue = 3,
    };
    static constexpr UINT kPreviewPictureMessage = WM_USER + 55; // wParam: const CDIBPtr* of the preview
    static constexpr int kThumbMarginWidth = 10, kThumbMarginHeight = 25, kThumbBottom = 5;

    // The thumbnail rectangle of a W x H picture inside the label's rectangle.
    static RECT ThumbnailRect(int width, int height, const RECT& label);
    // The channel mixer run on a picture with the weights and offset.
    static CDIBPtr Mix(const CDIBPtr& picture, int red, int green, int blue, int brightness);

    CDialogBatchChannelMixer();
    ~CDialogBatchChannelMixer() override;
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void RefreshTool() override {}

    CFancySlider& Slider(int control);
    CDIBPtr GetRampImage() const { return rampImage; }
    CDIBPtr GetMixedImage() const { return mixedImage; }
    CDIBPtr GetThumbnail(int channel) const;
    int GetShownChannel() const { return shownChannel; }
    RECT GetThumbnailRect() const { return thumbRect; }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviewPicture(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    void RefreshMixedView();
    void SetSliders(int red, int green, int blue, int brightness);
    std::unique_ptr<CEditDIBView> MakeView(int control);
    CFancySlider red, green, blue, brightness;
    std::unique_ptr<CEditDIBView> rampView, mixedView;
    CBatchChannelMixer* settings = nullptr; // the host's, not owned
    CDIBPtr rampImage, mixedImage;
    CDIBPtr thumbs[3]; // red, green, blue
    RECT thumbRect{0, 0, 0, 0};
    // The label's place in the template: its text keeps the top, the
    // thumbnail is drawn below it.
    CRect labelArea;
    int hoverChannel = kNone, shownChannel = kNone;
};
