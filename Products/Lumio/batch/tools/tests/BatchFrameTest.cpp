// The batch tools' frame: the four-button question (closed only by its
// buttons), the metadata-loss answers kept for the run, the output
// folder's check, and the output-folder history as the registry keeps it.
#include "ToolTestSupport.h"

#include "Common/imaging/Image.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

namespace batch_frame_test
{
using namespace tooltest;

constexpr uint32_t kFormatBmp = 0x504D42; // "BMP"
constexpr int kWrite = 4580, kWriteAll = 4581, kSkip = 4578, kSkipAll = 4579;

class BatchFrame : public ToolTest
{
protected:
    // The question box on show, when there is one.
    static HWND Question()
    {
        for (const std::u16string& title : {std::u16string(u"Title"), batchtools::ToolText(batchtools::kTextMetadataTitle)})
            if (HWND box = WizardScript::Dialog(title); box && GetDlgItem(box, 4577) && GetDlgItem(box, kSkipAll))
                return box;
        return nullptr;
    }
    // A step answering the next question (not the one answered last, which
    // may still show until its click arrives) with a button, noting its text.
    WizardScript::Step Answer(int button, std::vector<std::u16string>* asked)
    {
        return [=] {
            HWND box = Question();
            if (!box || box == answered)
                return false;
            answered = box;
            asked->push_back(TextOf(GetDlgItem(box, 4577)));
            WizardScript::Click(box, button);
            return true;
        };
    }
    HWND answered = nullptr;
    CDirRefTable changed, added, removed;
};

// Each button closes the question with its answer; Cancel, Escape and the
// Close box beforehand change nothing.
TEST_F(BatchFrame, questionClosesOnlyThroughItsFourButtons)
{
    const std::pair<int, int> buttons[] = {{kWrite, batchtools::kAnswerWrite},
                                           {kWriteAll, batchtools::kAnswerWriteAll},
                                           {kSkip, batchtools::kAnswerSkip},
                                           {kSkipAll, batchtools::kAnswerSkipAll}};
    for (const auto& [button, answer] : buttons)
    {
        SCOPED_TRACE(button);
        bool stayed = false;
        const auto refuse = [&]() -> bool {
            HWND box = Question();
            if (!box)
                return false;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(box, WM_SYSCOMMAND, 0xF060 /*SC_CLOSE*/, 0);
            PostMessageW(box, WM_CLOSE, 0, 0);
            return true;
        };
        const auto press = [&]() -> bool {
            HWND box = Question();
            if (!box)
                return false;
            stayed = true;
            WizardScript::Click(box, button);
            return true;
        };
        WizardScript script({refuse, press});
        QuestionBoxParams params;
        params.Set(u"a.jpg\nLose it?", u"Title", AfxGetResourceHandle());
        const INT_PTR result = QuestionBox(&params, nullptr, AfxGetResourceHandle());
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
        EXPECT_TRUE(stayed);
        EXPECT_EQ(params.result, answer);
        EXPECT_EQ(result, answer);
    }
}

// A format that keeps no EXIF: "write" asks again for the next file, "skip
// for all" skips every later file without asking, each with its line.
TEST_F(BatchFrame, keepsTheMetadataAnswersForTheRestOfTheRun)
{
    const std::string sample = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f1-exif.jpg";
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
    {
        paths.push_back(Path("pics/e" + std::to_string(i) + ".jpg"));
        fs::copy_file(sample, paths.back());
    }
    int formatIndex = 0;
    IE_PlugIn* bmp = GetPlugInManager().FindEncoderPlugIn(kFormatBmp, &formatIndex);
    ASSERT_NE(bmp, nullptr);
    ASSERT_FALSE(bmp->SupportsMetadataKind(kFormatBmp, MDKIND_EXIF));
    CDirRefTable files = Entries(paths);
    CBatchOperation frame(&host, &changed, &added, &removed, u"Lumio.chm");
    frame.SetFiles(&files);
    std::vector<std::u16string> asked;
    std::vector<int> answers;
    {
        WizardScript script({Answer(kWrite, &asked), Answer(kSkipAll, &asked)});
        for (int i = 0; i < 4; ++i)
        {
            std::unique_ptr<Image> image(files.GetAt(i)->OpenImage(1));
            ASSERT_TRUE(image && image->ReadAllPageInfo() == 0);
            answers.push_back(frame.CheckMetadataSupport(image.get(), i, nullptr, kFormatBmp));
        }
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 0, 0, 0}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], u"e0\n" + batchtools::ToolText(batchtools::kTextAskExif));
    const std::u16string line = u" : " + batchtools::ToolText(batchtools::kTextExifLost);
    EXPECT_EQ(frame.GetErrorList(),
              (std::vector<std::u16string>{u"e1.jpg" + line, u"e2.jpg" + line, u"e3.jpg" + line}));

    // Write for all: nothing asked again, every file written.
    CBatchOperation again(&host, &changed, &added, &removed, u"Lumio.chm");
    again.SetFiles(&files);
    asked.clear();
    answers.clear();
    {
        WizardScript script({Answer(kWriteAll, &asked)});
        for (int i = 0; i < 3; ++i)
        {
            std::unique_ptr<Image> image(files.GetAt(i)->OpenImage(1));
            ASSERT_TRUE(image && image->ReadAllPageInfo() == 0);
            answers.push_back(again.CheckMetadataSupport(image.get(), i, nullptr, kFormatBmp));
        }
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(again.GetErrorList().empty());
}

