// The exposure group's curves and levels pages and their small parts, on
// goexif's camera photograph and libjxl's flower (8- and 16-bit), through
// the pages' own operations and the curve control, the marker strip, the
// edits and the colour picker on a real edit view:
// - renders equal the filters run directly on the record the page fills, at
//   scale 1 and 1/4; a straight curve through (0, 0) and (255, 128) is
//   within ±1 of ImageMagick's -fx 'u*128/255', levels with gamma 1 within
//   ±1 of -level b,w; 16-bit pictures take 65,536-entry tables;
// - parameter texts round-trip through a fresh page and pass xmllint; the
//   built-in presets give the values they name; counts outside 0..256;
// - curves: nodes scaled to the present control, CanApply, the order in
//   which channels reach the control;
// - levels: the edits' corrections, the percentages, the eyedroppers armed
//   and picking through the colour picker at 100 % and 200 %, the grey pick
//   bringing the channels together, the tolerance dialog and its value in
//   the registry read back with sqlite3;
// - the gradient bars, the hue strip and the pixel readers.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/CurvesPage.h"
#include "Products/Lumio/edit/panels/GradientWindow.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/Scale.h"
#include "Common/ui/CurveControl.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/TestHarness.h"

#include <cmath>

namespace tone_pages_test {
namespace
{
using namespace panelstest;
using namespace tonetest;

// A list of built-in presets.
class CPresetList : public IDefaultConfigListSet
{
public:
    // byteLength counts bytes and includes the closing zero, so 10 bytes of two-byte characters
    // give a text of 4. The subtraction is unsigned, so the data must hold at least that zero.
    // Both lists grow together: names[i] belongs to texts[i].
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override
    {
        names.push_back(name);
        texts.emplace_back(static_cast<const WCHAR*>(data), byteLength / sizeof(WCHAR) - 1);
    }
    std::vector<std::u16string> names, texts;
};

// Holds what the page tests share: the 8-bit photograph, its quarter-size copy, a filter host
// working on the photograph, and the handles of the page windows made during a test.
class TheTonePages : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        // The filters are run on this copy as well as on the full picture, because a page has to
        // give the same mapping whatever size it is handed.
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        ASSERT_FALSE(quarter.IsNull());
        filterHost.working = photo;
    }
    void TearDown() override
    {
        // By handle: a page of a test's own body is gone (and its window with it) by now.
        for (HWND page : made)
            if (::IsWindow(page))
                ::DestroyWindow(page);
        // Comes after the loop, so the pages' windows are gone before the base class takes down
        // what it set up.
        PanelsTest::TearDown();
    }
    // The page is given its filter host through GetFilterInfo before its window is created.
    // Without h it gets the shared host and so the 8-bit photograph; a test with another picture
    // passes its own. The handle is recorded, not the page, since the page object may end before
    // TearDown runs.
    template <class Page> Page& Make(Page& page, IFilterCB* h = nullptr)
    {
        FilterInfo info;
        page.GetFilterInfo(&info, h ? h : &filterHost);
        EXPECT_TRUE(page.CreatePage(&host));
        made.push_back(page.m_hWnd);
        return page;
    }
    // Renders the whole of source through the page's own entry point. A failure is reported but
    // does not stop the test, so the returned picture may then be null.
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, const RenderOptions& options = {})
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, options));
        return out;
    }

    CDIBPtr photo, quarter;
    CToneHost filterHost;
    std::vector<HWND> made;
};

// ---- curves -----------------------------------------------------------------------------------------

class TheCurvesPage : public TheTonePages
{
protected:
    // The control is looked up and measured only after Make, since it is a child of the page's
    // window. The size is the range in which every test places its nodes: x from 0 to size.cx, y
    // from 0 at the top to size.cy at the bottom.
    void SetUp() override
    {
        TheTonePages::SetUp();
        Make(curves);
        control = ::GetDlgItem(curves.m_hWnd, kCurveControlId);
        ASSERT_NE(control, nullptr);
        size = curves.GetControlSize();
        // The round trip puts a node at x 20, which has to lie left of the closing node at
        // size.cx.
        ASSERT_GT(size.cx, 20);
        ASSERT_GT(size.cy, 20);
    }
    // Nodes put on the control as a drag leaves them, then the control's 1036.
    void Drag(std::vector<POINT> points)
    {
        ::SendMessageW(control, kCurveSetPoints, WPARAM(points.size()), reinterpret_cast<LPARAM>(points.data()));
        ::SendMessageW(curves.m_hWnd, kCurveChanged, 0, 0);
    }
    // The expected picture: the filter run without the page's rendering, on the tables the page
    // holds at this moment. It therefore proves that Render passes the right tables on, not that
    // the tables themselves are right; other tests read those entry by entry.
    CDIBPtr Direct(const CDIBPtr& source)
    {
        CCurvesParams params;
        params.masterCurve = curves.GetTable(kChannelComposite);
        params.redCurve = curves.GetTable(kChannelRed);
        params.greenCurve = curves.GetTable(kChannelGreen);
        params.blueCurve = curves.GetTable(kChannelBlue);
        CCurves filter;
        return filter.Run(source, params);
    }
    CCurvesDlg curves;
    HWND control = nullptr;
    SIZE size{};
};

// Three channels get different curves, so tables handed to the wrong channel would show up as
// differing bytes. Output grows upwards while y grows downwards: the node (cx / 3, cy / 2) lifts
// input 85 to about 128, and a first node at cy * 3 / 4 raises blue's floor to about 64.
TEST_F(TheCurvesPage, rendersAsTheCurvesFilterOnItsTablesAtBothScales)
{
    EXPECT_EQ(curves.GetTableSize(), kSmallTable);
    Drag({{0, size.cy}, {size.cx / 3, size.cy / 2}, {size.cx, 0}}); // composite lifted
    // SelectItem takes the position in the channel list (0 composite, 1 red, 2 green, 3 blue),
    // which is not the channel code. Drag changes the channel shown, so the selection has to come
    // first.
    curves.SelectItem(1);                                            // red
    ASSERT_EQ(curves.GetChannel(), kChannelRed);
    Drag({{0, size.cy}, {size.cx / 2, size.cy * 2 / 3}, {size.cx, size.cy / 5}}); // red lowered
    curves.SelectItem(3);                                                       // blue
    Drag({{0, size.cy * 3 / 4}, {size.cx, 0}});                                 // blue's floor raised
    for (const CDIBPtr& source : {photo, quarter})
    {
        std::string why;
        EXPECT_TRUE(SameBytes(Render(curves, source), Direct(source), &why)) << source->GetWidth() << ": " << why;
    }
    // The warning: exactly the pixels the mapping pushes to a limit turn red or green.
    curves.ToggleWarning();
    // The page is asked for a preview while the direct run below sets showClipping. Equal bytes
    // show that the page turns the one into the other while its warning is on.
    const CDIBPtr marked = Render(curves, photo, RenderOptions{.isPreview = 1});
    CCurvesParams params;
    params.masterCurve = curves.GetTable(kChannelComposite);
    params.redCurve = curves.GetTable(kChannelRed);
    params.greenCurve = curves.GetTable(kChannelGreen);
    params.blueCurve = curves.GetTable(kChannelBlue);
    params.showClipping = 1;
    CCurves filter;
    std::string why;
    EXPECT_TRUE(SameBytes(marked, filter.Run(photo, params), &why)) << why;
    // Without this check the comparison above would also pass if no pixel were marked at all.
    // Direct leaves showClipping at its default, so it gives the unmarked picture.
    EXPECT_FALSE(SameBytes(marked, Direct(photo), &why)) << "some pixels clip";
}

