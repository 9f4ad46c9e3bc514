// The program's visual manager: the kit's bars paint with the entries of the
// current colour scheme (Common/ui/ColorScheme.h) instead of the system
// colours. The application makes it the kit's default at start-up; every
// colour is taken again when the scheme changes (RefreshVisualStyle).
//
//     CBCGPVisualManager::SetDefaultManager(&CLumioVisualStyle::Make);
//     ... SelectColorScheme(2); RefreshVisualStyle();
//
// User-interface thread only.
#pragma once

#include "Platform/dock/VisualManager.h"
#include "Platform/windows/ImageList.h"

#include <memory>

class CLumioVisualStyle : public CBCGPVisualManager
{
public:
    // The task groups' fold pictures by scheme and screen resolution.
    enum : UINT
    {
        kTaskImagesDark = 507,
        kTaskImagesDarkLarge = 21969,
        kTaskImagesLight = 22131,
        kTaskImagesLightLarge = 22132,
    };
    static constexpr int kLargeScreenDpi = 144;
    static constexpr COLORREF kImageKey = RGB(255, 0, 255);

    CLumioVisualStyle();
    ~CLumioVisualStyle() override;
    // The factory the application hands to the kit.
    static std::unique_ptr<CBCGPVisualManager> Make();

    void OnUpdateSystemColors() override;
    void OnFillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, BOOL ncArea = FALSE) override;
    void OnFillButtonInterior(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state) override;
    void OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state) override;
    void OnDrawSeparator(CDC* dc, CWnd* bar, CRect rect, BOOL horizontal) override;
    COLORREF GetToolbarButtonTextColor(CBCGPToolbarButton* button, BCGBUTTON_STATE state) override;
    void OnDrawStatusBarPaneBorder(CDC* dc, CWnd* bar, CRect rect, UINT id, UINT style) override;
    // The gradient frame of a pane caption: entries 65 to 66 (active) or 68
    // to 69, framed in entry 73; text entry 4 or 3.
    COLORREF OnDrawPaneCaption(CDC* dc, CWnd* pane, CRect rect, BOOL active) override;
    // The tasks pane: a caption cut at its top-left corner in the caption
    // gradient (entries 100 to 101, a special group 95 to 96) with the fold
    // picture at the left; the interior in entries 68 to 69, its border in
    // 98, the frame in 73; task texts in entry 124 (without a command: their
    // own colour or entry 1; hot: their hot colour, underlined).
    void OnDrawTasksGroupCaption(CDC* dc, const CBCGPTasksGroupInfo& group, CRect rect) override;
    void OnFillTasksGroupInterior(CDC* dc, CRect rect, BOOL special) override;
    void OnDrawTasksGroupAreaBorder(CDC* dc, CRect rect, BOOL special) override;
    void OnDrawTask(CDC* dc, const CBCGPTaskInfo& task, CRect rect) override;
    void OnDrawTasksGroupFrame(CDC* dc, CRect rect) override;
    // The fold picture's place in a caption: 16 pixels at its left, 5 above
    // its vertical centre.
    static constexpr int kTaskImageLeft = 0;
    static constexpr int kTaskImageRise = 5;
    // An auto-hidden pane's button names it in entry 70.
    COLORREF GetAutoHideButtonTextColor(CWnd* pane) override;
    // 3 while scheme 2 is current.
    int GetMenuBorderSize() const override;
    COLORREF GetImagesTransparentColor() const override { return kImageKey; }

    // The bar fill with an optional solid colour (CLR_INVALID: none).
    void FillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, COLORREF solid = CLR_INVALID);
    // The task groups' two 16 x 16 fold pictures, again from the resources.
    void LoadTaskImages();
    HIMAGELIST GetTaskImages() const { return taskImages; }
    // The bitmap resource LoadTaskImages loaded last (0 before).
    UINT GetTaskImagesResource() const { return taskImagesResource; }
    // The one-pixel pen in entry 142.
    HPEN GetFramePen() const { return framePen; }

private:
    HPEN framePen = nullptr;
    HIMAGELIST taskImages = nullptr;
    UINT taskImagesResource = 0;
};

// Takes every colour of the visual manager again from the current scheme
// and repaints the kit's windows.
void RefreshVisualStyle();
