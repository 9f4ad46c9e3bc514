// The thumbnail list view: its cell geometry, the image list it remakes,
// the strip layout, cells painted off screen from real JPEG pictures decoded
// by the codec plug-in, the report view's text colours, the drag picture,
// and the picture cache's budget.
#include "BrowseTestSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/ThumbListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace thumb_list_view_test {

using namespace browsetest;

namespace
{
CDIBPtr DecodeFile(const std::string& path)
{
    const std::u16string wide = W(path);
    Image image(wide.c_str(), u"ThumbListViewTest");
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    if (!image.Load(options))
        return {};
    return image.GetPageDIB(0);
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A view whose items answer from a table the test fills.
class TableView : public CThumbListView
{
public:
    struct Item
    {
        CDIBPtr picture;
        int fileSize = 0;
        COLORREF textColor = 0;
        bool hasTextColor = false;
        BYTE overlay = 0;
        int marker = 0;
        int stateIcon = 0;
        std::u16string label;
    };
    BOOL GetItemInfo(ThumbItemInfo* info) override
    {
        asked.push_back(info->mask);
        if (info->item < 0 || info->item >= static_cast<int>(items.size()))
        {
            info->mask = 0;
            return FALSE;
        }
        const Item& item = items[static_cast<std::size_t>(info->item)];
        int supplied = 0;
        if ((info->mask & kThumbInfoPicture) && !item.picture.IsNull())
        {
            info->picture = item.picture;
            info->width = item.picture->GetWidth();
            info->height = item.picture->GetHeight();
            info->bitsPerPixel = 24;
            supplied |= kThumbInfoPicture | (info->mask & kThumbInfoDimensions);
        }
        if (info->mask & kThumbInfoFileSize)
        {
            info->fileSize = item.fileSize;
            supplied |= kThumbInfoFileSize;
        }
        if ((info->mask & kThumbInfoTextColor) && item.hasTextColor)
        {
            info->textColor = item.textColor;
            supplied |= kThumbInfoTextColor;
        }
        if ((info->mask & kThumbInfoLabel) && !item.label.empty())
        {
            std::copy(item.label.begin(), item.label.end(), info->label);
            supplied |= kThumbInfoLabel;
        }
        info->overlay = item.overlay;
        info->marker = item.marker;
        info->stateIcon = item.stateIcon;
        info->mask = supplied;
        return TRUE;
    }
    std::vector<Item> items;
    std::vector<int> asked;
};

class AThumbListView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (view.GetSafeHwnd())
            view.DestroyWindow();
        parent.DestroyWindow();
    }
    void Open(int type, int width, int height, int count)
    {
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, width, height},
                                &parent, 100));
        view.InsertColumn(0, u"Name", LVCFMT_LEFT, 200);
        for (int i = 0; i < count; ++i)
            view.InsertItem(i, (u"picture" + std::u16string(1, char16_t(u'a' + i % 26)) + u".jpg").c_str());
        view.items.resize(static_cast<std::size_t>(count));
        view.SetViewType(type);
        win::test::PumpUntilIdle();
    }
    RECT ItemRect(int item, UINT part)
    {
        RECT r{static_cast<LONG>(part), 0, 0, 0};
        view.GetItemRect(item, &r, part);
        return r;
    }
    // The framed cell of an item, worked out here as the view should paint it.
    RECT CellOf(int item, int thumb, int border)
    {
        const RECT icon = ItemRect(item, LVIR_ICON);
        const int width = thumb + 2 * border;
        const int left = icon.left + (icon.right - icon.left - width) / 2;
        const RECT cell{left, icon.top + 1, left + width, icon.bottom - 2};
        const RECT told = view.GetThumbnailCellRect(item);
        EXPECT_TRUE(EqualRect(&cell, &told)) << item;
        return cell;
    }
    void SaveRender(const win::test::Image& image, const std::string& name)
    {
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/" + name + ".png");
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CWnd parent;
    TableView view;
};
} // namespace

