// The overwrite question driven by its messages: template 220 for files
// that are no pictures and 221 for pictures; the summary and the labels'
// colours (identical files 1147, identical pictures 1146, the same size but
// newer 1155 in red, 4000 x 3000 there over 2000 x 1500 new 1143 in cyan);
// the Rename refusals (1142, 1119, 1137) and a good name; apply to all with
// Rename numbering the name; deleting the file there ending as Skip; the
// zoom buttons' limits and their state without previews; both templates
// rendered.
#include "DialogFixture.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/fileops/ReplaceFileDlg.h"

#include <functional>
#include <sys/time.h>

namespace replace_file_dlg_test
{
using namespace fileopstest;


// Runs a script once the dialog is open; the script ends it or leaves it open.
class ScriptedQuestion : public ReplaceFileDlg
{
public:
    // Lies in the WM_APP range, which Windows leaves to applications, so no system message has
    // this number.
    static constexpr UINT kRunScript = WM_APP + 81;
    ScriptedQuestion(const ReplaceFileQuestion& question, UINT id, std::unique_ptr<Image> there,
                     std::unique_ptr<Image> source, std::function<void(ScriptedQuestion&)> script)
        : ReplaceFileDlg(question, id, std::move(there), std::move(source)), script(std::move(script))
    {
    }
    // The base fills the dialog first; the script is posted, not called, so it runs from the modal
    // loop after initialisation has returned and may end the dialog itself.
    BOOL OnInitDialog() override
    {
        const BOOL r = ReplaceFileDlg::OnInitDialog();
        PostMessage(kRunScript);
        return r;
    }
    // Sends the notification a clicked button would send, and returns once the dialog has handled
    // it. It goes to the dialog, not the control, so a check box keeps its tick unchanged and a
    // disabled button is not held back; scripts ask Enabled themselves.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, id))); }
    // An id the template lacks has no window and counts as disabled.
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }
    // EndDialog only hides the window while the modal loop is still unwinding, so a script that
    // has just ended the dialog must test visibility as well as existence.
    bool Open() { return ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd); }
    // Text beyond 511 characters is cut off.
    std::string ItemText(int id)
    {
        WCHAR buffer[512] = {};
        ::GetDlgItemTextW(m_hWnd, id, buffer, 512);
        return N(buffer);
    }

protected:
    // The script runs inside this call, within DoModal, so locals captured by reference in the
    // test are still alive. Everything but kRunScript goes to the real dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return ReplaceFileDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedQuestion&)> script;
};

// Owns the buffers and the flag that the question points to, so they outlive the dialog and a test
// can read the answer from them after Ask.
class AReplaceQuestion : public FileWindowsTest
{
protected:
    // Null unless the file's information can be read and its first image has a width above 0; Ask
    // picks the template by that null, not by the file's extension.
    static std::unique_ptr<Image> Picture(const std::string& path)
    {
        auto image = std::make_unique<Image>(W(path).c_str(), u"test");
        if (!image->ReadInfo() || image->GetWidth(0) <= 0)
            return nullptr;

        return image;
    }
    static void SetTime(const std::string& path, time_t seconds)
    {
        // Access and modification time both get whole seconds, so two files given the same value
        // compare as equal.
        const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimes(path.c_str(), times);
    }
    // Asks about `source` going into `folder` (which holds a file of its name).
    int Ask(const std::string& source, const std::string& folder, std::function<void(ScriptedQuestion&)> script,
            UINT* templateUsed = nullptr)
    {
        // The part after the last slash: ".../from/p.jpg" gives "p.jpg". Without a slash, npos + 1
        // wraps to 0 and the whole string is the name.
        const std::string name = source.substr(source.find_last_of('/') + 1);
        const std::u16string f = W(folder), n = W(name);
        // An earlier Ask may have left a longer path here after a Rename. Clearing first removes
        // its tail and supplies the terminator that the copies below do not write; both texts must
        // fit in MAX_PATH characters.
        std::fill(std::begin(folderBuffer), std::end(folderBuffer), 0);
        std::fill(std::begin(nameBuffer), std::end(nameBuffer), 0);
        std::copy(f.begin(), f.end(), folderBuffer);
        std::copy(n.begin(), n.end(), nameBuffer);
        applyToAll = FALSE;
        ReplaceFileQuestion question;
        question.source = Entry(source);
        // The question holds pointers to the fixture's buffers: the folder goes in here, and after
        // a Rename the same buffer holds the full new path.
        question.targetFolder = folderBuffer;
        question.targetName = nameBuffer;
        question.applyToAll = &applyToAll;
        question.dataManager = &dm;
        question.options = store.get();
        std::unique_ptr<Image> there = Picture(folder + "/" + name), mine = Picture(source);
        // One readable picture on either side is enough for the preview template. This has to be
        // decided before the images are moved into the dialog, which leaves both pointers null.
        const UINT id = there || mine ? ReplaceFileDlg::kTemplatePreviews : ReplaceFileDlg::kTemplateNoPreviews;
        if (templateUsed)
            *templateUsed = id;
        ScriptedQuestion dialog(question, id, std::move(there), std::move(mine), std::move(script));
        const int command = int(dialog.DoModal());
        // Taken from the dialog after it has closed, so the tests see its final state.
        applyToAll = dialog.GetApplyToAll();
        return command;
    }

