// The real Lumio12, started offscreen with a registry and XDG folders of its
// own, edits whole pictures: a Canon JPEG (the camera's own JPEG from
// IMG_5952.CR2, made 480 x 320, with the raw's EXIF) and goexif's iPhone
// picture stored 205 x 102 with EXIF orientation 6. Edit mode; command 27299
// opens Crop; a rectangle dragged on the edit view with the mouse and
// applied; command 27295 opens Rotate, the 90° radio and Apply; the viewer's
// save over the file. Before the save the file is as it was; after it the
// originals folder holds the file as it was, the picture is the crop turned
// (within 35 dB of ImageMagick's -auto-orient -crop ... -rotate 90 of the
// original), exiftool reads Orientation 1, the camera's Make, Model,
// DateTimeOriginal and ExposureTime and the new size, and no temporary file
// is left. A second visit left without saving keeps the file. Red eye (two
// red pupils drawn by ImageMagick, each clicked and applied) and the
// vignette (black outside the oval) saved: the pupils no longer red, the
// corners black, the middle as it was. A save whose writes fail (the running
// program put under an RLIMIT_FSIZE below the picture's size) reports it and
// leaves the file byte-equal. A PNG with transparency flipped, cropped and
// turned is saved as a PNG with its alpha moved with it. A text typed with
// the keyboard (spaces and a "z") is laid on a camera JPEG and saved, and a
// placeholder typed into it is saved as the camera's model; a
// textured, shaped border with a drop shadow (the program's own border
// pictures) is saved round one, 518 x 358 for 480 x 320. The edge browse
// button opens the thumbnail pop-up over the panel, its slots filled; a
// click on a thumbnail is the page's edge, OK keeps it, Escape gives back
// the edge it opened with, and the framed picture is saved. Hue and
// saturation +30, a swirl opened from the effects browser's thumbnail with
// its strength typed, and the advanced HSL page's blue band typed up to 100
// (command 27378) are saved: the file is the page's filters run on
// djpeg's decode of the original, coded as the file is coded (cjpeg at its
// quality and sampling), within 40 dB. The frame in edit mode goes to
// test-artifacts/panels2-program-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/panels2/AdvancedHSLPage.h"
#include "Products/Lumio/edit/panels2/BorderPage.h"
#include "Products/Lumio/edit/panels2/ColorPages.h"
#include "Products/Lumio/edit/panels2/CropPage.h"
#include "Products/Lumio/edit/panels2/EffectsBrowser.h"
#include "Products/Lumio/edit/panels2/RedEyePage.h"
#include "Products/Lumio/edit/panels2/RotatePages.h"
#include "Products/Lumio/edit/panels2/TextPage.h"
#include "Products/Lumio/edit/panels2/VignettePage.h"
#include "Products/Lumio/edit/tools/QuadTools.h"
#include "Products/Lumio/edit/ui/EditModePage.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/HSL.h"
#include "Common/imaging/HueBands.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/ui/FancySlider.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/Resource.h"
#include "Platform/win32/Utf.h"

#include <csignal>
#include <set>
#include <sys/resource.h>

namespace panels2_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kViewerSave = 10420;
constexpr UINT kCommandCrop = 27299, kCommandRotate = 27295, kCommandFlip = 27296, kCommandRedEye = 27314,
               kCommandVignette = 27241, kCommandText = 27244, kCommandBorder = 27242,
               kCommandHueSaturation = 27283, kCommandColourCast = 27289,
               kCommandPerspective = 27297, kCommandEffects = 27317, kSwirlCommand = 27477,
               kCommandAdvancedHsl = 27378;
// The red pupils drawn into the Canon picture (480 x 320) and their radius.
constexpr POINT kEyes[2] = {{200, 150}, {280, 150}};
constexpr int kPupil = 10;
// The write-failure test's limit on the program's files.
constexpr long kWriteLimit = 160 * 1024;

// Red less the mean of green and blue over a pupil's disk (its rim left out).
double Redness(const Rgb& p, POINT c, int r = kPupil)
{
    double sum = 0;
    int n = 0;
    for (int y = c.y - r; y <= c.y + r; ++y)
        for (int x = c.x - r; x <= c.x + r; ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height &&
                (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= (r - 2) * (r - 2))
            {
                const uint8_t* q = p.At(x, y);
                sum += q[0] - (q[1] + q[2]) / 2.0, ++n;
            }
    return n ? sum / n : 0.0;
}
// The mean level of the 16 x 16 square at `at`.
double Mean(const Rgb& p, POINT at)
{
    double sum = 0;
    for (int y = at.y; y < at.y + 16; ++y)
        for (int x = at.x; x < at.x + 16; ++x)
            sum += (p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2]) / 3.0;
    return sum / 256.0;
}
std::vector<POINT> Corners(const Rgb& p)
{
    return {{0, 0}, {p.width - 16, 0}, {0, p.height - 16}, {p.width - 16, p.height - 16}};
}
Rgb Part(const Rgb& p, const RECT& r)
{
    Rgb out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        out.bytes.insert(out.bytes.end(), p.At(r.left, y), p.At(r.left, y) + 3 * out.width);
    return out;
}