TEST_F(TheCurvesPage, drawsAStraightCurveToHalfHeightAsImageMagicksFx)
{
    // Through (0, 0) and (255, 128): the output axis runs up the control.
    Drag({{0, size.cy}, {size.cx, size.cy - int(std::lround(size.cy * 128.0 / 255.0))}});
    // On a control 200 high the last node lies at 200 - round(100.39) = 100, which reads back as
    // 127.5. Half a pixel of height is worth 255 / (2 * cy) levels, which is why entry 255 is
    // compared with a tolerance and entry 0, exactly on the corner, is not.
    const int* table = curves.GetTable(kChannelComposite);
    EXPECT_NEAR(table[255], 128, 1);
    EXPECT_EQ(table[0], 0);
    const CDIBPtr ours = Render(curves, photo);
    // In -fx, u is the channel's value from 0 to 1, so every channel is multiplied by 128/255:
    // level 200 becomes about 100.
    const CDIBPtr peer = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-fx 'u*128/255'");
    ASSERT_FALSE(peer.IsNull());
    EXPECT_LE(LargestDifference(ours, peer), 1);
    // The mapping takes away 127/255 of a level, so a difference of 60 needs a level of about 121
    // or more somewhere in the photograph. It rules out a page that returns its source.
    EXPECT_GE(LargestDifference(ours, photo), 60) << "the picture did change";
}

// The table size follows the picture: 65,536 entries as soon as the page opens on 16-bit data, and
// 256 again once an 8-bit picture is rendered.
TEST_F(TheCurvesPage, takesSixteenBitTablesForASixteenBitPicture)
{
    const CDIBPtr deep = edittest::LoadPpm16(edittest::kFlower16);
    ASSERT_FALSE(deep.IsNull());
    // A host of its own, since the shared one works on the 8-bit photograph. Declared before the
    // page, it is also destroyed after it.
    CToneHost deepHost;
    deepHost.working = deep;
    CCurvesDlg page;
    Make(page, &deepHost);
    EXPECT_EQ(page.GetTableSize(), kLargeTable);
    const SIZE s = page.GetControlSize();
    const std::vector<POINT> lifted{{0, s.cy}, {s.cx / 4, s.cy / 3}, {s.cx, 0}};
    HWND c = ::GetDlgItem(page.m_hWnd, kCurveControlId);
    ::SendMessageW(c, kCurveSetPoints, WPARAM(lifted.size()), reinterpret_cast<LPARAM>(lifted.data()));
    ::SendMessageW(page.m_hWnd, kCurveChanged, 0, 0);
    const int* table = page.GetTable(kChannelComposite);
    EXPECT_EQ(table[65535], 65535);
    // 16384 is a quarter of the input range, where the node at cy / 3 gives an output of about two
    // thirds, near 43,690. A straight curve would give 16384, so 32000 tells them apart and leaves
    // room for the rounding of node positions.
    EXPECT_GT(table[16384], 32000) << "the lifted quarter";
    CCurvesParams params;
    // These pointers lead into the page's own tables. The 8-bit rendering at the end changes the
    // table size, so everything that reads them has to come before it.
    params.masterCurve = table;
    params.redCurve = page.GetTable(kChannelRed);
    params.greenCurve = page.GetTable(kChannelGreen);
    params.blueCurve = page.GetTable(kChannelBlue);
    CCurves filter;
    std::string why;
    const CDIBPtr out = Render(page, deep);
    // 64 bits a pixel are four 16-bit words, so the depth is kept and not reduced to 8 bits.
    EXPECT_EQ(out->GetBitCount(), 64);
    EXPECT_TRUE(SameBytes(out, filter.Run(deep, params), &why)) << why;
    // An 8-bit picture given to the same page is served by tables of 256 again.
    const CDIBPtr eight = Render(page, photo);
    // The picture being rendered decides here: the page's host still works on the 16-bit one.
    EXPECT_EQ(page.GetTableSize(), kSmallTable);
    EXPECT_FALSE(eight.IsNull());
}

