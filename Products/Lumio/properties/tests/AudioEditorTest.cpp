// The audio annotation editor's dialog in this process, recording from the
// media layer's test source (a ffmpeg-made WAV), driven by its messages from
// steps that run inside its work loop: a picture's sound with a recording
// appended holds the sound and then the source's bytes exactly; Save As
// writes a file that survives OK; OK answered Yes writes the picture's
// ".wav" beside it (sox reads it); a picture without a sound opens with
// play, stop, append, insert, the position and Save As disabled, and Cancel
// leaves nothing beside it; crop by the marked range; the range slider's
// clicks and marks; renders of the dialog.
#include "ScratchFolder.h"

#include "Platform/media/AudioPlayer.h"
#include "Platform/media/AudioRecorder.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/properties/AudioAnnotationEditor.h"
#include "Products/Lumio/properties/RangeSlider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace audio_editor_test
{
namespace fs = std::filesystem;
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
using E = CDlgAudioEditor;

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

std::vector<BYTE> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.append(chunk, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Steps run from the thread's message loop (the dialog's work loop), each
// once its condition holds, looked at on a thread timer of the steps' window
// (a message posted again and again would keep the loop from its timers, as
// the queue hands out timers only when nothing else waits).
class Steps : public CWnd
{
public:
    static constexpr UINT_PTR kLook = 72;
    static constexpr UINT kLookMs = 5;
    Steps()
    {
        CreateEx(0, AfxRegisterWndClass(0), u"steps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
        ::SetTimer(m_hWnd, kLook, kLookMs, nullptr);
    }
    ~Steps() override
    {
        ::KillTimer(m_hWnd, kLook);
        DestroyWindow();
    }
    void Then(std::function<bool()> when, std::function<void()> step)
    {
        queue.push_back({std::move(when), std::move(step)});
    }
    void Then(std::function<void()> step) { Then([] { return true; }, std::move(step)); }
    bool Done() const { return queue.empty(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER || wParam != kLook)
            return CWnd::WindowProc(message, wParam, lParam);
        if (!running && !queue.empty() && queue.front().when())
        {
            auto step = std::move(queue.front().step);
            queue.erase(queue.begin());
            running = true; // a step's own modal loops see the timer too
            step();
            running = false;
        }
        return 0;
    }

private:
    struct Step
    {
        std::function<bool()> when;
        std::function<void()> step;
    };
    std::vector<Step> queue;
    bool running = false;
};

class AudioEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return answer;
        });
        photos = scratch.Path("photos");
        fs::create_directories(photos);
        temp = scratch.Path("temp");
        fs::create_directories(temp);
        if (const char* before = std::getenv("TMPDIR"))
            keptTemp = before;
        ::setenv("TMPDIR", temp.c_str(), 1);
        // The input's test source: a second of a 660 Hz tone, 8000 Hz 16-bit mono.
        source = scratch.Path("source.wav");
        ASSERT_TRUE(Ffmpeg("sine=frequency=660:sample_rate=8000:duration=1", "pcm_s16le", source));
        previousSource = media::SetCaptureSourceFile(W(source));
    }
    void TearDown() override
    {
        media::SetCaptureSourceFile(previousSource);
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
        // The temporary folder the run was given, for the tests after this one.
        if (keptTemp)
            ::setenv("TMPDIR", keptTemp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    static bool Ffmpeg(const std::string& lavfi, const std::string& codec, const std::string& to)
    {
        return std::system(("ffmpeg -v error -y -f lavfi -i " + lavfi + " -acodec " + codec + " '" + to + "'").c_str()) == 0;
    }
    // The data bytes of a WAV file as ffmpeg reads them.
    static std::vector<BYTE> Samples(const std::string& wav)
    {
        const std::string raw = wav + ".raw";
        std::system(("ffmpeg -v error -y -i '" + wav + "' -f s16le '" + raw + "'").c_str());
        std::vector<BYTE> bytes = Bytes(raw);
        fs::remove(raw);
        return bytes;
    }
    static void Press(HWND dialog, int id)
    {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
    }
    static void Tick(HWND dialog, int id)
    {
        ::CheckDlgButton(dialog, id, BST_CHECKED);
        Press(dialog, id);
    }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
    void SavePng(HWND window, const std::string& name)
    {
        const std::string folder = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
        fs::create_directories(folder);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), folder + "/" + name));
    }
    // The temporary folder's files (the editor's working files), in its folders too.
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(temp))
            if (e.is_regular_file())
                names.push_back(e.path().string());
        return names;
    }

    browsetest::ScratchFolder scratch;
    std::string photos, temp, source;
    std::optional<std::string> keptTemp; // TMPDIR as the run gave it
    std::u16string previousSource;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes;
    int answer = IDYES;
};