// A decoded picture as a 24-bit DIB, and back.
CDIBPtr DibOf(const Rgb& p)
{
    if (p.width <= 0 || p.height <= 0)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(p.width, p.height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < p.height; ++y)
    {
        BYTE* row = picture->GetScanLine(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x)
        {
            const uint8_t* q = p.At(x, y);
            row[3 * x] = q[2], row[3 * x + 1] = q[1], row[3 * x + 2] = q[0];
        }
    }
    return picture;
}
Rgb RgbOf(const CDIBPtr& picture)
{
    Rgb out;
    if (picture.IsNull())
        return out;
    out.width = picture->GetWidth();
    out.height = picture->GetHeight();
    for (int y = 0; y < out.height; ++y)
    {
        const BYTE* row = picture->GetScanLine(out.height - 1 - y);
        for (int x = 0; x < out.width; ++x)
            out.bytes.insert(out.bytes.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return out;
}

class TheGeometryPanels : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        // The camera's own JPEG inside the raw, made smaller, with the raw's EXIF.
        fs::create_directories(Path(""));
        fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", Path("IMG_5952.CR2"));
        ASSERT_EQ(std::system(("cd '" + Path("") + "' && simple_dcraw -e IMG_5952.CR2 && /usr/bin/convert IMG_5952.CR2.thumb.jpg "
                               "-resize 480x -quality 92 pre.jpg && exiftool -q -TagsFromFile IMG_5952.CR2 -exif:all "
                               "-o '" + Path("pics/canon.jpg") + "' pre.jpg")
                                  .c_str()),
                  0);
        fs::copy_file(std::string(kSamples) + "has-lens-info.jpg", Path("pics/turned.jpg"));
        ASSERT_EQ(std::system(("/usr/bin/convert -size 120x90 xc:none -fill '#3366cc' -draw 'circle 40,45 40,10' "
                               "-fill '#cc663380' -draw 'rectangle 80,0 119,30' PNG32:'" + Path("pics/clear.png") + "'")
                                  .c_str()),
                  0);
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        for (const auto& f : fs::directory_iterator(Path("pics")))
            fixture.insert(f.path().filename().string());
    }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/panels2-program-" + name;
    }
    std::string Capture(const std::string& command) const
    {
        std::string out;
        if (FILE* f = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            ::pclose(f);
        }
        return out;
    }
    std::string Sum(const std::string& file) { return Capture("sha256sum < '" + file + "'"); }
    static input::RemoteWindowInfo Shown(HWND within, int id, HWND parent = nullptr)
    {
        const auto found = input::ShownRemoteWindows(
            within, [&](const input::RemoteWindowInfo& w) { return w.id == id && (!parent || w.parent == parent); });
        return found.empty() ? input::RemoteWindowInfo{} : found.front();
    }
    // The frame's button that applies the group: Apply where the page shows
    // it, else OK (apply and back to the page).
    static input::RemoteWindowInfo ApplyButton(HWND viewer)
    {
        const input::RemoteWindowInfo apply = Shown(viewer, int(kFrameApply));
        return apply.hwnd ? apply : Shown(viewer, int(kFrameFinish));
    }
    static bool Click(const input::RemoteWindowInfo& w)
    {
        return w.hwnd &&
               input::MouseClick(w.hwnd, POINT{(w.rect.right - w.rect.left) / 2, (w.rect.bottom - w.rect.top) / 2});
    }
    HWND EditModeOf(const std::string& file, const std::vector<std::string>& files)
    {
        pid = Launch(program, files);
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) || !Running(pid); },
                kProcessHangGuardMs);
        if (!viewer)
            return nullptr;
        EXPECT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
        if (!Click(Shown(viewer, int(CModeBar::kButtonIds[CModeBar::kEdit]))))
            return nullptr;
        if (!WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kProcessHangGuardMs))
            return nullptr;
        const auto containers = input::ShownRemoteWindows(
            viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Group Container"; });
        tab = containers.empty() ? nullptr : containers.front().parent;
        return viewer;
    }
    // A command of the edit-mode page; true when the control `shows` appears.
    bool Command(HWND viewer, UINT command, UINT shows)
    {
        if (!tab || SendMessageW(tab, WM_COMMAND, MAKEWPARAM(command, 0), 0) == LRESULT(-1))
            return false;
        return WaitFor([&] { return Shown(viewer, int(shows)).hwnd != nullptr; }, kHangGuardMs);
    }
    // The edit view: the largest shown layer view of the central pane.
    static input::RemoteWindowInfo EditView(HWND viewer)
    {
        input::RemoteWindowInfo best;
        for (const auto& w : input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                 return w.text == u"LayerView";
             }))
            if ((w.rect.right - w.rect.left) * (w.rect.bottom - w.rect.top) >
                (best.rect.right - best.rect.left) * (best.rect.bottom - best.rect.top))
                best = w;
        return best;
    }
    // Where the picture lies in the edit view: the box of pixels unlike the
    // view's corner, from a render of the view.
    RECT PictureInView(const input::RemoteWindowInfo& view)
    {
        if (!win::RenderRemoteWindow(view.hwnd, Artifact("view.png")))
            return RECT{};
        const Rgb shown = FromRender(win::test::LoadPng(Artifact("view.png")));
        const uint8_t* corner = shown.At(0, 0);
        RECT box{shown.width, shown.height, 0, 0};
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
            {
                const uint8_t* p = shown.At(x, y);
                if (std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 24)
                {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        return box;
    }
    // A number typed into an edit of the page as a person types it.
    bool TypeInto(HWND viewer, UINT id, int value)
    {
        // A double click selects the number; what is typed replaces it.
        const input::RemoteWindowInfo edit = Shown(viewer, int(id));
        if (!edit.hwnd ||
            !input::MouseDoubleClick(edit.hwnd, POINT{(edit.rect.right - edit.rect.left) / 2, (edit.rect.bottom - edit.rect.top) / 2}))
            return false;
        return input::TypeKeys(edit.hwnd, W(std::to_string(value)));
    }
    static int Number(HWND viewer, UINT id)
    {
        return std::atoi(win32::Utf16ToUtf8(Shown(viewer, int(id)).text).c_str());
    }
    // Crop (a rectangle dragged from 8 % to 62 % across and 10 % to 70 %
    // down the picture, upright `pixels` in size), then a quarter turn; both
    // applied. The crop's size.
    SIZE CropAndTurn(HWND viewer, SIZE pixels)
    {
        if (!Command(viewer, kCommandCrop, kCropWidthEdit))
            return ADD_FAILURE() << "no crop page", SIZE{};
        const input::RemoteWindowInfo view = EditView(viewer);
        const RECT picture = PictureInView(view);
        if (picture.right <= picture.left)
            return ADD_FAILURE() << "no picture in the view", SIZE{};
        const int w = picture.right - picture.left, h = picture.bottom - picture.top;
        // A new frame drawn from outside the one the page starts with (the
        // middle half), up and to the left of it, down and to the right.
        const POINT from{picture.left + w * 8 / 100, picture.top + h * 10 / 100};
        const POINT to{picture.left + w * 62 / 100, picture.top + h * 70 / 100};
        EXPECT_TRUE(input::MouseDrag(view.hwnd, from, to, win::test::Button::Left, 8));
        // The edits count picture pixels; a view pixel may stand for several.
        const int slack = 2 + 2 * int((pixels.cx + w - 1) / w);
        SIZE size{};
        EXPECT_TRUE(WaitFor([&] {
            size = SIZE{Number(viewer, kCropWidthEdit), Number(viewer, kCropHeightEdit)};
            return std::abs(size.cx - pixels.cx * 54 / 100) <= slack && std::abs(size.cy - pixels.cy * 60 / 100) <= slack;
        })) << "the edits show the frame drawn: " << size.cx << " x " << size.cy;
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("crop.png")));
        if (!WaitFor([&] { return ApplyButton(viewer).enabled; }) || !Click(ApplyButton(viewer)))
            return ADD_FAILURE() << "no apply", SIZE{};
        EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kCropWidthEdit)).hwnd == nullptr; }))
            << "the crop applied, the page gone" << Output(pid);
        if (!Command(viewer, kCommandRotate, kRotateQuarter1))
            return ADD_FAILURE() << "no rotate page", SIZE{};
        EXPECT_TRUE(Click(Shown(viewer, int(kRotateQuarter1))));
        EXPECT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; })) << "a quarter turn to apply";
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("rotate.png")));
        EXPECT_TRUE(Click(ApplyButton(viewer)));
        EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
        return size;
    }
    // The viewer's save, its dialog answered with Save; true once `done` holds.
    bool Save(HWND viewer, const std::function<bool()>& done)
    {
        if (!PostMessageW(viewer, WM_COMMAND, MAKEWPARAM(kViewerSave, 0), 0))
            return false;
        HWND dialog = nullptr;
        if (!WaitFor([&] { return (dialog = FindWindowW(nullptr, u"Save Picture As")) != nullptr; }))
            return ADD_FAILURE() << "no save dialog", false;
        const HWND save = win::GetRemoteDlgItem(dialog, IDOK);
        const bool ok = WaitFor([&] {
            RECT button{};
            if (FindWindowW(nullptr, u"Save Picture As") == dialog && win::GetRemoteWindowRect(save, &button))
                input::MouseClick(save, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2});
            return done();
        });
        if (!ok)
            for (const auto& w : input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) { return !w.parent; }))
            {
                ADD_FAILURE() << "still shown: " << win32::Utf16ToUtf8(w.className) << " \"" << win32::Utf16ToUtf8(w.text) << "\"";
                win::RenderRemoteWindow(w.hwnd, Artifact("stuck-" + std::to_string(reinterpret_cast<uintptr_t>(w.hwnd)) + ".png"));
            }
        return ok;
    }
    // The crop's place in the upright original: the offset whose crop, turned
    // a quarter clockwise, is nearest the saved picture on a grid of samples.
    static POINT FindCrop(const Rgb& upright, const Rgb& saved)
    {
        const int cw = saved.height, ch = saved.width; // the crop before the turn
        long best = -1;
        POINT at{0, 0};
        for (int y = 0; y + ch <= upright.height; ++y)
            for (int x = 0; x + cw <= upright.width; ++x)
            {
                long sum = 0;
                for (int j = 0; j < 12; ++j)
                    for (int i = 0; i < 12; ++i)
                    {
                        const int sx = i * (saved.width - 1) / 11, sy = j * (saved.height - 1) / 11;
                        // Turned clockwise: saved (sx, sy) is crop (sy, ch - 1 - sx).
                        const uint8_t* s = saved.At(sx, sy);
                        const uint8_t* o = upright.At(x + sy, y + ch - 1 - sx);
                        for (int c = 0; c < 3; ++c)
                            sum += std::abs(int(s[c]) - int(o[c]));
                    }
                if (best < 0 || sum < best)
                    best = sum, at = POINT{x, y};
            }
        return at;
    }
    // Files of the pictures' folder other than the named ones and the originals folder.
    std::vector<std::string> Strays(const std::vector<std::string>& expected)
    {
        std::vector<std::string> strays;
        for (const auto& f : fs::directory_iterator(Path("pics")))
        {
            const std::string name = f.path().filename().string();
            // The originals folder, and the list that hides it from file managers.
            if (name != "[Originals]" && name != ".hidden" && !fixture.count(name) &&
                std::find(expected.begin(), expected.end(), name) == expected.end())
                strays.push_back(name);
        }
        return strays;
    }
    // One picture cropped, turned and saved over its file, checked against ImageMagick and exiftool.
    void EditAndSave(const std::string& name)
    {
        const std::string file = Path("pics/" + name);
        const std::string before = Sum(file);
        const std::string metadata =
            Capture("exiftool -s3 -Make -Model -DateTimeOriginal -ExposureTime '" + file + "'");
        const Rgb upright = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
        ASSERT_GT(upright.width, 0);
        const HWND viewer = EditModeOf(file, {file});
        ASSERT_NE(viewer, nullptr) << Output(pid);
        const SIZE crop = CropAndTurn(viewer, SIZE{upright.width, upright.height});
        ASSERT_GT(crop.cx, 0);
        EXPECT_EQ(Sum(file), before) << "nothing written before the save";
        ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before && Capture("exiftool -s3 -n -Orientation '" + file + "'") == "1\n"; }))
            << Output(pid);
        EXPECT_EQ(Sum(Path("pics/[Originals]/") + name), before) << "the original kept as it was";
        const Rgb saved = ReadPpm("djpeg '" + file + "'");
        ASSERT_EQ(saved.width, crop.cy) << "the crop turned";
        ASSERT_EQ(saved.height, crop.cx);
        const POINT at = FindCrop(upright, saved);
        char geometry[64];
        std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld", long(crop.cx), long(crop.cy), long(at.x), long(at.y));
        const Rgb expected = ReadPpm("/usr/bin/convert '" + Path("pics/[Originals]/") + name + "' -auto-orient -crop " +
                                     geometry + " +repage -rotate 90 ppm:-");
        EXPECT_GE(Psnr(saved, expected), 35.0) << geometry;
        EXPECT_EQ(Capture("exiftool -s3 -Make -Model -DateTimeOriginal -ExposureTime '" + file + "'"), metadata);
        EXPECT_EQ(Capture("exiftool -s3 -ImageWidth -ImageHeight '" + file + "'"),
                  std::to_string(crop.cy) + "\n" + std::to_string(crop.cx) + "\n");
        EXPECT_TRUE(Strays({name}).empty()) << "a temporary file left: " << Strays({name}).front();
        EXPECT_GE(ExitFromTray(pid), 0);
    }

    // A text typed into the text page of `file` in a run of the program of
    // its own, applied with OK and saved over the file; the saved picture
    // (checked: the original kept, the Model kept, no stray file).
    Rgb TypeTextAndSave(const std::string& file, const std::u16string& typed, const std::string& name)
    {
        const std::string before = Sum(file);
        const std::string model = Capture("exiftool -s3 -Model '" + file + "'");
        const HWND viewer = EditModeOf(file, {file});
        if (!viewer)
            return ADD_FAILURE() << Output(pid), Rgb{};
        if (!Command(viewer, kCommandText, kTextEdit))
            return ADD_FAILURE() << "no text page", Rgb{};
        const input::RemoteWindowInfo edit = Shown(viewer, int(kTextEdit));
        if (!edit.hwnd)
            return ADD_FAILURE() << "no text edit", Rgb{};
        const std::string startView = Artifact(name + "-start.png");
        EXPECT_TRUE(win::RenderRemoteWindow(EditView(viewer).hwnd, startView));
        const Rgb start = FromRender(win::test::LoadPng(startView));
        // Clicked into (the focus), the start text taken back from its end, the text typed.
        EXPECT_TRUE(Click(edit));
        EXPECT_TRUE(input::KeyPress(edit.hwnd, VK_END));
        for (size_t i = 0; i < edit.text.size(); ++i)
            EXPECT_TRUE(input::KeyPress(edit.hwnd, VK_BACK));
        EXPECT_TRUE(input::TypeKeys(edit.hwnd, typed));
        if (!WaitFor([&] { return Shown(viewer, int(kTextEdit)).text == typed; }))
            return ADD_FAILURE() << "the text typed: " << win32::Utf16ToUtf8(Shown(viewer, int(kTextEdit)).text), Rgb{};
        // The view shows the new text (the tool has it).
        EXPECT_TRUE(WaitFor([&] {
            const std::string now = Artifact(name + "-now.png");
            return win::RenderRemoteWindow(EditView(viewer).hwnd, now) &&
                   FromRender(win::test::LoadPng(now)).bytes != start.bytes;
        })) << "the view still shows the start text";
        // OK: applied once, the page closed (Apply would leave it open on the same text).
        if (!WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }))
            return ADD_FAILURE() << "no OK", Rgb{};
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(name + ".png")));
        EXPECT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
        if (!WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }))
            return ADD_FAILURE() << "the page again", Rgb{};
        EXPECT_EQ(Sum(file), before) << "nothing written before the save";
        if (!Save(viewer, [&] { return Sum(file) != before; }))
            return ADD_FAILURE() << Output(pid), Rgb{};
        const std::string leaf = fs::path(file).filename().string();
        EXPECT_EQ(Sum(Path("pics/[Originals]/") + leaf), before) << "the original kept";
        EXPECT_EQ(Capture("exiftool -s3 -Model '" + file + "'"), model);
        EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
        EXPECT_GE(ExitFromTray(pid), 0);
        return ReadPpm("djpeg '" + file + "'");
    }

    // OK (applied once, the page closed), then the viewer's save over `name`
    // in the pictures' folder: nothing written before it, the original kept
    // byte-equal in the originals folder after it.
    void OkAndSave(HWND viewer, const std::string& name, const std::string& before)
    {
        const std::string file = Path("pics/" + name);
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
        ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
        EXPECT_EQ(Sum(file), before) << "nothing written before the save";
        ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
        EXPECT_EQ(Sum(Path("pics/[Originals]/" + name)), before) << "the original kept byte-equal";
    }

    // The saved JPEG `file` against `expected` (the edit run on djpeg's decode
    // of the original). A JPEG save codes the picture again, which alone costs
    // this small picture some 36 dB, so the save is held to the expected
    // picture coded by cjpeg at the file's own quality (the edit's pixels
    // written as any JPEG writer would): within 40 dB of that; and to the
    // expected picture itself within that coding's own loss.
    void ExpectSavedAs(const std::string& file, const Rgb& expected, const std::string& name)
    {
        const Rgb saved = ReadPpm("djpeg '" + file + "'");
        ASSERT_EQ(saved.width, expected.width);
        ASSERT_EQ(saved.height, expected.height);
        const std::string quality = Capture("identify -format %Q '" + file + "'"),
                          sampling = Capture("identify -format '%[jpeg:sampling-factor]' '" + file + "'");
        ASSERT_FALSE(quality.empty());
        ASSERT_FALSE(sampling.empty());
        const std::string ppm = Path(name + "-expected.ppm");
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6 " << expected.width << " " << expected.height << " 255\n";
            out.write(reinterpret_cast<const char*>(expected.bytes.data()), std::streamsize(expected.bytes.size()));
        }
        const Rgb coded = ReadPpm("cjpeg -quality " + quality + " -sample " + sampling + " '" + ppm + "' | djpeg");
        const double ceiling = Psnr(coded, expected), againstCoded = Psnr(saved, coded), against = Psnr(saved, expected);
        std::printf("%s: PSNR against the edit coded at quality %s, sampling %s: %.2f dB; against the edit: %.2f dB; "
                    "the coding alone: %.2f dB\n",
                    name.c_str(), quality.c_str(), sampling.c_str(), againstCoded, against, ceiling);
        EXPECT_GE(againstCoded, 40.0) << "against the edit coded as the file is";
        EXPECT_GE(against, std::min(40.0, ceiling - 1.5)) << "coding alone: " << ceiling << " dB";
    }

    // A number typed into a slider's box, over what it showed; true once the box shows it.
    bool TypeIntoSlider(HWND viewer, UINT sliderId, const std::u16string& typed)
    {
        const input::RemoteWindowInfo slider = Shown(viewer, int(sliderId));
        if (!slider.hwnd)
            return ADD_FAILURE() << "no slider " << sliderId, false;
        const auto boxes = input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
            return w.parent == slider.hwnd && w.id == int(kFancySliderPartId) && w.className == u"Edit";
        });
        if (boxes.empty())
            return ADD_FAILURE() << "the slider's number box", false;
        const input::RemoteWindowInfo box = boxes.front();
        if (!input::MouseClick(box.hwnd, POINT{(box.rect.right - box.rect.left) / 2, (box.rect.bottom - box.rect.top) / 2}) ||
            !input::KeyPress(box.hwnd, VK_END))
            return false;
        for (size_t i = 0; i < box.text.size(); ++i)
            if (!input::KeyPress(box.hwnd, VK_BACK))
                return false;
        if (!input::TypeKeys(box.hwnd, typed))
            return false;
        return WaitFor([&] {
            return input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
                       return w.hwnd == box.hwnd && w.text == typed;
                   }).size() == 1;
        });
    }

    // The effects browser's sheet as the view shows it once the thumbnail of
    // `index` is drawn (and every one before it).
    struct EffectsSheet
    {
        input::RemoteWindowInfo view;
        Rgb shown;
        SIZE thumb{};
        int spacing = 0;
        RECT Cell(size_t index) const
        {
            const int columns = (shown.width - 2 * kSheetMargin) / (thumb.cx + spacing + kSheetGapX);
            const int column = int(index) % std::max(1, columns), row = int(index) / std::max(1, columns);
            const int x = (spacing + thumb.cx + kSheetGapX) * column + kSheetMargin + spacing;
            const int y = (thumb.cy + kSheetGapY) * row + kSheetMargin;
            return RECT{x, y, x + thumb.cx, y + thumb.cy};
        }
    };
    static bool IsSheetBackdrop(const uint8_t* p) { return p[0] == 90 && p[1] == 90 && p[2] == 90; }
    bool OpenEffectsSheet(HWND viewer, size_t index, EffectsSheet* sheet)
    {
        if (!tab || SendMessageW(tab, WM_COMMAND, MAKEWPARAM(kCommandEffects, 0), 0) == LRESULT(-1))
            return false;
        // The grey backdrop fills the view, then the thumbnails replace their black placeholders.
        return WaitFor([&] {
            sheet->view = EditView(viewer);
            if (!sheet->view.hwnd || !win::RenderRemoteWindow(sheet->view.hwnd, Artifact("effects.png")))
                return false;
            sheet->shown = FromRender(win::test::LoadPng(Artifact("effects.png")));
            const Rgb& shown = sheet->shown;
            if (shown.width < 200 || !IsSheetBackdrop(shown.At(2, 2)) ||
                !IsSheetBackdrop(shown.At(shown.width - 3, shown.height - 3)))
                return false;
            sheet->thumb = ComputeThumbnailSize(shown.width, shown.height, 480, 320, kEffectsCount, &sheet->spacing);
            const RECT r = sheet->Cell(index);
            if (r.bottom >= shown.height)
                return false;
            const uint8_t* p = shown.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return !IsSheetBackdrop(p) && p[0] + p[1] + p[2] > 30;
        }, kProcessHangGuardMs);
    }

    std::string program;
    std::set<std::string> fixture; // the pictures' folder as the test made it
    pid_t pid = 0;
    HWND tab = nullptr;
};
} // namespace