// First a text is written, read by a fresh page and written again; then a text made for a control
// of twice the size is read. Green's end nodes lie a little off the corners (cy - 5 and 3), so
// that falling back to the straight curve could not go unnoticed.
TEST_F(TheCurvesPage, roundTripsItsTextAndScalesNodesOfAnotherControlSize)
{
    Drag({{0, size.cy}, {20, 30}, {size.cx, 0}});
    curves.SelectItem(2); // green
    Drag({{0, size.cy - 5}, {size.cx / 2, size.cy / 2 + 9}, {size.cx, 3}});
    curves.ToggleWarning();
    const std::u16string written = Xml(curves);
    EXPECT_TRUE(PassesXmllint(written, folder)) << win32::Utf16ToUtf8(written);
    EXPECT_NE(written.find(u"<int id=\"NumGreenNodes\">3</int>"), std::u16string::npos);
    EXPECT_NE(written.find(u"<int id=\"CurrentChannel\">2</int>"), std::u16string::npos);
    // The channels are written blue, red, green, composite, both for the counts and for the nodes.
    // This is the order GetWriteOrder gives.
    EXPECT_LT(written.find(u"NumBlueNodes"), written.find(u"NumRedNodes"));
    EXPECT_LT(written.find(u"BlueNodesX0"), written.find(u"RGBNodesX0"));
    CCurvesDlg fresh;
    Make(fresh);
    const CPreset entry = Entry(written);
    fresh.SetParameters(&entry, 0);
    // Comparing the whole text covers every value the page writes, including those with no check
    // of their own here.
    EXPECT_EQ(Xml(fresh), written);
    EXPECT_EQ(fresh.GetChannel(), kChannelGreen);
    EXPECT_EQ(fresh.GetSelection(), 2);
    EXPECT_TRUE(fresh.HasWarning());
    // The same curve made on a control twice as large comes back at this size.
    const std::u16string doubled =
        u"<?xml version=\"1.0\"?><command><name>Curves</name><parameters>"
        u"<int id=\"NumBlueNodes\">2</int><int id=\"NumRedNodes\">2</int><int id=\"NumGreenNodes\">2</int>"
        u"<int id=\"NumRGBNodes\">3</int><int id=\"CurrentChannel\">3</int><int id=\"CurrentSelection\">0</int>"
        u"<int id=\"ShowHistogram\">0</int><int id=\"CurveControlWidth\">" + win32::Utf8ToUtf16(std::to_string(2 * size.cx)) +
        u"</int><int id=\"CurveControlHeight\">" + win32::Utf8ToUtf16(std::to_string(2 * size.cy)) + u"</int>"
        u"<int id=\"RGBNodesX0\">0</int><int id=\"RGBNodesY0\">" + win32::Utf8ToUtf16(std::to_string(2 * size.cy)) +
        u"</int><int id=\"RGBNodesX1\">41</int><int id=\"RGBNodesY1\">61</int>"
        u"<int id=\"RGBNodesX2\">" + win32::Utf8ToUtf16(std::to_string(2 * size.cx)) + u"</int><int id=\"RGBNodesY2\">0</int>"
        u"</parameters></command>";
    // The three other channels announce two nodes each in this text but give no coordinates for
    // them.
    const CPreset scaled = Entry(doubled);
    fresh.SetParameters(&scaled, 0);
    const CurveNodes& rgb = fresh.GetNodes(kChannelComposite);
    ASSERT_EQ(rgb.count, 3);
    // The odd coordinates are there to show the rounding: 41 and 61 halve to 20.5 and 30.5, which
    // cutting off would turn into 20 and 30 instead of 21 and 31.
    EXPECT_EQ(rgb.nodes[1].x, 21) << "41 / 2 rounded half up";
    EXPECT_EQ(rgb.nodes[1].y, 31);
    EXPECT_EQ(rgb.nodes[2].x, size.cx);
    // After scaling, the frame kept with the nodes is that of the present control, in step with
    // their new coordinates.
    EXPECT_EQ(fresh.GetNodeFrame().cx, size.cx);
    EXPECT_FALSE(fresh.IsHistogramShown());
    EXPECT_EQ(fresh.GetNodes(kChannelBlue).count, 2) << "a channel without nodes takes the straight curve";
}

// Since the preset carries no control size, its nodes are taken as they stand: (30, 10) and (60,
// 80) on a control of any size.
TEST_F(TheCurvesPage, appliesItsBuiltInPresetUnscaledInEveryChannel)
{
    CPresetList list;
    ASSERT_TRUE(curves.GetDefaultPresets(&list));
    ASSERT_EQ(list.names.size(), 1u);
    // The name is compared with the loaded panel text, not with a literal, so the test does not
    // depend on the wording.
    EXPECT_EQ(list.names[0], panelcolors::LoadPanelText(kTextCurvesPreset));
    EXPECT_TRUE(PassesXmllint(list.texts[0], folder));
    EXPECT_EQ(list.texts[0].find(u"CurveControlWidth"), std::u16string::npos) << "no control size";
    const CPreset entry = Entry(list.texts[0]);
    curves.SetParameters(&entry, 0);
    for (int code : {kChannelBlue, kChannelRed, kChannelGreen, kChannelComposite})
    {
        const CurveNodes& n = curves.GetNodes(code);
        ASSERT_EQ(n.count, 2) << code;
        EXPECT_EQ(std::tuple(n.nodes[0].x, n.nodes[0].y, n.nodes[1].x, n.nodes[1].y), std::tuple(30, 10, 60, 80))
            << code;
    }
    EXPECT_EQ(curves.GetChannel(), kChannelComposite);
    EXPECT_TRUE(curves.IsHistogramShown());
    EXPECT_EQ(curves.GetWriteOrder(), (std::vector<int>{kChannelBlue, kChannelRed, kChannelGreen, kChannelComposite}));
}

// CanApply is false only while there is nothing to do. It is asked after opening, after a text
// that flattens red, and after the reset.
TEST_F(TheCurvesPage, keepsCountsWithinItsListsAndAnswersCanApply)
{
    EXPECT_FALSE(curves.CanApply(0)) << "every channel straight after opening";
    // 300 red nodes: the list takes 256; a negative blue count reads none.
    std::u16string text = u"<?xml version=\"1.0\"?><command><name>Curves</name><parameters>"
                          u"<int id=\"NumRedNodes\">300</int><int id=\"NumBlueNodes\">-5</int>";
    // x runs from 0 to size.cx at i = 299, and y stays at half height. On a control narrower than
    // 299 pixels neighbouring nodes share an x, so the checks below bound the count and do not
    // name it.
    for (int i = 0; i < 300; ++i)
        text += u"<int id=\"RedNodesX" + win32::Utf8ToUtf16(std::to_string(i)) + u"\">" +
                win32::Utf8ToUtf16(std::to_string(i * size.cx / 299)) + u"</int><int id=\"RedNodesY" +
                win32::Utf8ToUtf16(std::to_string(i)) + u"\">" + win32::Utf8ToUtf16(std::to_string(size.cy / 2)) +
                u"</int>";
    text += u"</parameters></command>";
    const CPreset many = Entry(text);
    curves.SetParameters(&many, 0);
    EXPECT_LE(curves.GetNodes(kChannelRed).count, kMaxCurveNodes);
    EXPECT_GE(curves.GetNodes(kChannelRed).count, 2);
    EXPECT_EQ(curves.GetNodes(kChannelBlue).count, 2) << "no nodes read: the straight curve";
    // Red is now flat at half height, so there is something to apply although the other channels
    // are straight.
    EXPECT_TRUE(curves.CanApply(0));
    // Red edited, composite untouched.
    curves.SelectItem(1);
    EXPECT_EQ(curves.GetChannel(), kChannelRed);
    Drag({{0, size.cy}, {size.cx / 2, size.cy / 4}, {size.cx, 0}});
    // Only the channel shown takes a drag. Composite keeps its two end nodes and its table still
    // maps 100 to 100.
    EXPECT_EQ(curves.GetNodes(kChannelComposite).count, 2);
    EXPECT_EQ(curves.GetTable(kChannelComposite)[100], 100);
    // The reset puts every channel back at the control's corners: nothing to apply.
    ::SendMessageW(curves.m_hWnd, WM_COMMAND, MAKEWPARAM(kCurveResetButton, BN_CLICKED), 0);
    EXPECT_FALSE(curves.CanApply(0));
    for (int code : {kChannelBlue, kChannelRed, kChannelGreen, kChannelComposite})
        EXPECT_EQ(curves.GetTable(code)[77], 77) << code;
    // A lower bound, as the test asks that the host is told of the changes, not how often.
    EXPECT_GE(filterHost.Count("refresh 0"), 3);
}

