// The picture view's commands on the shown file, with the frame in this
// process over small JPEGs (crops of libjxl-testdata's flower written by
// cjpeg): turning and saving (checked with djpeg, ImageMagick and exiftool),
// dialog 125, deleting to the trash (read back with trash-cli's trash-list)
// with the side files, and commands that come while the folder is still listed.

#include "GlanceTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Common/imaging/Image.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/MainFrame.h"
#include "Products/Lumio/app/Wallpaper.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace commands_test {

namespace
{
using namespace glancetest;

// Single quotes keep the shell from splitting or expanding a path. Nothing inside is escaped, so
// `s` must not hold a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Peak signal-to-noise ratio in dB over the colour bytes. Pictures of different size, or empty
// ones, give 0 and so fail a minimum check. Equal pictures give 99 rather than a division by zero.
// A mean squared error of 1 gives 10 * log10(65025), about 48.1.
double Psnr(const PpmPicture& a, const PpmPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || a.rgb.size() != b.rgb.size())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
    {
        const double d = double(a.rgb[i]) - b.rgb[i];
        sum += d * d;
    }
    const double mse = sum / double(a.rgb.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Steps that answer modal dialogs from a thread timer inside their loops,
// each tried until it returns true.
std::vector<std::function<bool()>> g_steps;
// Index of the step still to be answered; it equals the size of g_steps once the last one has
// returned true.
std::size_t g_nextStep = 0;
// Runs at most one step per tick. A step that returns false, because its dialog is not up yet, is
// tried again on the next tick, so steps are answered strictly in order.
void RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_nextStep < g_steps.size() && g_steps[g_nextStep]())
        ++g_nextStep;
}

// Sends what a pressed button sends to its parent. SendMessageW returns after the dialog has
// handled it, so read whatever you need from the dialog before calling this.
void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Dialog 125 when it is up: records whether its OK button is enabled, then presses `button`.
std::function<bool()> AnswerKeepRotation(int button, bool* okEnabled = nullptr)
{
    // The pointer is kept until a timer tick uses it, so the caller's variable must outlive the
    // command that opens the dialog.
    return [button, okEnabled] {
        HWND dialog = FindWindowW(WC_DIALOG, u"Lumio Glance");
        if (!dialog || !IsWindowVisible(dialog))
            return false;
        // Read before the click, because the click ends the dialog and its buttons go with it.
        if (okEnabled)
            *okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
        Click(dialog, button);
        return true;
    };
}

