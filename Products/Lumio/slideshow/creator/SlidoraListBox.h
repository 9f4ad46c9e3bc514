// CSlidoraListBox: the slide-show creator's list of slides (control 3909),
// one owner-drawn row per slide: its thumbnail, its file name and its
// clickable fields (transition, transition time, slide time, caption,
// sound; the compact rows of the PDF creator leave the two times out).
// Labels are underlined blue, red while the button is held on them; a
// press on a label selects the row as a click would and remembers the
// field, and the release (wherever it happens) sends 0x8001 to the parent
// with the row and the field. Ctrl+A selects every row, Ctrl+Shift+A none.
// A thumbnail made ready (0x8003, lParam the entry id) repaints its row
// when it is among the four rows from the top one.
//
// CSlidoraThumbnail hands the thumbnail painter the slides' pictures from
// the host's thumbnail cache (or a cache of its own that decodes the files).
//
// User-interface thread only.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/Thumbnail.h"
#include "Products/Lumio/browse/ThumbnailCache.h"
#include "Products/Lumio/browse/ThumbnailInterface.h"
#include "Products/Lumio/slideshow/creator/SlidoraFile.h"

#include <array>
#include <memory>

class COptions;

// The parent's message of a clicked field: wParam the row, lParam the field.
constexpr UINT WM_SLIDORA_AREA_CLICKED = 0x8001; // WM_APP + 1

class CSlidoraThumbnail : public IThumbnailInterface
{
public:
    static constexpr int kPicture = 80;
    static constexpr int kCell = 100;

    // `thumbnails` null: a cache of its own that decodes the files.
    CSlidoraThumbnail(Table<CSlidoraFile>* slides, COptions* options, IThumbnailCache* thumbnails);

    int AreTextLinesShown() override { return 0; }
    int AreOverlaysShown() override { return 0; }
    int IsOverlayIconShown() override { return 0; }
    int GetThumbItemLines(int) override { return 0; }
    int GetThumbItemCount() override { return 0; }
    int GetTextLineTotal() override { return 0; }
    int GetTileItemLines(int) override { return 0; }
    int GetTileItemCount() override { return 0; }
    int GetIconIndex(int) override { return -1; }
    CDIBPtr GetThumbnailPicture(int item) override;
    CDIBPtr GetThumbnailInfo(int item) override { return GetThumbnailPicture(item); }
    int AreLabelsShown() override { return 0; }
    int IsDropShadowShown() override { return 1; }
    int IsThumbBorderShown() override { return 1; }
    int IsThumbBackgroundShown() override { return 0; }
    int IsOuterBorderShown() override { return 0; }
    int GetListKind() override { return 0; }
    void GetPictureSize(int item, int& width, int& height) override;
    // The thumbnail options' high-quality scaling.
    int GetHighQualityScaling() override;
    int IsTagged(int) override { return 0; }

private:
    DirEntryRefCountPtr EntryOf(int item) const;

    Table<CSlidoraFile>* slides;
    COptions* options;
    IThumbnailCache* thumbnails;
    std::unique_ptr<CFileThumbnailCache> ownCache;
};

struct SlidoraListBoxOptions
{
    Table<CSlidoraFile>* slides = nullptr; // the wizard's, not owned
    CWnd* parent = nullptr;
    RECT rect{};
    int compact = 0;                       // 1: rows of 84 without the times
    COptions* options = nullptr;           // the host's options
    IThumbnailCache* thumbnails = nullptr; // the host's cache; null: its own
    UINT id = 3909;
};

class CSlidoraListBox : public CListBox
{
public:
    // The fields of a row, in the order their presses are looked up (a
    // later one wins where two overlap).
    enum Area : int
    {
        kAreaNone = -1,
        kAreaSound = 0,
        kAreaCaption = 1,
        kAreaTransition = 2,
        kAreaTransitionTime = 3, // rows of 120 only
        kAreaSlideTime = 4,      // rows of 120 only
        kAreaCount = 5,
    };
    static constexpr int kRowHeight = 120;
    static constexpr int kCompactRowHeight = 84;
    static constexpr int kTextLeft = 106;
    static constexpr int kCompactTextLeft = 86;
    static constexpr int kLineBand = 20;
    static constexpr int kValueGap = 10;
    static constexpr int kRightMargin = 5;
    static constexpr int kRowsLookedAt = 4;
    static constexpr COLORREF kLabelColour = 0x00FF0000;   // blue
    static constexpr COLORREF kPressedColour = 0x000000FF; // red
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL |
                                    LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY;
    // Texts of the labels and the seconds.
    enum : UINT
    {
        kTextSlideTime = 148,
        kTextTransitionTime = 149,
        kTextSeconds = 1003,
        kTextCaption = 1545,
        kTextSound = 1546,
        kTextTransition = 1547,
        kTextRandomTransition = 1548,
        kTextAnnotation = 1549,
    };

    explicit CSlidoraListBox(const SlidoraListBoxOptions& options);
    ~CSlidoraListBox() override;

    // Appends a row for the slide (its record is the row's data).
    int AddSlide(CSlidoraFile* slide);
    CSlidoraFile* SlideOf(int row) const { return static_cast<CSlidoraFile*>(GetItemDataPtr(row)); }
    int GetRowHeight() const { return compact ? kCompactRowHeight : kRowHeight; }
    // The field rectangles of the last drawn row, relative to its top left.
    const RECT& GetAreaRect(int area) const { return areas[std::size_t(area)]; }
    int GetPressedItem() const { return pressedItem; }
    int GetPressedArea() const { return pressedArea; }
    // The texts a row shows for a field: its label and value.
    CString LabelText(int area) const;
    CString ValueText(const CSlidoraFile& slide, int area) const;
    // Whether the field shows in this list's rows.
    bool HasArea(int area) const { return area >= 0 && area < (compact ? kAreaTransitionTime : kAreaCount); }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The field under a client point of the row, kAreaNone when none.
    int AreaAt(int row, POINT client) const;
    void OnPress(UINT keys, POINT client, WPARAM wParam, LPARAM lParam);

    Table<CSlidoraFile>* slides;
    std::unique_ptr<CSlidoraThumbnail> provider;
    CThumbnail painter;
    HCURSOR hand = nullptr, usual = nullptr;
    std::array<int, 3> areaEnabled{1, 1, 1};
    int compact = 0;
    std::array<RECT, kAreaCount> areas{};
    int pressedItem = -1, pressedArea = kAreaNone;
    bool pressedOver = false;
    HFONT underlined = nullptr;
};