TEST_F(AThumbListView, measuresItsCellFromThumbnailBorderInformationLinesAndLabel)
{
    Open(CThumbListView::kViewThumbnails, 600, 400, 3);
    const int t = view.GetTextHeight();
    ASSERT_GT(t, 0);
    struct Case
    {
        const char* what;
        int w, h, border;
        ThumbDisplayOptions display;
        SIZE cell;
    };
    ThumbDisplayOptions labelOnly;
    ThumbDisplayOptions noLabel;
    noLabel.showLabel = 0;
    ThumbDisplayOptions allLines;
    allLines.showFileSize = allLines.showDimensions = allLines.showText1 = allLines.showText2 = 1;
    const Case cases[] = {
        {"the default 100 x 100 with a border of 10 and labels", 100, 100, 10, labelOnly, {124, 128 + t + 4}},
        {"no label", 100, 100, 10, noLabel, {124, 128}},
        {"four information lines", 100, 100, 10, allLines, {124, 128 + t + 4 + 4 * t}},
        {"a wide picture without border", 160, 90, 0, labelOnly, {164, 98 + t + 4}},
    };
    for (const Case& c : cases)
    {
        view.SetDisplayOptions(&c.display);
        view.SetThumbnailSize(c.w, c.h, c.border, TRUE);
        const SIZE cell = view.GetCellSize();
        EXPECT_EQ(cell.cx, c.cell.cx) << c.what;
        EXPECT_EQ(cell.cy, c.cell.cy) << c.what;
        // The control lays its icons out on that cell.
        EXPECT_EQ(view.SendMessage(LVM_GETITEMSPACING), MAKELONG(c.cell.cx, c.cell.cy)) << c.what;
        const RECT a = ItemRect(0, LVIR_BOUNDS), b = ItemRect(1, LVIR_BOUNDS);
        EXPECT_EQ(b.left - a.left, c.cell.cx) << c.what;
    }
}

TEST_F(AThumbListView, makesItsImageListAgainOnlyWhenTheSizeChangesOrIsForced)
{
    Open(CThumbListView::kViewThumbnails, 600, 400, 2);
    const int builds = view.GetImageListBuilds();
    EXPECT_FALSE(view.SetThumbnailSize(100, 100, 10, FALSE)); // unchanged: nothing happens
    EXPECT_EQ(view.GetImageListBuilds(), builds);
    EXPECT_FALSE(view.SetThumbnailSize(100, 100, 10, TRUE)); // forced: made again, nothing changed
    EXPECT_EQ(view.GetImageListBuilds(), builds + 1);
    EXPECT_TRUE(view.SetThumbnailSize(120, 80, 6, FALSE));
    EXPECT_EQ(view.GetImageListBuilds(), builds + 2);
    // The image list's picture is the cell: 120 + 12 by 80 + 12, no information lines.
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(view.GetImageList(LVSIL_NORMAL), &cx, &cy));
    EXPECT_EQ(cx, 132);
    EXPECT_EQ(cy, 92);
    EXPECT_EQ(view.GetImageList(LVSIL_SMALL), view.GetImageList(LVSIL_NORMAL));
    // Other views go back to the system lists (none here) and the default spacing.
    view.SetViewType(CThumbListView::kViewIcons);
    EXPECT_EQ(view.GetImageList(LVSIL_NORMAL), nullptr);
    EXPECT_NE(view.SendMessage(LVM_GETITEMSPACING), MAKELONG(view.GetCellSize().cx, view.GetCellSize().cy));
    EXPECT_EQ(view.GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_ICON));
}

