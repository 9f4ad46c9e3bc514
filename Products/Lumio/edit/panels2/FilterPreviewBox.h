// CFilterPreviewBox: inside a filter page's group box, a piece of the
// picture at full size with the page's filter applied; held down with the
// left button it shows the piece unfiltered. The unsharp-mask page feeds it
// the point the user clicks in the edit view (the preview-location tool).
//
//     box.CreateControls(this, &previewFrame, std::make_unique<CUnsharpMask>());
//     box.SetSource(picture, x, y);     // the piece round (x, y), rows from the top
//     box.RenderPreview(params);        // the filter run on the piece
//     // the page's WM_PAINT: box.PaintPreview(dc); its button: PressAt / ReleasePress
//
// A picture smaller than the box in a direction is taken whole in it.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageFilter.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class CWnd;

// Texts: the hint below the box, the prompt in it, the frame's captions
// (26095 and 26096 hold the border page's words, so the captions have numbers of their own).
inline constexpr UINT kTextPreviewHint = 26093, kTextPreviewPrompt = 26094, kTextPreviewUnfiltered = 26091,
                      kTextPreviewFiltered = 26092;
// The labels' identifiers (above 65535, as the page's numbering has them).
inline constexpr UINT kPreviewHintId = 93763, kPreviewPromptId = 93634;
// The preview inside the frame, and the hint below it.
inline constexpr int kPreviewInsetSide = 4, kPreviewInsetTop = 20, kHintGap = 10, kHintHeight = 40;

class CFilterPreviewBox
{
public:
    CFilterPreviewBox() = default;
    ~CFilterPreviewBox();
    CFilterPreviewBox(const CFilterPreviewBox&) = delete;
    CFilterPreviewBox& operator=(const CFilterPreviewBox&) = delete;

    void CreateControls(CWnd* page, CWnd* groupBox, std::unique_ptr<CImageFilter> filter);
    void SetSource(const CDIBPtr& picture, int x, int y);
    void RenderPreview(CFilterParams& params);
    void PaintPreview(HDC dc);
    void PressAt(int x, int y);
    void ReleasePress();

    CDIBPtr GetSource() const { return source; }
    CDIBPtr GetFiltered() const { return filtered; }
    RECT GetPreviewRect() const { return preview; }
    // The crop SetSource takes for a picture of the size round (x, y).
    RECT CropFor(int width, int height, int x, int y) const;
    bool IsShowingUnfiltered() const { return showUnfiltered; }
    HWND GetHintLabel() const { return hint; }
    HWND GetPromptLabel() const { return prompt; }

private:
    void RedrawNow();
    void SetCaption(const std::u16string& text);

    CDIBPtr source, filtered;
    RECT preview{};
    std::unique_ptr<CImageFilter> filter;
    HWND groupBox = nullptr, page = nullptr;
    bool showUnfiltered = false;
    HWND hint = nullptr, prompt = nullptr;
    std::u16string unfilteredCaption, filteredCaption;
};
