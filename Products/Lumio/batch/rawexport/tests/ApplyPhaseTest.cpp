// The develop dialog's apply phase offscreen on everyday files: a camera
// JPEG, rawtran's Canon raw, a read-only JPEG, a 3-page TIFF and an MP3.
// Who takes part, the blocked file's line, the raw's developed preview
// queued in the paused background engine, the warning before settings a
// file already has are replaced, and the message when there is no preset.
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/SidecarState.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/BackgroundTask.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/fileops/Originals.h"
#include "BrowseTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace applyphasetest
{
namespace fs = std::filesystem;
using namespace rawexport;
using browsetest::W;
const std::string kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg"; // 500 x 375
const std::string kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string N(const CString& s) { return win32::Utf16ToUtf8(static_cast<const WCHAR*>(s)); }
std::string P(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    return path.GetText() ? win32::Utf16ToUtf8(path.GetText()) : std::string();
}
std::u16string Text(UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return buffer;
}

// Ends the apply phase's finish log (its caption text 22023) with OK as it
// becomes active, noting that it was shown.
HHOOK logHook = nullptr;
int logsShown = 0;
LRESULT CloseTheFinishLog(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE)
    {
        HWND window = reinterpret_cast<HWND>(wParam);
        WCHAR title[256] = {};
        ::GetWindowTextW(window, title, 256);
        if (title == Text(kTextLogTitle))
        {
            ++logsShown;
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return ::CallNextHookEx(logHook, code, wParam, lParam);
}

class TheApplyPhase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        browsetest::InitProcess();
    }
    void SetUp() override
    {
        ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr);
        // The kept originals of pictures developed in place, as the program has them.
        fileops::InstallOriginalsController();
        data.Initialize();
        app = std::make_unique<CLumioApp>();
        app->SetBackgroundEngine(std::make_unique<CBackgroundEngine>());
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return answer;
        });
        logsShown = 0;
        logHook = ::SetWindowsHookExW(WH_CBT, CloseTheFinishLog, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(logHook, nullptr);
    }
    void TearDown() override
    {
        ::UnhookWindowsHookEx(logHook);
        win::SetMessageBoxAnswerer(previous);
        app->SetBackgroundEngine(nullptr);
        app.reset();
        SetOriginalsControllerMaker(nullptr);
    }
    static void AddPreset(const char16_t* name)
    {
        CSettingsKey preset(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\" + name).c_str());
        ASSERT_EQ(preset.SetString(nullptr, u"<command><name>Develop</name><parameters>"
                                            u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>"),
                  ERROR_SUCCESS);
    }
    DirEntryRefCountPtr Entry(const std::string& name) { return data.GetDirEntry(W(folder.Path(name)).c_str()); }
    // The dialog over the files, its OK pressed; the answer of its end.
    void RunOk(CDirRefTable& files, CDirRefTable& changed, std::vector<std::vector<std::string>>* log = nullptr,
               const std::function<void()>& whileOpen = {})
    {
        CBatchRawProcessing develop({.files = &files, .changed = &changed, .dataManager = &data,
                                     .previewValues = {1, 2, 3, 4}, .productKey = u"Software\\Vor Systems\\Lumio\\120"});
        ASSERT_TRUE(develop.Create(kRawProcessingTemplate, nullptr));
        ::SendMessageW(develop.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (log)
            for (const auto& item : develop.GetApplyLog())
            {
                std::vector<std::string> line;
                for (int i = 0; i < 5; ++i)
                    line.push_back(N(item->texts[i]));
                log->push_back(line);
            }
        if (whileOpen)
            whileOpen();
        if (::IsWindow(develop.m_hWnd))
            develop.DestroyWindow();
    }
    CBackgroundEngine& Engine() { return *app->GetBackgroundEngine(); }

    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder folder;
    browsetest::ProgramTexts texts;
    CDataManager data{u"", 0};
    std::unique_ptr<CLumioApp> app;
    win::MessageBoxAnswerer previous;
    std::vector<win::MessageBoxRequest> boxes;
    int answer = IDOK;
};

TEST_F(TheApplyPhase, developsThePicturesOfOnePageQueuesTheRawsPreviewAndTellsTheBlockedFile)
{
    AddPreset(u"Warm");
    fs::copy_file(kJpeg, folder.Path("camera.jpg"));
    fs::copy_file(kJpeg, folder.Path("locked.jpg"));
    fs::copy_file(kCameraRaw, folder.Path("IMG_5952.CR2"));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:red xc:green xc:blue '" + folder.Path("pages.tif") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=duration=1 '" + folder.Path("song.mp3") + "'").c_str()), 0);
    ASSERT_EQ(::chmod(folder.Path("locked.jpg").c_str(), 0444), 0);
    CDirRefTable files, changed;
    for (const char* name : {"camera.jpg", "IMG_5952.CR2", "locked.jpg", "pages.tif", "song.mp3"})
        files.Add(Entry(name));
    // Nothing developed yet: no warning.
    for (int i = 0; i < files.GetCount(); ++i)
    {
        EXPECT_FALSE(QuerySidecarState(files.GetAt(i), kSidecarDevelopSettings)) << i;
        EXPECT_FALSE(QuerySidecarStateEx(files.GetAt(i), kSidecarDevelopSettings)) << i;
    }
    std::vector<std::vector<std::string>> log;
    // A format no encoder writes (the raw) gets its developed preview as a
    // task of the engine, paused while the dialog lives; the JPEG's was
    // made at once.
    int rawTask = 0, jpegTask = 0, state = -1;
    RunOk(files, changed, &log, [&] {
        rawTask = Engine().GetTaskIdFor(kTaskRIPGeneration, Entry("IMG_5952.CR2"));
        jpegTask = Engine().GetTaskIdFor(kTaskRIPGeneration, Entry("camera.jpg"));
        state = Engine().GetState();
    });
    EXPECT_GT(rawTask, 0);
    EXPECT_LE(jpegTask, 0);
    EXPECT_EQ(state, CBackgroundEngine::kPaused);
    EXPECT_TRUE(boxes.empty()) << win32::Utf16ToUtf8(boxes.front().text);
    // The two pictures of one page took the preset; the TIFF and the MP3
    // took no part and have no line; the read-only JPEG has its line.
    ASSERT_EQ(changed.GetCount(), 2);
    EXPECT_EQ(P(changed.GetAt(0)), folder.Path("camera.jpg"));
    EXPECT_EQ(P(changed.GetAt(1)), folder.Path("IMG_5952.CR2"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], win32::Utf16ToUtf8(Text(kTextNotChanged)));
    EXPECT_EQ(log[0][2], folder.Path("locked.jpg"));
    EXPECT_EQ(log[0][3], win32::Utf16ToUtf8(Text(kTextNotDeveloped)));
    EXPECT_EQ(log[0][4], win32::Utf16ToUtf8(Text(kTextReadOnly)));
    EXPECT_EQ(logsShown, 1);
    EXPECT_NE(Engine().GetState(), CBackgroundEngine::kPaused); // resumed as the dialog went
    // Both now have settings of their own: the raw in its own store, the
    // JPEG with its kept original.
    EXPECT_TRUE(QuerySidecarState(Entry("IMG_5952.CR2"), kSidecarDevelopSettings));
    EXPECT_FALSE(QuerySidecarStateEx(Entry("IMG_5952.CR2"), kSidecarDevelopSettings));
    EXPECT_TRUE(QuerySidecarStateEx(Entry("camera.jpg"), kSidecarDevelopSettings));
    EXPECT_FALSE(QuerySidecarState(Entry("camera.jpg"), kSidecarDevelopSettings));
    EXPECT_FALSE(QuerySidecarState(Entry("locked.jpg"), kSidecarDevelopSettings));
    EXPECT_FALSE(QuerySidecarStateEx(Entry("locked.jpg"), kSidecarDevelopSettings));
}

TEST_F(TheApplyPhase, asksBeforeReplacingSettingsAFileHasAndCancelWritesNothing)
{
    AddPreset(u"Warm");
    fs::copy_file(kJpeg, folder.Path("camera.jpg"));
    fs::copy_file(kJpeg, folder.Path("fresh.jpg"));
    {
        CDirRefTable files, changed;
        files.Add(Entry("camera.jpg"));
        RunOk(files, changed);
        ASSERT_EQ(changed.GetCount(), 1);
    }
    ASSERT_TRUE(boxes.empty());
    CWideString stored;
    ASSERT_TRUE(Entry("camera.jpg")->GetAsset()->GetOriginalDevelopSettings(stored));
    // The developed JPEG among others: the warning, and Cancel leaves all as it was.
    CDirRefTable files, changed;
    files.Add(Entry("fresh.jpg"));
    files.Add(Entry("camera.jpg"));
    answer = IDCANCEL;
    RunOk(files, changed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(kTextReplacesSettings));
    EXPECT_EQ(boxes[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_FALSE(QuerySidecarStateEx(Entry("fresh.jpg"), kSidecarDevelopSettings));
    CWideString after;
    ASSERT_TRUE(Entry("camera.jpg")->GetAsset()->GetOriginalDevelopSettings(after));
    EXPECT_EQ(std::u16string(after.GetText()), std::u16string(stored.GetText()));
    // OK goes on and develops both.
    boxes.clear();
    answer = IDOK;
    RunOk(files, changed);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(changed.GetCount(), 2);
    EXPECT_TRUE(QuerySidecarStateEx(Entry("fresh.jpg"), kSidecarDevelopSettings));
}

TEST_F(TheApplyPhase, withoutAPresetTellsSoAndEndsBeforeItIsSeen)
{
    fs::copy_file(kJpeg, folder.Path("camera.jpg"));
    CDirRefTable files, changed;
    files.Add(Entry("camera.jpg"));
    CBatchRawProcessing develop({.files = &files, .changed = &changed, .dataManager = &data,
                                 .productKey = u"Software\\Vor Systems\\Lumio\\120"});
    EXPECT_EQ(develop.DoModal(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(kTextNoPreset));
    EXPECT_EQ(boxes[0].caption, Text(kTextNoPresetCaption));
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(changed.GetCount(), 0);
}
} // namespace applyphasetest