TEST_F(AThumbListView, laysAViewLessThanOneAndAHalfCellsHighOutInOneRow)
{
    Open(CThumbListView::kViewThumbnails, 400, 600, 8);
    const int cellH = view.GetCellSize().cy;
    // Tall: rows of three cells of 124 in 400.
    EXPECT_EQ(view.GetStyle() & LVS_ALIGNMASK, static_cast<DWORD>(LVS_ALIGNTOP));
    EXPECT_EQ(ItemRect(3, LVIR_BOUNDS).top, ItemRect(0, LVIR_BOUNDS).bottom);
    // Less than one and a half cells high: one row.
    view.MoveWindow(0, 0, 400, cellH * 3 / 2 - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetStyle() & LVS_ALIGNMASK, static_cast<DWORD>(LVS_ALIGNLEFT));
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(ItemRect(i, LVIR_BOUNDS).top, ItemRect(0, LVIR_BOUNDS).top) << i;
        EXPECT_EQ(ItemRect(i, LVIR_BOUNDS).left, ItemRect(i - 1, LVIR_BOUNDS).right) << i;
    }
    // Back to rows when it grows again.
    view.MoveWindow(0, 0, 400, cellH * 3 / 2 + 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetStyle() & LVS_ALIGNMASK, static_cast<DWORD>(LVS_ALIGNTOP));
}

TEST_F(AThumbListView, paintsRealPicturesFittedNeverEnlargedWithLinesLabelsAndMarkers)
{
    // A large green picture and a small red one, made by ImageMagick and
    // decoded by the standard plug-in.
    ASSERT_TRUE(MakePicture("-size 400x300 xc:'rgb(30,160,60)' -quality 95", folder.Path("large.jpg")));
    ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(200,40,30)' -quality 95", folder.Path("small.jpg")));
    const CDIBPtr large = DecodeFile(folder.Path("large.jpg"));
    const CDIBPtr small = DecodeFile(folder.Path("small.jpg"));
    ASSERT_FALSE(large.IsNull());
    ASSERT_FALSE(small.IsNull());
    ASSERT_EQ(small->GetWidth(), 40);

    Open(CThumbListView::kViewThumbnails, 600, 400, 3);
    ThumbDisplayOptions display;
    display.showFileSize = 1;
    view.SetDisplayOptions(&display);
    view.SetThumbnailSize(100, 100, 10, TRUE);
    view.items[0].picture = large;
    view.items[0].fileSize = 2049; // three kilobytes, a part counting as a whole one
    view.items[0].overlay = 1;
    view.items[1].picture = small;
    view.items[1].fileSize = 100;
    view.items[1].overlay = 2;
    view.items[1].stateIcon = 3;
    view.items[2].picture = small;
    view.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    view.Invalidate();
    const win::test::Image shot = win::test::RenderWindow(view.GetSafeHwnd());
    SaveRender(shot, "thumb-list-view");

    const CThumbListView::Colors& colors = view.GetColors();
    const RECT c0 = CellOf(0, 100, 10), c1 = CellOf(1, 100, 10), c2 = CellOf(2, 100, 10);
    // The picture area is 100 x 100 below the border; a 4:3 picture fills its width.
    const POINT centre0{(c0.left + c0.right) / 2, c0.top + 10 + 50};
    EXPECT_TRUE(Near(shot.At(centre0.x, centre0.y), RGB(30, 160, 60), 12));
    EXPECT_TRUE(Near(shot.At(c0.left + 12, c0.top + 10 + 20), RGB(30, 160, 60), 12));
    // Above and below the fitted picture: the cell's own background.
    EXPECT_EQ(shot.At(centre0.x, c0.top + 10 + 5), colors.cellBackground);
    EXPECT_EQ(shot.At(c0.left, c0.top + 40), colors.cellFrame);
    // The small picture keeps its 40 x 30 in the middle.
    const POINT centre1{(c1.left + c1.right) / 2, c1.top + 10 + 50};
    EXPECT_TRUE(Near(shot.At(centre1.x, centre1.y), RGB(200, 40, 30), 12));
    EXPECT_TRUE(Near(shot.At(centre1.x - 18, centre1.y), RGB(200, 40, 30), 12));
    EXPECT_EQ(shot.At(centre1.x - 25, centre1.y), colors.cellBackground);
    EXPECT_EQ(shot.At(centre1.x, centre1.y - 20), colors.cellBackground);
    // A selected item's cell takes the selected background.
    EXPECT_EQ(shot.At(c2.left + 3, c2.top + 3), colors.selectedCellBackground);

    // The size line says "3 KB" in the text colour; the label text is drawn.
    auto inkIn = [&](const RECT& r, COLORREF ink) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Near(shot.At(x, y), ink, 60) ? 1 : 0;
        return n;
    };
    const int t = view.GetTextHeight();
    const RECT sizeLine{c0.left + 1, c0.top + 120, c0.right - 1, c0.top + 120 + t};
    EXPECT_GT(inkIn(sizeLine, colors.text), 5);
    const RECT label0{c0.left + 1, ItemRect(0, LVIR_ICON).bottom + 1, c0.right - 1,
                      ItemRect(0, LVIR_ICON).bottom + t + 1};
    EXPECT_GT(inkIn(label0, colors.text), 5);

    // Markers: overlay kind 1 (orange) near the bottom right, kind 2 (blue)
    // at the top left corner, state 3 (green) at the top right.
    EXPECT_TRUE(Near(shot.At(c0.right - 29 + 3, c0.bottom - 32 + 8), RGB(230, 150, 20), 40));
    EXPECT_TRUE(Near(shot.At(c1.left + 4, c1.top + 8), RGB(40, 120, 220), 40));
    EXPECT_TRUE(Near(shot.At(c1.right - 29 + 3, c1.top + 10 + 8), RGB(60, 160, 60), 40));
    // Only kind 0 and 1 overlays sit at the bottom right.
    int markerInk = 0;
    for (int y = c1.bottom - 32; y < c1.bottom - 16; ++y)
        for (int x = c1.right - 29; x < c1.right - 13; ++x)
            markerInk += Near(shot.At(x, y), RGB(40, 120, 220), 40) || Near(shot.At(x, y), RGB(230, 150, 20), 40);
    EXPECT_EQ(markerInk, 0);
}