// A picture's sound, a recording appended: the sound, then the source's
// bytes as they stand; Save As keeps a copy; OK (Yes) writes "x.wav" beside
// the picture.
TEST_F(AudioEditor, appendsARecordingFromTheInputAndWritesTheSoundBesideThePictureOnOk)
{
    const std::string beside = photos + "/x.wav";
    ASSERT_TRUE(Ffmpeg("sine=frequency=440:sample_rate=8000:duration=0.5", "pcm_s16le", beside));
    const std::vector<BYTE> sound = Samples(beside), recorded = Samples(source);
    ASSERT_EQ(sound.size(), 8000u);
    // The editor works on a copy.
    const std::string work = temp + "/work.wav";
    fs::copy_file(beside, work);
    const std::string saved = photos + "/saved copy.wav";
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer& a) {
        a.paths = {W(saved)};
        return true;
    });

    CDlgAudioEditor dialog(nullptr, W(work), u"x.jpg", W(photos));
    Steps steps;
    HWND d = nullptr;
    std::string caption, formatShown, timeShown;
    steps.Then([&] {
        d = dialog.GetSafeHwnd();
        WCHAR text[128] = {};
        ::GetWindowTextW(d, text, 128);
        caption = N(text);
        ::GetDlgItemTextW(d, E::kFormats, text, 128);
        formatShown = N(text);
        ::GetDlgItemTextW(d, E::kTime, text, 128);
        timeShown = N(text);
        EXPECT_TRUE(Enabled(d, E::kPlay));
        EXPECT_TRUE(Enabled(d, E::kAppend));
        EXPECT_FALSE(Enabled(d, E::kCrop)) << "until the range is in use";
        SavePng(d, "audio-editor.png");
        Tick(d, E::kAppend);
        EXPECT_EQ(::IsDlgButtonChecked(d, E::kReplace), UINT(BST_UNCHECKED)) << "one mode at a time";
        ::CheckDlgButton(d, E::kRecord, BST_CHECKED);
        Press(d, E::kRecord);
        EXPECT_TRUE(dialog.IsRecording());
        EXPECT_FALSE(Enabled(d, E::kPlay));
    });
    // A third of the source taken in, then stopped.
    steps.Then([&] { return dialog.GetRecordedBytes() > 2700; },
               [&] {
                   SavePng(d, "audio-editor-recording.png");
                   ::CheckDlgButton(d, E::kRecord, BST_UNCHECKED);
                   Press(d, E::kRecord);
               });
    steps.Then([&] {
        EXPECT_FALSE(dialog.IsRecording());
        Press(d, E::kSaveAs);
        Press(d, IDOK);
    });
    dialog.DoModal();
    ASSERT_TRUE(steps.Done());
    EXPECT_EQ(caption, "Sound of x.jpg");
    EXPECT_EQ(formatShown, "8000 Hz, 16-bit Mono") << "the sound's own format";
    EXPECT_EQ(timeShown, "00:00.0 / 00:00.5");

    // The sound, then the recording's bytes exactly.
    const std::vector<BYTE> after = Samples(beside);
    ASSERT_GT(after.size(), sound.size() + 2700);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), after.begin())) << "the sound first";
    const size_t clip = after.size() - sound.size();
    ASSERT_LE(clip, recorded.size());
    EXPECT_TRUE(std::equal(after.begin() + std::ptrdiff_t(sound.size()), after.end(), recorded.begin()))
        << "then the input's bytes as they stand";
    EXPECT_EQ(Output("sox --i -s '" + beside + "'"), std::to_string(after.size() / 2));
    EXPECT_EQ(Output("sox --i -r '" + beside + "'"), "8000");
    // Save As's copy is the user's: still there, the same sound.
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_TRUE(Samples(saved) == after);
    EXPECT_EQ(boxes, (std::vector<std::string>{N(LoadAppString(E::kTextSaveQuestion).GetString())}));
    EXPECT_FALSE(fs::exists(work)) << "the working file deleted";
    EXPECT_TRUE(TempFiles().empty());
}