TEST_F(TheCurvesPage, showsTheChannelsHistogramBehindTheCurveAndIsLookedAt)
{
    // Every pixel of the host's working picture has been counted, with no sampling.
    EXPECT_EQ(curves.GetHistogram().GetPixelCount(), photo->GetWidth() * photo->GetHeight());
    curves.SelectItem(1);
    // Pending paint messages are worked off first, so the saved picture shows the red channel.
    // Nothing is compared with it; it is there to be looked at.
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(curves.m_hWnd), edittest::PicturePath("curves-page")));
    // A name that belongs to no channel only has to return; its result is not looked at.
    CCurvesDlg::ChannelOfText(u"nothing");
    EXPECT_EQ(CCurvesDlg::ChannelOfText(panelcolors::LoadPanelText(kTextBlueChannel)), kChannelBlue);
    EXPECT_EQ(CCurvesDlg::ChannelOfText(panelcolors::LoadPanelText(kTextCompositeChannel)), kChannelComposite);
}

// ---- levels -----------------------------------------------------------------------------------------

class TheLevelsPage : public TheTonePages
{
protected:
    void SetUp() override
    {
        TheTonePages::SetUp();
        Make(levels);
    }
    HWND Item(UINT id) { return ::GetDlgItem(levels.m_hWnd, int(id)); }
    // Text typed into an edit (its change notification follows), then the focus leaves it.
    void Type(UINT id, const std::u16string& text, bool leave = true)
    {
        ::SetWindowTextW(Item(id), text.c_str());
        // Focus never really moves in these tests, so its loss is announced by hand. With leave
        // false the text stays as typed, which shows what a page does on each change, before the
        // correction that comes with EN_KILLFOCUS.
        if (leave)
            ::SendMessageW(levels.m_hWnd, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(id)));
    }
    std::u16string Text(UINT id)
    {
        // Holds 63 characters and the closing zero; a longer text would be cut.
        WCHAR t[64] = {};
        ::GetWindowTextW(Item(id), t, 64);
        return t;
    }
    CExposureLevelsDlg levels;
};

// The luminance points are checked against the library routine byte for byte and against
// ImageMagick within one level, then the channel records on 8-bit and on 16-bit pictures.
TEST_F(TheLevelsPage, rendersAsTheLevelsRoutinesAndImageMagicksLevel)
{
    Type(kLevelsBlackEdit, u"20");
    Type(kLevelsWhiteEdit, u"200");
    EXPECT_EQ(std::tuple(levels.GetBlack(kChannelComposite), levels.GetWhite(kChannelComposite)), std::tuple(20, 200));
    for (const CDIBPtr& source : {photo, quarter})
    {
        IP_LevelsRecord r;
        // Gamma stays at the record's default. With these points level 110 comes to (110 - 20) *
        // 255 / 180 = 127.5, the middle of the range.
        r.black = 20, r.white = 200;
        std::string why;
        EXPECT_TRUE(SameBytes(Render(levels, source), IP_ApplyLevels(source, r, nullptr, nullptr), &why)) << why;
    }
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(levels.m_hWnd), edittest::PicturePath("levels-page-plain")));
    // 20 / 255 and 200 / 255 as percentages. Plain numbers would be read on ImageMagick's own
    // quantum scale, which depends on how it was built.
    const CDIBPtr peer = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-level 7.8431372549%,78.431372549%");
    EXPECT_LE(LargestDifference(Render(levels, photo), peer), 1);
    // The channels: only the shown kind is rendered.
    levels.SelectItem(1); // red
    Type(kLevelsGammaEdit, u"1.6");
    levels.SelectItem(3); // blue
    Type(kLevelsBlackEdit, u"30");
    // The luminance points 20 and 200 are still set on the page, yet they have no place in these
    // records: with a colour channel shown they must not reach the picture.
    IP_LevelsRecord red, green, blue;
    red.gamma = 1.6;
    blue.black = 30;
    for (const CDIBPtr& source : {photo, quarter})
    {
        std::string why;
        EXPECT_TRUE(SameBytes(Render(levels, source), IP_ApplyChannelLevels(source, red, green, blue, nullptr, nullptr),
                              &why))
            << why;
    }
    // A 16-bit picture takes its points times 257.
    const CDIBPtr deep = edittest::LoadPpm16(edittest::kFlower16);
    ASSERT_FALSE(deep.IsNull());
    // Points lie in the picture's own range, so 30 becomes 7710 and 255 becomes 65535. White has
    // to be set in all three records, green's too, because the default is the 8-bit 255. Gamma has
    // no scale and is carried over.
    IP_LevelsRecord red16 = red, blue16 = blue, green16 = green;
    blue16.black = 30 * 257;
    red16.white = green16.white = blue16.white = 255 * 257;
    std::string why;
    EXPECT_TRUE(SameBytes(Render(levels, deep), IP_ApplyChannelLevels(deep, red16, green16, blue16, nullptr, nullptr), &why))
        << why;
}

