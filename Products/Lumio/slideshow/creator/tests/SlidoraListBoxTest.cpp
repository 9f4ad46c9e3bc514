// The slide-show creator's list of slides as a user meets it: rows of 120
// pixels with every field (84 without the times for the compact list), the
// fields' texts (2500 ms shows "2 seconds"), a press on a label selecting
// its row and its release sending 0x8001 even after the pointer left it, a
// press beside the labels only selecting, Ctrl+A and Ctrl+Shift+A, and a
// thumbnail made ready repainting its row only among the first four shown.
// Renders go to build/test-artifacts/slidora-list-*.png.
#include "Products/Lumio/slideshow/creator/SlidoraListBox.h"

#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace slidora_list_test
{
namespace fs = std::filesystem;
// The trailing slash is needed, because SetUp appends the bare file names to this string.
const std::string kGoexif = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// W and N convert between the UTF-8 of the test's own strings and the UTF-16 of the windows, so
// expectations can be written and compared as plain std::string.
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }

// The dialog that holds the list: it passes owner drawing back to it and
// keeps the fields clicked.
class Holder : public CWnd
{
public:
    // One pair per click message, in order of arrival: wParam is the row and lParam the field.
    // Nothing clears it during a test, so later checks count the earlier clicks too.
    std::vector<std::pair<WPARAM, LPARAM>> clicked;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The click message ends here and does not reach CWnd. Everything else, owner drawing
        // included, has to go on to the base class, or the rows would not be drawn.
        if (message == WM_SLIDORA_AREA_CLICKED)
        {
            clicked.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The suite set-up runs once for the resources and plug-ins. Slides, holder window and list are
// made anew for each test, so selections and clicks don't carry over.
class SlidoraList : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        ThreadLib::Init(0);
        // The module handle is static, so it is loaded once. ASSERT_NE leaves the function on
        // failure, and no null module is then installed as the source of the texts.
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(texts, nullptr);
        AfxSetResourceHandle(texts);
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        CreateDIBFactory();
        CPlugInManager& pm = GetPlugInManager();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        // Cuts the last path component, so the program folder is the parent of the plug-in folder:
        // "/opt/app/PlugIns" gives "/opt/app". With a slash at the end of the setting only that
        // slash would go, and the result would be the plug-in folder itself.
        pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    }
    void SetUp() override
    {
        // SetUp runs before every test, but a window class name can be registered only once in a
        // process. The static initialiser therefore runs the lambda the first time only. Its
        // result says nothing about success; a failed registration shows up in the assertion on
        // CreateEx.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"SlidoraListHolder";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        // The holder has to be visible, because a window under a hidden parent gathers no update
        // region and isn't painted. It has the same size as the list's default rectangle.
        ASSERT_TRUE(holder.CreateEx(0, u"SlidoraListHolder", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 520, 300}, nullptr, 0));
        const char* names[] = {"has-lens-info.jpg", "geodegrees_as_string.jpg", "f1-exif.jpg", "f2-exif.jpg",
                               "f5-exif.jpg", "f6-exif.jpg"};
        for (const char* name : names)
        {
            // Ownership passes to the slides table, which deletes its items with the function
            // given to it below. The order of the names fixes the row numbers the tests use.
            auto* slide = new CSlidoraFile;
            slide->entry = data.GetDirEntry(W(kGoexif + name).c_str());
            slides.Add(slide);
        }
        // The first slide gets a value for every field, each with something to convert: a broken
        // number of seconds, a whole one, and a path of which only the file name is shown.
        CSlidoraFile& first = *slides.GetAt(0);
        first.caption = u"Lens test at the beach";
        first.transitionName = u"Fade";
        first.transition = 0;
        first.slideDuration = 2500;
        first.transitionDuration = 1000;
        first.audioFile = u"/music/waves.mp3";
        // The second slide covers the special cases: a random transition without a name, sound
        // from the picture without a file, and a transition that takes no time.
        CSlidoraFile& second = *slides.GetAt(1);
        second.transition = kSlidoraRandomTransition;
        second.audioMode = kSlidoraAudioAnnotation;
        second.transitionDuration = 0;
    }
    void TearDown() override
    {
        // The list goes before its parent. Destroying the holder first would also destroy the
        // child window while the list object still refers to it.
        list.reset();
        holder.DestroyWindow();
    }
    // Rows are added in table order, so row i shows slide i, and the tests use one index for both.
    // A test that calls this twice must reset the list in between.
    void Make(int compact, RECT rect = RECT{0, 0, 520, 300})
    {
        list = std::make_unique<CSlidoraListBox>(
            SlidoraListBoxOptions{.slides = &slides, .parent = &holder, .rect = rect, .compact = compact});
        ASSERT_NE(list->GetSafeHwnd(), nullptr);
        for (int i = 0; i < slides.GetCount(); ++i)
            list->AddSlide(slides.GetAt(i));
        // UpdateWindow paints at once if anything is invalid; the pump then delivers the messages
        // still queued, so the tests start from a settled list.
        list->UpdateWindow();
        win::test::PumpUntilIdle();
    }
    void Save(const std::string& name)
    {
        // create_directories accepts a folder that already exists. The pictures are for looking at
        // and are not compared with anything; only a failed write counts as an error.
        const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        fs::create_directories(folder);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(list->GetSafeHwnd()), folder + "/slidora-list-" + name + ".png"));
    }
    // The middle of a field's label in row `row`, in screen co-ordinates.
    POINT LabelPoint(int row, int area)
    {
        // Field rectangles are relative to their row, so the row's corner is added. In full rows
        // the sound label starts at 80, which in row 1 of an unscrolled list is 120 + 80 = 200.
        RECT bounds{};
        list->GetItemRect(row, &bounds);
        const RECT& r = list->GetAreaRect(area);
        return win::test::ScreenPoint(list->GetSafeHwnd(), bounds.left + (r.left + r.right) / 2,
                                      bounds.top + (r.top + r.bottom) / 2);
    }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        // GetSel answers a negative value on error, so only values above zero count as selected.
        // The rows come out in ascending order, ready to compare with a literal list.
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetSel(i) > 0)
                out.push_back(i);
        return out;
    }

    // Declared before the slides, so it is destroyed after them: the slides hold entries obtained
    // from this manager.
    CDataManager data{u"", 0};
    Table<CSlidoraFile> slides{[](CSlidoraFile* s) { delete s; }};
    Holder holder;
    std::unique_ptr<CSlidoraListBox> list;
};

