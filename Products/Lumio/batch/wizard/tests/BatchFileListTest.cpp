// The wizard's file list: the entry focused after a removal, adding a movie
// and a picture (the picture added, one message for the movie), a
// duplicate added silently to nothing, and the idle checks that tell the
// main page the current item.
#include "BatchWizardTestSupport.h"

namespace batch_file_list_test
{
using namespace wizardtest;

// Of entries 0 to 4: the one to focus after removing the selected ones.
TEST(ABatchRemoval, focusesTheEntryAfterTheLastRemovedOrTheOneBeforeTheTrailingBlock)
{
    struct Case
    {
        std::vector<int> selected;
        int focused;
    };
    const Case cases[] = {
        {{2}, 3}, {{4}, 3}, {{3, 4}, 2}, {{1, 3}, 4}, {{0, 1, 2, 3, 4}, -1}, {{0}, 1}, {{}, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<bool> flags(5);
        std::string shown;
        for (int i : c.selected)
        {
            flags[static_cast<size_t>(i)] = true;
            shown += std::to_string(i) + " ";
        }
        SCOPED_TRACE(shown);
        EXPECT_EQ(BatchRemovalFocus(flags), c.focused);
    }
}

class AFileList : public WizardTest
{
protected:
    static CBatchProcessFileListDlg& List(CBatchProcessWizard& wizard) { return *Main(wizard)->GetFileList(); }
    static std::string Focused(CBatchProcessWizard& wizard)
    {
        const DirEntryRefCountPtr entry = List(wizard).GetList()->GetFocusedEntry();
        if (entry.IsNull())
            return "none";
        const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
        return fs::path(N(path.GetText())).stem().string();
    }
    // The list's entries by name.
    static std::string Listed(CBatchProcessWizard& wizard) { return Names(List(wizard).GetEntries()); }
};

// Removing in the list: the entry after the removed ones is focused, and
// the wizard's table follows the list.
TEST_F(AFileList, removesTheSelectedPicturesAndFocusesTheNextOne)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(Picture("pics/" + std::to_string(i) + ".png", "-size 40x30 xc:gray" + std::to_string(i * 20)));
    CDirRefTable files = Entries(paths);
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    std::string focused, left;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               CFileListCtrl* control = List(wizard).GetList()->GetList();
                               control->DeselectAll();
                               control->SelectItem(1, true);
                               control->SelectItem(3, true);
                               List(wizard).RemoveSelected();
                               focused = Focused(wizard);
                               left = Listed(wizard);
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(focused, "4");
    EXPECT_EQ(left, "0.png 2.png 4.png ");
    EXPECT_EQ(Names(files), "0.png 2.png 4.png ");
}

// A movie and a JPEG: the JPEG is added and one message (1468) tells of the
// movie; a picture listed already adds nothing and says nothing.
TEST_F(AFileList, addsPicturesOnlyWithOneMessageAndLeavesADuplicateOutSilently)
{
    const std::string first = Picture("pics/first.jpg", "-size 40x30 xc:red");
    const std::string movie = Path("pics/clip.avi");
    ASSERT_EQ(Shell("ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -y " + Quote(movie)), 0);
    const std::string added = Camera("f1-exif.jpg", "pics/added.jpg");
    CDirRefTable files = Entries({first});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    std::string afterAdd, afterDuplicate;
    size_t messagesAfterAdd = 0, messagesAfterDuplicate = 0;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               boxes.clear();
                               List(wizard).AddPaths({W(movie), W(added)});
                               afterAdd = Listed(wizard);
                               messagesAfterAdd = boxes.size();
                               List(wizard).AddPaths({W(first)});
                               afterDuplicate = Listed(wizard);
                               messagesAfterDuplicate = boxes.size();
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(afterAdd, "first.jpg added.jpg ");
    ASSERT_EQ(messagesAfterAdd, 1u);
    EXPECT_EQ(N(boxes[0].text), TextOf(1468));
    EXPECT_EQ(afterDuplicate, "first.jpg added.jpg ");
    EXPECT_EQ(messagesAfterDuplicate, 1u);
}

// The idle checks: a new current item comes with its entry, and while the
// focus stays each check notifies without an update.
TEST_F(AFileList, tellsTheCurrentItemOnceAndThenNotifiesWithoutAnUpdate)
{
    CDirRefTable files = Entries({Picture("pics/a.png", "-size 40x30 xc:red"), Picture("pics/b.png", "-size 40x30 xc:blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    struct Recorder : Observer
    {
        int Update(Observable*, UpdateType* what) override
        {
            auto* update = dynamic_cast<BPThumbnailUT*>(what);
            heard.push_back(!update ? "none" : update->entry.IsNull() ? "empty" : "entry");
            return 0;
        }
        std::vector<std::string> heard;
    } recorder;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               CBatchProcessFileListDlg& list = List(wizard);
                               list.CheckCurrentItem(); // whatever the idle kicks told so far
                               static_cast<Observable&>(list).Attach(&recorder);
                               list.CheckCurrentItem();
                               list.GetList()->GetList()->SetFocusItem(1, true);
                               list.CheckCurrentItem();
                               list.CheckCurrentItem();
                               static_cast<Observable&>(list).Detach(&recorder);
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"none", "entry", "none"}));
}
} // namespace batch_file_list_test