// Black and white keep at least two levels between them: with white at 255 a typed 254 becomes
// 253, and with black at 0 a typed white of 1 becomes 2. Gamma stays within 0.1 to 10 and is shown
// with two decimals.
TEST_F(TheLevelsPage, correctsWhatIsTypedWhenTheEditLosesTheFocus)
{
    struct Case
    {
        const char* what;
        UINT edit;
        std::u16string typed, shown;
        int black, white;
        double gamma;
    };
    const Case cases[] = {
        {"black above white - 2", kLevelsBlackEdit, u"254", u"253", 253, 255, 1.0},
        {"black below 0", kLevelsBlackEdit, u"-4", u"0", 0, 255, 1.0},
        {"white of 256 or more", kLevelsWhiteEdit, u"300", u"255", 0, 255, 1.0},
        {"white below black + 2", kLevelsWhiteEdit, u"1", u"2", 0, 2, 1.0},
        {"gamma above 10", kLevelsGammaEdit, u"12", u"10.00", 0, 255, 10.0},
        {"gamma below 0.1", kLevelsGammaEdit, u"0.05", u"0.10", 0, 255, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from 0, 255 and gamma 1, because the limit of one point depends on
        // where the other stands.
        levels.Reset();
        Type(c.edit, c.typed, false);
        // A value outside the limits is not taken while it is being typed. Otherwise the first
        // digits of a longer number would already move the points.
        if (c.black >= 0 && c.edit != kLevelsGammaEdit)
            EXPECT_EQ(std::tuple(levels.GetBlack(3), levels.GetWhite(3)), std::tuple(0, 255)) << "unchanged while typed";
        ::SendMessageW(levels.m_hWnd, WM_COMMAND, MAKEWPARAM(c.edit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(c.edit)));
        EXPECT_EQ(Text(c.edit), c.shown);
        if (c.black >= 0)
        {
            EXPECT_EQ(std::tuple(levels.GetBlack(3), levels.GetWhite(3)), std::tuple(c.black, c.white));
            EXPECT_NEAR(levels.GetGamma(3), c.gamma, 1e-9);
        }
    }
}

// Three ways of moving the points are followed: a percentage typed for one end, the tolerance set
// in its dialog for both ends, and the automatic commands that use the stored tolerance.
TEST_F(TheLevelsPage, movesItsPointsByClipPercentagesAndTheTolerance)
{
    // Typing 5 into the shadow field: the darkest level below which more than 5 % lie.
    const CImageHistogram& h = *levels.GetDisplay()->GetHistogram();
    Type(kLevelsShadowEdit, u"5", false);
    // The field holds a percentage and the histogram takes a fraction, so 5 becomes 0.05. The last
    // argument is true when counting from the dark end and false from the bright end.
    EXPECT_EQ(levels.GetBlack(3), h.GetLevelAtFraction(3, 0.05, true));
    EXPECT_GT(levels.GetBlack(3), 0);
    EXPECT_EQ(Text(kLevelsBlackEdit), win32::Utf8ToUtf16(std::to_string(levels.GetBlack(3))));
    Type(kLevelsHighlightEdit, u"2", false);
    EXPECT_EQ(levels.GetWhite(3), h.GetLevelAtFraction(3, 0.02, false));
    // The marker strip must follow a point that was moved through the percentage field and not
    // through its own edit.
    EXPECT_EQ(levels.GetMarkers().GetBlack(), levels.GetBlack(3));
    // The tolerance dialog answered with 0.5: both fields and both points move, the value is stored.
    levels.Reset();
    // Stands in for the modal dialog, which would otherwise wait for a person. It sets the value
    // and answers as the OK button would.
    levels.runToleranceDialog = [](CExposureLevelsToleranceDlg& d) {
        EXPECT_EQ(d.maximum, 10);
        d.SetValue(0.5);
        return INT_PTR(IDOK);
    };
    levels.RunAutoCommand(kAutoTolerance);
    EXPECT_DOUBLE_EQ(levels.GetTolerance(), 0.5);
    // A tolerance of 0.5 is half a percent, so the fraction is 0.005, applied to both ends.
    EXPECT_EQ(levels.GetBlack(3), h.GetLevelAtFraction(3, 0.005, true));
    EXPECT_EQ(levels.GetWhite(3), h.GetLevelAtFraction(3, 0.005, false));
    // The registry holds the bits of the single, not a number to be read as such: 0x3F000000,
    // which is 1056964608 when printed in decimal.
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Exposure Tolerance"),
              "ExposureTolerance|REG_DWORD|" + std::to_string(0x3F000000) + "\n")
        << "0.5 as an IEEE single";
    EXPECT_DOUBLE_EQ(ReadExposureTolerance(), 0.5);
    // The automatic points by the tolerance: each channel from the histogram, gamma 1.
    IP_Histogram counted;
    ASSERT_TRUE(counted.Calculate(photo, nullptr, nullptr));
    int p[6];
    // The expected points come as black and white pairs. Here the tolerance is passed as 0.5, as
    // it stands, whereas GetLevelAtFraction takes 0.005.
    ASSERT_TRUE(IP_FindChannelClipPoints(photo->GetInfoHeader(), photo->GetBits(), &p[0], &p[1], &p[2], &p[3], &p[4],
                                         &p[5], &counted, 0.5, 0.5, nullptr, nullptr));
    levels.RunAutoCommand(kAutoChannelsFromHistogram);
    EXPECT_EQ(levels.GetChannel(), kChannelRed);
    // Channel codes do not run in the order of the routine's pairs: the second pair belongs to
    // code 2 and the third to code 1.
    EXPECT_EQ(std::tuple(levels.GetBlack(0), levels.GetWhite(0), levels.GetBlack(2), levels.GetWhite(2),
                         levels.GetBlack(1), levels.GetWhite(1)),
              std::tuple(p[0], p[1], p[2], p[3], p[4], p[5]));
    levels.RunAutoCommand(kAutoChannelsFromPicture);
    EXPECT_EQ(levels.GetBlack(0), p[0]) << "the picture counted itself gives the same points";
    levels.RunAutoCommand(kAutoLuminanceFromHistogram);
    EXPECT_EQ(levels.GetChannel(), kChannelComposite);
    int b = 0, w = 0;
    // The command works from the histogram, the expected points from the pixels, so the two ways
    // of counting check each other.
    ASSERT_TRUE(IP_FindLuminanceClipPoints(photo, &b, &w, 0.5, 0.5, nullptr, nullptr)) << "counted from the picture";
    EXPECT_EQ(std::tuple(levels.GetBlack(3), levels.GetWhite(3)), std::tuple(b, w));
}