// Without a sound: the controls that need one are off; the first recording
// makes a working file of its own in the temporary folder; Cancel leaves the
// picture without a sound and the temporary folder empty.
TEST_F(AudioEditor, opensAPictureWithoutASoundWithItsPlayingControlsOffAndCancelLeavesNothing)
{
    CDlgAudioEditor dialog(nullptr, u"", u"y.jpg", W(photos));
    Steps steps;
    std::vector<std::pair<int, bool>> states;
    std::string workMade;
    steps.Then([&] {
        const HWND d = dialog.GetSafeHwnd();
        for (int id : {E::kPlay, E::kStop, E::kAppend, E::kInsert, E::kPositionSlider, E::kSaveAs, E::kRecord, E::kOpen})
            states.push_back({id, Enabled(d, id)});
        ::CheckDlgButton(d, E::kRecord, BST_CHECKED);
        Press(d, E::kRecord);
        workMade = N(dialog.GetWorkFile());
    });
    steps.Then([&] { return dialog.GetRecordedBytes() > 1000; },
               [&] {
                   const HWND d = dialog.GetSafeHwnd();
                   ::CheckDlgButton(d, E::kRecord, BST_UNCHECKED);
                   Press(d, E::kRecord);
                   EXPECT_TRUE(dialog.HasSound()) << "the recording is the sound";
                   EXPECT_TRUE(Enabled(d, E::kPlay));
                   Press(d, IDCANCEL);
               });
    dialog.DoModal();
    ASSERT_TRUE(steps.Done());
    const std::vector<std::pair<int, bool>> expected = {{E::kPlay, false},  {E::kStop, false},
                                                        {E::kAppend, false}, {E::kInsert, false},
                                                        {E::kPositionSlider, false}, {E::kSaveAs, false},
                                                        {E::kRecord, true},  {E::kOpen, true}};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(workMade.rfind(temp + "/", 0), 0u) << workMade;
    EXPECT_EQ(fs::path(workMade).filename().string().rfind("LumioAudio", 0), 0u) << workMade;
    EXPECT_FALSE(fs::exists(photos + "/y.wav"));
    EXPECT_TRUE(boxes.empty());
    // The working file is the caller's to delete (EditAudioAnnotation does).
    fs::remove(workMade);
    EXPECT_TRUE(TempFiles().empty());
}

// Crop by the marked range: fifths 10 to 30 of a 16000-byte sound stay.
TEST_F(AudioEditor, cropsTheSoundToTheMarkedRange)
{
    const std::string work = temp + "/crop.wav";
    ASSERT_TRUE(Ffmpeg("sine=frequency=300:sample_rate=8000:duration=1", "pcm_s16le", work));
    const std::vector<BYTE> sound = Samples(work);
    CDlgAudioEditor dialog(nullptr, W(work), u"z.jpg", W(photos));
    Steps steps;
    std::vector<BYTE> kept;
    steps.Then([&] {
        const HWND d = dialog.GetSafeHwnd();
        ::SendDlgItemMessageW(d, E::kStartSlider, TBM_SETPOS, TRUE, 10);
        ::SendDlgItemMessageW(d, E::kEndSlider, TBM_SETPOS, TRUE, 30);
        Tick(d, E::kUseRange);
        EXPECT_TRUE(Enabled(d, E::kCrop));
        SavePng(d, "audio-editor-range.png");
        Press(d, E::kCrop);
        kept = dialog.GetSound().bytes;
        EXPECT_EQ(::SendDlgItemMessageW(d, E::kStartSlider, TBM_GETPOS, 0, 0), 0);
        EXPECT_EQ(::SendDlgItemMessageW(d, E::kEndSlider, TBM_GETPOS, 0, 0), 49);
        answer = IDNO;
        Press(d, IDOK);
    });
    dialog.DoModal();
    ASSERT_TRUE(steps.Done());
    const size_t step = (sound.size() + 1) / 50;
    ASSERT_EQ(kept.size(), 20 * step);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), sound.begin() + std::ptrdiff_t(10 * step)));
    EXPECT_FALSE(fs::exists(photos + "/z.wav")) << "No: nothing written";
}

// Play with the range in use: from the start slider's place, through the
// media player (the test's sink hears it), stopped once the position passes
// the end slider.
TEST_F(AudioEditor, playsTheMarkedRangeFromItsStartAndStopsAtItsEnd)
{
    const std::string work = temp + "/play.wav";
    ASSERT_TRUE(Ffmpeg("sine=frequency=300:sample_rate=8000:duration=1", "pcm_s16le", work));
    const std::vector<BYTE> sound = Samples(work);
    std::vector<std::int16_t> heard;
    const media::SampleSink before = media::SetSampleSink(
        [&](const media::AudioFormat&, const std::int16_t* samples, std::size_t count) { heard.insert(heard.end(), samples, samples + count); });
    CDlgAudioEditor dialog(nullptr, W(work), u"p.jpg", W(photos));
    Steps steps;
    std::string playText;
    steps.Then([&] {
        const HWND d = dialog.GetSafeHwnd();
        ::SendDlgItemMessageW(d, E::kStartSlider, TBM_SETPOS, TRUE, 10);
        ::SendDlgItemMessageW(d, E::kEndSlider, TBM_SETPOS, TRUE, 20);
        Tick(d, E::kUseRange);
        Press(d, E::kPlay);
        WCHAR text[32] = {};
        ::GetDlgItemTextW(d, E::kPlay, text, 32);
        playText = N(text);
        EXPECT_EQ(::SendDlgItemMessageW(d, E::kPositionSlider, TBM_GETPOS, 0, 0), 10) << "the position at the start";
    });
    // Played to the range's end, then stopped by the work loop.
    steps.Then([&] { return !heard.empty() && !Enabled(dialog.GetSafeHwnd(), E::kStop); },
               [&] {
                   answer = IDNO;
                   Press(dialog.GetSafeHwnd(), IDOK);
               });
    dialog.DoModal();
    media::SetSampleSink(before);
    ASSERT_TRUE(steps.Done());
    EXPECT_EQ(playText, "&Pause");
    const size_t step = (sound.size() + 1) / 50;
    std::vector<BYTE> bytes(heard.size() * 2);
    std::memcpy(bytes.data(), heard.data(), bytes.size());
    ASSERT_GE(bytes.size(), 9 * step) << "about ten steps played";
    // The work loop stops it at its next look after the end slider (a busy
    // machine looks later): well before the sound's own end.
    EXPECT_LE(bytes.size(), 30 * step) << "stopped after the end slider, not at the sound's end";
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), sound.begin() + std::ptrdiff_t(10 * step)))
        << "from the start slider's place";
}

