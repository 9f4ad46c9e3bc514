// The frame's bars: tool bars over the "ToolbarWindow32" control, painted
// by the viewer itself through custom draw in the bar palette's colours.
//
// A tool bar's buttons come from a table of ToolButtonDef records and one
// bitmap of the language library: a strip of 24 x 24 images with magenta
// as the transparent colour, one image per button that is not a separator
// (buttons without an image still take their place in the strip). Disabled
// buttons draw the grey copy of their image.
//
// Everything runs on the user-interface thread that made the frame.
#pragma once

#include "Products/Glance/Win.h"

#include "Platform/windows/ImageList.h"

#include <vector>

// One button of a tool bar (20 bytes, as stored).
struct ToolButtonDef
{
    DWORD style;   // low byte: the control's button style; 1 is a separator
    DWORD state;   // low byte: the control's initial button state
    DWORD command; // command the button sends
    DWORD flags;   // ToolButtonFlags
    DWORD text;    // string resource of the text (with kToolButtonText)
};

enum ToolButtonFlags : DWORD
{
    kToolButtonImage = 0x1,  // shows an image
    kToolButtonText = 0x2,   // shows a text
    kToolButtonLabel = 0x8000, // never enabled, always drawn highlighted
};

enum : DWORD
{
    kToolSeparatorStyle = 1,
};

// Turns every pixel of a 24- or 32-bit DIB section that is not exactly
// magenta grey (0.30 R + 0.59 G + 0.11 B, truncated); other bitmaps stay.
void GreyBitmap(HBITMAP bitmap);

class CToolBar : public CWin
{
public:
    ~CToolBar() override;

    HWND Create(HWND parent) override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;

    virtual void EnableButton(UINT command);
    virtual void DisableButton(UINT command);
    // Replaces the buttons by the table's, the images by bitmap `bitmapId` of `module`.
    virtual void SetButtons(HINSTANCE module, int bitmapId, const std::vector<ToolButtonDef>& definitions);
    virtual int GetMaxWidth();
    virtual int GetBarHeight() { return kBarHeight; }
    virtual LRESULT OnCustomDraw(LPARAM customDraw);

    static constexpr int kBarHeight = 32;
    static constexpr int kImageSide = 24;

    const std::vector<ToolButtonDef>& GetDefinitions() const { return definitions; }
    HIMAGELIST GetColourList() const { return colourList; }
    HIMAGELIST GetGreyList() const { return greyList; }

private:
    void DestroyLists();
    void SetButtonEnabled(UINT command, bool enabled);
    HIMAGELIST MakeList(HBITMAP bitmap);

    int count = 0;
    HINSTANCE module = nullptr;
    std::vector<ToolButtonDef> definitions;
    HIMAGELIST colourList = nullptr;
    HIMAGELIST greyList = nullptr;
};