    WCHAR folderBuffer[MAX_PATH + 1] = {};
    WCHAR nameBuffer[MAX_PATH + 1] = {};
    BOOL applyToAll = FALSE;
};

TEST_F(AReplaceQuestion, summarisesHowTheTwoFilesDifferAndColoursTheirLabels)
{
    const std::string to = scratch.Folder("to");
    scratch.Folder("from");
    // A failed convert stops the test here, since the later checks mean nothing without the
    // pictures.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 2000x1500 xc:red '" + scratch.Path("from/p.jpg") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 4000x3000 xc:red '" + to + "/p.jpg'").c_str()), 0);
    scratch.File("from/same.txt", "the same words");
    scratch.File("to/same.txt", "the same words");
    // Both texts are 12 bytes long and differ in the last letter, so the size is equal and the
    // time set below decides the summary.
    scratch.File("from/newer.txt", "twelve bytes");
    scratch.File("to/newer.txt", "twelve bytez");
    // Both twins come from the same file, which makes them identical byte for byte.
    fs::copy_file(scratch.Path("from/p.jpg"), scratch.Path("from/twin.jpg"));
    fs::copy_file(scratch.Path("from/p.jpg"), to + "/twin.jpg");
    // The files were written at different moments; without one common time they would differ in
    // date and not count as identical.
    for (const char* name : {"same.txt", "twin.jpg"})
    {
        SetTime(scratch.Path(std::string("from/") + name), 1600000000);
        SetTime(to + "/" + name, 1600000000);
    }
    // The source is 100 seconds newer, so the file there is the older one.
    SetTime(scratch.Path("from/newer.txt"), 1600000100);
    SetTime(to + "/newer.txt", 1600000000);
    struct Case
    {
        const char* name;
        UINT templateId;
        std::string summary;
        COLORREF sizeDate, picture;
    };
    for (const Case& c :
         {Case{"same.txt", ReplaceFileDlg::kTemplateNoPreviews, ProgramText(ReplaceFileDlg::kTextSameFiles),
               ReplaceFileDlg::kNoColour, ReplaceFileDlg::kNoColour},
          Case{"twin.jpg", ReplaceFileDlg::kTemplatePreviews, ProgramText(ReplaceFileDlg::kTextSamePictures),
               ReplaceFileDlg::kNoColour, ReplaceFileDlg::kNoColour},
          Case{"newer.txt", ReplaceFileDlg::kTemplateNoPreviews, ProgramText(ReplaceFileDlg::kTextExistingOlder),
               ReplaceFileDlg::kDateColour, ReplaceFileDlg::kNoColour}})
    {
        std::string summary;
        // The script copies its findings out to these, because the dialog is gone once Ask
        // returns.
        COLORREF sizeDate = 0, picture = 0;
        UINT used = 0;
        EXPECT_EQ(Ask(scratch.Path(std::string("from/") + c.name), to,
                      [&](ScriptedQuestion& q) {
                          summary = q.ItemText(ReplaceFileDlg::kSummary);
                          sizeDate = q.GetSizeColour();
                          picture = q.GetPictureColour();
                          q.Press(ReplaceFileDlg::kCancel);
                      },
                      &used),
                  ReplaceFileDlg::kCancel);
        EXPECT_EQ(used, c.templateId) << c.name;
        EXPECT_EQ(summary, c.summary) << c.name;
        EXPECT_EQ(sizeDate, c.sizeDate) << c.name;
        EXPECT_EQ(picture, c.picture) << c.name;
    }
    // The bigger picture there: 1143, the picture labels cyan; rendered.
    std::string summary;
    COLORREF picture = 0;
    win::test::Image shot;
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/replace-question-221.png";
    Ask(scratch.Path("from/p.jpg"), to, [&](ScriptedQuestion& q) {
        summary = q.ItemText(ReplaceFileDlg::kSummary);
        picture = q.GetPictureColour();
        // Pumps at least once, in case rendering has not begun yet, then until it ends. The bound
        // of 2000 turns a decode that never finishes into a failed check instead of a hang.
        for (int i = 0; i < 2000 && (q.IsRendering() || i == 0); ++i)
            win::test::PumpUntilIdle();
        shot = win::test::RenderWindow(q.GetSafeHwnd());
        win::test::SavePng(shot, png);
        q.Press(ReplaceFileDlg::kSkip);
    });
    // Only part of the summary is compared, since it may say more about the two files than their
    // picture sizes.
    EXPECT_NE(summary.find(ProgramText(ReplaceFileDlg::kTextExistingLarger)), std::string::npos) << summary;
    EXPECT_EQ(picture, ReplaceFileDlg::kPictureColour);
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(AReplaceQuestion, refusesBadNewNamesAndNumbersTheNameForAll)
{
    const std::string to = scratch.Folder("to");
    scratch.File("from/photo.jpg", "new");
    scratch.File("to/photo.jpg", "old");
    scratch.File("to/taken.jpg", "taken");
    struct Case
    {
        const char* typed;
        UINT refusal; // 0: accepted
    };
    for (const Case& c : {Case{"", ReplaceFileDlg::kTextNoName}, Case{"a:b.jpg", ReplaceFileDlg::kTextBadCharacters},
                          Case{"taken.jpg", ReplaceFileDlg::kTextNameTaken}, Case{"mine.jpg", 0}})
    {
        // Each case compares the whole list of message boxes, so those of the previous case must
        // go.
        boxes.clear();
        bool stayed = false;
        const int command = Ask(scratch.Path("from/photo.jpg"), to, [&](ScriptedQuestion& q) {
            ::SetDlgItemTextW(q.GetSafeHwnd(), ReplaceFileDlg::kNewName, W(c.typed).c_str());
            q.Press(ReplaceFileDlg::kRename);
            // A refusal leaves the dialog open, and the script must then cancel it or DoModal
            // would not return. An accepted name has already ended it, and a second command would
            // be wrong.
            stayed = q.Open();
            if (stayed)
                q.Press(ReplaceFileDlg::kCancel);
        });
        EXPECT_EQ(stayed, c.refusal != 0) << c.typed;
        if (c.refusal)
        {
            EXPECT_EQ(command, ReplaceFileDlg::kCancel);
            // Exactly one box, with the text of this refusal.
            EXPECT_EQ(boxes, std::vector<std::string>{ProgramText(c.refusal)}) << c.typed;
        }
        else
        {
            EXPECT_EQ(command, ReplaceFileDlg::kRename);
            // The buffer that held the folder now holds the folder and the new name.
            EXPECT_EQ(N(folderBuffer), to + "/mine.jpg");
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Apply to all: the name typed is ignored, a numbered free name is made.
    EXPECT_EQ(Ask(scratch.Path("from/photo.jpg"), to,
                  [&](ScriptedQuestion& q) {
                      ::SetDlgItemTextW(q.GetSafeHwnd(), ReplaceFileDlg::kNewName, u"ignored.jpg");
                      ::CheckDlgButton(q.GetSafeHwnd(), ReplaceFileDlg::kApplyToAll, BST_CHECKED);
                      // The tick is set by hand above because Press does not change it; this
                      // notification makes the dialog react and disable the name edit.
                      q.Press(ReplaceFileDlg::kApplyToAll);
                      EXPECT_FALSE(q.Enabled(ReplaceFileDlg::kNewName));
                      q.Press(ReplaceFileDlg::kRename);
                  }),
              ReplaceFileDlg::kRename);
    // "photo.jpg" is taken in the target folder, so the number goes before the extension:
    // "photo_2.jpg".
    EXPECT_EQ(N(folderBuffer), to + "/photo_2.jpg");
    EXPECT_TRUE(applyToAll);
}

TEST_F(AReplaceQuestion, deletingTheFileThereEndsAsSkip)
{
    const std::string to = scratch.Folder("to");
    scratch.File("from/notes.txt", "new");
    scratch.File("to/notes.txt", "old");
    // With confirmation off no further question waits for an answer, and with the recycle bin off
    // the file is deleted outright.
    store->GetFileOperationOptions().Lock()->confirmDelete = 0;
    store->GetFileOperationOptions().Lock()->useRecycleBin = 0;
    // The script presses nothing else, so the dialog has to end itself after the deletion for Ask
    // to return.
    EXPECT_EQ(Ask(scratch.Path("from/notes.txt"), to, [&](ScriptedQuestion& q) { q.Press(ReplaceFileDlg::kDeleteExisting); }),
              ReplaceFileDlg::kSkip);
    EXPECT_FALSE(fs::exists(to + "/notes.txt"));
    // The dialog only answers; the source is still in its place.
    EXPECT_TRUE(fs::exists(scratch.Path("from/notes.txt")));
}

TEST_F(AReplaceQuestion, zoomsBothPreviewsWithinTheLimitsAndHasNoZoomWithoutPreviews)
{
    const std::string to = scratch.Folder("to");
    fs::create_directories(scratch.Path("from"));
    // Different colours tell from a single pixel which picture a preview shows.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:blue '" + scratch.Path("from/z.png") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:green '" + to + "/z.png'").c_str()), 0);
    // These start as the opposite of what is expected below, so a script that did not run cannot
    // pass.
    bool inAtTop = true, outAtBottom = true, fitOn = false;
    double top = 0, bottom = 0;
    COLORREF thereColour = 0;
    Ask(scratch.Path("from/z.png"), to, [&](ScriptedQuestion& q) {
        fitOn = q.Enabled(ReplaceFileDlg::kFit);
        // The picture there shows in its preview once decoded.
        for (int i = 0; i < 2000 && (q.IsRendering() || i == 0); ++i)
            win::test::PumpUntilIdle();
        const win::test::Image view = win::test::RenderWindow(q.GetExistingPreviewWindow());
        thereColour = view.At(view.width / 2, view.height / 2);
        // Clicks until the button goes off at the limit; the count only guards against one that
        // stays on. The way down gets 80 clicks because it crosses the whole range from the top.
        for (int i = 0; i < 40 && q.Enabled(ReplaceFileDlg::kZoomIn); ++i)
            q.Press(ReplaceFileDlg::kZoomIn);
        top = q.GetZoom();
        inAtTop = q.Enabled(ReplaceFileDlg::kZoomIn);
        for (int i = 0; i < 80 && q.Enabled(ReplaceFileDlg::kZoomOut); ++i)
            q.Press(ReplaceFileDlg::kZoomOut);
        bottom = q.GetZoom();
        outAtBottom = q.Enabled(ReplaceFileDlg::kZoomOut);
        q.Press(ReplaceFileDlg::kCancel);
    });
    EXPECT_TRUE(fitOn);
    // The green picture has a green part of at least 128 and no blue, while the source's blue has
    // 0 and 255, so swapped previews would fail both checks.
    EXPECT_GT(GetGValue(thereColour), 100) << std::hex << thereColour; // the green one
    EXPECT_LT(GetBValue(thereColour), 60) << std::hex << thereColour;
    EXPECT_DOUBLE_EQ(top, ReplaceFileDlg::kMostZoom);
    EXPECT_FALSE(inAtTop);
    EXPECT_DOUBLE_EQ(bottom, ReplaceFileDlg::kLeastZoom);
    EXPECT_FALSE(outAtBottom);
    // With previews set to none the zoom and fit buttons are off.
    store->GetMoveCopyOptions().Lock()->showImages = ReplaceFileDlg::kShowNone;
    // Both files are still pictures, so the preview template is used again; only the option
    // differs from the run above.
    bool anyOn = true;
    Ask(scratch.Path("from/z.png"), to, [&](ScriptedQuestion& q) {
        anyOn = q.Enabled(ReplaceFileDlg::kZoomIn) || q.Enabled(ReplaceFileDlg::kZoomOut) || q.Enabled(ReplaceFileDlg::kFit);
        q.Press(ReplaceFileDlg::kCancel);
    });
    EXPECT_FALSE(anyOn);
    // A file that is no picture: template 220, rendered.
    scratch.File("from/readme.txt", "a");
    // One byte goes over two, so the summary must start with the text for a smaller source.
    scratch.File("to/readme.txt", "bb");
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/replace-question-220.png";
    std::string summary;
    Ask(scratch.Path("from/readme.txt"), to, [&](ScriptedQuestion& q) {
        summary = q.ItemText(ReplaceFileDlg::kSummary);
        win::test::PumpUntilIdle();
        win::test::SavePng(win::test::RenderWindow(q.GetSafeHwnd()), png);
        q.Press(ReplaceFileDlg::kCancel);
    });
    // Compares only as many characters as the expected text has; whatever follows it in the
    // summary is left open.
    EXPECT_EQ(summary.substr(0, ProgramText(ReplaceFileDlg::kTextSourceSmaller).size()), ProgramText(ReplaceFileDlg::kTextSourceSmaller));
    EXPECT_TRUE(fs::exists(png));
}
} // namespace replace_file_dlg_test
