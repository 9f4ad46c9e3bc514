// The watermark (image overlay) operation's page of the batch wizard
// (template 10761): a tab control with the image tab (template 10812: which
// picture, the remembered ones, its transparency) and the placement tab
// (template 10823: anchors and offsets, blend mode, opacity). The page
// links to the watermark tool on the preview, where the user drags and
// resizes the watermark, and hands it a CWatermarkParams record on every
// change (timer 200), asking the host for a preview after it (timer 201).
//
//     auto page = std::make_unique<CDialogBatchProcessWaterMarkMain>();
//     page->AttachHost(&descriptor, host);
//     page->SetBatchHost(batchHost);
//     page->CreatePage(mainPage);
//     page->LoadSettings(&profile.m_imageOverlay, /*noPreview=*/TRUE);
//
// Places are kept twice: the placement tab's rectangle in pixels of the
// picture as it reaches the operation, the page's rectangle in preview
// pixels (the preview scale of CTabFilterPageEx between them).
// The remembered pictures are the registry's "Watermarks" value under
// HKEY_CURRENT_USER "Software\Vor Systems\Lumio\120" (UTF-16 strings each
// ended by a NUL, then one more NUL), written when the tab's window goes.
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/PageScroller.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/imaging/DIB.h"
#include "Common/ui/FancySlider.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBatchImageOverlay;
class CDialogBatchProcessWaterMarkMain;
struct CWatermarkParams;

// The image tab.
class CDialogBatchProcessWatermark : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10812;
    static constexpr UINT kTitle = 11000;
    static constexpr UINT kOpenTitle = 26986;
    static constexpr UINT kCannotLoad = 26988;
    static constexpr int kHelpId = 12410;
    static constexpr int kMostRemembered = 10;
    static constexpr int kBuiltInShare = 20; // percent of the preview's smaller side
    // Controls.
    enum : UINT
    {
        kList = 10964,
        kBrowse = 10965,
        kBuiltIn = 10907,
        kThumbnail = 10961,
        kApplyAlpha = 10976,
        kApplyTransparency = 10966,
        kRedEdit = 10967,
        kRedSpin = 10968,
        kGreenEdit = 10969,
        kGreenSpin = 10970,
        kBlueEdit = 10971,
        kBlueSpin = 10972,
        kRedLabel = 10973,
        kGreenLabel = 10974,
        kBlueLabel = 10975,
        kKeepAspect = 11064,
    };

    CDialogBatchProcessWatermark();
    ~CDialogBatchProcessWatermark() override;

    BOOL CreatePage(CWnd* parent) override;
    int GetHelpId() override { return kHelpId; }
    // `settings` a CBatchImageOverlay; `loadPicture` loads the path's picture.
    void LoadSettings(CBatchPlusOperation* settings, BOOL loadPicture) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    void SetWatermarkPage(CDialogBatchProcessWaterMarkMain* page) { owner = page; }
    // The picture of the current path and its mask (empty without one);
    // keepMode leaves the check boxes as they are for the built-in picture.
    bool LoadWatermarkPicture(bool keepMode);
    void RememberPicture();
    // Back to the built-in picture with alpha on and no transparent colour.
    void UseBuiltInPicture();

    CDIBPtr GetPicture() const { return picture; }
    CDIBPtr GetMask() const { return mask; }
    CDIBPtr GetThumbnail() const { return thumbnail; }
    // The thumbnail as it shows (laid over the tab's face while the alpha is applied).
    CDIBPtr GetShownThumbnail() const { return shownThumbnail; }
    const std::u16string& GetPath() const { return path; }
    void SetPath(const std::u16string& p) { path = p; }
    const std::vector<std::u16string>& GetRemembered() const { return remembered; }
    int GetRed() const;
    int GetGreen() const;
    int GetBlue() const;
    COLORREF GetKeyColour() const;
    bool AlphaApplied() const;
    bool TransparencyApplied() const;
    bool KeepsAspect() const;
    CComboBox& GetList() { return list; }
    // Where the thumbnail may show, in the tab's client pixels.
    const RECT& GetThumbnailRect() const { return thumbnailRect; }

    // The open dialog's answer (tests): the chosen paths, none when cancelled.
    std::function<std::vector<std::u16string>()> choosePictures;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadList();
    void WriteList();
    void EnableColourControls(bool on);
    void Refresh();
    void BuildThumbnail();
    void ShowThumbnail();
    CDIBPtr LaidOverFace(const CDIBPtr& shown) const;
    void OnChooseFromList();
    void OnBrowse();
    void OnColourTyped(UINT edit);
    static std::u16string DisplayName(const std::u16string& p);

    CDialogBatchProcessWaterMarkMain* owner = nullptr;
    CDIBPtr picture, mask, thumbnail, shownThumbnail;
    std::u16string path;
    std::vector<std::u16string> remembered;
    RECT thumbnailRect{0, 0, 0, 0};
    CComboBox list;
};

