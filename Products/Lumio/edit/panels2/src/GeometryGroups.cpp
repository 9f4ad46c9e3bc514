// The crop, rotate and red-eye groups and the engine's makers.
#include "Products/Lumio/edit/panels2/GeometryGroups.h"
#include "Products/Lumio/edit/panels2/ColorPages.h"
#include "Products/Lumio/edit/panels2/EffectsBrowser.h"
#include "Products/Lumio/edit/panels2/TextPage.h"

CCropDlgParent::CCropDlgParent(int fileFormat) : CTabFilterSheet(u"Crop")
{
    // The page is given the file format before the sheet takes it in.
    crop.SetFileFormat(fileFormat);
    AddPage(&crop);
}

CCropDlgParent::~CCropDlgParent()
{
    // The page's window goes before the sheet's.
    if (crop.m_hWnd)
        crop.DestroyWindow();
}

// The base class colours the sheet itself; the page is a separate window object and has to be told
// as well.
void CCropDlgParent::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    crop.SetSchemeColors(on);
}

CResizeDlgParent::CResizeDlgParent(int fileFormat) : CTabFilterSheet(u"Resize")
{
    resize.SetFileFormat(fileFormat);
    AddPage(&resize);
}

CResizeDlgParent::~CResizeDlgParent()
{
    // Members are destroyed before the base sheet, so the window is taken down here while the page
    // object is still complete. The handle is null if the window was never created.
    if (resize.m_hWnd)
        resize.DestroyWindow();
}

void CResizeDlgParent::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    resize.SetSchemeColors(on);
}

CFramesAndBordersDlgParent::CFramesAndBordersDlgParent(int pageType) : CTabFilterSheet(u"Borders")
{
    // A page type of -1 adds both pages, 0 just the border and 1 just the vignette. Any other
    // value leaves the sheet without pages.
    if (pageType == -1 || pageType == 0)
        AddPage(&border);
    if (pageType == -1 || pageType == 1)
        AddPage(&vignette);
}

CFramesAndBordersDlgParent::~CFramesAndBordersDlgParent()
{
    if (vignette.m_hWnd)
        vignette.DestroyWindow();
    if (border.m_hWnd)
        border.DestroyWindow();
}

void CFramesAndBordersDlgParent::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    // Both pages are told, including one that the constructor did not add.
    border.SetSchemeColors(on);
    vignette.SetSchemeColors(on);
}

CWatermarkDlgParent::CWatermarkDlgParent(int pixelFormat, int pageType) : CTabFilterSheet(u"Watermark")
{
    // The page is added just for 24 and 48 bit RGB pictures, and then for page type -1 or 0. In
    // other cases the sheet exists but holds no page.
    if ((pixelFormat == kFormatRgb24 || pixelFormat == kFormatRgb48) && (pageType == -1 || pageType == 0))
        AddPage(&watermark);
}

CWatermarkDlgParent::~CWatermarkDlgParent()
{
    if (watermark.m_hWnd)
        watermark.DestroyWindow();
}

void CWatermarkDlgParent::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    watermark.SetSchemeColors(on);
}

CRotateDlg::CRotateDlg(int pageType) : CTabFilterSheet(u"Rotate/Flip")
{
    // Same scheme as the borders sheet: -1 adds both, 0 rotate, 1 flip.
    if (pageType == -1 || pageType == 0)
        AddPage(&rotate);
    if (pageType == -1 || pageType == 1)
        AddPage(&flip);
}

CRotateDlg::~CRotateDlg()
{
    if (rotate.m_hWnd)
        rotate.DestroyWindow();
    if (flip.m_hWnd)
        flip.DestroyWindow();
}

void CRotateDlg::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    rotate.SetSchemeColors(on);
    flip.SetSchemeColors(on);
}

CRedEyeGroup::CRedEyeGroup(int pixelFormat)
{
    // Other pixel formats give a sheet with no page rather than a failed construction.
    if (pixelFormat == kFormatRgb24 || pixelFormat == kFormatRgb48)
        AddPage(&redEye);
}

CRedEyeGroup::~CRedEyeGroup()
{
    if (redEye.m_hWnd)
        redEye.DestroyWindow();
}

void CRedEyeGroup::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    redEye.SetSchemeColors(on);
}

// Picks the group by an exact, case-sensitive match on the section name. Each group takes just the
// arguments it needs: the image type for crop and resize, the page for borders and rotate, the
// pixel format for red-eye, and both of the latter for watermark and bubble text. An unknown name
// gives null.
std::unique_ptr<IFilterBase> MakeGeometryGroup(const std::u16string& section, const FilterGroupArguments& a)
{
    if (section == u"CROP")
        return std::make_unique<CCropDlgParent>(a.imageType);
    if (section == u"BORDERS")
        return std::make_unique<CFramesAndBordersDlgParent>(a.page);
    if (section == u"WATERMARK")
        return std::make_unique<CWatermarkDlgParent>(a.pixelFormat, a.page);
    if (section == u"RESIZE")
        return std::make_unique<CResizeDlgParent>(a.imageType);
    if (section == u"ROTATE")
        return std::make_unique<CRotateDlg>(a.page);
    if (section == u"REDEYE")
        return std::make_unique<CRedEyeGroup>(a.pixelFormat);
    if (section == u"BUBBLETEXT")
        return std::make_unique<CBubbleTextDlgParent>(a.pixelFormat, a.page);
    return nullptr;
}

void RegisterEditPanels2()
{
    // These names must match the ones tested in MakeGeometryGroup. A name added just here would
    // register a maker that returns null.
    for (const char16_t* section : {u"CROP", u"RESIZE", u"BORDERS", u"WATERMARK", u"ROTATE", u"REDEYE", u"BUBBLETEXT"})
        CEditMgr::SetGroupMaker(section, [name = std::u16string(section)](const FilterGroupArguments& arguments) {
            // The maker returns a raw pointer, so release() passes ownership to whoever calls it.
            return MakeGeometryGroup(name, arguments).release();
        });
    RegisterColourPanels();
    RegisterEffectsBrowser();
}