// The range slider: a click sets the place under it (no paging) and tells
// the parent; a right press and release mark the range between them.
TEST(ARangeSlider, jumpsToTheClickAndMarksARangeWithTheRightButton)
{
    win::test::InitGui();
    struct Parent : CWnd
    {
        std::vector<std::pair<UINT, WPARAM>> heard;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_HSCROLL || message == CMyMacSliderCtrl::kRangeMarked)
                heard.push_back({message, message == WM_HSCROLL ? LOWORD(wParam) : wParam});
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
    CMyMacSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_ENABLESELRANGE, RECT{0, 0, 200, 30}, &parent, 77));
    slider.SetRange(0, 49, TRUE);
    slider.SetPageSize(10);
    const HWND s = slider.GetSafeHwnd();
    // x 100 of 200: step 24.5 rounded to a tenth, truncated: 24.
    ::SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    EXPECT_EQ(slider.GetPos(), 24);
    EXPECT_TRUE(slider.IsThumbPressed());
    const win::test::Image pressed = win::test::RenderWindow(s);
    ::SendMessageW(s, WM_LBUTTONUP, 0, MAKELPARAM(100, 10));
    const win::test::Image released = win::test::RenderWindow(s);
    RECT thumb{};
    slider.GetThumbRect(&thumb);
    const COLORREF a = pressed.At((thumb.left + thumb.right) / 2, thumb.top + 2);
    const COLORREF b = released.At((thumb.left + thumb.right) / 2, thumb.top + 2);
    EXPECT_LT(GetRValue(a) + GetGValue(a) + GetBValue(a), GetRValue(b) + GetGValue(b) + GetBValue(b))
        << "a pressed thumb is darker";
    // Left of the channel: the range's minimum.
    ::SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 10));
    ::SendMessageW(s, WM_LBUTTONUP, 0, MAKELPARAM(0, 10));
    EXPECT_EQ(slider.GetPos(), 0);
    // Right press at 40, moved and released at 160: marks 10 to 39.
    ::SendMessageW(s, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 10));
    ::SendMessageW(s, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(160, 10));
    ::SendMessageW(s, WM_RBUTTONUP, 0, MAKELPARAM(160, 10));
    int from = -1, to = -1;
    slider.GetSelection(from, to);
    EXPECT_EQ(from, 9);
    EXPECT_EQ(to, 39);
    // A right click without moving: from the press to the release.
    ::SendMessageW(s, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(120, 10));
    ::SendMessageW(s, WM_RBUTTONUP, 0, MAKELPARAM(120, 10));
    slider.GetSelection(from, to);
    EXPECT_EQ(from, 29);
    EXPECT_EQ(to, 29);
    win::test::PumpUntilIdle();
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_HSCROLL, TB_THUMBTRACK}, {WM_HSCROLL, TB_THUMBTRACK}, {WM_HSCROLL, TB_THUMBPOSITION},
        {WM_HSCROLL, TB_THUMBTRACK}, {WM_HSCROLL, TB_THUMBTRACK}, {WM_HSCROLL, TB_THUMBPOSITION},
        {CMyMacSliderCtrl::kRangeMarked, 77}, {CMyMacSliderCtrl::kRangeMarked, 77}};
    EXPECT_EQ(parent.heard, expected);
    // The wheel does nothing.
    ::SendMessageW(s, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 10));
    EXPECT_EQ(slider.GetPos(), 0);
    // Disabled: the channel in the button face.
    ::EnableWindow(s, FALSE);
    const std::string folder = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    fs::create_directories(folder);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(s), folder + "/range-slider-disabled.png"));
    slider.DestroyWindow();
    parent.DestroyWindow();
}
} // namespace audio_editor_test