// The output folder: an empty one is refused; a missing one is made only
// on the user's OK; one where no file can be made is refused with 4075.
TEST_F(BatchFrame, checksTheOutputFolderAndMakesAMissingOneOnlyWhenTheUserAgrees)
{
    CBatchOperation frame(&host, &changed, &added, &removed, u"Lumio.chm");
    int answer = IDCANCEL;
    std::vector<std::u16string> shown;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        shown.push_back(box.text);
        return answer;
    });
    EXPECT_EQ(frame.CheckOutputFolder(u""), 0);
    const std::string missing = Path("made/deep");
    EXPECT_EQ(frame.CheckOutputFolder(W(missing)), 0);
    EXPECT_FALSE(fs::exists(missing));
    answer = IDOK;
    EXPECT_EQ(frame.CheckOutputFolder(W(missing)), 1);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(frame.CheckOutputFolder(W(missing)), 1);
    // No file can be made in /proc, whoever runs the test.
    EXPECT_EQ(frame.CheckOutputFolder(u"/proc"), 0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{batchtools::ToolText(batchtools::kTextNoFolder),
                                                  batchtools::ToolText(batchtools::kTextCreateFolder),
                                                  batchtools::ToolText(batchtools::kTextCreateFolder),
                                                  batchtools::ToolText(batchtools::kTextFolderNotWritable)}));
    EXPECT_TRUE(fs::is_empty(Path("made/deep")));
}

// The history keeps the folder used last first (an equal one, in any letter
// case, not twice), at most 12 folders and never more than 1024 bytes.
TEST_F(BatchFrame, keepsTwelveFoldersAndAtMostAKilobyteWithTheLastUsedFirst)
{
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWN, 0, 0, 200, 200, host.GetHostWindow(), nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    const auto stored = [&]() {
        std::vector<std::u16string> out;
        HWND again = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWN, 0, 0, 200, 200, host.GetHostWindow(), nullptr,
                                     nullptr, nullptr);
        FillFolderHistory(again, productKey, u"ConvertHistDstFolders", u"/fallback");
        const int n = static_cast<int>(SendMessageW(again, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            WCHAR text[600] = {};
            SendMessageW(again, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        DestroyWindow(again);
        return out;
    };
    // Nothing stored yet: the output folder alone.
    EXPECT_EQ(stored(), (std::vector<std::u16string>{u"/fallback"}));
    for (int i = 0; i < 14; ++i)
    {
        const std::u16string folder = W("/pictures/f" + std::to_string(i));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    SetWindowTextW(combo, u"/PICTURES/F5");
    ASSERT_TRUE(SaveFolderHistory(combo, productKey, u"ConvertHistDstFolders"));
    std::vector<std::u16string> expected{u"/PICTURES/F5"};
    for (int i = 0; i < 14 && expected.size() < 12; ++i)
        if (i != 5)
            expected.push_back(W("/pictures/f" + std::to_string(i)));
    EXPECT_EQ(stored(), expected);

    // Long names: the list ends before the one that would pass 1024 bytes.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const std::u16string longName = u"/" + std::u16string(199, u'x');
    for (int i = 0; i < 6; ++i)
    {
        const std::u16string folder = longName + W(std::to_string(i));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    SetWindowTextW(combo, u"/last");
    ASSERT_TRUE(SaveFolderHistory(combo, productKey, u"ConvertHistDstFolders"));
    const std::vector<std::u16string> kept = stored();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), u"/last");
    size_t bytes = sizeof(char16_t); // the closing terminator
    for (const std::u16string& k : kept)
        bytes += (k.size() + 1) * sizeof(char16_t);
    EXPECT_LE(bytes, 1024u);
    EXPECT_EQ(kept.size(), 3u); // "/last" and two names of 201 characters (408 bytes each with the terminator)
    DestroyWindow(combo);
}
} // namespace batch_frame_test