// The save dialog when it is up: the file type whose name begins with
// `type` (none: as proposed), the path, OK. `proposed` gets the name it offered.
std::function<bool()> AnswerSave(std::u16string type, std::string path, std::u16string* proposed = nullptr)
{
    // The type and path are captured as copies, since the step runs from the timer after the
    // arguments of this call are gone. `proposed` is a plain pointer and must stay valid until
    // then.
    return [type, path, proposed] {
        HWND dialog = FindWindowW(nullptr, u"Save Picture As");
        if (!dialog || !IsWindowVisible(dialog))
            return false;
        if (proposed)
        {
            WCHAR name[MAX_PATH] = {};
            GetDlgItemTextW(dialog, edt1, name, MAX_PATH);
            *proposed = name;
        }
        if (!type.empty())
        {
            HWND types = GetDlgItem(dialog, cmb1);
            const LRESULT n = SendMessageW(types, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i)
            {
                WCHAR text[MAX_PATH] = {};
                SendMessageW(types, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                // rfind from position 0 matches at the start of the text and nowhere else, so
                // "PNG" picks an entry such as "PNG (*.png)" but not one that mentions PNG later.
                if (std::u16string(text).rfind(type, 0) == 0)
                {
                    SendMessageW(types, CB_SETCURSEL, WPARAM(i), 0);
                    // CB_SETCURSEL does not notify the parent, so the change is announced by hand;
                    // otherwise the dialog would go on with the old file type.
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
                    break;
                }
            }
        }
        // The path goes in last, so it replaces whatever the type change left in the name field.
        SetDlgItemTextW(dialog, edt1, W(path).c_str());
        Click(dialog, IDOK);
        return true;
    };
}

// Fixture with one viewer frame over a scratch folder. A test usually calls MakePictures, Start,
// WaitForList and Shows, then sends commands. Since Command does not return while a modal dialog
// is up, Answer and the message box answerer have to be set before the command that needs them.
class ACommand : public ::testing::Test
{
protected:
    // googletest calls this once per suite, and AWallpaper inherits it as a suite of its own, so
    // both calls must bear being repeated within one process.
    static void SetUpTestSuite()
    {
        SetUpProcess();
        LoadPlugIns();
    }
    void SetUp() override
    {
        CGlanceOptions& options = GetGlanceOptions();
        // The options are shared by the whole process. Each test starts from the defaults with a
        // fixed window place and size, and TearDown puts the defaults back.
        options.SetDefaults();
        options.PViewWndPos = 1;
        options.ViewWndPosX = 0;
        options.ViewWndPosY = 0;
        options.ViewWndWidth = 800;
        options.ViewWndHeight = 600;
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied at once, because the setenv below may invalidate the pointer. hadData tells a
        // variable that was unset from one that was empty, so TearDown can restore either state.
        oldData = old ? old : "";
        hadData = old != nullptr;
        // With XDG_DATA_HOME here, deleted pictures and the written wallpaper land in the scratch
        // folder instead of the user's own data. TrashList and AWallpaper read from the same
        // place.
        fs::create_directories(scratch.Path("data"));
        ::setenv("XDG_DATA_HOME", scratch.Path("data").c_str(), 1);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, so whatever it may have set is cleared here,
        // whether or not the test cleared it itself.
        win32::SetMountTableFileForTests("");
        if (stepTimer)
            KillTimer(nullptr, stepTimer);
        // Steps and answerers hold references to locals of the test body, which are gone by now.
        // They are dropped before the frame is destroyed and messages are pumped, as either could
        // call them.
        g_steps.clear();
        win::SetMessageBoxAnswerer(nullptr);
        win::SetCommonDialogAnswerer(nullptr);
        // Reverse of the order in Start: the app was given a plain pointer to the frame.
        frame.reset();
        app.reset();
        win::test::PumpUntilIdle();
        MSG msg;
        // Takes out quit messages that closing the frame may have left. One still queued would end
        // the first message loop of the next test.
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        GetGlanceOptions().SetDefaults();
        if (hadData)
            ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // JPEG crops of the flower, each its own part of it.
    void MakePictures(std::initializer_list<const char*> names)
    {
        int i = 0;
        for (const char* name : names)
        {
            // Counted up before use, so the first picture is cut at +100+80, the second at
            // +200+160. The test that saves a turn in place cuts the first area again and depends
            // on this.
            ++i;
            const std::string command = "/usr/bin/convert " + Quote(Flower("flower.png.im_q85_420.jpg")) +
                                        " -crop 160x120+" + std::to_string(100 * i) + "+" + std::to_string(80 * i) +
                                        " +repage ppm:- | cjpeg -quality 90 > " + Quote(scratch.Path(name));
            // The folder has to exist before the shell opens the output file, as with names like
            // "card/m1.jpg". The status checked below is that of cjpeg, the last command in the
            // pipe.
            fs::create_directories(fs::path(scratch.Path(name)).parent_path());
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    // The frame on a picture, without waiting for the listing.
    void Start(const std::string& name)
    {
        // The app exists before the frame, and no messages are pumped here. The test for commands
        // during listing relies on that to get its keys in before the listing is done.
        app = std::make_unique<CApp>(nullptr);
        frame = std::make_unique<CMainFrameWnd>();
        ASSERT_NE(frame->Create(nullptr), nullptr);
        app->SetMainWindow(frame.get());
        frame->OpenPath(scratch.WPath(name).c_str());
        ASSERT_NE(frame->GetView(), nullptr);
    }
    void WaitForList(int count)
    {
        // The view is fetched anew on each poll, as it can be missing or replaced while messages
        // run. A wrong count is not noticed early; it fails when the 10 seconds are over.
        ASSERT_TRUE(win::test::PumpUntil(
            [&] {
                PView* v = frame->GetView();
                return v && v->IsListed() && v->GetListCount() == count && !v->IsDiscovering();
            },
            10000));
    }
    // Waits until the named picture is the shown and decoded one.
    bool Shows(const std::string& name)
    {
        // The path alone is not enough: it may already name the new file while its pixels are
        // still being decoded. Returns false after 15 seconds, so callers wrap it in ASSERT_TRUE
        // or EXPECT_TRUE.
        return win::test::PumpUntil(
            [&] {
                PView* v = frame->GetView();
                Image* p = v ? v->GetCurrentPicture() : nullptr;
                return v && N(v->GetCurrentPath()) == scratch.Path(name) && p && p->IsComplete() &&
                       !v->GetImageView()->IsDecoding();
            },
            15000);
    }
    void Command(UINT command)
    {
        // Sent, not posted: a modal dialog opened by the command runs its loop inside this call,
        // and the step timer answers it there. The pump afterwards finishes work the command has
        // posted.
        SendMessageW(frame->GetHwnd(), WM_COMMAND, command, 0);
        win::test::PumpUntilIdle();
    }
    // Answers the dialogs to come with these steps.
    void Answer(std::vector<std::function<bool()>> steps)
    {
        // Replaces the former steps and starts again at the first. The 10 ms timer is made on the
        // first call and then kept for the rest of the test, so a second Answer reuses it.
        g_steps = std::move(steps);
        g_nextStep = 0;
        if (!stepTimer)
            stepTimer = SetTimer(nullptr, 0, 10, RunStep);
    }
    // Also true when no steps were given, so it says something only after Answer.
    bool AllAnswered() const { return g_nextStep == g_steps.size(); }
    // The image view's pixels as a PPM picture.
    PpmPicture Shown()
    {
        win::test::PumpUntilIdle();
        const win::test::Image shot = win::test::RenderWindow(frame->GetView()->GetImageView()->GetWindow());
        PpmPicture p;
        p.width = shot.width;
        p.height = shot.height;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const COLORREF c = shot.At(x, y);
                // Pixels are stored row by row as red, green, blue, the order of a binary PPM, so
                // the result can be compared byte for byte with what djpeg or ImageMagick writes.
                p.rgb.insert(p.rgb.end(), {uint8_t(GetRValue(c)), uint8_t(GetGValue(c)), uint8_t(GetBValue(c))});
            }
        return p;
    }
    // The error output is merged in, so a failing trash-list shows its reason in the test's
    // message.
    std::string TrashList() { return Capture("XDG_DATA_HOME=" + Quote(scratch.Path("data")) + " trash-list 2>&1"); }

    // Declared first and therefore destroyed last, after the app and frame that work on its files.
    Scratch scratch;
    std::unique_ptr<CApp> app;
    std::unique_ptr<CMainFrameWnd> frame;
    std::string oldData;
    bool hadData = false;
    UINT_PTR stepTimer = 0;
};

TEST_F(ACommand, turnsRightFourTimesAndSavesAPngEqualToTheOriginal)
{
    MakePictures({"r.jpg"});
    Start("r.jpg");
    WaitForList(1);
    ASSERT_TRUE(Shows("r.jpg"));
    // The comparisons with this are exact, so the viewer has to decode to the same bytes as djpeg.
    const PpmPicture original = ReadPpm("djpeg -ppm " + Quote(scratch.Path("r.jpg")));
    ASSERT_EQ(original.width, 160);
    // One turn: shown upright and whole, as ImageMagick turns the decode.
    Command(ID_GLANCE_ROTATE_RIGHT);
    EXPECT_TRUE(frame->GetView()->HasPendingRotation());
    const PpmPicture once = Shown();
    const PpmPicture expected = ReadPpm("djpeg -ppm " + Quote(scratch.Path("r.jpg")) + " | /usr/bin/convert ppm:- -rotate 90 ppm:-");
    ASSERT_EQ(once.width, 120);
    ASSERT_EQ(once.height, 160);
    EXPECT_EQ(once.rgb, expected.rgb);
    // The pane goes on giving the file's stored size, 160x120, while the picture is shown as
    // 120x160.
    EXPECT_NE(N(frame->GetPaneText(3)).find("160x120"), std::string::npos) << N(frame->GetPaneText(3));
    // With the first turn these make 360 degrees. Quarter turns only move pixels, so the original
    // must come back without any difference.
    for (int i = 0; i < 3; ++i)
        Command(ID_GLANCE_ROTATE_RIGHT);
    EXPECT_EQ(Shown().rgb, original.rgb);
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    std::u16string proposed;
    Answer({AnswerSave(u"PNG", scratch.Path("r.png"), &proposed)});
    Command(ID_GLANCE_SAVE_AS);
    EXPECT_TRUE(AllAnswered());
    // Checks that the proposed file name starts with "r.", with or without a folder before it.
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, the start of the text.
    EXPECT_EQ(N(proposed).find("r."), N(proposed).find_last_of('/') + 1) << N(proposed);
    const PpmPicture saved = ReadPpm("/usr/bin/convert " + Quote(scratch.Path("r.png")) + " -depth 8 ppm:-");
    EXPECT_EQ(saved.width, 160);
    // PNG is lossless, so equality can be asked for here, unlike after saving as JPEG.
    EXPECT_TRUE(saved.rgb == original.rgb) << "the saved pixels differ from the original's";
    EXPECT_FALSE(frame->GetView()->HasPendingRotation());
    EXPECT_EQ(N(frame->GetView()->GetLastSaveFolder()), scratch.root);
}

TEST_F(ACommand, savesATurnInPlaceAsAnUprightJpegWhenAskedBeforeLeaving)
{
    MakePictures({"s1.jpg", "s2.jpg"});
    // Orientation 6 means the stored 160x120 pixels need a quarter turn clockwise to be upright.
    // Make is set as well, to see that saving keeps the other metadata.
    ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -n -Orientation=6 -Make=Canon " + Quote(scratch.Path("s1.jpg")), /*quiet=*/false), 0);
    Start("s1.jpg");
    WaitForList(2);
    ASSERT_TRUE(Shows("s1.jpg"));
    // The file says it is turned (orientation 6): it shows upright, 120 wide.
    // Turned right from there, the saved pixels are as shown, so it says 1
    // afterwards.
    EXPECT_EQ(Shown().width, 120);
    // Over its own file nothing asks for a name or whether to replace it.
    Command(ID_GLANCE_ROTATE_RIGHT);
    int asked = 0;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        ++asked;
        return IDYES;
    });
    bool okEnabled = false;
    Answer({AnswerKeepRotation(IDOK, &okEnabled)});
    // Leaving a turned picture brings up dialog 125; the step presses its OK, which saves before
    // the next picture is shown.
    Command(ID_GLANCE_NEXT);
    EXPECT_TRUE(AllAnswered());
    EXPECT_EQ(asked, 0) << "no replace question";
    EXPECT_TRUE(okEnabled);
    ASSERT_TRUE(Shows("s2.jpg"));
    EXPECT_EQ(Capture("exiftool -n -s3 -Orientation " + Quote(scratch.Path("s1.jpg"))), "1\n");
    EXPECT_EQ(Capture("exiftool -s3 -Make " + Quote(scratch.Path("s1.jpg"))), "Canon\n");
    const PpmPicture written = ReadPpm("djpeg -ppm " + Quote(scratch.Path("s1.jpg")));
    // The quarter turn from orientation 6 and the one to the right add up to 180 degrees, so the
    // saved picture is 160 wide again and is compared with a crop rotated by 180.
    ASSERT_EQ(written.width, 160);
    // The first crop's pixels turned upright and then right, by ImageMagick.
    const PpmPicture turned = ReadPpm("/usr/bin/convert " + Quote(Flower("flower.png.im_q85_420.jpg")) +
                                      " -crop 160x120+100+80 +repage -rotate 180 ppm:-");
    // The pixels went through JPEG twice, so they are close but not equal to the crop. 35 dB
    // allows a mean squared error of about 20.6, or roughly 4.5 levels per colour value.
    EXPECT_GT(Psnr(written, turned), 35.0);
    // Shown again, the file is read anew: upright, untouched by the view.
    Command(ID_GLANCE_PREVIOUS);
    ASSERT_TRUE(Shows("s1.jpg"));
    EXPECT_EQ(Shown().rgb, written.rgb);
}

TEST_F(ACommand, keepsTheTurnOnCancelAndDropsItOnDiscardLeavingTheFileAlone)
{
    MakePictures({"k1.jpg", "k2.jpg"});
    // Read through standard input so the output holds no file name; the same command later shows
    // whether a single byte of the file changed.
    const std::string before = Capture("md5sum < " + Quote(scratch.Path("k1.jpg")));
    Start("k1.jpg");
    WaitForList(2);
    ASSERT_TRUE(Shows("k1.jpg"));
    Command(ID_GLANCE_ROTATE_LEFT);
    const PpmPicture turned = Shown();
    ASSERT_EQ(turned.width, 120);
    EXPECT_EQ(turned.rgb, ReadPpm("djpeg -ppm " + Quote(scratch.Path("k1.jpg")) + " | /usr/bin/convert ppm:- -rotate -90 ppm:-").rgb);
    // Cancel: the view stays on the turned picture.
    Answer({AnswerKeepRotation(IDCANCEL)});
    Command(ID_GLANCE_NEXT);
    EXPECT_TRUE(AllAnswered());
    EXPECT_EQ(N(frame->GetView()->GetCurrentPath()), scratch.Path("k1.jpg"));
    EXPECT_TRUE(frame->GetView()->HasPendingRotation());
    EXPECT_EQ(Shown().rgb, turned.rgb);
    // Closing asks too; Cancel keeps the viewer open.
    Answer({AnswerKeepRotation(IDCANCEL)});
    PostMessageW(frame->GetHwnd(), WM_COMMAND, ID_GLANCE_CLOSE, 0);
    // This ends as soon as the dialog is answered. The second pump lets a close that was wrongly
    // under way finish, so that IsClosed below would catch it.
    win::test::PumpUntil([&] { return AllAnswered(); }, 5000);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(frame->IsClosed());
    // Discard: the turn goes, paging goes on, the file is as it was.
    Answer({AnswerKeepRotation(1007)});
    Command(ID_GLANCE_NEXT);
    EXPECT_TRUE(AllAnswered());
    ASSERT_TRUE(Shows("k2.jpg"));
    EXPECT_FALSE(frame->GetView()->HasPendingRotation());
    EXPECT_EQ(Capture("md5sum < " + Quote(scratch.Path("k1.jpg"))), before);
    Command(ID_GLANCE_PREVIOUS);
    ASSERT_TRUE(Shows("k1.jpg"));
    EXPECT_EQ(Shown().rgb, ReadPpm("djpeg -ppm " + Quote(scratch.Path("k1.jpg"))).rgb);
}

TEST_F(ACommand, saysSoWhenTheDriveOfThePictureGoesAndAsksForAnother)
{
    MakePictures({"card/m1.jpg", "card/m2.jpg", "other/o1.jpg"});
    // The mount table as the kernel keeps it, written whole and moved into place.
    auto mountTable = [&](bool withCard) {
        std::string table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        // Only this line comes and goes. The card folder and its files stay on disk, so the viewer
        // can learn of the removal from the table alone.
        if (withCard)
            table += "30 21 8:17 / " + scratch.Path("card") + " rw - vfat /dev/sdb1 rw\n";
        scratch.Put("mountinfo.new", table);
        // A rename replaces the file in one step, so a reader sees either the old table or the new
        // one, never half a table.
        fs::rename(scratch.Path("mountinfo.new"), scratch.Path("mountinfo"));
    };
    mountTable(true);
    // Set before Start, so the card is already a mounted drive when its picture is opened.
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    std::vector<std::u16string> said;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& request) {
        said.push_back(request.text);
        return IDOK;
    });
    bool openAsked = false;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        openAsked = request.kind == win::CommonDialogKind::Open;
        answer.paths = {scratch.WPath("other/o1.jpg")};
        return true;
    });
    Start("card/m1.jpg");
    WaitForList(2);
    ASSERT_TRUE(Shows("card/m1.jpg"));
    mountTable(false);
    EXPECT_TRUE(win::test::PumpUntil([&] { return openAsked; }, 10000));
    win32::SetMountTableFileForTests("");
    // Asserted, because the next line reads said[0]; it also shows that the removal is reported
    // once, not on each look at the table.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(N(said[0]), "The drive holding the picture was removed.");
    // The picture chosen in the open dialog shows.
    EXPECT_TRUE(Shows("other/o1.jpg"));
    EXPECT_FALSE(frame->IsClosed());
}