TEST_F(SlidoraList, drawsRowsOf120WithEveryFieldAndCompactRowsOf84WithoutTheTimes)
{
    Make(/*compact=*/0);
    EXPECT_EQ(list->GetItemHeight(0), 120);
    const CSlidoraFile& first = *slides.GetAt(0);
    const CSlidoraFile& second = *slides.GetAt(1);
    struct Case
    {
        const CSlidoraFile* slide;
        int area;
        std::string shown;
    };
    // The times are cut to whole seconds, and the word stays plural even for 1. A duration of 0
    // gives an empty text and not "0 seconds". The second slide's transition and sound texts
    // follow from its mode values, as neither a name nor a file was set.
    const Case cases[] = {
        {&first, CSlidoraListBox::kAreaSlideTime, "2 seconds"},
        {&first, CSlidoraListBox::kAreaTransitionTime, "1 seconds"},
        {&first, CSlidoraListBox::kAreaTransition, "Fade"},
        {&first, CSlidoraListBox::kAreaSound, "waves.mp3"},
        {&first, CSlidoraListBox::kAreaCaption, "Lens test at the beach"},
        {&second, CSlidoraListBox::kAreaTransition, "Random"},
        {&second, CSlidoraListBox::kAreaTransitionTime, ""},
        {&second, CSlidoraListBox::kAreaSound, "Picture's own sound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(list->ValueText(*c.slide, c.area)), c.shown) << c.area;
    // The fields' labels one step (120 / 8) apart below the file name.
    for (int area : {CSlidoraListBox::kAreaTransition, CSlidoraListBox::kAreaTransitionTime,
                     CSlidoraListBox::kAreaSlideTime, CSlidoraListBox::kAreaCaption, CSlidoraListBox::kAreaSound})
    {
        const RECT& r = list->GetAreaRect(area);
        EXPECT_EQ(r.left, CSlidoraListBox::kTextLeft) << area;
        EXPECT_GT(r.right, r.left) << area;
        EXPECT_EQ(r.bottom - r.top, CSlidoraListBox::kLineBand) << area;
    }
    // From an offset of 5, one step of 15 gives 20 and five steps give 80.
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaTransition).top, 5 + 15);
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaSound).top, 5 + 5 * 15);
    // The thumbnail drawn: coloured pixels in the first row's cell; the
    // labels blue.
    const win::test::Image shot = win::test::RenderWindow(list->GetSafeHwnd());
    // Each comparison adds 0 or 1. Grey, white and black have equal red and blue parts and add
    // nothing, so only the photograph's colours count. 300 of the 10000 pixels are enough, which
    // leaves room for differences in scaling.
    int coloured = 0, blue = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            coloured += std::abs(int(GetRValue(shot.At(x, y))) - int(GetBValue(shot.At(x, y)))) > 30;
    const RECT& label = list->GetAreaRect(CSlidoraListBox::kAreaCaption);
    // Row 0 starts at the top of the list, so the field's rectangle serves directly as picture
    // co-ordinates. White fails on its high red part and black on its low blue part.
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            blue += GetBValue(shot.At(x, y)) > 180 && GetRValue(shot.At(x, y)) < 80;
    EXPECT_GT(coloured, 300) << "no thumbnail";
    EXPECT_GT(blue, 10) << "the label is not blue";
    Save("rows");

    // Assigning a new list in Make would create it before the old one is deleted, leaving two
    // lists in the holder for a moment. The reset avoids that.
    list.reset();
    Make(/*compact=*/1);
    EXPECT_EQ(list->GetItemHeight(0), 84);
    EXPECT_FALSE(list->HasArea(CSlidoraListBox::kAreaSlideTime));
    EXPECT_FALSE(list->HasArea(CSlidoraListBox::kAreaTransitionTime));
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaTransition).left, CSlidoraListBox::kCompactTextLeft);
    // A compact row has steps of 14, which is 84 / 6. Transition at 28 and sound at 56 leave one
    // step between them, because the two time fields take no space.
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaTransition).top, 2 * 14);
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaSound).top, 4 * 14);
    EXPECT_EQ(list->GetAreaRect(CSlidoraListBox::kAreaSlideTime).right, 0);
    Save("compact");
}