TEST_F(TheGeometryPanels, cropATurnedCameraPictureTurnItAQuarterAndSaveItKeepingTheOriginal)
{
    ASSERT_EQ(Capture("exiftool -s3 -n -Orientation '" + Path("pics/turned.jpg") + "'"), "6\n");
    EditAndSave("turned.jpg");
}

TEST_F(TheGeometryPanels, cropACanonJpegTurnItAQuarterSaveItAndLeaveASecondVisitUnsaved)
{
    EXPECT_EQ(Capture("exiftool -s3 -Make -Model '" + Path("pics/canon.jpg") + "'"), "Canon\nCanon EOS 30D\n");
    EditAndSave("canon.jpg");

    // A second visit left without saving keeps the file.
    const std::string file = Path("pics/canon.jpg");
    const std::string now = Sum(file);
    const HWND again = EditModeOf(file, {file});
    ASSERT_NE(again, nullptr) << Output(pid);
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_GT(CropAndTurn(again, SIZE{saved.width, saved.height}).cx, 0);
    EXPECT_TRUE(win::RenderRemoteWindow(Shown(again, 251).hwnd, Artifact("panel.png")));
    ASSERT_TRUE(Click(Shown(again, int(kEditCancelButton))));
    EXPECT_TRUE(WaitFor([&] { return Shown(again, int(kEditModeTabs)).hwnd == nullptr; })) << "edit mode left";
    EXPECT_EQ(Sum(file), now);
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, twoRedEyesAndAVignetteOnACameraJpegSaved)
{
    // Two red pupils drawn by ImageMagick into the Canon JPEG (its shadows
    // lifted, so the corners have light to lose), in the part the vignette
    // leaves clear.
    const std::string file = Path("pics/eyes.jpg");
    ASSERT_EQ(std::system(("/usr/bin/convert '" + Path("pics/canon.jpg") + "' +level 35%,100% -fill 'rgb(200,30,30)' -draw 'circle " +
                           std::to_string(kEyes[0].x) + "," + std::to_string(kEyes[0].y) + " " +
                           std::to_string(kEyes[0].x + kPupil) + "," + std::to_string(kEyes[0].y) + "' -draw 'circle " +
                           std::to_string(kEyes[1].x) + "," + std::to_string(kEyes[1].y) + " " +
                           std::to_string(kEyes[1].x + kPupil) + "," + std::to_string(kEyes[1].y) + "' -quality 95 '" +
                           file + "'")
                              .c_str()),
              0);
    fixture.insert("eyes.jpg");
    const std::string before = Sum(file);
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(original.width, 480);
    for (const POINT& e : kEyes)
        ASSERT_GT(Redness(original, e), 100.0) << "a red pupil to correct";
    for (const POINT& corner : Corners(original))
        ASSERT_GT(Mean(original, corner), 30.0) << "a corner the vignette can darken";

    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandRedEye, kRedEyeColourList));
    const input::RemoteWindowInfo view = EditView(viewer);
    const RECT picture = PictureInView(view);
    ASSERT_GT(picture.right, picture.left);
    const double scale = double(picture.right - picture.left) / double(original.width);
    const auto at = [&](POINT p) {
        return POINT{picture.left + LONG(p.x * scale + 0.5), picture.top + LONG(p.y * scale + 0.5)};
    };
    // Each pupil clicked (the tool's frame fits round the red it finds) and
    // applied; the view shows it corrected before the next.
    for (const POINT& e : kEyes)
    {
        if (!Shown(viewer, int(kRedEyeColourList)).hwnd)
            ASSERT_TRUE(Command(viewer, kCommandRedEye, kRedEyeColourList));
        ASSERT_TRUE(input::MouseClick(view.hwnd, at(e)));
        ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; }));
        ASSERT_TRUE(Click(ApplyButton(viewer)));
        EXPECT_TRUE(WaitFor([&] {
            if (!win::RenderRemoteWindow(view.hwnd, Artifact("view.png")))
                return false;
            const Rgb shown = FromRender(win::test::LoadPng(Artifact("view.png")));
            return Redness(shown, at(e), int(kPupil * scale)) < 40.0;
        })) << "the pupil at " << e.x << "," << e.y << " corrected in the view";
    }
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("redeye.png")));
    if (Shown(viewer, int(kRedEyeColourList)).hwnd)
        ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";

    // The vignette's centre placed with a click in the middle, black outside the oval.
    ASSERT_TRUE(Command(viewer, kCommandVignette, kVignetteOperation));
    // The group's bar above the view moves the picture: found again.
    const RECT moved = PictureInView(EditView(viewer));
    ASSERT_GT(moved.right, moved.left);
    ASSERT_TRUE(input::MouseClick(EditView(viewer).hwnd, POINT{(moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2}));
    ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; }));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("vignette.png")));
    ASSERT_TRUE(Click(ApplyButton(viewer)));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";

    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, original.width);
    ASSERT_EQ(saved.height, original.height);
    for (const POINT& e : kEyes)
        EXPECT_LT(Redness(saved, e), 30.0) << "the pupil at " << e.x << "," << e.y;
    for (const POINT& corner : Corners(saved))
        EXPECT_LT(Mean(saved, corner), 12.0) << "the corner at " << corner.x << "," << corner.y << " black";
    // The middle, below the eyes, as it was (the JPEG written again).
    EXPECT_GE(Psnr(Part(saved, RECT{200, 175, 280, 215}), Part(original, RECT{200, 175, 280, 215})), 32.0);
    EXPECT_EQ(Sum(Path("pics/[Originals]/eyes.jpg")), before) << "the original kept";
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, aSaveWhoseWritesFailReportsItAndLeavesTheFileAsItWas)
{
    // The camera's own JPEG at its full size, with the raw's EXIF.
    const std::string file = Path("pics/large.jpg");
    ASSERT_EQ(std::system(("cd '" + Path("") + "' && /usr/bin/convert IMG_5952.CR2.thumb.jpg -resize 200% -quality 92 big.jpg && "
                           "exiftool -q -TagsFromFile IMG_5952.CR2 -exif:all -o '" + file + "' big.jpg")
                              .c_str()),
              0);
    fixture.insert("large.jpg");
    const Rgb large = ReadPpm("djpeg '" + file + "'");
    ASSERT_GT(large.width, 0);
    const std::string before = Sum(file);
    // SIGXFSZ ignored (the program inherits that), so a write beyond the
    // limit fails with EFBIG instead of ending the program.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const HWND viewer = EditModeOf(file, {file});
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_GT(CropAndTurn(viewer, SIZE{large.width, large.height}).cx, 0);
    // From here on the program's files stop growing at a size well below the
    // cropped picture's (and the original's, which the keeper copies first),
    // above what the journal and the settings reach.
    const rlim_t limit = rlim_t(kWriteLimit);
    ASSERT_LT(limit, fs::file_size(file) / 3);
    rlimit capped{limit, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &capped, nullptr), 0);
    // The message boxes of a program with a journal are noted there and
    // answered with their default buttons (the originals question too).
    EXPECT_TRUE(Save(viewer, [&] { return FileJournalHas("message The file could not be written."); }))
        << Output(pid) << Capture("ls -la '" + root + "/journal.txt'");
    EXPECT_EQ(Sum(file), before);
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    ::kill(pid, SIGKILL);
}