// What the last help request carried, and how many requests there were, so a topic opened twice by
// one key press shows up as 2.
struct HelpAsked
{
    std::u16string file;
    UINT command = 0;
    DWORD_PTR data = 0;
    int times = 0;
};
HelpAsked g_help;
HWND RecordHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    g_help = HelpAsked{file ? file : u"", command, data, g_help.times + 1};
    return caller;
}

TEST_F(ACommand, opensTheHelpTopicOnF1AndShowsTheAboutBoxWithItsPicture)
{
    MakePictures({"h.jpg"});
    Start("h.jpg");
    WaitForList(1);
    ASSERT_TRUE(Shows("h.jpg"));
    g_help = HelpAsked{};
    const win::HtmlHelpHandler previous = win::SetHtmlHelpHandler(RecordHelp);
    // Posted, so it passes through the message loop like a real key press.
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_F1, 0);
    win::test::PumpUntilIdle();
    win::SetHtmlHelpHandler(previous);
    EXPECT_EQ(g_help.times, 1);
    const std::string file = N(g_help.file);
    EXPECT_EQ(file.substr(file.find_last_of('/') + 1), "Lumio12.chm");
    EXPECT_EQ(g_help.command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(g_help.data, DWORD_PTR(14));

    bool pictured = false;
    Answer({[&] {
        HWND about = FindWindowW(WC_DIALOG, u"About Lumio Glance");
        if (!about || !IsWindowVisible(about))
            return false;
        // STM_GETIMAGE returns the bitmap's handle, or 0 when the control has no picture. This and
        // the rendering come before the click, which ends the dialog.
        pictured = SendDlgItemMessageW(about, 6600, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        win::test::SavePng(win::test::RenderWindow(about), std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-about.png");
        Click(about, IDOK);
        return true;
    }});
    Command(ID_GLANCE_ABOUT);
    EXPECT_TRUE(AllAnswered());
    EXPECT_TRUE(pictured);
}

// HKCU "Control Panel\desktop" as the wallpaper command leaves it.
std::string DesktopValue(const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    WCHAR buffer[300] = {};
    // The size is in bytes. Holding back 2 of the 600 keeps the last character zero, so the text
    // is terminated even if it was stored without its end. A longer value fails to read and gives
    // "(none)".
    DWORD size = sizeof buffer - 2, type = 0;
    const LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? N(buffer) : "(none)";
}

void SetDesktopValue(const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\desktop", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    // The length counts bytes including the terminating zero: "1" is written as 4 bytes, an empty
    // text as 2.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
}

// Puts a recorder in place of the call that changes the desktop, so tests see which paths would be
// set and can let the desktop refuse. The registry values are seeded as if the user had a tiled
// wallpaper of their own.
class AWallpaper : public ACommand
{
protected:
    void SetUp() override
    {
        ACommand::SetUp();
        SetDesktopValue(u"Wallpaper", u"/home/user/beach.png");
        SetDesktopValue(u"TileWallpaper", u"1");
        SetDesktopValue(u"WallpaperStyle", u"2");
        // Emptied because an earlier test may have left saved values here, which would pass for
        // the user's wallpaper.
        for (const char16_t* name : {u"PrevWallpaper", u"PrevTileWallpaper", u"PrevWallpaperStyle"})
            SetDesktopValue(name, u"");
        // Both lambdas use this fixture, so TearDown has to take them out before it is destroyed:
        // the setter here, the message box answerer in ACommand::TearDown.
        previous = win::SetWallpaperSetter([this](const std::u16string& path) {
            given.push_back(N(path));
            return desktopTakesIt;
        });
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            said.push_back(N(request.text));
            return IDOK;
        });
        bmp = scratch.Path("data/Vor Systems/Lumio/Vor Wallpaper.bmp");
    }
    void TearDown() override
    {
        win::SetWallpaperSetter(previous);
        ACommand::TearDown();
    }
    // An empty name passes a null path, which asks for the saved wallpaper to be put back. Returns
    // 1 when the wallpaper was set and 0 when it was not.
    int Set(const std::string& picture, UINT flags, RECT* crop = nullptr)
    {
        return SetDesktopWallpaper(GetLanguageLibrary(), nullptr, picture.empty() ? nullptr : scratch.WPath(picture).c_str(),
                                   nullptr, flags, 1.0, crop);
    }
    // The written file's size as ImageMagick reads it.
    std::string Size() { return Capture("identify -format '%w %h' " + Quote(bmp) + " 2>&1"); }

    win::WallpaperSetter previous;
    std::vector<std::string> given;
    std::vector<std::string> said;
    bool desktopTakesIt = true;
    std::string bmp;
};

