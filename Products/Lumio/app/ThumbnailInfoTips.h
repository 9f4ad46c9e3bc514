// CThumbnailInfoTips: the balloon beside the pointer over a thumbnail, a
// group header or a status pane: a borderless layered window owned by the
// hovering window, a translucent body with curved corners and a soft shadow
// in the scheme's tip colours (entries 148, 149, 150). Four kinds:
//
//   1 text tip     ShowTip without preview   the entry's information text
//   2 preview tip  ShowTip with preview      a picture at the left, the text at its right
//   3 group tip    ShowGroupTip              a bold title and a second text; up to four 100 x 100 pictures with names
//   4 entry tip    ShowEntryTip              a bold title; one 100 x 100 picture with the entry's name
//
// The host decides when to show it (on its hover notification) and hides it
// (HideTip) when the pointer leaves; with auto-hide it hides itself after
// 6000 ms (timer 10). Pictures of kinds 3 and 4 come from the picture source
// the owner hands in (the data cache's), else the entry's large icon.
//
//     CThumbnailInfoTips tips(AfxGetInstanceHandle(), &pictures);
//     tips.ShowEntryTip(u"Importing", entry, screenPoint, FALSE, TRUE, m_hWnd);
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Wnd.h"

#include <array>
#include <memory>

// What the tips ask for an entry's picture: a bitmap (the tip owns it) that
// fits `cell`, or null when there is none.
class IInfoTipPictures
{
public:
    virtual ~IInfoTipPictures() = default;
    virtual HBITMAP GetPicture(const DirEntryRefCountPtr& entry, SIZE cell) = 0;
};

class CThumbnailInfoTips : public CWnd
{
public:
    enum Kind : int
    {
        kTextTip = 1,
        kPreviewTip = 2,
        kGroupTip = 3,
        kEntryTip = 4,
    };
    static constexpr UINT kHideTimer = 10;
    static constexpr UINT kAutoHideMs = 6000;
    static constexpr UINT kAnimationMs = 100;
    static constexpr int kVerticalOffset = 16; // the tip's top below the anchor
    static constexpr int kBox = 100;           // a picture box of kinds 3 and 4
    static constexpr int kMaxGroupPictures = 4;

    CThumbnailInfoTips(HINSTANCE instance, IInfoTipPictures* pictures);
    ~CThumbnailInfoTips() override;

    // Kind 2 with `withPreview`, else kind 1; takes `preview` (may be null).
    // FALSE, and nothing shown, when there is neither a text to show nor a
    // preview asked for.
    BOOL ShowTip(const CString& text, DirEntryRefCountPtr entry, POINT anchor, BOOL autoHide, BOOL withPreview,
                 BOOL showText, BOOL animate, HWND owner, HBITMAP preview);
    BOOL ShowGroupTip(const CString& title, const CString& second, const CDirRefTable& entries, POINT anchor,
                      BOOL autoHide, BOOL animate, HWND owner);
    BOOL ShowEntryTip(const CString& title, DirEntryRefCountPtr entry, POINT anchor, BOOL autoHide, BOOL animate,
                      HWND owner);
    void HideTip();

    int GetKind() const { return m_kind; }
    // Where the tip was placed last (screen), and how many pictures it lays out.
    RECT GetTipRect() const { return m_rect; }
    int GetPictureCount() const { return m_pictureCount; }
    BOOL HasText() const { return m_textPresent; }
    // The picture and the text of the last kind 1 or 2 tip.
    HBITMAP GetPreview() const { return m_preview; }
    const CString& GetText() const { return m_text; }

    // The rectangle moved onto `monitor`: flipped above the anchor when it
    // runs off the bottom and fits above, else moved up (never above the
    // top); moved left when it runs off the right (never past the left).
    static RECT FitToMonitor(RECT rect, POINT anchor, const RECT& monitor);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool EnsureWindow(HWND owner);
    void UpdateTip();
    void Render(int width, int height);
    void ClearPictures();
    // The entry's picture from the source, else its large icon.
    void FetchPicture(const DirEntryRefCountPtr& entry, HBITMAP& picture, HICON& icon);

    HINSTANCE m_instance;
    IInfoTipPictures* m_pictures;
    DirEntryRefCountPtr m_entry;
    HBITMAP m_preview = nullptr;
    POINT m_anchor{};
    HICON m_icon = nullptr;
    BOOL m_showText = FALSE;
    BOOL m_autoHide = FALSE;
    BOOL m_animate = TRUE;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;
    int m_kind = kPreviewTip;
    int m_pictureCount = 0;
    CDirRefTable m_groupEntries;
    std::array<HBITMAP, kMaxGroupPictures> m_groupPictures{};
    std::array<HICON, kMaxGroupPictures> m_groupIcons{};
    BOOL m_textPresent = FALSE;
    CString m_text;
    float m_textBounds[4]{}; // x, y, width, height of the text as it is drawn
    CString m_title;
    CString m_second;
    int m_iconSize = 32;
    RECT m_rect{};
};
