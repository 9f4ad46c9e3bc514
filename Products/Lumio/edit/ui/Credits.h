// CCredits: the small modal dialog (template 26030) that scrolls a fixed
// list of twelve credit lines upwards in an endless loop, one pixel every
// tick of timer 150 (40 ms), each line in the style its last character
// chooses (8 a bitmap resource named by the rest, 9 heading, 10 title, 13
// sub-heading, any other plain). A new line begins every line-height ticks
// of the one before; the first after 15 ticks.
//
// The preset strip opens it (a double click on its empty part with Ctrl and
// Shift held).
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

#include <string>

inline constexpr UINT kCreditsTemplate = 26030, kCreditsDisplay = 26456, kCreditsTimer = 150;
inline constexpr UINT kCreditsTickMs = 40;
inline constexpr int kCreditLineCount = 12;
// The style characters that end a line.
inline constexpr char16_t kCreditBitmap = 8, kCreditHeading = 9, kCreditTitle = 10, kCreditSubheading = 13;
// The lines, each ending in its style character.
extern const char16_t* const kCreditLines[kCreditLineCount];

// The display control: it shows the picture the dialog keeps of its contents.
class CCreditsDisplay : public CWnd
{
public:
    HDC canvas = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CCredits : public CDialog
{
public:
    explicit CCredits(CWnd* parent = nullptr);
    ~CCredits() override;

    // The line scrolling in (with its style character), empty between lines.
    const std::u16string& GetLine() const { return line; }
    int GetLineIndex() const { return lineIndex; }
    int GetTickCount() const { return tickCount; }
    int GetLineHeight() const { return lineHeight; }
    int GetScrolled() const { return scrolled; }
    // One tick of timer 150 (the timer's handler).
    void Tick();
    // The font, colour and height of a style character.
    struct Style
    {
        int height;
        int weight;
        BOOL underline;
        COLORREF colour;
    };
    static Style StyleOf(char16_t last);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The display's contents live in a picture of its size (the window
    // system keeps no pixels between paints): the tick scrolls it, the paint
    // steps draw into it, the display shows it.
    void Paint();
    RECT DisplayRect() const;

    CCreditsDisplay displayWindow;
    HDC canvas = nullptr;
    HBITMAP canvasBitmap = nullptr;
    HGDIOBJ canvasFirst = nullptr;
    // A tick happened since the last paint steps (a paint for another reason draws nothing new).
    bool dirty = false;
    std::u16string line;
    HBITMAP bitmap = nullptr;
    HDC memory = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    RECT display{0, 0, 0, 0};
    int lineIndex = 0;
    int tickCount = 1;
    BOOL firstPaint = TRUE;
    int scrolled = 0;
    int lineHeight = 15;
    BOOL showingBitmap = FALSE;
    int bitmapWidth = 0, bitmapHeight = 0, bitmapLeft = 0;
};
