// The thumbnail pop-up on a folder of camera JPEGs, PNGs made by ImageMagick,
// a broken picture and files that are no pictures by name: picture file
// names and the search pattern; white slots at once, filled by the worker
// (kind 0 stretched to 73 × 73 as ImageMagick stretches it, kind 1 68 × 68
// at (2, 3) on black); the places on the three-column grid; the current
// file selected and scrolled to without a message; each pick sent to the
// owner; Cancel and Escape giving back the first file, OK, Enter and a
// double click closing; a folder without pictures; closing while the worker
// is inside a file.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/ThumbnailPopup.h"

#include "Platform/win32/Files.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/TestHarness.h"

#include <cmath>
#include <mutex>

namespace thumbnail_popup_test
{
namespace
{
using namespace panels2test;
namespace fs = std::filesystem;

// Records the paths the pop-up sends, by message.
class COwner : public CWnd
{
public:
    std::vector<std::pair<UINT, std::u16string>> got;

protected:
    LRESULT OnEdge(WPARAM w, LPARAM) { return Record(kThumbnailEdgePicked, w); }
    LRESULT OnTexture(WPARAM w, LPARAM) { return Record(kThumbnailTexturePicked, w); }
    LRESULT Record(UINT message, WPARAM w)
    {
        got.emplace_back(message, *reinterpret_cast<const std::u16string*>(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwner, CWnd)
ON_MESSAGE(kThumbnailEdgePicked, OnEdge)
ON_MESSAGE(kThumbnailTexturePicked, OnTexture)
END_MESSAGE_MAP()

// One slot of the list's image list as pixels.
win::test::Image Slot(HIMAGELIST images, int index)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kThumbnailSide, -kThumbnailSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    win::test::Image out = win::test::ReadBitmap(bitmap);
    ::DeleteObject(bitmap);
    return out;
}

bool AllOf(const win::test::Image& image, COLORREF colour, RECT r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (image.At(x, y) != colour)
                return false;
    return true;
}

// Peak signal to noise of a slot's rectangle against a 24-bit picture of its size.
double Psnr(const win::test::Image& slot, RECT r, const CDIBPtr& reference)
{
    if (reference.IsNull() || reference->GetBitCount() != 24 || reference->GetWidth() != r.right - r.left ||
        reference->GetHeight() != r.bottom - r.top || slot.width < r.right || slot.height < r.bottom)
        return 0.0;
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
    {
        const BYTE* row = reference->GetScanLine(reference->GetHeight() - 1 - (y - r.top));
        for (int x = r.left; x < r.right; ++x, ++n)
        {
            const COLORREF c = slot.At(x, y);
            const BYTE* p = row + (x - r.left) * 3;
            sum += std::pow(GetRValue(c) - p[2], 2) + std::pow(GetGValue(c) - p[1], 2) + std::pow(GetBValue(c) - p[0], 2);
        }
    }
    const double mse = sum / (3.0 * std::max(1, n));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class TheThumbnailPopup : public panelstest::PanelsTest
{
protected:
    static void SetUpTestSuite() { LoadStandardPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }

    void SetUp() override
    {
        PanelsTest::SetUp();
        pictures = folder + "/pictures";
        fs::create_directories(pictures);
        // Camera JPEGs, ImageMagick PNGs, a broken JPEG and names that are no pictures.
        const char* const cameras[] = {"has-lens-info.jpg", "geodegrees_as_string.jpg", "f1-exif.jpg",
                                       "f5-exif.jpg"};
        for (const char* c : cameras)
            fs::copy_file(kSamples + c, pictures + "/" + c);
        Output("/usr/bin/convert -size 120x80 gradient:'#ff0000-#0000ff' '" + pictures + "/Gradient.PNG'");
        Output("/usr/bin/convert -size 50x90 plasma:fractal -seed 4 '" + pictures + "/plasma.tiff'");
        Output("/usr/bin/convert -size 64x64 xc:'#c0c000' '" + pictures + "/yellow.gif'");
        Output("/usr/bin/convert -size 40x40 xc:gray '" + pictures + "/grey.bmp'");
        std::ofstream(pictures + "/broken.jpg") << "not a picture at all";
        std::ofstream(pictures + "/notes.png.txt") << "a picture by name only";
        std::ofstream(pictures + "/readme.txt") << "notes";
        Output("/usr/bin/convert -size 30x30 xc:red '" + pictures + "/photo.jpeg'"); // not a picture name
        owner.CreateEx(0, nullptr, u"owner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.m_hWnd, nullptr);
    }
    void TearDown() override
    {
        popup.reset();
        owner.DestroyWindow();
        PanelsTest::TearDown();
    }
    // The pop-up over a panel of 262 × 300 (a list about 256 pixels wide: three columns).
    void Open(int kind, const std::u16string& current, const std::string& of = "", int width = 262)
    {
        popup = std::make_unique<CThumbnailPopupWnd>();
        if (watch)
            popup->SetWorkerWatch(watch);
        ASSERT_TRUE(popup->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME,
                                    RECT{20, 20, 20 + width, 320}, &host, 0));
        popup->SetCurrentFile(current);
        popup->OpenFolder(kind, win32::Utf8ToUtf16(of.empty() ? pictures : of));
        popup->SetOwnerWindow(owner.m_hWnd);
    }
    // Waits for the worker to end (it ends after the last file), then takes its posts.
    void Finish()
    {
        if (HANDLE worker = popup->GetWorkerHandle())
            ASSERT_EQ(::WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
        win::test::PumpUntilIdle();
    }
    int IndexOf(const std::u16string& name) const
    {
        const auto& files = popup->GetFiles();
        const auto at = std::find(files.begin(), files.end(), name);
        return at == files.end() ? -1 : int(at - files.begin());
    }
    std::u16string PathOf(const std::string& name) const { return win32::Utf8ToUtf16(pictures + "/" + name); }
    HIMAGELIST Images() { return popup->GetList().GetImageList(LVSIL_NORMAL); }
    RECT ItemRect(int item)
    {
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        popup->GetList().SendMessage(LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    std::string pictures;
    COwner owner;
    std::unique_ptr<CThumbnailPopupWnd> popup;
    CThumbnailPopupWnd::WorkerWatch watch;
};

TEST(APictureFileName, holdsOneOfTheSixExtensionsAnywhereAndTheSearchPatternIgnoresATrailingSlash)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Sunset.JPG", true}, {u"a.tiff", true}, {u"notes.png.txt", true}, {u"a.jpeg", false}, {u"x.EMF", true},
        {u"readme", false},
    };
    for (const auto& [name, picture] : cases)
        EXPECT_EQ(CThumbnailPopupWnd::IsPictureFileName(name), picture) << win32::Utf16ToUtf8(name);
    EXPECT_EQ(CThumbnailPopupWnd::SearchPattern(u"/data/borders/edges/"), u"/data/borders/edges/*.*");
    EXPECT_EQ(CThumbnailPopupWnd::SearchPattern(u"/data/borders/edges"), u"/data/borders/edges/*.*");
}

TEST_F(TheThumbnailPopup, showsWhiteSlotsAtOnceAndTheWorkersThumbnailsInTheirPlaces)
{
    // The worker waits at its first file until the slots have been looked at
    // (released however the test ends, so that closing does not wait for ever).
    struct Gate
    {
        HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Gate() { ::SetEvent(go), ::CloseHandle(go); }
    };
    auto gate = std::make_shared<Gate>();
    watch = [gate](int index, const std::atomic<bool>&) {
        if (index == 0)
            ::WaitForSingleObject(gate->go, INFINITE);
    };
    Open(kThumbnailTextures, u"");
    // The picture names in the order the folder search gives them.
    std::vector<std::u16string> listed;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(win32::Utf8ToUtf16(pictures + "/*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        if (CThumbnailPopupWnd::IsPictureFileName(found.cFileName))
            listed.emplace_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    ASSERT_EQ(popup->GetFiles(), listed);
    ASSERT_EQ(listed.size(), 10u); // 4 cameras, the PNG, the TIFF, the GIF, the BMP, broken.jpg, notes.png.txt
    EXPECT_EQ(IndexOf(u"photo.jpeg"), -1);
    EXPECT_EQ(IndexOf(u"readme.txt"), -1);
    CListCtrl& list = popup->GetList();
    ASSERT_EQ(list.GetItemCount(), 10);
    EXPECT_EQ(list.GetExtendedStyle() & LVS_EX_BORDERSELECT, DWORD(LVS_EX_BORDERSELECT));
    // Labels are the names without their last extension.
    EXPECT_EQ(std::u16string(list.GetItemText(IndexOf(u"notes.png.txt"), 0)), u"notes.png");
    EXPECT_EQ(std::u16string(list.GetItemText(IndexOf(u"Gradient.PNG"), 0)), u"Gradient");
    // The third file at x 152, the fourth at (0, 96).
    POINT third{}, fourth{};
    list.GetItemPosition(2, &third);
    list.GetItemPosition(3, &fourth);
    EXPECT_EQ(third.x, 152);
    EXPECT_EQ(third.y, 0);
    EXPECT_EQ(fourth.x, 0);
    EXPECT_EQ(fourth.y, 96);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(AllOf(Slot(Images(), i), kWhite, RECT{0, 0, 73, 73})) << i;
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(popup->m_hWnd), dir + "/panels2-thumbnails-white.png"));

    ::SetEvent(gate->go);
    Finish();
    // Each readable picture upright and stretched to the slot as ImageMagick
    // stretches it; the two that are pictures by name only stay white.
    for (const std::u16string& name : listed)
    {
        const int k = IndexOf(name);
        const win::test::Image slot = Slot(Images(), k);
        if (name == u"broken.jpg" || name == u"notes.png.txt")
        {
            EXPECT_TRUE(AllOf(slot, kWhite, RECT{0, 0, 73, 73}));
            continue;
        }
        const CDIBPtr reference = FromPpmCommand("/usr/bin/convert '" + pictures + "/" + win32::Utf16ToUtf8(name) +
                                                 "[0]' -auto-orient -strip -resize '73x73!' -depth 8 ppm:-");
        ASSERT_FALSE(reference.IsNull()) << win32::Utf16ToUtf8(name);
        EXPECT_GE(Psnr(slot, RECT{0, 0, 73, 73}, reference), 20.0) << win32::Utf16ToUtf8(name);
        POINT at{};
        list.GetItemPosition(k, &at);
        EXPECT_EQ(at.x, (k % 3) * 76);
        EXPECT_EQ(at.y, (k / 3) * 96);
    }
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(popup->m_hWnd), dir + "/panels2-thumbnails.png"));
    // Nothing reached the owner: nothing was picked.
    EXPECT_TRUE(owner.got.empty());
}

TEST_F(TheThumbnailPopup, putsAnEdgePictureOnBlackTwoPixelsFromTheLeftAndThreeFromTheTop)
{
    Open(kThumbnailEdges, u"");
    Finish();
    const int k = IndexOf(u"grey.bmp");
    ASSERT_GE(k, 0);
    const win::test::Image slot = Slot(Images(), k);
    const COLORREF grey = slot.At(36, 36);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_GT(GetRValue(grey), 100); // ImageMagick's "gray", 190
    EXPECT_TRUE(AllOf(slot, grey, RECT{2, 3, 70, 71}));    // 68 × 68
    EXPECT_TRUE(AllOf(slot, kBlack, RECT{0, 0, 73, 3}));   // three above
    EXPECT_TRUE(AllOf(slot, kBlack, RECT{0, 71, 73, 73})); // two below
    EXPECT_TRUE(AllOf(slot, kBlack, RECT{0, 0, 2, 73}));   // two left
    EXPECT_TRUE(AllOf(slot, kBlack, RECT{70, 0, 73, 73})); // three right
    // A camera JPEG likewise: its picture inside, black round it.
    const win::test::Image camera = Slot(Images(), IndexOf(u"has-lens-info.jpg"));
    EXPECT_TRUE(AllOf(camera, kBlack, RECT{0, 0, 73, 3}));
    EXPECT_FALSE(AllOf(camera, kBlack, RECT{2, 3, 70, 71}));
    popup.reset();

    // A panel too narrow for three slots (a list under 225 pixels): two to a row, slots and arrivals alike.
    Open(kThumbnailEdges, u"", "", 224);
    EXPECT_EQ(popup->Columns(), 2);
    Finish();
    for (int k = 0; k < popup->GetList().GetItemCount(); ++k)
    {
        POINT at{};
        popup->GetList().GetItemPosition(k, &at);
        EXPECT_EQ(at.x, (k % 2) * 76) << k;
        EXPECT_EQ(at.y, (k / 2) * 96) << k;
    }
}

TEST_F(TheThumbnailPopup, selectsTheCurrentFileQuietlyAndSendsEachPickThenCancelGivesBackTheFirst)
{
    Open(kThumbnailEdges, u"");
    const int fifth = 4;
    const std::u16string current = win32::Utf8ToUtf16(pictures) + u"/" + popup->GetFiles()[fifth];
    popup.reset();

    Open(kThumbnailEdges, current);
    CListCtrl& list = popup->GetList();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), fifth);
    EXPECT_TRUE(owner.got.empty()) << "no owner was attached yet";
    // Scrolled down by (4 div 3) × 96: the second row at the top.
    EXPECT_EQ(ItemRect(3).top, 0);
    EXPECT_EQ(::GetFocus(), list.m_hWnd);
    Finish();