TEST_F(TheGeometryPanels, aPngWithTransparencyFlippedCroppedAndTurnedKeepsItsAlpha)
{
    const std::string file = Path("pics/clear.png");
    const std::string before = Sum(file);
    ASSERT_EQ(Capture("identify -format '%m %A' '" + file + "'"), "PNG True");
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandFlip, kFlipHorizontal));
    ASSERT_TRUE(Click(Shown(viewer, int(kFlipHorizontal))));
    ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; }));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("flip.png")));
    ASSERT_TRUE(Click(ApplyButton(viewer)));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }));
    const SIZE crop = CropAndTurn(viewer, SIZE{120, 90});
    ASSERT_GT(crop.cx, 0);
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/clear.png")), before) << "the original kept";
    // Still a PNG of its own name (no JPEG beside it), with its transparency.
    EXPECT_EQ(Capture("identify -format '%m %wx%h %A' '" + file + "'"),
              "PNG " + std::to_string(crop.cy) + "x" + std::to_string(crop.cx) + " True");
    EXPECT_TRUE(Strays({}).empty()) << "a file beside it: " << Strays({}).front();
    // The alpha is ImageMagick's -flop -crop ... -rotate 90 of the original's,
    // byte for byte; the colour samples where the picture shows are too.
    const std::string original = Path("pics/[Originals]/clear.png");
    const Rgb alpha = ReadPpm("/usr/bin/convert '" + file + "' -alpha extract ppm:-");
    const Rgb flopped = ReadPpm("/usr/bin/convert '" + original + "' -flop -alpha extract ppm:-");
    ASSERT_EQ(alpha.width, crop.cy);
    const POINT at = FindCrop(flopped, alpha);
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld", long(crop.cx), long(crop.cy), long(at.x), long(at.y));
    const std::string moved = "'" + original + "' -flop -crop " + std::string(geometry) + " +repage -rotate 90";
    const Rgb expectedAlpha = ReadPpm("/usr/bin/convert " + moved + " -alpha extract ppm:-");
    EXPECT_EQ(alpha.bytes, expectedAlpha.bytes) << geometry;
    long partly = 0, clear = 0;
    for (size_t i = 0; i < alpha.bytes.size(); i += 3)
        partly += alpha.bytes[i] > 0 && alpha.bytes[i] < 255, clear += alpha.bytes[i] == 0;
    EXPECT_GT(clear, 0) << "clear pixels in the crop";
    EXPECT_GT(partly, 0) << "half-clear pixels in the crop";
    const Rgb colour = ReadPpm("/usr/bin/convert '" + file + "' -alpha off ppm:-");
    const Rgb expectedColour = ReadPpm("/usr/bin/convert " + moved + " -alpha off ppm:-");
    ASSERT_EQ(colour.bytes.size(), expectedColour.bytes.size());
    long differ = 0;
    for (size_t i = 0; i < colour.bytes.size(); ++i)
        differ += alpha.bytes[i / 3 * 3] > 0 && colour.bytes[i] != expectedColour.bytes[i];
    EXPECT_EQ(differ, 0) << "colour samples changed where the picture shows";
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, aTextTypedWithSpacesIsWrittenOnACameraJpegAndSaved)
{
    // Typed as a person types (spaces and a "z", which the page's keys
    // must leave to the edit), laid on the picture with its shadow, saved.
    const std::string file = Path("pics/canon.jpg");
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    const Rgb saved = TypeTextAndSave(file, u"Canon in the haze", "text");
    ASSERT_EQ(saved.width, original.width);
    // The text is on the picture: the middle band changed, a corner (far
    // from the text's box) as it was, but for the JPEG written again.
    EXPECT_LT(Psnr(Part(saved, RECT{40, 140, 440, 180}), Part(original, RECT{40, 140, 440, 180})), 25.0);
    EXPECT_GE(Psnr(Part(saved, RECT{0, 0, 40, 40}), Part(original, RECT{0, 0, 40, 40})), 35.0);
}