TEST_F(AThumbListView, onlyRecoloursItemTextInTheReportView)
{
    Open(CThumbListView::kViewReport, 400, 200, 2);
    view.items[0].textColor = RGB(220, 0, 0);
    view.items[0].hasTextColor = true;
    view.asked.clear();
    view.Invalidate();
    const win::test::Image shot = win::test::RenderWindow(view.GetSafeHwnd());
    SaveRender(shot, "thumb-list-view-report");
    auto reds = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < std::min<int>(r.right, shot.width); ++x)
            {
                const COLORREF c = shot.At(x, y);
                n += GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(reds(ItemRect(0, LVIR_BOUNDS)), 5);
    EXPECT_EQ(reds(ItemRect(1, LVIR_BOUNDS)), 0);
    // Only the text colour is asked for.
    ASSERT_FALSE(view.asked.empty());
    for (int mask : view.asked)
        EXPECT_EQ(mask, kThumbInfoTextColor);
}

TEST_F(AThumbListView, dragPictureHoldsOnlyTheSelectedCellsNearThePointer)
{
    ASSERT_TRUE(MakePicture("-size 100x100 xc:'rgb(20,40,200)' -quality 95", folder.Path("blue.jpg")));
    const CDIBPtr blue = DecodeFile(folder.Path("blue.jpg"));
    ASSERT_FALSE(blue.IsNull());
    Open(CThumbListView::kViewThumbnails, 600, 400, 6);
    for (auto& item : view.items)
        item.picture = blue;
    view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    view.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED); // far from the pointer
    const RECT c0 = CellOf(0, 100, 10), c1 = CellOf(1, 100, 10);
    const POINT pointer{(c0.left + c0.right) / 2, (c0.top + c0.bottom) / 2}; // over an unselected cell

    SHDRAGIMAGE answer{};
    ASSERT_TRUE(view.MakeDragImage(pointer, &answer));
    ASSERT_NE(answer.hbmpDragImage, nullptr);
    EXPECT_EQ(answer.sizeDragImage.cx, 300);
    EXPECT_EQ(answer.sizeDragImage.cy, 300);
    EXPECT_EQ(answer.crColorKey, RGB(255, 255, 255));
    // The area starts at the client's corner here, so the offset is the pointer.
    EXPECT_EQ(answer.ptOffset.x, pointer.x);
    EXPECT_EQ(answer.ptOffset.y, pointer.y);
    const win::test::Image picture = win::test::ReadBitmap(answer.hbmpDragImage);
    SaveRender(picture, "thumb-list-view-drag");
    DeleteObject(answer.hbmpDragImage);
    // The selected neighbour's picture is there, the unselected cell under the pointer is white.
    EXPECT_TRUE(Near(picture.At((c1.left + c1.right) / 2, c1.top + 60), RGB(20, 40, 200), 12));
    EXPECT_EQ(picture.At(pointer.x, c0.top + 60), RGB(255, 255, 255));
    EXPECT_EQ(picture.At(c0.left + 2, c0.top + 2), RGB(255, 255, 255));

    // Outside the thumbnail view there is no picture of ours.
    view.SetViewType(CThumbListView::kViewReport);
    SHDRAGIMAGE none{};
    EXPECT_FALSE(view.MakeDragImage(pointer, &none));
    EXPECT_EQ(none.hbmpDragImage, nullptr);
}