TEST_F(SlidoraList, tellsTheFieldPressedOnReleaseEvenAfterThePointerLeftIt)
{
    Make(/*compact=*/0);
    // A press on row 1's caption label selects that row alone.
    list->SetSel(0, TRUE);
    // Row 0 was selected beforehand, so the result {1} shows that the press replaced the selection
    // and did not add to it.
    win::test::MouseDown(LabelPoint(1, CSlidoraListBox::kAreaCaption));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(list->GetPressedItem(), 1);
    EXPECT_EQ(list->GetPressedArea(), int(CSlidoraListBox::kAreaCaption));
    // Held while the pointer goes beside the list, then let go there.
    const POINT away = win::test::ScreenPoint(holder.GetSafeHwnd(), 510, 290);
    // The point's y of 290 is below row 1, which spans 120 to 240, so the pointer has left the
    // label before the button comes up. The message must still name the pressed row and field.
    win::test::MouseMove(away);
    win::test::PumpUntilIdle();
    win::test::MouseUp(away);
    win::test::PumpUntilIdle();
    // A fatal check, because the next lines read element 0.
    ASSERT_EQ(holder.clicked.size(), 1u);
    EXPECT_EQ(holder.clicked[0].first, WPARAM(1));
    EXPECT_EQ(holder.clicked[0].second, LPARAM(CSlidoraListBox::kAreaCaption));
    EXPECT_EQ(list->GetPressedArea(), int(CSlidoraListBox::kAreaNone));

    // A press beside the labels (on the thumbnail) only selects.
    RECT bounds{};
    list->GetItemRect(0, &bounds);
    const POINT thumbnail = win::test::ScreenPoint(list->GetSafeHwnd(), bounds.left + 50, bounds.top + 50);
    win::test::MouseDown(thumbnail);
    win::test::PumpUntilIdle();
    win::test::MouseUp(thumbnail);
    win::test::PumpUntilIdle();
    // Still the one click from before: this press moved the selection to row 0 and sent nothing.
    EXPECT_EQ(holder.clicked.size(), 1u);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));

    // Ctrl+A selects every row, Ctrl+Shift+A none.
    ::SetFocus(list->GetSafeHwnd());
    // Control stays down until the end of the block, so the second A arrives as Ctrl+Shift+A.
    win::test::KeyDown(VK_CONTROL);
    win::test::KeyDown('A');
    win::test::KeyUp('A');
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected().size(), std::size_t(slides.GetCount()));
    win::test::KeyDown(VK_SHIFT);
    win::test::KeyDown('A');
    win::test::KeyUp('A');
    win::test::KeyUp(VK_SHIFT);
    win::test::KeyUp(VK_CONTROL);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Selected().empty());
}