// A placeholder typed into the text becomes the picture's value as the
// viewer reads it from the file: the saved picture equals the one with the
// camera's model (as exiftool reads it) typed in its place, and differs
// from the one with nothing in its place.
TEST_F(TheGeometryPanels, aPlaceholderTypedIntoTheTextIsWrittenAsTheCamerasModel)
{
    const std::string model = Capture("exiftool -s3 -Model '" + Path("pics/canon.jpg") + "'");
    ASSERT_EQ(model, "Canon EOS 30D\n");
    for (const char* copy : {"literal.jpg", "empty.jpg"})
        fs::copy_file(Path("pics/canon.jpg"), Path(std::string("pics/") + copy));
    fixture.insert("literal.jpg");
    fixture.insert("empty.jpg");
    const Rgb expanded = TypeTextAndSave(Path("pics/canon.jpg"), u"<EXIF Camera Info:Model> in the haze", "placeholder");
    const Rgb literal = TypeTextAndSave(Path("pics/literal.jpg"), u"Canon EOS 30D in the haze", "literal");
    const Rgb empty = TypeTextAndSave(Path("pics/empty.jpg"), u" in the haze", "empty");
    ASSERT_GT(expanded.width, 0);
    ASSERT_EQ(expanded.bytes.size(), literal.bytes.size());
    EXPECT_GE(Psnr(expanded, literal), 45.0) << "the placeholder written as the model";
    EXPECT_LT(Psnr(expanded, empty), 35.0) << "the placeholder written as nothing";
}
TEST_F(TheGeometryPanels, aTexturedShapedBorderWithAShadowIsSavedRoundACameraJpeg)
{
    // The installation's border pictures beside the program, as the build lays them out.
    fs::create_directories(root + "/share/Vor Systems");
    fs::copy(std::string(LUMIO_BINARY_DIR) + "/share/Vor Systems/borders", root + "/share/Vor Systems/borders",
             fs::copy_options::recursive);
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const std::string model = Capture("exiftool -s3 -Model '" + file + "'");
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(original.width, 480);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandBorder, kBorderColourBackground));
    // Each click shows what it chose: the texture's and the edge's pictures, the shadow's sliders.
    for (const auto& [id, shows] : {std::pair<UINT, UINT>{kBorderTextureBackground, kBorderTextureThumb},
                                    {kBorderShapedEdge, kBorderEdgeThumb}, {kBorderShadow, kBorderShadowOpacity}})
    {
        ASSERT_TRUE(Click(Shown(viewer, int(id)))) << id;
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(shows)).hwnd != nullptr; })) << id;
    }
    // The result size the page shows: 19 pixels a side for margins of 15 on 480 × 320.
    const SIZE size = BorderResultSize(480, 320, 15, 15, 15, 15);
    ASSERT_EQ(size.cx, 518);
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kBorderResultSize)).text == u"Size: 518 x 358"; }))
        << win32::Utf16ToUtf8(Shown(viewer, int(kBorderResultSize)).text);
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("border.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/canon.jpg")), before) << "the original kept";
    EXPECT_EQ(Capture("exiftool -s3 -Model '" + file + "'"), model);
    EXPECT_EQ(Capture("identify -format '%wx%h' '" + file + "'"), "518x358");
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, 518);
    // The picture's middle is the photograph; the corners are the border's, not it.
    EXPECT_GE(Psnr(Part(saved, RECT{19 + 140, 19 + 100, 19 + 340, 19 + 220}), Part(original, RECT{140, 100, 340, 220})),
              30.0);
    EXPECT_LT(Psnr(Part(saved, RECT{0, 0, 16, 16}), Part(original, RECT{0, 0, 16, 16})), 20.0);
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}
TEST_F(TheGeometryPanels, anEdgePickedFromTheThumbnailPopupFramesACameraJpegAndEscapeGivesBackTheFirst)
{
    fs::create_directories(root + "/share/Vor Systems");
    fs::copy(std::string(LUMIO_BINARY_DIR) + "/share/Vor Systems/borders", root + "/share/Vor Systems/borders",
             fs::copy_options::recursive);
    size_t edges = 0;
    for (const auto& f : fs::directory_iterator(root + "/share/Vor Systems/borders/edges"))
        edges += IsBorderImageFile(W(f.path().filename().string()));
    ASSERT_EQ(edges, 4u);
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandBorder, kBorderColourBackground));
    ASSERT_TRUE(Click(Shown(viewer, int(kBorderShapedEdge))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kBorderEdgeBrowse)).hwnd != nullptr; }));
    // The first edge: previous off, next on.
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kBorderEdgePrevious)).enabled; }));
    EXPECT_TRUE(Shown(viewer, int(kBorderEdgeNext)).enabled);
    const std::string thumbBefore = Artifact("edge-thumb-before.png");
    ASSERT_TRUE(win::RenderRemoteWindow(Shown(viewer, int(kBorderEdgeThumb)).hwnd, thumbBefore));

    // The browse button opens the pop-up over the panel, white slots filled by its worker.
    ASSERT_TRUE(Click(Shown(viewer, int(kBorderEdgeBrowse))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kThumbnailList)).hwnd != nullptr; }));
    const input::RemoteWindowInfo list = Shown(viewer, int(kThumbnailList));
    const std::string listPng = Artifact("thumbnails.png");
    // Each edge thumbnail lies on black (705 black pixels a slot at least); white slots and labels have few.
    const auto blackPixels = [&] {
        if (!win::RenderRemoteWindow(list.hwnd, listPng))
            return 0;
        const win::test::Image image = win::test::LoadPng(listPng);
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.At(x, y) == RGB(0, 0, 0);
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return blackPixels() >= 4 * 600; })) << blackPixels();
    // Over the panel: the frame the page sits in (the page's parent's parent).
    const auto all = input::ListRemoteWindows(viewer);
    const HWND page = Shown(viewer, int(kBorderEdgeThumb)).parent;
    HWND sheet = nullptr, frame = nullptr;
    for (const auto& w : all)
        if (w.hwnd == page)
            sheet = w.parent;
    for (const auto& w : all)
        if (w.hwnd == sheet)
            frame = w.parent;
    input::RemoteWindowInfo popup, panel;
    for (const auto& w : all)
    {
        if (w.hwnd == list.parent)
            popup = w;
        if (w.hwnd == frame)
            panel = w;
    }
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_NE(panel.hwnd, nullptr);
    EXPECT_TRUE(popup.style & WS_POPUP);
    EXPECT_TRUE(EqualRect(&popup.rect, &panel.rect)) << popup.rect.left << "," << popup.rect.top << " "
                                                     << panel.rect.left << "," << panel.rect.top;
    EXPECT_TRUE(win::RenderRemoteWindow(popup.hwnd, Artifact("border-popup.png")));

    // A click on the third thumbnail makes it the page's edge: previous and
    // next both on. The panel is narrower than three slots: two to a row.
    const int columns = std::max(1, (int(list.rect.right - list.rect.left) - 73) / 76 + 1);
    EXPECT_EQ(columns, 2);
    ASSERT_TRUE(input::MouseClick(list.hwnd, POINT{(2 % columns) * 76 + 40, (2 / columns) * 96 + 40}));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kBorderEdgePrevious)).enabled; }));
    EXPECT_TRUE(Shown(viewer, int(kBorderEdgeNext)).enabled);
    // OK closes it keeping the pick; one step on is the last edge: so the pick was the third.
    ASSERT_TRUE(Click(Shown(viewer, int(kThumbnailClose))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kThumbnailList)).hwnd == nullptr; }));
    const std::string thumbPicked = Artifact("edge-thumb-picked.png");
    ASSERT_TRUE(win::RenderRemoteWindow(Shown(viewer, int(kBorderEdgeThumb)).hwnd, thumbPicked));
    EXPECT_NE(win::test::LoadPng(thumbPicked).argb, win::test::LoadPng(thumbBefore).argb) << "the page shows the pick";
    ASSERT_TRUE(Click(Shown(viewer, int(kBorderEdgeNext))));
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kBorderEdgeNext)).enabled; }));

    // Opened again on the last edge: a click on the first, then Escape gives the last back.
    ASSERT_TRUE(Click(Shown(viewer, int(kBorderEdgeBrowse))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kThumbnailList)).hwnd != nullptr; }));
    const HWND again = Shown(viewer, int(kThumbnailList)).hwnd;
    ASSERT_TRUE(input::MouseClick(again, POINT{40, 40}));
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kBorderEdgePrevious)).enabled; })) << "the first edge picked";
    ASSERT_TRUE(input::KeyClick(again, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kThumbnailList)).hwnd == nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kBorderEdgeNext)).enabled; })) << "the last edge again";
    EXPECT_TRUE(Shown(viewer, int(kBorderEdgePrevious)).enabled);

    // Applied and saved: the photograph framed by the edge, the original kept.
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("border-picked.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/canon.jpg")), before) << "the original kept";
    EXPECT_EQ(Capture("identify -format '%wx%h' '" + file + "'"), "518x358");
    // The photograph in the middle, the white background in the corners.
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, 518);
    EXPECT_GE(Psnr(Part(saved, RECT{19 + 140, 19 + 100, 19 + 340, 19 + 220}), Part(original, RECT{140, 100, 340, 220})),
              30.0);
    for (const POINT corner : Corners(saved))
        EXPECT_GE(Mean(saved, corner), 240.0) << corner.x << "," << corner.y;
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}
TEST_F(TheGeometryPanels, hueAndSaturationOfATurnedCameraJpegSavedAndTheColourCastPageOpened)
{
    // goexif's iPhone picture, stored on its side (EXIF orientation 6).
    const std::string file = Path("pics/turned.jpg");
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    // The colour cast page (its strength slider and swatch), then hue and saturation.
    ASSERT_TRUE(Command(viewer, kCommandColourCast, kCastSwatch)) << "no colour cast page";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("colour-cast.png")));
    ASSERT_TRUE(Command(viewer, kCommandHueSaturation, kHslVibranceSlider)) << "no hue and saturation page";
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kCastSwatch)).hwnd == nullptr; })) << "the cast page gone";
    // +30 typed into the saturation slider's box.
    ASSERT_TRUE(TypeIntoSlider(viewer, kHslSaturationSlider, u"30")) << "30 in the box";
    ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; })) << "something to apply";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("hue-saturation.png")));
    // OK: applied once and the page closed.
    ASSERT_NO_FATAL_FAILURE(OkAndSave(viewer, "turned.jpg", before));

    // What the page's filters make of djpeg's decode of the original, stood up.
    const CDIBPtr decoded =
        DibOf(ReadPpm("djpeg '" + Path("pics/[Originals]/turned.jpg") + "' | /usr/bin/convert ppm:- -rotate 90 ppm:-"));
    ASSERT_FALSE(decoded.IsNull());
    int saturation[256], zero[256] = {};
    std::fill_n(saturation, 256, int(30 * 1.28));
    CVibranceParams vibrance;
    vibrance.saturationTable = saturation;
    vibrance.hueTable = zero;
    vibrance.lightnessTable = zero;
    vibrance.tableLength = 256;
    CVibrance vibranceFilter;
    CRGBParams rgb;
    CRGB rgbFilter;
    const Rgb expected = RgbOf(rgbFilter.Run(vibranceFilter.Run(decoded, vibrance), rgb));
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ExpectSavedAs(file, expected, "hue-saturation");
    // Against the plain HSL filter's +30 saturation, for comparison.
    CHSLParams hslParams;
    hslParams.saturationShift = 30;
    CHSL hsl;
    std::printf("PSNR against CHSL +30: %.2f dB\n", Psnr(saved, RgbOf(hsl.Run(decoded, hslParams))));
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}

