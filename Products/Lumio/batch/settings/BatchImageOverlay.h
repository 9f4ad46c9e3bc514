// The image overlay operation's settings (CBatchImageOverlay, the
// "ImageOverlay" element): the settings page's tab, the modified flag, the
// placement part (CBatchImageOverlayMisc: position, size, opacity, blend
// mode) and the picture part (CBatchImageOverlayImage: the file, the
// picture and its alpha mask in memory, the transparent colour, the alpha
// and aspect switches). Its readers are in BatchImageOverlayImpl.h.
//
//     CBatchImageOverlay overlay;         // the built-in 128 x 128 picture, "[Lumio]"
//     overlay.GetImage().SetFilePath(u"/home/me/logo.png"); // loads it, with its mask
//
// The built-in picture is icon 26979 of the program's language resources.
// No locks: the filter takes its own handles to the picture and the mask,
// and SetPicture and SetMask keep copies.
#pragma once

#include "Common/imaging/DIB.h"
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchImageOverlayMisc : public CBatchPlusOperation
{
public:
    // Placement words 1 to 9 and the blend modes' words 10 to 24 (one list).
    enum Word
    {
        kCentered = 1,
        kPixelsFromLeft = 2,
        kPixelsFromRight = 3,
        kPercentFromLeft = 4,
        kPercentFromRight = 5,
        kPixelsFromTop = 6,
        kPixelsFromBottom = 7,
        kPercentFromTop = 8,
        kPercentFromBottom = 9,
        kFirstBlendWord = 10, // "normal": blend mode 0
        kLastBlendWord = 24,  // "luminosity": blend mode 14
    };
    static constexpr int kDefaultValue = -1;
    static constexpr int kDefaultOpacity = 100;

    CBatchImageOverlayMisc();
    ~CBatchImageOverlayMisc() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    void SetDefaults() override;
    // The defaults, then the size.
    void ResetWithSize(int width, int height);

    // Any word of the list and true; otherwise 2 ("pixels from left") or 6
    // ("pixels from top") and false.
    bool SetHorizontalOptionByName(const CString& word);
    bool SetVerticalOptionByName(const CString& word);
    // A blend-mode word's number less 10 and true; any other word 0 and false.
    bool SetBlendingModeByName(const CString& word);

    int GetVerticalValue() const { return m_verticalValue; }
    void SetVerticalValue(int v) { m_verticalValue = v; }
    int GetVerticalOption() const { return m_verticalOption; }
    void SetVerticalOption(int v) { m_verticalOption = v; }
    int GetHorizontalValue() const { return m_horizontalValue; }
    void SetHorizontalValue(int v) { m_horizontalValue = v; }
    int GetHorizontalOption() const { return m_horizontalOption; }
    void SetHorizontalOption(int v) { m_horizontalOption = v; }
    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int v) { m_blendMode = v; }
    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int v) { m_opacity = v; }
    int GetWidth() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int GetHeight() const { return m_height; }
    void SetHeight(int v) { m_height = v; }

private:
    int m_verticalValue = kDefaultValue;
    int m_verticalOption = kCentered;
    int m_horizontalValue = kDefaultValue;
    int m_horizontalOption = kCentered;
    int m_blendMode = 0;
    int m_opacity = kDefaultOpacity;
    int m_width = 0;
    int m_height = 0;
};

class CBatchImageOverlayImage : public CBatchPlusOperation
{
public:
    // The path that stands for the built-in picture.
    static constexpr const WCHAR* kBuiltInPath = u"[Lumio]";
    static constexpr UINT kBuiltInIcon = 26979;
    static constexpr int kBuiltInSize = 128;

    CBatchImageOverlayImage();
    ~CBatchImageOverlayImage() override;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // "[Lumio]", alpha on, transparency off, colour 0, 0, 0, aspect off, no
    // picture and no mask; nothing is loaded.
    void SetDefaults() override;
    void ResetAndLoad();
    // The picture the path names (the built-in one for "[Lumio]"): a
    // 32-bit picture gives a 24-bit picture and a mask, any other one a
    // 24-bit picture. A file that does not decode keeps the picture held.
    void LoadPicture();
    // The path stored, the mask emptied, the picture loaded; true.
    bool SetFilePath(const CString& path);
    // Copies of the given pictures; an empty handle changes nothing.
    void SetPicture(const CDIBPtr& picture);
    void SetMask(const CDIBPtr& mask);
    CDIBPtr GetPicture() const { return m_picture; }
    CDIBPtr GetMask() const { return m_mask; }
    CString GetFilePath() const { return m_path; }

    int GetApplyAlphaChannel() const { return m_applyAlpha; }
    void SetApplyAlphaChannel(int v) { m_applyAlpha = v; }
    int GetApplyTransparency() const { return m_applyTransparency; }
    void SetApplyTransparency(int v) { m_applyTransparency = v; }
    int GetRed() const { return m_red; }
    void SetRed(int v) { m_red = v; }
    int GetGreen() const { return m_green; }
    void SetGreen(int v) { m_green = v; }
    int GetBlue() const { return m_blue; }
    void SetBlue(int v) { m_blue = v; }
    int GetMaintainAspectRatio() const { return m_maintainAspect; }
    void SetMaintainAspectRatio(int v) { m_maintainAspect = v; }

private:
    CDIBPtr m_picture;
    CDIBPtr m_mask;
    CString m_path;
    int m_applyAlpha = 1;
    int m_applyTransparency = 0;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    int m_maintainAspect = 0;
};

class CBatchImageOverlay : public CBatchPlusOperation
{
public:
    enum Tab
    {
        kTabMisc = 1,  // "misc": placement
        kTabImage = 2, // "image": the picture
    };

    CBatchImageOverlay();
    ~CBatchImageOverlay() override = default;
    CBatchImageOverlay(const CBatchImageOverlay&) = delete;
    CBatchImageOverlay& operator=(const CBatchImageOverlay&) = delete;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Tab 2, the built-in picture again, the misc part sized to it, the
    // reset flag raised, modified 0; the activated flag stays.
    void SetDefaults() override;

    // The word's number and true; otherwise 2 and false.
    bool SetTabByName(const CString& word);
    int GetTab() const { return m_tab; }
    void SetTab(int tab) { m_tab = tab; }
    CBatchImageOverlayMisc& GetMisc() { return m_misc; }
    const CBatchImageOverlayMisc& GetMisc() const { return m_misc; }
    CBatchImageOverlayImage& GetImage() { return m_image; }
    const CBatchImageOverlayImage& GetImage() const { return m_image; }
    int GetReset() const { return m_reset; }
    void ClearReset() { m_reset = 0; }
    int GetModified() const { return m_modified; }
    void SetModified(int modified) { m_modified = modified; }

private:
    int m_reset = 0;
    int m_modified = 0;
    int m_tab = kTabImage;
    CBatchImageOverlayMisc m_misc;
    CBatchImageOverlayImage m_image;
};
