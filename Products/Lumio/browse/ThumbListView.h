// CThumbListView: a list view that shows its items as large icons, small
// icons, a list, a report, or as thumbnails. In the thumbnail view it draws
// every cell itself through the control's custom drawing: a framed cell with
// the item's picture fitted into it (never enlarged), up to four information
// lines, the label and small marker icons over the picture. Pictures and
// texts come from the owner through GetItemInfo; the view keeps no data of
// its own. A drag of thumbnails answers "ShellGetDragImage" with a picture
// of the selected cells around the pointer.
//
// CThumbPictureCache: decoded pictures by path within a byte budget, the
// oldest evicted first; a picture larger than the whole budget empties the
// cache and is still kept.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/CtrlView.h"
#include "Platform/mfc/String.h"
#include "Platform/windows/DragDrop.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Image;

// What the view asks of its owner for one item. The caller zero-fills it
// and sets the index, the cell size, the screen depth and the mask of the
// parts it wants; the owner answers the parts it supplies in the mask.
struct ThumbItemInfo
{
    int item;      // 0
    int cellWidth; // 4
    int cellHeight;
    int screenDepth; // bits per pixel of the screen
    int mask;        // the ThumbItemInfoMask parts asked for, then supplied
    CDIBPtr picture; // grows to a pointer here
    int fileSize;    // bytes
    int width, height, bitsPerPixel; // for the dimensions line
    COLORREF textColor;
    BYTE overlay; // 0, 1 or 2
    WCHAR text1[40];
    WCHAR text2[80];
    WCHAR label[257];
    int stateIcon; // 0 none, 1 to 5
    int marker;    // non-zero: the marker icon
};
// The record of 808 bytes grows by the picture handle's width and its alignment.
static_assert(sizeof(CDIBPtr) == sizeof(void*));
static_assert(sizeof(ThumbItemInfo) == 808 + 8, "the item record's layout changed");

enum ThumbItemInfoMask : int
{
    kThumbInfoPicture = 0x1,
    kThumbInfoFileSize = 0x4,
    kThumbInfoDimensions = 0x8,
    kThumbInfoTextColor = 0x10,
    kThumbInfoTexts = 0x40,
    kThumbInfoLabel = 0x100,
    kThumbInfoForDrawing = 0xFD, // every part but the text colour's neighbour 0x2
};

// The label template and the seven display flags, set together.
struct ThumbDisplayOptions
{
    CString labelTemplate;
    int showLabel = 1;
    int showFileSize = 0;
    int showDimensions = 0;
    int showText2 = 0;
    int showText1 = 0;
    int reserved = 0;
    int multiLineLabels = 1;
};


class CThumbListView : public CListView
{
public:
    enum ViewType
    {
        kViewIcons = 0,
        kViewSmallIcons = 1,
        kViewList = 2,
        kViewReport = 3,
        kViewThumbnails = 4,
    };
    // Marker icons, 16 x 16, and the kilobyte unit, from the language library.
    static constexpr UINT kIconOverlayKind1 = 23035;
    static constexpr UINT kIconOverlay = 23038;
    static constexpr UINT kIconMarker = 23090;
    static constexpr UINT kIconFirstState = 23091; // states 1 to 5: 23091 to 23095
    static constexpr int kStateIcons = 5;
    static constexpr UINT kKilobyteText = 23096;
    static constexpr int kMarkerSize = 16;
    // The drag image's size and the reach around the pointer it copies.
    static constexpr int kDragImageSize = 300;
    static constexpr int kDragReach = 150;
    static constexpr COLORREF kDragColorKey = RGB(255, 255, 255);
    static constexpr int kSmallIconColumnWidth = 150;
    // The registered message's name.
    static constexpr const WCHAR* kDragImageMessageName = kShellGetDragImageMessage;

    // Colours of the thumbnail view.
    struct Colors
    {
        COLORREF background;
        COLORREF text;
        COLORREF selectedText;
        COLORREF labelBackground;
        COLORREF highlight;
        COLORREF cellBackground;
        COLORREF selectedCellBackground;
        COLORREF cellFrame;
    };

    CThumbListView();
    ~CThumbListView() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Switches the control to the view type (ViewType) and updates the spacing.
    virtual void SetViewType(int type);
    // The owner's answer for an item; the base supplies nothing (FALSE).
    virtual BOOL GetItemInfo(ThumbItemInfo* info);
    virtual void SetDisplayOptions(const ThumbDisplayOptions* options);
    const ThumbDisplayOptions& GetDisplayOptions() const { return display; }

