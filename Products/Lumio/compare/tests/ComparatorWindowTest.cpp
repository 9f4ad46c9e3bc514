// The comparison window in the test's process, over camera JPEGs of the
// goexif samples (EXIF orientations 1 and 6), a PNG with transparency and
// ImageMagick pictures of chosen sizes: four panes of six pictures, each
// turned upright as ImageMagick's -auto-orient turns it; captions read back
// from the rich edit with bold exactly where the shown pictures' facts
// differ and a Cyrillic name shown as it is; stepping skipping what the
// other panes show and stopping at the end; zoom steps to their limits and
// fits leaving 8 pixels; layouts' enabling; the one-up cache evicting its
// oldest picture; the keep command handing back the ticked pictures; the
// window's settings written on close and read back by the next window.
// Renders of one- to four-up with histograms, captions and buttons.
#include "ComparatorTestSupport.h"

namespace comparator_window_test
{
using namespace comparetest;
using ComparatorWindow = ComparatorTest;

TEST_F(ComparatorWindow, showsFourOfSixPicturesUprightWithCaptionsMarkingWhatDiffers)
{
    {
        auto o = store.GetCompareOptions().Lock();
        o->text = 1;
        o->histogram = 1;
        o->histRed = o->histGreen = o->histBlue = 1;
    }
    const std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open(paths);
    ASSERT_EQ(w.GetPaneCount(), 4);
    ASSERT_EQ(w.GetPictureCount(), 6);
    for (int pane = 0; pane < 4; ++pane)
    {
        EXPECT_EQ(PictureOf(pane), pane);
        // Each picture turned as ImageMagick turns it by its orientation.
        Image* picture = w.GetImageBar().GetPanePicture(pane);
        ASSERT_NE(picture, nullptr) << pane << " " << boxes.size() << (boxes.empty() ? "" : win32::Utf16ToUtf8(boxes[0].text));
        EXPECT_EQ(std::to_string(picture->GetWidth(0)) + "x" + std::to_string(picture->GetHeight(0)),
                  UprightSize(paths[size_t(pane)]))
            << paths[size_t(pane)];
    }
    // The strip holds all six, their paths in order.
    CAddFileView* strip = w.GetStripPane()->GetView();
    ASSERT_EQ(strip->GetListCtrl().GetItemCount(), 6);
    // The captions: bold exactly at the tokens that differ from another
    // shown picture's token at the same place.
    for (int pane = 0; pane < 4; ++pane)
    {
        const auto [text, bold] = Caption(pane);
        std::vector<std::u16string> others;
        for (int other = 0; other < 4; ++other)
            if (other != pane)
                others.push_back(w.BuildPlainText(other));
        const std::vector<std::u16string> own = compare::Tokens(w.BuildPlainText(pane), u"\t");
        ASSERT_GE(own.size(), 4u) << pane;
        size_t at = 0;
        for (size_t t = 0; t < own.size(); ++t)
        {
            bool differs = false;
            for (const std::u16string& o : others)
            {
                const auto theirs = compare::Tokens(o, u"\t");
                differs |= t < theirs.size() && theirs[t] != own[t];
            }
            at = text.find(own[t], at);
            ASSERT_NE(at, std::u16string::npos) << "pane " << pane << " token " << t;
            EXPECT_EQ(bold.substr(at, own[t].size()), std::string(own[t].size(), differs ? 'b' : '.'))
                << "pane " << pane << " token " << win32::Utf16ToUtf8(own[t]);
            at += own[t].size();
        }
        // The names all differ: each name is bold.
        EXPECT_EQ(bold[text.find(own[0])], 'b') << pane;
    }
    // The same picture type (JPEG) in panes 0 and 1 differs from pane 3's PNG.
    EXPECT_NE(w.BuildPlainText(0).find(u"JPEG"), std::u16string::npos) << win32::Utf16ToUtf8(w.BuildPlainText(0));
    Render("compare-four-up.png");

    // Stepping pane 0 forward skips pictures 1 to 3 and stops after 5.
    w.GetImageBar().SetActivePane(0, FALSE);
    EXPECT_TRUE(Enabled(C::kNextImage));
    EXPECT_FALSE(Enabled(C::kPrevImage)); // 0 is the first
    ASSERT_TRUE(w.RunCommand(C::kNextImage));
    EXPECT_EQ(PictureOf(0), 4);
    EXPECT_TRUE(Enabled(C::kPrevImage));
    w.RunCommand(C::kNextImage);
    EXPECT_EQ(PictureOf(0), 5);
    EXPECT_FALSE(Enabled(C::kNextImage));
    w.RunCommand(C::kNextImage);
    EXPECT_EQ(PictureOf(0), 5);
    w.RunCommand(C::kPrevImage);
    EXPECT_EQ(PictureOf(0), 4); // back past 1 to 3, shown elsewhere: 4
    w.RunCommand(C::kPrevImage);
    EXPECT_EQ(PictureOf(0), 0);
    EXPECT_NE(std::u16string(w.GetStripPane() ? u"x" : u""), u"");
}

TEST_F(ComparatorWindow, zoomsAlongTheStepsToItsLimitsAndFitsLeavingEightPixels)
{
    CImageComparator& w = Open({Copy(kSamples + "has-lens-info.jpg", "lens.jpg"),
                                Magick("wide.jpg", "-size 300x100 gradient:blue-yellow")});
    CImageBar& bar = w.GetImageBar();
    bar.SetActivePane(0, FALSE);
    // Fit (the default mode): the smaller of the two factors with 8 pixels off.
    RECT client{};
    ::GetClientRect(bar.GetPaneWindow(1).m_hWnd, &client);
    ASSERT_GT(client.right, 8);
    const double fit = std::min((client.right - 8) / 300.0, (client.bottom - 8) / 100.0);
    EXPECT_DOUBLE_EQ(bar.GetPaneZoom(1), fit);
    EXPECT_EQ(Checked(C::kZoomAuto), 1);
    // Actual size for every pane (zoom lock on).
    w.RunCommand(C::kZoom100);
    EXPECT_DOUBLE_EQ(bar.GetPaneZoom(0), 1.0);
    EXPECT_DOUBLE_EQ(bar.GetPaneZoom(1), 1.0);
    CString title;
    w.GetWindowText(title);
    EXPECT_NE(std::u16string(title.GetString()).find(u"lens.jpg (100.0%)"), std::u16string::npos)
        << win32::Utf16ToUtf8(title.GetString());
    // In to the last step: disabled at 10000 %.
    int guard = 0;
    while (Enabled(C::kZoomIn) && ++guard < 50)
        w.RunCommand(C::kZoomIn);
    EXPECT_EQ(compare::ZoomPercent(bar.GetPaneZoom(0)), 10000);
    EXPECT_FALSE(Enabled(C::kZoomIn));
    EXPECT_TRUE(Enabled(C::kZoomOut));
    while (Enabled(C::kZoomOut) && ++guard < 100)
        w.RunCommand(C::kZoomOut);
    EXPECT_EQ(compare::ZoomPercent(bar.GetPaneZoom(0)), 1);
    EXPECT_EQ(compare::ZoomPercent(bar.GetPaneZoom(1)), 1);
    // Zoom lock off: actual size changes the active pane only.
    w.RunCommand(C::kZoomLock);
    EXPECT_EQ(Checked(C::kZoomLock), 0);
    bar.SetActivePane(1, FALSE);
    w.RunCommand(C::kZoom100);
    EXPECT_EQ(compare::ZoomPercent(bar.GetPaneZoom(1)), 100);
    EXPECT_EQ(compare::ZoomPercent(bar.GetPaneZoom(0)), 1);
    // Layouts: two pictures allow one and two panes only.
    EXPECT_TRUE(Enabled(C::kOneUp));
    EXPECT_TRUE(Enabled(C::kTwoUp));
    EXPECT_FALSE(Enabled(C::kThreeUp));
    EXPECT_FALSE(Enabled(C::kFourUp));
    EXPECT_EQ(Checked(C::kTwoUp), 1);
    EXPECT_TRUE(Enabled(C::kToneCurve)); // exactly two panes
}

TEST_F(ComparatorWindow, startsOneUpWithOnePictureAndCachesFourPicturesThere)
{
    std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open({paths[0]});
    EXPECT_EQ(w.GetPaneCount(), 1);
    EXPECT_EQ(Checked(C::kOneUp), 1);
    EXPECT_FALSE(Enabled(C::kTwoUp));
    EXPECT_FALSE(Enabled(C::kToneCurve));
    Render("compare-one-up.png");
    w.DestroyWindow();
    window = nullptr;
    win::test::PumpUntilIdle();

    // Six pictures, one up: stepping through all of them keeps the last four.
    CImageComparator& six = Open(paths);
    six.RunCommand(C::kOneUp);
    EXPECT_EQ(six.GetPaneCount(), 1);
    CImageBar& bar = six.GetImageBar();
    bar.SetActivePane(0, FALSE);
    for (int i = 1; i < 6; ++i)
    {
        six.RunCommand(C::kNextImage);
        EXPECT_EQ(PictureOf(0), i);
    }
    EXPECT_EQ(bar.GetCachedCount(), 4u);
    // The fifth picture put in evicted the first ones: the last four are there.
    EXPECT_EQ(bar.FindCachedImage(W(paths[1])), nullptr);
    EXPECT_NE(bar.FindCachedImage(W(paths[5])), nullptr);
    EXPECT_NE(bar.FindCachedImage(W(paths[2])), nullptr);
    // Back and forth over the cached ones shows them again without decoding.
    Image* cachedFour = bar.FindCachedImage(W(paths[4]));
    six.RunCommand(C::kPrevImage);
    EXPECT_EQ(PictureOf(0), 4);
    EXPECT_EQ(bar.GetPanePicture(0), cachedFour);
    // A removal from the strip (0x596) takes the picture out of the comparison.
    std::u16string gone = W(paths[4]);
    six.SendMessage(C::kRemovePicture, WPARAM(gone.c_str()), 0);
    EXPECT_EQ(six.GetPictureCount(), 5);
    EXPECT_EQ(PictureOf(0), -1);
    EXPECT_EQ(bar.GetPanePicture(0), nullptr);
    // Two up again: the empty panes are filled.
    six.RunCommand(C::kTwoUp);
    EXPECT_GE(PictureOf(0), 0);
    EXPECT_GE(PictureOf(1), 0);
    EXPECT_NE(PictureOf(0), PictureOf(1));
    Render("compare-two-up.png");
}

TEST_F(ComparatorWindow, removingThePicturesOfThePanesRenumbersTheOthers)
{
    const std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open({paths[0], paths[1], paths[2]});
    std::u16string first = W(paths[0]);
    w.SendMessage(C::kRemovePicture, WPARAM(first.c_str()), 0);
    EXPECT_EQ(PictureOf(0), -1);
    EXPECT_EQ(PictureOf(1), 0); // the same picture, now number 0
    EXPECT_EQ(PictureOf(2), 1);
    EXPECT_EQ(w.GetPicturePath(0), W(paths[1]));
}

TEST_F(ComparatorWindow, showsACyrillicNameInTheCaptionAsItIs)
{
    {
        auto o = store.GetCompareOptions().Lock();
        o->text = 1;
    }
    CImageComparator& w = Open({Copy(kSamples + "f1-exif.jpg", "Кошка.jpg"), Copy(kSamples + "f6-exif.jpg", "f6.jpg")});
    const auto [text, bold] = Caption(0);
    const size_t at = text.find(u"Кошка.jpg");
    ASSERT_NE(at, std::u16string::npos) << win32::Utf16ToUtf8(text);
    EXPECT_EQ(bold.substr(at, 9), "bbbbbbbbb");
    EXPECT_NE(CCompareMenu::EscapeWide(u"{\\rtf1 Кошка}").find(u"\\u1050?\\u1086?"), std::u16string::npos);
    // Centred: the caption's paragraphs are.
    EXPECT_EQ(win::RichEditAlignmentAt(w.GetImageBar().GetCaption(0).GetEdit().m_hWnd, 0), PFA_CENTER);
    Render("compare-cyrillic.png");
}

TEST_F(ComparatorWindow, handsBackTheTickedPicturesWhenTheStripKeepsThem)
{
    const std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open({paths[0], paths[1], paths[2]});
    CAddFileView* strip = w.GetStripPane()->GetView();
    strip->ClearAllTicks();
    strip->SetTicked(0, TRUE, TRUE);
    strip->SetTicked(2, TRUE, TRUE);
    w.SendMessage(C::kKeepTagged, 0, 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(std::u16string(kept.GetAt(0)->GetPath(FALSE).GetText()), W(paths[0]));
    EXPECT_EQ(std::u16string(kept.GetAt(1)->GetPath(FALSE).GetText()), W(paths[2]));
    EXPECT_EQ(ended, 1); // the window closed
    window = nullptr;
}

TEST_F(ComparatorWindow, writesItsSettingsOnCloseAndTheNextWindowReadsThem)
{
    const std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open({paths[0], paths[1], paths[2]});
    w.RunCommand(C::kZoomWidth);
    w.RunCommand(C::kPanLock); // on by default: now off
    w.MoveWindow(30, 40, screen.cx - 100, screen.cy - 100);
    win::test::PumpUntilIdle();
    w.SendMessage(WM_CLOSE);
    win::test::PumpUntilIdle();
    window = nullptr;
    EXPECT_EQ(ended, 1);
    {
        COptions fresh{CString(LUMIO_PRODUCT_KEY)};
        auto o = fresh.GetCompareOptions().Lock();
        int32_t l = 0, t = 0, r = 0, b = 0;
        o->GetWindowRect(l, t, r, b);
        EXPECT_EQ(l, 30);
        EXPECT_EQ(t, 40);
        EXPECT_EQ(r, 30 + screen.cx - 100);
        EXPECT_EQ(b, 40 + screen.cy - 100);
        EXPECT_EQ(o->zoomMode, C::kZoomFitWidth);
        EXPECT_EQ(o->panLock, 0);
        EXPECT_EQ(o->maximized, 0);
    }
    // The placement record and the docking layout.
    EXPECT_EQ(ValueSize(LUMIO_PRODUCT_KEY, C::kPlacementValue), 44);
    const CString section = App().GetRegSectionPath(C::kWorkspaceSection);
    const std::u16string layoutKey = std::u16string(section.GetString()) + u"\\DockManager-553";
    EXPECT_GT(ValueSize(layoutKey.c_str(), u"Layout"), 0) << win32::Utf16ToUtf8(layoutKey);

    // The next window reads them: fit width, pan lock off, the rectangle.
    store.GetCompareOptions().Lock()->Load();
    CImageComparator& next = Open({paths[0], paths[1]});
    EXPECT_EQ(next.GetZoomMode(), C::kZoomFitWidth);
    EXPECT_EQ(next.IsPanLocked(), 0);
    RECT r{};
    next.GetWindowRect(&r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, screen.cx - 100);
}
} // namespace comparator_window_test
