// The group dialogs of the second panel library: "CROP" (the crop page),
// "RESIZE" (the resize page), "BORDERS" (the vignette page as tab 1),
// "WATERMARK" (the watermark page, formats 40 and 48, tab 0 or -1),
// "ROTATE" (the rotate page as tab 0, the flip page as tab 1; -1 both) and
// "REDEYE" (the red-eye page, for pictures of format 40 and 48 only).
//
//     RegisterEditPanels2();   // once, after RegisterEditPanels
//
// RegisterEditPanels2 gives the engine the makers of these sections; the
// panels' MakeFilterGroup keeps its pageless classes for the others.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels2/BorderPage.h"
#include "Products/Lumio/edit/panels2/CropPage.h"
#include "Products/Lumio/edit/panels2/RedEyePage.h"
#include "Products/Lumio/edit/panels2/ResizePage.h"
#include "Products/Lumio/edit/panels2/RotatePages.h"
#include "Products/Lumio/edit/panels2/VignettePage.h"
#include "Products/Lumio/edit/panels2/WatermarkPage.h"

#include <memory>

class CCropDlgParent : public CTabFilterSheet
{
public:
    explicit CCropDlgParent(int fileFormat = 0);
    ~CCropDlgParent() override;
    void SetSchemeColors(BOOL on) override;
    CCropDlg& GetCropPage() { return crop; }

private:
    CCropDlg crop;
};

// The resize group; the engine's option is the edited file's encoder format.
class CResizeDlgParent : public CTabFilterSheet
{
public:
    explicit CResizeDlgParent(int fileFormat = 0);
    ~CResizeDlgParent() override;
    void SetSchemeColors(BOOL on) override;
    CResizeDlg& GetResizePage() { return resize; }

private:
    CResizeDlg resize;
};

// The borders group: the vignette page (tab 1; -1 takes every page).
class CFramesAndBordersDlgParent : public CTabFilterSheet
{
public:
    explicit CFramesAndBordersDlgParent(int pageType);
    ~CFramesAndBordersDlgParent() override;
    void SetSchemeColors(BOOL on) override;
    CVignetteDlg& GetVignettePage() { return vignette; }
    CBorderDlg& GetBorderPage() { return border; }

private:
    CBorderDlg border;     // tab 0
    CVignetteDlg vignette; // tab 1
};

class CWatermarkDlgParent : public CTabFilterSheet
{
public:
    CWatermarkDlgParent(int pixelFormat, int pageType);
    ~CWatermarkDlgParent() override;
    void SetSchemeColors(BOOL on) override;
    CWatermarkDlg& GetWatermarkPage() { return watermark; }

private:
    CWatermarkDlg watermark;
};

class CRotateDlg : public CTabFilterSheet
{
public:
    explicit CRotateDlg(int pageType);
    ~CRotateDlg() override;
    void SetSchemeColors(BOOL on) override;
    int GetGroupKind() override { return kGroupRotate; }
    CRotateAngleDlg& GetRotatePage() { return rotate; }
    CFlipDlg& GetFlipPage() { return flip; }

private:
    CRotateAngleDlg rotate; // tab 0
    CFlipDlg flip;          // tab 1
};

// The red-eye group with its page.
class CRedEyeGroup : public CRedEyeDlgParent
{
public:
    explicit CRedEyeGroup(int pixelFormat);
    ~CRedEyeGroup() override;
    void SetSchemeColors(BOOL on) override;
    // Cancel takes back every eye applied since the page opened.
    void CancelChanges() override { RedEyeStep(); }
    CRedeyeDlgManual& GetRedEyePage() { return redEye; }

private:
    CRedeyeDlgManual redEye;
};

// The group of CROP, RESIZE, BORDERS, WATERMARK, ROTATE or REDEYE, or null for another word.
std::unique_ptr<IFilterBase> MakeGeometryGroup(const std::u16string& section, const FilterGroupArguments& arguments);
// The engine's makers of those sections.
void RegisterEditPanels2();