TEST_F(AWallpaper, keepsTheUsersOwnWallpaperAcrossTwoSetsAndPutsItBack)
{
    MakePictures({"w1.jpg", "w2.jpg"});
    ASSERT_EQ(Set("w1.jpg", 0), 1);
    EXPECT_EQ(Size(), "160 120"); // centred: decoded no larger than the screen, as it is
    EXPECT_EQ(given, std::vector<std::string>{bmp});
    EXPECT_EQ(DesktopValue(u"Wallpaper"), bmp);
    EXPECT_EQ(DesktopValue(u"TileWallpaper"), "0");
    EXPECT_EQ(DesktopValue(u"WallpaperStyle"), "0");
    EXPECT_EQ(DesktopValue(u"PrevWallpaper"), "/home/user/beach.png");
    // A second set finds the program's own file: what was saved stays.
    ASSERT_EQ(Set("w2.jpg", kWallpaperTile), 1);
    EXPECT_EQ(DesktopValue(u"TileWallpaper"), "1");
    EXPECT_EQ(DesktopValue(u"PrevWallpaper"), "/home/user/beach.png");
    // Still the user's "1" and "2". Had the second set saved the current values again, these would
    // be the "0" and "0" left by the first.
    EXPECT_EQ(DesktopValue(u"PrevTileWallpaper"), "1");
    EXPECT_EQ(DesktopValue(u"PrevWallpaperStyle"), "2");
    // Putting back.
    ASSERT_EQ(Set("", 0), 1);
    EXPECT_EQ(given.back(), "/home/user/beach.png");
    EXPECT_EQ(DesktopValue(u"Wallpaper"), "/home/user/beach.png");
    EXPECT_EQ(DesktopValue(u"TileWallpaper"), "1");
    EXPECT_EQ(DesktopValue(u"WallpaperStyle"), "2");
    EXPECT_TRUE(said.empty());
}