namespace
{
// The perspective handles in a render of the edit view: the boxes of the
// handles' fill, each the bounding box of a run of touching fill pixels.
std::vector<RECT> HandlesIn(const Rgb& shown)
{
    const uint8_t fill[3] = {GetRValue(kPerspectiveHandleFill), GetGValue(kPerspectiveHandleFill),
                             GetBValue(kPerspectiveHandleFill)};
    std::vector<int> seen(size_t(shown.width) * size_t(shown.height), 0);
    const auto isFill = [&](int x, int y) {
        const uint8_t* p = shown.At(x, y);
        return p[0] == fill[0] && p[1] == fill[1] && p[2] == fill[2];
    };
    std::vector<RECT> boxes;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
        {
            if (seen[size_t(y) * shown.width + x] || !isFill(x, y))
                continue;
            RECT box{x, y, x + 1, y + 1};
            std::vector<POINT> todo{{x, y}};
            seen[size_t(y) * shown.width + x] = 1;
            while (!todo.empty())
            {
                const POINT p = todo.back();
                todo.pop_back();
                box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
                box.right = std::max<LONG>(box.right, p.x + 1), box.bottom = std::max<LONG>(box.bottom, p.y + 1);
                for (const POINT d : {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}})
                {
                    const LONG nx = p.x + d.x, ny = p.y + d.y;
                    if (nx < 0 || ny < 0 || nx >= shown.width || ny >= shown.height ||
                        seen[size_t(ny) * shown.width + nx] || !isFill(int(nx), int(ny)))
                        continue;
                    seen[size_t(ny) * shown.width + nx] = 1;
                    todo.push_back(POINT{nx, ny});
                }
            }
            // A handle is a small box; a stray pixel of the picture is not.
            if (box.right - box.left >= 3 && box.bottom - box.top >= 3)
                boxes.push_back(box);
        }
    return boxes;
}
POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
} // namespace