// The placement tab.
class CDialogBatchProcessWaterMarkEffect : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10823;
    static constexpr UINT kTitle = 11001;
    static constexpr int kHelpId = 12410;
    static constexpr int kMostOffset = 20000;
    enum : UINT
    {
        kOpacity = 10963,
        kBlend = 10962,
        kHorizontalAnchor = 10956,
        kHorizontalEdit = 10954,
        kHorizontalSpin = 10955,
        kVerticalAnchor = 10959,
        kVerticalEdit = 10957,
        kVerticalSpin = 10958,
        kReset = 10949,
        kCentre = 10950,
    };
    // The anchors' texts, in list order (data 2, 3, 4, 5 and 6, 7, 8, 9).
    static constexpr UINT kHorizontalTexts[4] = {10951, 10952, 10955, 10956};
    static constexpr UINT kVerticalTexts[4] = {10953, 10954, 10957, 10958};

    CDialogBatchProcessWaterMarkEffect();

    BOOL CreatePage(CWnd* parent) override;
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    void SetWatermarkPage(CDialogBatchProcessWaterMarkMain* page) { owner = page; }
    // The offset of a direction from the page's preview rectangle.
    void UpdateOffsetsFromRectangle(bool horizontal);
    // The defaults: percent from left, percent from bottom, normal, offsets 0.
    void ApplyDefaults();
    void Reset();

    RECT& InputRect() { return inputRect; }
    int GetOpacity();
    int GetBlendMode() const;
    int GetHorizontalOption() const;
    int GetVerticalOption() const;
    int GetHorizontalValue() const;
    int GetVerticalValue() const;
    void SetHorizontalValue(int v);
    void SetVerticalValue(int v);
    CComboBox& GetHorizontalList() { return horizontalAnchor; }
    CComboBox& GetVerticalList() { return verticalAnchor; }
    CComboBox& GetBlendList() { return blend; }
    CFancySlider& GetOpacitySlider() { return opacity; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OffsetTyped(bool horizontal);

    CDialogBatchProcessWaterMarkMain* owner = nullptr;
    RECT inputRect{0, 0, 0, 0};
    CFancySlider opacity;
    CComboBox blend, horizontalAnchor, verticalAnchor;
};

class CDialogBatchProcessWaterMarkMain : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10761;
    static constexpr UINT kTitle = 10636;
    static constexpr UINT kTabs = 10814;
    static constexpr int kHelpId = 1850;
    static constexpr UINT kTimerTool = 200;
    static constexpr UINT kTimerRender = 201;
    static constexpr UINT kToolDelayMs = 10;
    static constexpr UINT kRenderDelayMs = 15;
    static constexpr int kTabLeft = 6; // the tabs' left edge and their margin each side

    CDialogBatchProcessWaterMarkMain();
    ~CDialogBatchProcessWaterMarkMain() override;

    BOOL CreatePage(CWnd* parent) override;
    void SetBatchHost(IBatchProcessHostCB* host) override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void ActivateTool() override;
    void RefreshTool() override;
    void DeactivateTool() override;
    int UsesPreviewTool() override { return 1; }
    void OnPreviewZoom(int zoom, int scale) override;
    int GetHelpId() override { return kHelpId; }
    // The tool's notification 0: the watermark's rectangle on the preview.
    void OnNotify(int code, void* data) override;

    // For the tabs.
    void ScheduleWatermarkUpdate();
    // The watermark centred on the preview at the placement tab's size.
    void CentreWatermark();
    // Centred at the size the image tab left in the page's rectangle.
    void CentreAtPictureSize();
    RECT& PreviewRect() { return previewRect; }
    // Off while a typed offset has not reached the tool: the tool's next
    // notice tells its old place (or echoes the typed one) and is dropped.
    void SetAcceptNotifications(bool on)
    {
        acceptNotifications = on;
        typedPlaceSent = false;
    }
    bool AcceptsNotifications() const { return acceptNotifications; }
    // Moves the preview rectangle inside the preview picture; true when it moved.
    bool ClampToPreview(RECT& rect);
    // The preview picture's size (the stage input's when there is none yet).
    SIZE PreviewSize();
    SIZE InputSize();
    // The record the next tool update hands over (timer 200's work without the tool).
    void FillToolRecord(CWatermarkParams& record);
    // The tool update and the render request now (the two timers' work).
    void SendToolUpdate();

    CDialogBatchProcessWatermark& GetImageTab() { return imageTab; }
    CDialogBatchProcessWaterMarkEffect& GetPlacementTab() { return placementTab; }
    CTabCtrl& GetTabs() { return tabs; }
    PageScroller& GetScroller() { return scroller; }
    void SelectTab(int index);
    int IsUpdatePending() const { return updatePending; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBatchImageOverlay* Settings();

    PageScroller scroller;
    CTabCtrl tabs;
    CDialogBatchProcessWatermark imageTab;
    CDialogBatchProcessWaterMarkEffect placementTab;
    RECT previewRect{0, 0, 48, 48};
    int updatePending = 0, updateInProgress = 0;
    bool renderDue = false; // timer 201 started and not yet fired
    bool acceptNotifications = true;
    bool typedPlaceSent = false; // the tool holds the typed place: only an echo of it is dropped
    CBatchPlusOperation* lastSettings = nullptr;
};