TEST_F(AWallpaper, fitsStretchesTurnsAndCutsToTheScreen)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The 160x120 test pictures must be smaller than the screen, or the unscaled sizes expected
    // below would not hold.
    ASSERT_GT(sw, 200);
    MakePictures({"small.jpg"}); // 160 x 120
    ASSERT_EQ(Set("small.jpg", kWallpaperFit), 1);
    // Fit uses the smaller ratio, so the whole picture stays visible. On a 1920x1080 screen the
    // ratios are 12 and 9, which gives 1440x1080.
    const double s = std::min(double(sw) / 160, double(sh) / 120);
    EXPECT_EQ(Size(), std::to_string(int(160 * s + 0.5)) + " " + std::to_string(int(120 * s + 0.5)));
    // Fit and stretch together act as fit.
    ASSERT_EQ(Set("small.jpg", kWallpaperFit | kWallpaperStretch), 1);
    EXPECT_EQ(Size(), std::to_string(int(160 * s + 0.5)) + " " + std::to_string(int(120 * s + 0.5)));
    ASSERT_EQ(Set("small.jpg", kWallpaperStretch), 1);
    EXPECT_EQ(Size(), std::to_string(sw) + " " + std::to_string(sh));
    // A picture as wide as the screen is not scaled, whatever its height.
    ASSERT_EQ(std::system(("/usr/bin/convert -size " + std::to_string(sw) + "x50 xc:orange " + Quote(scratch.Path("wide.jpg"))).c_str()), 0);
    ASSERT_EQ(Set("wide.jpg", kWallpaperFit), 1);
    EXPECT_EQ(Size(), std::to_string(sw) + " 50");
    // Turned by a quarter, then the left half of the turned picture kept.
    ASSERT_EQ(Set("small.jpg", kWallpaperRotateRight), 1);
    EXPECT_EQ(Size(), "120 160");
    // Right and bottom count as part of the crop: 0 to 79 is 80 columns and 0 to 119 is 120 rows.
    // No turn flag is given, so the half is cut from the picture as it lies.
    RECT half{0, 0, 79, 119};
    ASSERT_EQ(Set("small.jpg", 0, &half), 1);
    EXPECT_EQ(Size(), "80 120");
    EXPECT_TRUE(said.empty());
}