// The text keeps the values and whether the luminance or the channels are in use, but not which
// channel was shown: written with green on screen, it opens on red.
TEST_F(TheLevelsPage, roundTripsItsTextAndOffersItsPresets)
{
    levels.SelectItem(2); // green
    Type(kLevelsBlackEdit, u"12");
    Type(kLevelsGammaEdit, u"0.8");
    levels.ToggleWarning();
    const std::u16string written = Xml(levels);
    EXPECT_TRUE(PassesXmllint(written, folder)) << win32::Utf16ToUtf8(written);
    EXPECT_NE(written.find(u"<int id=\"Luminance\">0</int>"), std::u16string::npos);
    EXPECT_NE(written.find(u"<float id=\"GreenGamma\">0.800000</float>"), std::u16string::npos);
    CExposureLevelsDlg fresh;
    Make(fresh);
    const CPreset entry = Entry(written);
    fresh.SetParameters(&entry, 0);
    EXPECT_EQ(Xml(fresh), written);
    EXPECT_EQ(fresh.GetChannel(), kChannelRed) << "a text of the channels opens on red";
    CPresetList list;
    ASSERT_TRUE(levels.GetDefaultPresets(&list));
    ASSERT_EQ(list.names.size(), 3u);
    // Black, gamma and white of the three presets, in the order in which GetDefaultPresets hands
    // them out.
    const struct
    {
        int black;
        double gamma;
        int white;
    } named[] = {{0, 2.7, 255}, {0, 0.44, 255}, {94, 1.0, 156}};
    for (size_t i = 0; i < 3; ++i)
    {
        const CPreset preset = Entry(list.texts[i]);
        // One page takes the presets one after another, so each must fully replace the luminance
        // values of the one before and bring the page back from the channels.
        fresh.SetParameters(&preset, 0);
        EXPECT_EQ(fresh.GetChannel(), kChannelComposite);
        EXPECT_EQ(std::tuple(fresh.GetBlack(3), fresh.GetWhite(3)), std::tuple(named[i].black, named[i].white)) << i;
        EXPECT_NEAR(fresh.GetGamma(3), named[i].gamma, 1e-9) << i;
        EXPECT_EQ(std::tuple(fresh.GetBlack(0), fresh.GetWhite(0)), std::tuple(0, 255));
        EXPECT_TRUE(fresh.CanApply(0));
    }
    // The first brightens the midtones of the luminance.
    const CPreset first = Entry(list.texts[0]);
    fresh.SetParameters(&first, 0);
    // A gamma of 2.7 raises everything between black and white, so the pixel looked at must be
    // neither of the two.
    EXPECT_GT(edittest::PixelOf(Render(fresh, photo), 50, 100), edittest::PixelOf(photo, 50, 100));
    // Values out of range from a text are corrected as the edits correct them.
    const CPreset wild = Entry(u"<?xml version=\"1.0\"?><command><name>ExposureLevels</name><parameters>"
                               u"<int id=\"Luminance\">1</int><int id=\"LuminanceBlack\">900</int>"
                               u"<float id=\"LuminanceGamma\">-3</float><int id=\"LuminanceWhite\">-7</int>"
                               u"</parameters></command>");
    fresh.SetParameters(&wild, 0);
    // White cannot go below 2, so -7 ends there. Black has to stay two below white, so 900 ends at
    // 0. A gamma of -3 is raised to the lower limit.
    EXPECT_EQ(std::tuple(fresh.GetBlack(3), fresh.GetWhite(3)), std::tuple(0, 2));
    EXPECT_NEAR(fresh.GetGamma(3), 0.1, 1e-12);
    fresh.OnUndoRedo();
    // After OnUndoRedo the page is back at values that change nothing.
    EXPECT_FALSE(fresh.CanApply(0));
}

// The eyedroppers on a real edit view with the colour picker tool.
class TheLevelsEyedroppers : public TheLevelsPage
{
protected:
    // The tool and the view are offered to the host before ActivateTool, through which the page
    // asks for its tool. The view already shows the photograph, so clicks meet the same pixels the
    // page works on.
    void SetUp() override
    {
        TheLevelsPage::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, 100));
        view.ReplaceImage(photo, true);
        win::test::PumpUntilIdle();
        filterHost.offered = &tool;
        filterHost.view = &view;
        levels.ActivateTool();
    }
    void TearDown() override
    {
        levels.DeactivateTool();
        // The tool is declared after the view and so is destroyed first. Taking it off the view
        // here keeps the view from holding a pointer to a tool that is gone.
        view.SetTool(nullptr);
        view.DestroyWindow();
        TheLevelsPage::TearDown();
    }
    // A click on the picture's pixel at the zoom; the colour the tool sent.
    void ClickPixel(int x, int y, int num = 1)
    {
        // The zoom is num to 1, so 2 means 200 %.
        view.SetZoom(num, 1, false);
        const POINT centre{x, y};
        view.CentreOn(&centre, false);
        win::test::PumpUntilIdle();
        // The client position is asked for only after zooming, centring and pumping, since each
        // may move the picture. It cannot be taken as the window's middle: a pixel near the
        // picture's edge, such as (10, 10), may not reach it.
        const POINT at = view.ImageToClient(POINT{x, y});
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    CEditDIBView view;
    CColorSelectTool tool;
};

// An eyedropper button goes through three states: the first click arms it and puts the tool in its
// mode, the second makes picks count, the third ends picking. Each state is read from the page and
// from the tool together.
TEST_F(TheLevelsEyedroppers, takePicksOnlyAfterTheSecondClickAndStopAtTheThird)
{
    EXPECT_EQ(filterHost.created.Data1, kColorSelectToolId.Data1);
    EXPECT_EQ(host.m_hWnd ? filterHost.tool : nullptr, &tool);
    levels.SelectItem(1); // red
    levels.ClickEyedropper(kLevelsPickBlack);
    EXPECT_EQ(std::tuple(levels.GetArmedMode(), levels.GetActiveMode(), tool.GetPickMode()),
              std::tuple(int(kPickBlack), int(kPickNone), 2));
    ClickPixel(50, 100);
    EXPECT_EQ(levels.GetBlack(kChannelRed), 0) << "armed only";
    levels.ClickEyedropper(kLevelsPickBlack);
    EXPECT_EQ(levels.GetActiveMode(), int(kPickBlack));
    // At 200 % the tool reads one pixel.
    ClickPixel(50, 100, 2);
    BYTE bgr[3];
    photo->GetPixelColor(50, 100, bgr);
    // The red channel is shown, so only the red byte counts. It is held two below white at 255, so
    // a red of 254 would give 253.
    EXPECT_EQ(levels.GetBlack(kChannelRed), std::min<int>(bgr[2], 253));
    // GetPixelColor fills blue, green, red, while RGB takes red first.
    EXPECT_EQ(levels.GetPickedColor(), RGB(bgr[2], bgr[1], bgr[0]));
    // At 100 % the 3 x 3 mean: a white pick on the luminance.
    levels.SelectItem(0);
    levels.ClickEyedropper(kLevelsPickWhite); // arms white, black stays active
    EXPECT_EQ(std::tuple(levels.GetArmedMode(), levels.GetActiveMode(), tool.GetPickMode()),
              std::tuple(int(kPickWhite), int(kPickBlack), 4));
    levels.ClickEyedropper(kLevelsPickWhite);
    ClickPixel(40, 90);
    // The mean is rebuilt from nine pixels with whole-number division for each channel, so
    // fractions are dropped before the weighting.
    int sums[3] = {}, n = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            BYTE c[3];
            photo->GetPixelColor(40 + i, 90 + j, c);
            for (int k = 0; k < 3; ++k)
                sums[k] += c[k];
            ++n;
        }
    const int r = sums[2] / n, g = sums[1] / n, b = sums[0] / n;
    // On the luminance the pick is weighted and cut to a whole number: 200, 100, 50 gives 60 + 59
    // + 5.5, hence 124. The lower limit of 2 is black at 0 plus the two levels that must lie
    // between.
    EXPECT_EQ(levels.GetWhite(kChannelComposite), std::max(int(0.30 * r + 0.59 * g + 0.11 * b), 2));
    // The third click on the active button ends picking.
    levels.ClickEyedropper(kLevelsPickWhite);
    EXPECT_EQ(std::tuple(levels.GetArmedMode(), levels.GetActiveMode(), tool.GetPickMode()),
              std::tuple(int(kPickNone), int(kPickNone), 0));
    const int white = levels.GetWhite(kChannelComposite);
    ClickPixel(10, 10);
    // With no button armed or active a click on the picture must leave the points alone.
    EXPECT_EQ(levels.GetWhite(kChannelComposite), white);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(levels.m_hWnd), edittest::PicturePath("levels-page")));
}

