// The Z key on the main page, typed as a user types it (through the input
// router, into the running wizard's modal loop): in the text overlay's text
// box it types a z; with the focus elsewhere (the operation list) the
// preview shows the other view while the key is held, a held key's repeats
// change nothing, and letting go shows the first view again. The steps wait
// without pumping, so the keys go through the sheet's own loop and the main
// page's PreTranslateMessage.
#include "PagesTestSupport.h"

#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

namespace batch_preview_key_test
{
using namespace pagestest;

class TheZKey : public PagesTest
{
protected:
    int ShownView() { return Page().GetPreviewTabs()->GetCurrentTab(); }
    static constexpr int kZ = 'Z';
    static constexpr int kMostTurns = 20000; // turns of the sheet's loop a step waits at most
};

TEST_F(TheZKey, typesAZInAnEditAndElsewhereShowsTheOtherViewWhileHeld)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::u16string before, typed;
    int viewBeforeTyping = -1, viewAfterTyping = -1;
    int viewOnList = -1, viewHeld = -1, viewReleased = -1;
    bool zHeldInEdit = true;
    int turns = 0;
    scriptLetsInputThrough = true;
    ASSERT_TRUE(Run(files,
                    {[&] {
                         Choose(kBatchTextOverlay);
                         CEdit& edit = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay).GetGeneralTab().GetTextEdit();
                         CString text;
                         edit.GetWindowText(text);
                         before = text.GetString();
                         edit.SetFocus();
                         edit.SetSel(text.GetLength(), text.GetLength()); // the caret at the end
                         viewBeforeTyping = ShownView();
                         win::test::Type(u"z");
                         return true;
                     },
                     [&] {
                         CEdit& edit = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay).GetGeneralTab().GetTextEdit();
                         // The key's messages come through the sheet's own loop
                         // (its PreTranslateMessage): the step waits without pumping.
                         CString text;
                         edit.GetWindowText(text);
                         typed = text.GetString();
                         // A key the page took never reaches the box: a hang guard.
                         return typed != before || ++turns > kMostTurns;
                     },
                     [&] {
                         viewAfterTyping = ShownView();
                         zHeldInEdit = Page().IsZKeyDown();
                         Page().GetOperationList().SetFocus();
                         viewOnList = ShownView();
                         win::test::KeyDown(kZ);
                         return true;
                     },
                     [&] { return Page().IsZKeyDown() != 0; },
                     [&] {
                         viewHeld = ShownView();
                         // The held key repeats, then lets go: a repeat taken as a
                         // new press would leave the other view shown at the end.
                         win::test::KeyDown(kZ);
                         win::test::KeyUp(kZ);
                         return true;
                     },
                     [&] { return Page().IsZKeyDown() == 0; },
                     [&] {
                         viewReleased = ShownView();
                         SaveLook("batch-main-z-key.png");
                         return true;
                     }}));
    EXPECT_EQ(typed, before + u"z");
    EXPECT_EQ(viewAfterTyping, viewBeforeTyping) << "typing z in the text box switches no view";
    EXPECT_FALSE(zHeldInEdit);
    EXPECT_EQ(viewOnList, CBatchViewTabManager::Tab1()) << "an operation shows its result view";
    EXPECT_EQ(viewHeld, CBatchViewTabManager::Tab0());
    EXPECT_EQ(viewReleased, CBatchViewTabManager::Tab1());
}
} // namespace batch_preview_key_test