    int GetViewType() const { return viewType; }
    // Unchanged values without force do nothing (FALSE); otherwise the
    // thumbnail image list is made again for the new cell, and the answer
    // says whether a value changed.
    BOOL SetThumbnailSize(int width, int height, int border, BOOL force);
    void SetBackgroundColor(COLORREF color);
    void SetSystemImageLists(HIMAGELIST small, HIMAGELIST large);
    void EnableInfoTips(BOOL on);
    void EnableGridLines(BOOL on);
    void EnableFullRowSelect(BOOL on);
    void EnableHotTracking(BOOL on);
    // The whole cell of an item in the thumbnail view (the item spacing).
    SIZE GetCellSize() const;
    void UpdateSpacing();
    // Measures the multi-line labels (thumbnail view with a label template).
    void MeasureLabelHeight();
    int GetLabelHeight() const { return labelHeight; }
    int GetTextHeight() const { return textHeight; }
    const Colors& GetColors() const { return colors; }
    void SetColors(const Colors& value);
    void SetOverlayMode(int mode) { overlayMode = mode; }
    void SetGamma(double value) { gamma = value; }
    double GetGamma() const { return gamma; }
    void SetOwnerWindow(CWnd* owner) { ownerWindow = owner; }
    CWnd* GetOwnerWindow() const { return ownerWindow; }
    // How many times the thumbnail image list was made.
    int GetImageListBuilds() const { return imageListBuilds; }
    static UINT GetDragImageMessage();

    // The drag picture for a pointer at a client point: only selected cells
    // within kDragReach of the pointer; FALSE outside the thumbnail view.
    // The bitmap belongs to the caller.
    BOOL MakeDragImage(POINT client, SHDRAGIMAGE* out);
    // The framed cell of an item in the thumbnail view, in client co-ordinates.
    RECT GetThumbnailCellRect(int item);
    int GetThumbnailBorder() const { return border; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnCustomDraw(NMHDR* header);
    void DrawThumbnailItem(HDC dc, int item, UINT state);
    // What a derived view draws over a finished thumbnail cell (nothing here).
    virtual void DrawItemExtras(HDC dc, int item, const RECT& cell, UINT state)
    {
        (void)dc, (void)item, (void)cell, (void)state;
    }
    void OnSize();
    void RebuildImageList();
    void ReadTextMetrics();
    HICON MarkerIcon(UINT id);

private:
    int overlayMode = 0;
    int thumbWidth = 100;
    int thumbHeight = 100;
    int border = 10;
    int viewType = kViewReport;
    int textHeight = 16;
    CImageList thumbnails;
    std::unordered_map<UINT, HICON> markers;
    HIMAGELIST systemSmall = nullptr;
    HIMAGELIST systemLarge = nullptr;
    ThumbDisplayOptions display;
    int labelHeight = 0;
    RECT markerRect{0, 0, kMarkerSize, kMarkerSize};
    CWnd* ownerWindow = nullptr;
    double gamma = 1.0;
    Colors colors{};
    int imageListBuilds = 0;
    bool alignedLeft = false;
};

// A decoded picture the add-file view keeps by path; destroyed with its
// picture and the image it was made from.
struct ImageInfo
{
    CDIBPtr picture;
    std::unique_ptr<Image> image;
    ImageInfo();
    ~ImageInfo();
    ImageInfo(const ImageInfo&) = delete;
    ImageInfo& operator=(const ImageInfo&) = delete;
};

class CThumbPictureCache
{
public:
    static constexpr std::size_t kDefaultBudget = 10485760; // 10 MiB

    CThumbPictureCache() = default;
    ~CThumbPictureCache() { Clear(); }
    CThumbPictureCache(const CThumbPictureCache&) = delete;
    CThumbPictureCache& operator=(const CThumbPictureCache&) = delete;

    // Stores the record under the path, evicting the oldest records until
    // it fits (or the cache is empty). A record already under the path is
    // freed first.
    void Add(const CString& path, std::unique_ptr<ImageInfo> record);
    ImageInfo* Find(const CString& path) const;
    void Remove(const CString& path);
    void SetBudget(std::size_t bytes);
    void Clear();

    std::size_t GetBudget() const { return budget; }
    std::size_t GetUsed() const { return used; }
    int GetCount() const { return static_cast<int>(order.size()); }
    // The picture's byte size (0 without one).
    static std::size_t SizeOf(const ImageInfo& record);

private:
    void EvictFor(std::size_t size);

    struct Entry
    {
        std::u16string path;
        std::unique_ptr<ImageInfo> record;
        std::size_t size = 0;
    };
    std::unordered_map<std::u16string, ImageInfo*> byPath;
    std::vector<Entry> order; // oldest first
    std::size_t budget = kDefaultBudget;
    std::size_t used = 0;
};