// A grey pick is made at the same pixel for each colour channel in turn, and the rendered pixel
// must then have less than half its former spread between channels.
TEST_F(TheLevelsEyedroppers, bringTheChannelsOfAPickedGreyTogether)
{
    // A pixel whose channels differ; picked as grey in red, green and blue.
    BYTE bgr[3];
    POINT at{0, 0};
    // at.x doubles as the sign that a pixel was found: the search starts at x 5, so a find is
    // never 0, and the outer loop then stops as well.
    for (int y = 5; y < photo->GetHeight() - 5 && !at.x; ++y)
        for (int x = 5; x < photo->GetWidth() - 5; ++x)
        {
            photo->GetPixelColor(x, y, bgr);
            // Red and blue differ by more than 30, so there is a cast to remove. Both stay within
            // 41 to 214, away from the ends, where gamma has little effect.
            if (std::abs(int(bgr[2]) - int(bgr[0])) > 30 && bgr[0] > 40 && bgr[2] > 40 && bgr[0] < 215 && bgr[2] < 215)
            {
                at = POINT{x, y};
                break;
            }
        }
    ASSERT_NE(at.x, 0);
    BYTE picked[3];
    photo->GetPixelColor(at.x, at.y, picked); // the tool reads one pixel at 200 %
    for (int item : {1, 2, 3})
    {
        levels.SelectItem(item);
        levels.ClickEyedropper(kLevelsPickGrey);
        levels.ClickEyedropper(kLevelsPickGrey);
        ClickPixel(at.x, at.y, 2);
        // The third click ends picking, so the next channel starts again with an unarmed button
        // and needs its own two clicks.
        levels.ClickEyedropper(kLevelsPickGrey);
    }
    const CDIBPtr out = Render(levels, photo);
    BYTE after[3];
    out->GetPixelColor(at.x, at.y, after);
    const auto spread = [](const BYTE c[3]) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); };
    // For example, a pixel of 100, 60, 30 has a spread of 70 and must come out below 35.
    EXPECT_LT(spread(after), spread(picked) / 2) << "the picked colour is nearer grey";
    // Red and blue started apart, so bringing them together takes a different gamma for each.
    EXPECT_NE(levels.GetGamma(kChannelRed), levels.GetGamma(kChannelBlue));
}

// Needs neither the photograph nor a page, so it builds on the plain panels fixture.
class TheToleranceDialog : public PanelsTest
{
};