TEST_F(TheGeometryPanels, perspectiveCornersDraggedOnACameraJpegChangeTheRenderAndTheSave)
{
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(original.width, 480);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandPerspective, kEffectPerspectiveHint)) << "no perspective page";
    // The eight handles on the picture's corners and the middles of its sides.
    input::RemoteWindowInfo view = EditView(viewer);
    ASSERT_NE(view.hwnd, nullptr);
    std::vector<RECT> handles;
    Rgb shown;
    EXPECT_TRUE(WaitFor([&] {
        view = EditView(viewer);
        if (!win::RenderRemoteWindow(view.hwnd, Artifact("perspective.png")))
            return false;
        shown = FromRender(win::test::LoadPng(Artifact("perspective.png")));
        handles = HandlesIn(shown);
        return handles.size() == 8;
    })) << handles.size() << " handles on the view" << Output(pid);
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("perspective-frame.png")));
    // The top-left handle (the one nearest the view's origin) dragged a fifth
    // of the picture's width in and a fifth of its height down.
    RECT span{shown.width, shown.height, 0, 0};
    for (const RECT& h : handles)
    {
        const POINT c = CentreOf(h);
        span.left = std::min(span.left, c.x), span.top = std::min(span.top, c.y);
        span.right = std::max(span.right, c.x), span.bottom = std::max(span.bottom, c.y);
    }
    const auto nearest = [&](POINT to) {
        RECT best = handles.front();
        for (const RECT& h : handles)
        {
            const POINT c = CentreOf(h), b = CentreOf(best);
            if (std::hypot(c.x - to.x, c.y - to.y) < std::hypot(b.x - to.x, b.y - to.y))
                best = h;
        }
        return CentreOf(best);
    };
    const POINT corner = nearest(POINT{span.left, span.top});
    EXPECT_LE(std::abs(corner.x - span.left) + std::abs(corner.y - span.top), 2) << "a handle on the picture's corner";
    const POINT to{corner.x + (span.right - span.left) / 5, corner.y + (span.bottom - span.top) / 5};
    ASSERT_TRUE(input::MouseDrag(view.hwnd, corner, to, win::test::Button::Left, 8));
    // The handle follows and the view shows the corrected picture.
    EXPECT_TRUE(WaitFor([&] {
        if (!win::RenderRemoteWindow(view.hwnd, Artifact("perspective-dragged.png")))
            return false;
        const Rgb now = FromRender(win::test::LoadPng(Artifact("perspective-dragged.png")));
        handles = HandlesIn(now);
        if (handles.size() != 8)
            return false;
        const POINT moved = nearest(to);
        return std::abs(moved.x - to.x) + std::abs(moved.y - to.y) <= 3 && Psnr(now, shown) < 30.0;
    })) << "the corner moved and the view's picture changed";
    ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; })) << "something to apply";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("perspective-applied.png")));
    // OK applies and closes in one step (an Apply followed by a look for the page
    // raced the page closing under load).
    ASSERT_NO_FATAL_FAILURE(OkAndSave(viewer, "canon.jpg", before));
    // The corrected picture: the dragged corner's part stretched over the
    // whole, so the saved picture is no longer the original.
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, original.width);
    ASSERT_EQ(saved.height, original.height);
    EXPECT_LT(Psnr(saved, original), 25.0) << "the perspective correction saved";
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, theEffectsBrowsersSheetOfACameraJpegOpensTheNegativeFromItsThumbnail)
{
    // The effects' names as the program shows them (its language library).
    static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(texts, nullptr);
    AfxSetResourceHandle(texts);
    const auto order = MakeEffectEntries();
    ASSERT_EQ(order.size(), size_t(kEffectsCount));
    size_t negative = 0, last = order.size() - 1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->commandId == 27465)
            negative = i;
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    EffectsSheet sheet;
    ASSERT_TRUE(OpenEffectsSheet(viewer, last, &sheet)) << "the sheet with every thumbnail" << Output(pid);
    const input::RemoteWindowInfo& view = sheet.view;
    const Rgb& shown = sheet.shown;
    const SIZE thumb = sheet.thumb;
    const auto cell = [&](size_t index) { return sheet.Cell(index); };
    const auto isBackdrop = [](const uint8_t* p) { return IsSheetBackdrop(p); };
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("effects-frame.png")));
    // The negative's thumbnail: the picture inverted (its sky dark).
    const RECT r = cell(negative);
    const uint8_t* sky = shown.At(r.left + thumb.cx / 2, r.top + 3);
    EXPECT_FALSE(isBackdrop(sky));
    EXPECT_LT(int(sky[2]), 100) << "the negative of a blue sky has little blue";
    EXPECT_GT(int(sky[0]), int(sky[2]));
    // A click on it opens the colour effects at the negative's tab.
    ASSERT_TRUE(input::MouseClick(view.hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kEffectNoSettingsText)).hwnd != nullptr; }))
        << "the negative's page" << Output(pid);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("effects-negative.png")));
    // The view shows the picture again, not the sheet.
    EXPECT_TRUE(WaitFor([&] {
        if (!win::RenderRemoteWindow(EditView(viewer).hwnd, Artifact("effects-after.png")))
            return false;
        const Rgb after = FromRender(win::test::LoadPng(Artifact("effects-after.png")));
        return after.width > 0 && !isBackdrop(after.At(after.width / 2, after.height / 2));
    }));
    EXPECT_EQ(Sum(file), before) << "nothing written";
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, aSwirlFromTheEffectsBrowserStrengthenedAndSavedOnACameraJpeg)
{
    static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(texts, nullptr);
    AfxSetResourceHandle(texts);
    const auto order = MakeEffectEntries();
    size_t swirl = order.size();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->commandId == kSwirlCommand)
            swirl = i;
    ASSERT_LT(swirl, order.size());
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    EffectsSheet sheet;
    ASSERT_TRUE(OpenEffectsSheet(viewer, swirl, &sheet)) << "the swirl's thumbnail" << Output(pid);
    const RECT r = sheet.Cell(swirl);
    ASSERT_TRUE(input::MouseClick(sheet.view.hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    // The distort group at the swirl: five sliders and the point tool's hint.
    ASSERT_TRUE(WaitFor([&] {
        return Shown(viewer, int(kEffectSliderIds[4])).hwnd && Shown(viewer, int(kEffectPointHint)).hwnd &&
               !Shown(viewer, int(kEffectSliderIds[5])).hwnd;
    })) << "the swirl's page" << Output(pid);
    // The strength typed up from 100 to 180; the view shows the stronger swirl.
    const std::string shownBefore = Artifact("swirl-before.png");
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(EditView(viewer).hwnd, shownBefore); }));
    const Rgb start = FromRender(win::test::LoadPng(shownBefore));
    ASSERT_TRUE(TypeIntoSlider(viewer, kEffectSliderIds[3], u"180"));
    EXPECT_TRUE(WaitFor([&] {
        const std::string now = Artifact("swirl-now.png");
        if (!win::RenderRemoteWindow(EditView(viewer).hwnd, now))
            return false;
        const Rgb shown = FromRender(win::test::LoadPng(now));
        return shown.width == start.width && shown.height == start.height && Psnr(shown, start) < 35.0;
    })) << "the preview follows the strength";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("swirl.png")));
    ASSERT_NO_FATAL_FAILURE(OkAndSave(viewer, "canon.jpg", before));
    // The swirl's record as the page fills it, run on djpeg's decode of the original.
    const CDIBPtr decoded = DibOf(ReadPpm("djpeg '" + Path("pics/[Originals]/canon.jpg") + "'"));
    ASSERT_FALSE(decoded.IsNull());
    CSwirlParams params;
    params.twist = 180;
    CSwirl filter;
    ExpectSavedAs(file, RgbOf(filter.Run(decoded, params)), "swirl");
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheGeometryPanels, theBlueBandOfTheAdvancedHslPageRaisedAndSavedOnACameraJpeg)
{
    const std::string file = Path("pics/canon.jpg");
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandAdvancedHsl, kAdvancedHslCurve)) << "no advanced HSL page" << Output(pid);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("advanced-hsl-start.png")));
    EXPECT_FALSE(ApplyButton(viewer).enabled) << "nothing to apply on a fresh page";
    // The saturation of the blue band (5) typed up to 100.
    constexpr int kBlueBand = 5;
    ASSERT_TRUE(TypeIntoSlider(viewer, kAdvancedHslFirstBand[0] + kBlueBand, u"100"));
    ASSERT_TRUE(WaitFor([&] { return ApplyButton(viewer).enabled; })) << "something to apply";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("advanced-hsl.png")));
    ASSERT_NO_FATAL_FAILURE(OkAndSave(viewer, "canon.jpg", before));
    // The vibrance filter with the band's saturation table (100 reported as 128), the others flat.
    int bands[kHueBandCount] = {}, flat[kHueSamples], saturation[kHueSamples], zero[kHueSamples] = {};
    bands[kBlueBand] = HueBandSliderValue(100);
    std::fill_n(flat, kHueSamples, 128);
    float curve[kHueSamples];
    HueBandCurve(bands, flat, curve);
    for (int i = 0; i < kHueSamples; ++i)
        saturation[i] = int(128.0f - curve[i] + 0.5f);
    EXPECT_GT(saturation[int(kHueBands[kBlueBand].centre * 256)], 100);
    CVibranceParams params;
    params.panelValue = 1;
    params.tableLength = kHueSamples;
    params.saturationTable = saturation;
    params.hueTable = zero;
    params.lightnessTable = zero;
    const CDIBPtr decoded = DibOf(ReadPpm("djpeg '" + Path("pics/[Originals]/canon.jpg") + "'"));
    ASSERT_FALSE(decoded.IsNull());
    CVibrance filter;
    ExpectSavedAs(file, RgbOf(filter.Run(decoded, params)), "advanced-hsl");
    EXPECT_TRUE(Strays({}).empty()) << "a temporary file left: " << Strays({}).front();
    EXPECT_GE(ExitFromTray(pid), 0);
}

} // namespace panels2_program_test
