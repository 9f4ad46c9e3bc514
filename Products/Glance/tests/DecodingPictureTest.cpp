// The picture view while its image view's decode thread opens the shown
// picture again: the view's reads of that picture (its size, page count,
// format and bit count for the title and status texts) take the decode
// thread's lock. Under ThreadSanitizer a read without it is reported
// whichever thread comes first, so the test orders nothing by the clock: it
// lets the thread go, reads at once, and only then waits for the decode.
#include "ViewSupport.h"

#include "Common/imaging/Image.h"

namespace decoding_picture_test {

using namespace glancetest;

namespace
{
class ADecodingPicture : public ViewTest
{
};
} // namespace

TEST_F(ADecodingPicture, isReadByTheViewUnderTheDecodeThreadsLock)
{
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "a.jpg");
    ViewWithFrame v(scratch.WPath("a.jpg"));
    ImageView* imageView = v.view->GetImageView();
    ASSERT_NE(imageView, nullptr);
    {
        // The decode thread starts and waits for this lock before it opens
        // the picture's decoder again.
        const ImageView::ImageLock held(imageView);
        v.view->ShowAt(0);
        ASSERT_TRUE(imageView->IsDecoding());
    }
    // The thread now opens the picture while the view reads it.
    const int width = v.view->GetPictureWidth(), height = v.view->GetPictureHeight();
    v.view->UpdateTitle(false);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !imageView->IsDecoding(); }, 60000));
    EXPECT_EQ(width, 510); // the flower's size, whenever the thread opened it
    EXPECT_EQ(height, 532);
    Image* picture = v.view->GetCurrentPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsComplete());
    EXPECT_EQ(v.view->GetPictureWidth(), width);
}

} // namespace decoding_picture_test