TEST_F(AWallpaper, saysSoWhenTheDesktopRefusesAndChangesNoValue)
{
    MakePictures({"n.jpg"});
    desktopTakesIt = false;
    EXPECT_EQ(Set("n.jpg", 0), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The wallpaper could not be set. The desktop may not offer to change it.");
    EXPECT_EQ(DesktopValue(u"Wallpaper"), "/home/user/beach.png");
    // A refused wallpaper must not leave the user's values marked as saved either, so this is
    // still the empty text from SetUp.
    EXPECT_EQ(DesktopValue(u"PrevWallpaper"), "");
    // A picture that cannot be decoded says why, and nothing is handed on.
    scratch.Put("broken.jpg", "not a picture");
    desktopTakesIt = true;
    // Cleared because the refused attempt above was recorded too; what is in the list afterwards
    // can come only from the broken picture.
    given.clear();
    EXPECT_EQ(Set("broken.jpg", 0), 0);
    EXPECT_EQ(said.size(), 2u);
    EXPECT_TRUE(given.empty());
}

TEST_F(AWallpaper, isSetFromTheViewerWithItsKeys)
{
    MakePictures({"v.jpg"});
    Start("v.jpg");
    WaitForList(1);
    ASSERT_TRUE(Shows("v.jpg"));
    Command(ID_GLANCE_WALLPAPER_TILED);
    ASSERT_EQ(given, std::vector<std::string>{bmp});
    EXPECT_EQ(DesktopValue(u"TileWallpaper"), "1");
    Command(ID_GLANCE_WALLPAPER_RESTORE);
    EXPECT_EQ(given.back(), "/home/user/beach.png");
}

TEST_F(ACommand, findsTheSideFilesThatGoWithAPicture)
{
    for (const char* name : {"a.crw", "a.thm", "a.xmp", "a.crw.xmp", "b.jpg", "b.jpg.xmp", "b.xmp", "x.xmp",
                             "x.xmp.xmp", "clip.MOV", "clip.thm", "c.jpg", "Originals/c.jpg", "Originals/c.jpg.xmp",
                             "Previews/c.jpg.jpg", "Previews/c.jpg", "d.jpg"})
        scratch.Put(name, "x");
    // Overwrites the one-letter file with RAW content, while the other pictures here need only
    // exist.
    scratch.Put("a.crw", RawTiff(8, 6));
    // Makes the full path longer than 520 characters, however long the scratch folder's own name
    // is. The expected answer for it is an empty list.
    const std::string longName = std::string(520 - scratch.root.size(), 'l') + ".jpg";
    struct Case
    {
        std::string picture;
        std::vector<std::string> sides;
    };
    // Decoys lie beside the expected files: a.crw.xmp, b.xmp, x.xmp.xmp and Previews/c.jpg exist
    // but must not be found. The lists are compared as vectors, so the order of the side files
    // counts as well.
    const Case cases[] = {
        {"a.crw", {"a.thm", "a.xmp"}},         // a RAW file's sidecar replaces its extension
        {"b.jpg", {"b.jpg.xmp"}},              // others add to the name
        {"x.xmp", {}},                         // a sidecar has none
        {"clip.MOV", {"clip.thm", "clip.MOV.xmp"}},
        {"c.jpg", {"c.jpg.xmp", "Originals/c.jpg", "Originals/c.jpg.xmp", "Previews/c.jpg.jpg"}},
        {"d.jpg", {}},
        {longName, {}},
    };
    scratch.Put("clip.MOV.xmp", "x");
    scratch.Put("c.jpg.xmp", "x");
    for (const Case& c : cases)
    {
        std::vector<std::string> expected;
        for (const std::string& side : c.sides)
            expected.push_back(scratch.Path(side));
        std::vector<std::string> found;
        for (const std::u16string& side : PView::GetSideFiles(scratch.WPath(c.picture)))
            found.push_back(N(side));
        EXPECT_EQ(found, expected) << c.picture;
    }
}

TEST_F(ACommand, deletesToTheTrashWithTheSideFilesAndShowsThePictureThatTookItsPlace)
{
    MakePictures({"a.jpg", "b.jpg", "c.jpg"});
    scratch.Put("b.jpg.xmp", "<x:xmpmeta/>");
    Start("b.jpg");
    WaitForList(3);
    ASSERT_TRUE(Shows("b.jpg"));
    std::vector<std::u16string> asked;
    // Captured by reference, so changing it later changes what the same answerer replies.
    int answer = IDNO;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& request) {
        asked.push_back(request.text);
        return answer;
    });
    // Refused: nothing changes.
    Command(ID_GLANCE_DELETE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(N(asked[0]).find("b.jpg"), std::string::npos) << N(asked[0]);
    EXPECT_TRUE(fs::exists(scratch.Path("b.jpg")));
    EXPECT_TRUE(fs::exists(scratch.Path("b.jpg.xmp")));
    EXPECT_EQ(frame->GetView()->GetListCount(), 3);

    // Accepted: the picture and its sidecar go, the next one shows.
    answer = IDYES;
    Command(ID_GLANCE_DELETE);
    EXPECT_EQ(asked.size(), 2u); // the side files go without asking
    EXPECT_FALSE(fs::exists(scratch.Path("b.jpg")));
    EXPECT_FALSE(fs::exists(scratch.Path("b.jpg.xmp")));
    const std::string listed = TrashList();
    // The line end is part of the search, so the entry for b.jpg.xmp cannot pass for that of
    // b.jpg.
    EXPECT_NE(listed.find(scratch.Path("b.jpg") + "\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find(scratch.Path("b.jpg.xmp") + "\n"), std::string::npos) << listed;
    ASSERT_TRUE(Shows("c.jpg"));
    EXPECT_EQ(frame->GetView()->GetListCount(), 2);
    // With b.jpg gone the list is a.jpg and c.jpg, so c.jpg is the second of two.
    EXPECT_EQ(N(frame->GetPaneText(0)), "2/2");

    // After the last, the one before it.
    Command(ID_GLANCE_DELETE);
    ASSERT_TRUE(Shows("a.jpg"));
    EXPECT_EQ(frame->GetView()->GetCurrentIndex(), 0);

    // The only one: text 139, the view goes and the open dialog comes.
    bool openAsked = false;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer&) {
        openAsked = request.kind == win::CommonDialogKind::Open;
        return false;
    });
    Command(ID_GLANCE_DELETE);
    EXPECT_TRUE(win::test::PumpUntil([&] { return openAsked; }, 5000));
    // One refused question, three accepted ones for b, c and a, then the message that nothing is
    // left: the fifth, at index 4.
    ASSERT_GE(asked.size(), 5u);
    EXPECT_EQ(N(asked[4]), "There are no pictures left to show in this folder.");
    EXPECT_EQ(frame->GetView(), nullptr);
    EXPECT_FALSE(fs::exists(scratch.Path("a.jpg")));
    EXPECT_FALSE(fs::exists(scratch.Path("c.jpg")));
    // Cancelling the open dialog with no view closes the viewer.
    EXPECT_TRUE(win::test::PumpUntil([&] { return frame->IsClosed(); }, 5000));
}

TEST_F(ACommand, takesPagingAndDeletingAskedForWhileTheFolderIsListedOnceTheListingEnds)
{
    MakePictures({"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"});
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    Start("p1.jpg");
    // The listing starts later: these come first.
    PView* view = frame->GetView();
    // The test means something only if the listing is not done yet. Nothing has pumped messages
    // since Start, so the three keys below are queued first.
    ASSERT_FALSE(view->IsListed());
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_NEXT, 0);
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_SPACE, 0);
    // The keys must act in order: Page Down goes to p2, Space to p3, and Delete removes p3. Three
    // pictures remain, and p4 takes its place.
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !fs::exists(scratch.Path("p3.jpg")); }, 10000));
    WaitForList(3);
    ASSERT_TRUE(Shows("p4.jpg"));
    // Backspace at the first picture wraps to the last once listed.
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_HOME, 0);
    ASSERT_TRUE(Shows("p1.jpg"));
    PostMessageW(frame->GetHwnd(), WM_KEYDOWN, VK_BACK, 0);
    ASSERT_TRUE(Shows("p4.jpg"));
}
} // namespace

} // namespace commands_test