// A thumbnail made ready repaints its row when it is among the four rows
// from the top one shown; rows further down are not looked at.
TEST_F(SlidoraList, repaintsAReadyThumbnailsRowOnlyAmongTheFirstFourShown)
{
    // At 508 pixels the list's rectangle holds all six rows of 84, with 4 to spare. Rows 4 and 5
    // are thus left alone because of the limit of four and not because they lie outside the list.
    Make(/*compact=*/1, RECT{0, 0, 520, 6 * 84 + 4});
    struct Case
    {
        int row;
        bool repainted;
    };
    // Rows 3 and 4 are the two sides of the limit when row 0 is at the top.
    for (const Case& c : {Case{1, true}, Case{3, true}, Case{4, false}, Case{5, false}})
    {
        SCOPED_TRACE(c.row);
        // Paints whatever the previous case left invalid. The assertion then makes sure that an
        // update region found later can only come from the message.
        list->UpdateWindow();
        RECT pending{};
        ASSERT_FALSE(GetUpdateRect(list->GetSafeHwnd(), &pending, FALSE));
        // The message carries the entry's unique ID and not a row, so the list has to find the row
        // itself. SendMessage returns after handling, so the update region can be read straight
        // away.
        const LRESULT answer = list->SendMessage(WM_THUMBNAIL_READY, 0, LPARAM(slides.GetAt(c.row)->entry->GetUniqueID()));
        // The answer is 1 for rows outside the four as well, so it doesn't tell whether anything
        // was repainted.
        EXPECT_EQ(answer, 1);
        const bool repainted = GetUpdateRect(list->GetSafeHwnd(), &pending, FALSE) != 0;
        EXPECT_EQ(repainted, c.repainted);
        if (repainted)
        {
            RECT row{};
            // Just this row may be invalid, not the whole list: for row 3 that is 252 to 336.
            list->GetItemRect(c.row, &row);
            EXPECT_EQ(pending.top, row.top);
            EXPECT_EQ(pending.bottom, row.bottom);
        }
    }
    // Scrolled down by two: row 5 is now among the four.
    list->SetTopIndex(2);
    // Clears what the scrolling made invalid, so that the last check sees the message's effect
    // alone.
    list->UpdateWindow();
    list->SendMessage(WM_THUMBNAIL_READY, 0, LPARAM(slides.GetAt(5)->entry->GetUniqueID()));
    RECT pending{};
    EXPECT_TRUE(GetUpdateRect(list->GetSafeHwnd(), &pending, FALSE));
}

} // namespace slidora_list_test