TEST_F(TheToleranceDialog, keepsItsValueWithinZeroAndItsMaximum)
{
    CExposureLevelsToleranceDlg dialog;
    // Set before the window is created, so the limit is in place when the dialog starts handling
    // its edit.
    dialog.maximum = 10;
    ASSERT_TRUE(dialog.Create(kToleranceTemplate, nullptr));
    HWND edit = ::GetDlgItem(dialog.m_hWnd, kToleranceEdit);
    ASSERT_NE(edit, nullptr);
    const auto text = [&] {
        WCHAR t[32] = {};
        ::GetWindowTextW(edit, t, 32);
        return std::u16string(t);
    };
    // The text is five characters wide with two decimals, so values below 10 carry a leading
    // space.
    EXPECT_EQ(text(), u" 0.50");
    struct Case
    {
        std::u16string typed, shown;
        double value;
    };
    // On losing the focus the edit is corrected, written back in the fixed form, and taken as the
    // value: 12 is held at the maximum and -1 at zero.
    for (const Case& c : {Case{u"12", u"10.00", 10.0}, Case{u"-1", u" 0.00", 0.0}, Case{u"2.5", u" 2.50", 2.5}})
    {
        ::SetWindowTextW(edit, c.typed.c_str());
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(kToleranceEdit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
        EXPECT_EQ(text(), c.shown);
        EXPECT_DOUBLE_EQ(dialog.GetValue(), c.value);
    }
    // Spinning up from 9.99 shows 10.00; a further step is ignored.
    ::SetWindowTextW(edit, u"9.99");
    // The notification an up-down control sends before it moves. A positive iDelta is a step up.
    NMUPDOWN step{};
    step.hdr.hwndFrom = ::GetDlgItem(dialog.m_hWnd, kToleranceSpin);
    step.hdr.idFrom = kToleranceSpin;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = 1;
    ::SendMessageW(dialog.m_hWnd, WM_NOTIFY, kToleranceSpin, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(text(), u"10.00");
    ::SendMessageW(dialog.m_hWnd, WM_NOTIFY, kToleranceSpin, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(text(), u"10.00");
    // 2.5 comes from the last case above: neither SetWindowTextW nor the spin steps touched the
    // stored value.
    EXPECT_DOUBLE_EQ(dialog.GetValue(), 2.5) << "the value follows only when the focus leaves";
    dialog.DestroyWindow();
}

// ---- the gradient bars and the colour routines ----

TEST_F(TheTonePages, gradientBarsRunFromTheirChannelToBlack)
{
    // One window for each direction, made when first needed and then reused, so later cases also
    // check that a living bar changes its channel.
    CGradientWindow bars[2];
    const struct
    {
        bool vertical;
        int channel;
        // A vertical bar has its colour at the top and black at the bottom; a horizontal one runs
        // from black on the left to its colour on the right. Channel 7 is no known code and is
        // drawn like composite, up to white.
        COLORREF start, end; // top or left, bottom or right
    } cases[] = {{true, kChannelRed, RGB(255, 0, 0), RGB(0, 0, 0)},
                 {false, kChannelRed, RGB(0, 0, 0), RGB(255, 0, 0)},
                 {true, kChannelComposite, RGB(255, 255, 255), RGB(0, 0, 0)},
                 {false, 7, RGB(0, 0, 0), RGB(255, 255, 255)},
                 {true, kChannelBlue, RGB(0, 0, 255), RGB(0, 0, 0)}};
    for (const auto& c : cases)
    {
        CGradientWindow& bar = bars[c.vertical ? 0 : 1];
        if (!bar.m_hWnd)
        {
            ASSERT_TRUE(bar.CreateEx(0, kGradientWindowClass, u"", WS_CHILD | WS_VISIBLE,
                                     c.vertical ? RECT{10, 10, 26, 266} : RECT{40, 10, 296, 26}, &host, 0));
        }
        c.vertical ? bar.SetVertical() : bar.SetHorizontal();
        bar.SetChannel(c.channel);
        win::test::PumpUntilIdle();
        const win::test::Image shot = edittest::RenderClient(bar.m_hWnd);
        const auto at = [&](int x, int y) {
            // The picture holds red in bits 16 to 23 and blue in the lowest byte; a COLORREF has
            // them the other way round, hence the repacking.
            const DWORD p = shot.argb[size_t(y) * shot.width + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        const COLORREF first = at(0, 0), last = c.vertical ? at(0, shot.height - 1) : at(shot.width - 1, 0);
        // Four levels of play in each channel, as the outermost pixels need not show the exact end
        // colours.
        const auto near = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) <= 4 && std::abs(GetGValue(a) - GetGValue(b)) <= 4 &&
                   std::abs(GetBValue(a) - GetBValue(b)) <= 4;
        };
        EXPECT_TRUE(near(first, c.start)) << c.channel << " " << c.vertical << ": " << std::hex << first;
        EXPECT_TRUE(near(last, c.end)) << c.channel << " " << c.vertical << ": " << std::hex << last;
    }
}

TEST_F(TheTonePages, makeHueStripsAndReadPixelsOfEveryDepth)
{
    // 360 pixels wide, the strip has one degree of hue per pixel, so x 120 is pure green.
    const CDIBPtr one = MakeHueStrip(360, 1);
    ASSERT_FALSE(one.IsNull());
    EXPECT_EQ(one->GetHeight(), 1);
    const CDIBPtr tall = MakeHueStrip(360, 7);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(tall->GetScanLine(y), one->GetScanLine(0), 360 * 3), 0) << y;
    BYTE c[3] = {};
    ReadPixelRGB(one, 0, 0, c);
    EXPECT_EQ(std::tuple(c[2], c[1], c[0]), std::tuple(255, 0, 0)) << "hue 0 is red";
    ReadPixelRGB(one, 120, 0, c);
    EXPECT_EQ(std::tuple(c[2], c[1], c[0]), std::tuple(0, 255, 0)) << "a third of the way is green";
    EXPECT_TRUE(MakeHueStrip(0, 5).IsNull());
    // A 16-bit pixel (1000, 2000, 3000) reads as its high bytes 3, 7, 11.
    CDIBFactoryLock factory;
    CDIBPtr deep = factory->GetDIB(4, 3, 64, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(deep.IsNull());
    std::memset(deep->GetBits(), 0, deep->GetImageSize());
    WORD* p = reinterpret_cast<WORD*>(deep->GetScanLine(3 - 1 - 1)) + 4 * 2; // x 2, y 1 from the top
    p[0] = 1000, p[1] = 2000, p[2] = 3000, p[3] = 4000;
    ReadPixelRGB(deep, 2, 1, c);
    // The high byte is the value divided by 256 and cut: 1000 gives 3, 2000 gives 7, 3000 gives
    // 11. The 16-bit words start with red, while ReadPixelRGB fills its bytes from blue, so the
    // first word ends up in c[2].
    EXPECT_EQ(std::tuple(c[2], c[1], c[0]), std::tuple(3, 7, 11));
    WORD words[4] = {};
    ReadPixel64(deep, 2, 1, words);
    EXPECT_EQ(std::tuple(words[0], words[1], words[2], words[3]), std::tuple(1000, 2000, 3000, 4000));
    // 5-5-5 words and palettes.
    CDIBPtr sixteen = factory->GetDIB(2, 1, 16, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(sixteen.IsNull());
    const WORD w = WORD((31 << 10) | (16 << 5) | 1); // red 31, green 16, blue 1
    // A pixel is two bytes, so an offset of 2 is the pixel at x 1.
    std::memcpy(sixteen->GetScanLine(0) + 2, &w, 2);
    ReadPixelRGB(sixteen, 1, 0, c);
    // The five bits are moved up by three with zeros below: 31 gives 0xF8 and not 255, 16 gives
    // 0x80, 1 gives 0x08.
    EXPECT_EQ(std::tuple(c[2], c[1], c[0]), std::tuple(0xF8, 0x80, 0x08));
    std::memset(c, 0x55, 3);
    ReadPixel64(one, 0, 0, words); // not 64-bit: untouched
    // Still the first word left by the earlier reading of the 16-bit picture.
    EXPECT_EQ(words[0], 1000);
}
} // namespace
} // namespace tone_pages_test
namespace tone_pages_test {
namespace {
// The white point typed with the keyboard as a person does: click, End and
// Backspace, the digits, Tab.
TEST_F(TheLevelsPage, takesAWhitePointTypedWithTheKeyboard)
{
    namespace input = win::test::input;
    HWND box = Item(kLevelsWhiteEdit);
    // The page has to be visible before the mouse and keyboard can reach its edit.
    levels.ShowWindow(SW_SHOW);
    win::test::PumpUntilIdle();
    RECT r{};
    ::GetClientRect(box, &r);
    ASSERT_TRUE(input::MouseClick(box, POINT{r.right / 2, r.bottom / 2}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(::GetFocus(), box);
    // The field starts with the three digits of 255, so four rounds empty it with one to spare.
    // Backspace in an empty field does nothing.
    for (int i = 0; i < 4; ++i)
        input::KeyClick(box, VK_END), input::KeyClick(box, VK_BACK);
    input::TypeKeys(box, u"200");
    // Tab moves the focus for real, so the correction on leaving runs here without a notification
    // sent by hand. It must leave 200 as typed, although 2 and 20 stood in the field on the way.
    input::KeyClick(box, VK_TAB);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(kLevelsWhiteEdit), u"200");
    EXPECT_EQ(levels.GetWhite(kChannelComposite), 200);
    EXPECT_EQ(levels.GetMarkers().GetWhite(), 200);
    EXPECT_TRUE(levels.CanApply(0));
}
} // namespace
} // namespace tone_pages_test