TEST(AThumbPictureCache, evictsTheOldestFirstAndKeepsAPictureLargerThanTheBudget)
{
    InitProcess();
    auto record = [](int width, int height) {
        auto r = std::make_unique<ImageInfo>();
        CDIBFactoryLock factory;
        r->picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
        return r;
    };
    const std::size_t tenByTen = 10 * 32; // 30 bytes a row padded to 32
    CThumbPictureCache cache;
    EXPECT_EQ(cache.GetBudget(), 10485760u);
    cache.SetBudget(3 * tenByTen);
    cache.Add(u"/p/a.jpg", record(10, 10));
    cache.Add(u"/p/b.jpg", record(10, 10));
    cache.Add(u"/p/c.jpg", record(10, 10));
    EXPECT_EQ(cache.GetUsed(), 3 * tenByTen);
    cache.Add(u"/p/d.jpg", record(10, 10)); // a goes
    EXPECT_EQ(cache.Find(u"/p/a.jpg"), nullptr);
    EXPECT_NE(cache.Find(u"/p/b.jpg"), nullptr);
    EXPECT_NE(cache.Find(u"/p/d.jpg"), nullptr);
    EXPECT_EQ(cache.GetCount(), 3);
    // Paths are told apart by case.
    EXPECT_EQ(cache.Find(u"/p/B.jpg"), nullptr);
    // The same path again replaces its record.
    cache.Add(u"/p/b.jpg", record(10, 10));
    EXPECT_EQ(cache.GetCount(), 3);
    EXPECT_EQ(cache.GetUsed(), 3 * tenByTen);
    // A picture larger than the whole budget empties the cache and stays.
    cache.Add(u"/p/huge.jpg", record(100, 100));
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_NE(cache.Find(u"/p/huge.jpg"), nullptr);
    EXPECT_EQ(cache.GetUsed(), 100u * 300u);
    // The next record, even one without a picture (it costs nothing), finds
    // the cache over its budget: the large picture goes.
    cache.Add(u"/p/none.jpg", std::make_unique<ImageInfo>());
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.Find(u"/p/huge.jpg"), nullptr);
    EXPECT_NE(cache.Find(u"/p/none.jpg"), nullptr);
    EXPECT_EQ(cache.GetUsed(), 0u);
    cache.Remove(u"/p/none.jpg");
    EXPECT_EQ(cache.GetCount(), 0);
    // A smaller budget evicts at once.
    cache.SetBudget(10485760);
    cache.Add(u"/p/e.jpg", record(10, 10));
    cache.Add(u"/p/f.jpg", record(10, 10));
    EXPECT_EQ(cache.GetCount(), 2);
    cache.SetBudget(tenByTen);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_NE(cache.Find(u"/p/f.jpg"), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.GetUsed(), 0u);
}

} // namespace thumb_list_view_test