    // A click on another picture sends its full path with the edge message.
    const RECT fourth = ItemRect(3);
    win::test::Click(win::test::ScreenPoint(list.m_hWnd, fourth.left + 40, fourth.top + 40));
    win::test::PumpUntilIdle();
    ASSERT_FALSE(owner.got.empty());
    const std::u16string picked = win32::Utf8ToUtf16(pictures) + u"/" + popup->GetFiles()[3];
    for (const auto& [message, path] : owner.got)
    {
        EXPECT_EQ(message, kThumbnailEdgePicked);
        EXPECT_EQ(path, picked);
    }
    // The arrow keys move the selection: each change is a pick too.
    owner.got.clear();
    win::test::KeyDown(VK_RIGHT);
    win::test::KeyUp(VK_RIGHT);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(owner.got.empty());
    EXPECT_EQ(owner.got.back().second, win32::Utf8ToUtf16(pictures) + u"/" + popup->GetFiles()[4]);
    // Cancel: the file the owner gave, though others were picked since.
    owner.got.clear();
    ::SendMessageW(::GetDlgItem(popup->m_hWnd, kThumbnailRestore), BM_CLICK, 0, 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(owner.got.size(), 1u);
    EXPECT_EQ(owner.got.front().second, current);
    EXPECT_EQ(popup->m_hWnd, nullptr);
    EXPECT_FALSE(popup->HasWorker());

    // A current file that is not in the folder selects nothing; textures send 1110.
    Open(kThumbnailTextures, PathOf("elsewhere.jpg"));
    EXPECT_EQ(popup->GetList().GetNextItem(-1, LVNI_SELECTED), -1);
    popup->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_FALSE(owner.got.empty());
    EXPECT_EQ(owner.got.back().first, kThumbnailTexturePicked);
    EXPECT_EQ(owner.got.back().second, win32::Utf8ToUtf16(pictures) + u"/" + popup->GetFiles()[0]);
}

TEST_F(TheThumbnailPopup, closesOnOkEnterAndADoubleClickAndCancelsOnEscape)
{
    const std::u16string current = PathOf("yellow.gif");
    struct Case
    {
        const char* how;
        std::function<void(CThumbnailPopupWnd&)> close;
        bool sendsCurrent;
    };
    const Case cases[] = {
        {"OK", [](CThumbnailPopupWnd& p) { ::SendMessageW(::GetDlgItem(p.m_hWnd, kThumbnailClose), BM_CLICK, 0, 0); },
         false},
        {"Enter", [](CThumbnailPopupWnd&) { win::test::KeyDown(VK_RETURN), win::test::KeyUp(VK_RETURN); }, false},
        {"Escape", [](CThumbnailPopupWnd&) { win::test::KeyDown(VK_ESCAPE), win::test::KeyUp(VK_ESCAPE); }, true},
        {"double click",
         [](CThumbnailPopupWnd& p) {
             CListCtrl& list = p.GetList();
             const auto& files = p.GetFiles();
             const auto grey = std::find(files.begin(), files.end(), u"grey.bmp") - files.begin();
             RECT r{LVIR_BOUNDS, 0, 0, 0};
             list.SendMessage(LVM_GETITEMRECT, WPARAM(grey), reinterpret_cast<LPARAM>(&r));
             const POINT at = win::test::ScreenPoint(list.m_hWnd, r.left + 40, r.top + 40);
             win::test::Click(at);
             win::test::PumpUntilIdle();
             list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 40, r.top + 40));
         },
         false},
    };
    for (const Case& c : cases)
    {
        Open(kThumbnailTextures, current);
        Finish();
        owner.got.clear();
        c.close(*popup);
        win::test::PumpUntilIdle();
        EXPECT_EQ(popup->m_hWnd, nullptr) << c.how;
        EXPECT_FALSE(popup->HasWorker()) << c.how;
        const bool sentCurrent = !owner.got.empty() && owner.got.back().second == current;
        EXPECT_EQ(sentCurrent, c.sendsCurrent) << c.how;
        popup.reset();
    }
}

TEST_F(TheThumbnailPopup, leavesTheListEmptyForAFolderWithoutPicturesAndItsButtonsStillWork)
{
    const std::string empty = folder + "/nothing";
    fs::create_directories(empty);
    std::ofstream(empty + "/notes.txt") << "x";
    for (const std::string& where : {empty, folder + "/missing"})
    {
        Open(kThumbnailEdges, u"", where);
        EXPECT_EQ(popup->GetList().GetItemCount(), 0) << where;
        EXPECT_TRUE(popup->GetFiles().empty()) << where;
        EXPECT_FALSE(popup->HasWorker()) << where;
        ::SendMessageW(::GetDlgItem(popup->m_hWnd, kThumbnailClose), BM_CLICK, 0, 0);
        EXPECT_EQ(popup->m_hWnd, nullptr) << where;
        popup.reset();
    }
}

TEST_F(TheThumbnailPopup, closedWhileItsWorkerIsInsideAFileWaitsForThatFileAndDecodesNoMore)
{
    HANDLE atSecond = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex lock;
    std::vector<int> opened;
    watch = [&](int index, const std::atomic<bool>& run) {
        {
            std::lock_guard hold(lock);
            opened.push_back(index);
        }
        if (index == 1)
        {
            ::SetEvent(atSecond);
            run.wait(true); // inside the second file until the pop-up closes
        }
    };
    Open(kThumbnailTextures, u"");
    ASSERT_EQ(popup->GetFiles().size(), 10u);
    ASSERT_EQ(::WaitForSingleObject(atSecond, INFINITE), WAIT_OBJECT_0);
    popup->ClosePopup();
    ::CloseHandle(atSecond);
    EXPECT_EQ(popup->m_hWnd, nullptr);
    EXPECT_FALSE(popup->HasWorker());
    std::lock_guard hold(lock);
    EXPECT_EQ(opened, (std::vector<int>{0, 1})) << "no file after the one it was on";
    win::test::PumpUntilIdle(); // a thumbnail posted to the closed window is dropped
}

TEST_F(TheThumbnailPopup, deletedWhileItsWorkerRunsStopsTheWorkerFirst)
{
    HANDLE atFirst = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> last{-1};
    watch = [&](int index, const std::atomic<bool>& run) {
        last = index;
        if (index == 0)
        {
            ::SetEvent(atFirst);
            run.wait(true);
        }
    };
    Open(kThumbnailEdges, u"");
    ASSERT_EQ(::WaitForSingleObject(atFirst, INFINITE), WAIT_OBJECT_0);
    popup.reset();
    ::CloseHandle(atFirst);
    EXPECT_EQ(last.load(), 0);
    win::test::PumpUntilIdle();
}
} // namespace
} // namespace thumbnail_popup_test
