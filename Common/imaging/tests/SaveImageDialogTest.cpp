// The save-image dialog: quiet saves of every page or the current one, the
// dialog (the format preselected, a type change renaming the extension and
// forgetting the encoder's settings, the encoder's Options, the source's own
// name refused), the metadata the check boxes keep, what a format drops, and
// the finaliser's values. Offscreen, driven from the dialog's own loop.
#include "Common/imaging/SaveImageDialog.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "plugins/TestEncoderControl.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using namespace writertest;

constexpr uint32_t kJpeg = 0x0047504A;
constexpr uint32_t kTestPages = 0x475054;

// Steps run one by one from the dialog's own message loop.
std::deque<std::function<void()>> steps;
const UINT kStep = WM_APP + 9;
LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kStep)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!steps.empty())
    {
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        PostMessageW(hwnd, kStep, 0, 0);
    }
    return 0;
}

// The test encoder's controls (the library the manager loaded).
class EncoderControls
{
public:
    EncoderControls()
        : handle(::dlopen((std::string(LUMIO_IMAGING_PLUGIN_DIR) + "/encoder_pages.lpx").c_str(),
                          RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~EncoderControls()
    {
        if (handle)
            ::dlclose(handle);
    }
    void Set(int key, int value) const { Get<void (*)(int, int)>("TestEncoderSet")(key, value); }
    int Counter(int which) const { return Get<int (*)(int)>("TestEncoderCounter")(which); }
    void Reset() const { Get<void (*)()>("TestEncoderReset")(); }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};

class Finaliser : public CClientFinalize
{
public:
    int BeforeReplace(const WCHAR*, int a, int b, int c) override
    {
        calls.push_back("before " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        return 1;
    }
    void AfterReplace(const WCHAR*, int c) override { calls.push_back("after " + std::to_string(c)); }
    std::vector<std::string> calls;
};

class ASaveImageDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = fs::temp_directory_path() / ("lumio-saveimage-" + std::to_string(::getpid()));
        fs::create_directories(root / "registry");
        ::setenv("LUMIO_REGISTRY_DIR", (root / "registry").c_str(), 1);
        win32::CloseRegistryHives();
        win::test::InitGui();
        win::RegisterStandardControls();
        LoadPlugIns(LUMIO_IMAGING_PLUGIN_DIR);
        resources = win::LoadResourceModule(LUMIO_FOUNDATION_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        win::FreeResourceModule(resources);
        GetPlugInManager().Close();
        win32::CloseRegistryHives();
        fs::remove_all(root);
    }
    void SetUp() override
    {
        ASSERT_NE(resources, nullptr);
        folder = (root / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
        fs::create_directories(folder);
        controls.Reset();
        static ATOM driverClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DriverProc;
            wc.lpszClassName = u"SaveImageTestDriver";
            return RegisterClassW(&wc);
        }();
        (void)driverClass;
        driver = CreateWindowExW(0, u"SaveImageTestDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        steps.clear();
        win::SetMessageBoxAnswerer(nullptr);
        DestroyWindow(driver);
        win::test::PumpUntilIdle();
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    void Options(CSaveImageOptions& o, const std::string& target) const
    {
        o.resources = resources;
        o.showProgress = FALSE;
        const std::u16string t = W(target);
        std::copy_n(t.c_str(), t.size() + 1, o.targetPath);
        o.paramsKey = u"Software\\Vor Systems\\Lumio\\SaveTest";
        o.paramsName = u"Save";
    }
    int Run(CSaveImageOptions& o)
    {
        PostMessageW(driver, kStep, 0, 0);
        return RunSaveImageAsDialog(o);
    }
    static HWND Dialog() { return FindWindowW(nullptr, u"Save Picture As"); }
    // The part below the system's controls.
    static HWND Below() { return GetParent(GetDlgItem(FindWindowExW(Dialog(), nullptr, u"#32770", nullptr), IDC_SAVE_OPTIONS)); }
    static std::u16string Text(HWND window, int id)
    {
        WCHAR text[MAX_PATH] = {};
        GetDlgItemTextW(window, id, text, MAX_PATH);
        return text;
    }
    static void Press(HWND window, int id)
    {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    static std::u16string SelectedType()
    {
        HWND type = GetDlgItem(Dialog(), cmb1);
        const LRESULT i = SendMessageW(type, CB_GETCURSEL, 0, 0);
        WCHAR text[MAX_PATH] = {};
        SendMessageW(type, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void ChooseType(const std::u16string& prefix)
    {
        HWND type = GetDlgItem(Dialog(), cmb1);
        const LRESULT n = SendMessageW(type, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
        {
            WCHAR text[MAX_PATH] = {};
            SendMessageW(type, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            if (std::u16string(text).rfind(prefix, 0) == 0)
            {
                SendMessageW(type, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type));
                return;
            }
        }
        ADD_FAILURE() << "no type " << win32::Utf16ToUtf8(prefix);
    }
    static bool Shown(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
    static bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

    // A three-page TIFF (red, lime, blue) whose first page carries EXIF.
    std::string ThreePages() const
    {
        const std::string tiff = File("three.tif");
        EXPECT_EQ(std::system(("cd " + Quote(folder) +
                               " && /usr/bin/convert -size 40x30 xc:red -depth 8 p0.tif"
                               " && /usr/bin/convert -size 40x30 xc:lime -depth 8 p1.tif"
                               " && /usr/bin/convert -size 40x30 xc:blue -depth 8 p2.tif"
                               " && tiffcp p0.tif p1.tif p2.tif three.tif && rm p0.tif p1.tif p2.tif"
                               " && exiftool -q -overwrite_original -Make=Canon -Model=EOS three.tif")
                                  .c_str()),
                  0);
        return tiff;
    }
    // A JPEG with EXIF and an ICC profile.
    std::string JpegWithMetadata() const
    {
        const std::string jpeg = File("camera.jpg");
        EXPECT_EQ(lumiotest::PeerSystem("/usr/bin/convert -size 32x24 xc:orange " + Quote(jpeg) +
                               " && exiftool -q -overwrite_original -Make=Nikon -Model=D70"
                               " '-icc_profile<=/usr/share/color/icc/colord/sRGB.icc' " +
                               Quote(jpeg), /*quiet=*/false),
                  0);
        return jpeg;
    }
    static int Pages(const std::string& tiff)
    {
        return std::stoi("0" + Capture("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -cE '^TIFF Directory'"));
    }

    static fs::path root;
    static HINSTANCE resources;
    std::string folder;
    HWND driver = nullptr;
    EncoderControls controls;
    std::vector<std::u16string> boxes;
    int boxAnswer = IDOK;
};

fs::path ASaveImageDialog::root;
HINSTANCE ASaveImageDialog::resources = nullptr;
} // namespace

TEST_F(ASaveImageDialog, savesEveryPageToAMultiPageFormatAndTheCurrentOneElsewhereQuietly)
{
    const std::string source = ThreePages();
    Image image(W(source).c_str(), nullptr);
    ASSERT_EQ(image.GetPageCount(), 3);
    struct Case
    {
        std::string target;
        uint32_t formatId;
        int page;           // the current one
        int pages;          // written
        std::string make;   // EXIF Make of the written file: the current page's list
    };
    const Case cases[] = {
        {"copy.tif", 0, 0, 3, "Canon\n"}, // the image's own type
        {"second.tif", 0, 1, 3, ""},       // page 1 has no EXIF of its own
        {"current.jpg", kJpeg, 1, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        image.SetCurrentPage(c.page);
        CSaveImageOptions o;
        Options(o, File(c.target));
        o.image = &image;
        o.page = c.page;
        o.formatId = c.formatId;
        o.sourcePath = W(source);
        ASSERT_EQ(Run(o), 1) << (boxes.empty() ? "" : win32::Utf16ToUtf8(boxes.back()));
        if (c.pages > 1)
        {
            EXPECT_EQ(Pages(File(c.target)), c.pages);
            const char* const colours[] = {"srgb(255,0,0)", "srgb(0,255,0)", "srgb(0,0,255)"};
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(Capture("/usr/bin/convert " + Quote(File(c.target) + "[" + std::to_string(p) + "]") +
                                  " -format '%[pixel:p{5,5}]' info:"),
                          colours[p]);
        }
        else
        {
            EXPECT_EQ(Capture("identify " + Quote(File(c.target)) + " | wc -l"), "1\n");
            const std::string colour =
                Capture("/usr/bin/convert " + Quote(File(c.target)) + " -format '%[fx:int(255*p{5,5}.g)]' info:");
            EXPECT_GE(std::stoi("0" + colour), 250) << "the current page, green";
        }
        EXPECT_EQ(Capture("exiftool -s3 -Make " + Quote(File(c.target))), c.make);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ASaveImageDialog, writesPageZeroWithoutMetadataWhenNeitherProfileNorExifIsKept)
{
    const std::string source = JpegWithMetadata();
    Image image(W(source).c_str(), nullptr);
    struct Case
    {
        BOOL embedProfile, keepExif;
        bool make, profile;
    };
    const Case cases[] = {{TRUE, TRUE, true, true}, {FALSE, TRUE, true, false}, {TRUE, FALSE, false, true},
                          {FALSE, FALSE, false, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string target = File("out" + std::to_string(n++) + ".jpg");
        SCOPED_TRACE(target);
        CSaveImageOptions o;
        Options(o, target);
        o.image = &image;
        o.embedProfile = c.embedProfile;
        o.keepExif = c.keepExif;
        ASSERT_EQ(Run(o), 1);
        EXPECT_EQ(Capture("exiftool -s3 -Make " + Quote(target)), c.make ? "Nikon\n" : "");
        const std::string profile = Capture("exiftool -s3 -ProfileDescription " + Quote(target));
        EXPECT_EQ(!profile.empty(), c.profile) << profile;
    }
}

TEST_F(ASaveImageDialog, showsTheDialogWithJpegChosenWhenTheQuietTargetHasNoEncoder)
{
    CDIBFactoryLock factory;
    CSaveImageOptions o;
    Options(o, File("notes.xyz"));
    o.bitmap = factory->GetDIB(16, 16, 24, 0, nullptr, nullptr, FALSE);
    o.profileName = u"sRGB IEC61966-2.1";
    o.keepExif = FALSE;
    std::u16string type, name, profile;
    bool exifShown = false, exifChecked = true, profileShown = false;
    steps = {[&] {
                 ASSERT_NE(Dialog(), nullptr) << "the dialog is shown";
                 type = SelectedType();
                 name = Text(Dialog(), edt1);
                 exifShown = Shown(Below(), IDC_SAVE_KEEP_EXIF);
                 exifChecked = IsDlgButtonChecked(Below(), IDC_SAVE_KEEP_EXIF) == BST_CHECKED;
                 profileShown = Shown(Below(), IDC_SAVE_EMBED_PROFILE) && Shown(Below(), IDC_SAVE_PROFILE_NAME);
                 profile = Text(Below(), IDC_SAVE_PROFILE_NAME);
                 win::test::SavePng(win::test::RenderWindow(Dialog()), lumiotest::ArtifactPath("save-image-jpeg.png"));
             },
             [&] { Press(Dialog(), IDCANCEL); }};
    EXPECT_EQ(Run(o), 0);
    EXPECT_EQ(type.rfind(u"JPG", 0), 0u) << win32::Utf16ToUtf8(type);
    EXPECT_EQ(name, u"notes.jpg");
    EXPECT_TRUE(exifShown);
    EXPECT_FALSE(exifChecked);
    EXPECT_TRUE(profileShown);
    EXPECT_EQ(profile, u"sRGB IEC61966-2.1");
    EXPECT_FALSE(fs::exists(File("notes.jpg")));
    EXPECT_FALSE(o.quiet);
}

TEST_F(ASaveImageDialog, renamesTheExtensionAndForgetsTheSettingsOnATypeChange)
{
    CDIBFactoryLock factory;
    CSaveImageOptions o;
    Options(o, File("beach.jpg"));
    o.quiet = FALSE;
    o.formatId = kJpeg;
    o.bitmap = factory->GetDIB(24, 16, 24, 0, nullptr, nullptr, FALSE);
    std::vector<std::u16string> names;
    std::vector<bool> optionsEnabled, exifShown;
    bool paramsBeforeChange = false, paramsAfterChange = true;
    auto look = [&] {
        names.push_back(Text(Dialog(), edt1));
        optionsEnabled.push_back(Enabled(Below(), IDC_SAVE_OPTIONS));
        exifShown.push_back(Shown(Below(), IDC_SAVE_KEEP_EXIF));
    };
    steps = {
        look,
        [&] {
            o.encoderParams.reset(GetDefaultEncoderParams(kJpeg));
            paramsBeforeChange = o.encoderParams != nullptr;
            ChooseType(u"GIF");
        },
        [&] {
            paramsAfterChange = o.encoderParams != nullptr;
            look();
            ChooseType(u"TPG");
        },
        [&] {
            look();
            win::test::SavePng(win::test::RenderWindow(Dialog()), lumiotest::ArtifactPath("save-image-dialog.png"));
            Press(Dialog(), IDOK);
        },
    };
    ASSERT_EQ(Run(o), 1);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"beach.jpg", u"beach.gif", u"beach.tpg"}));
    EXPECT_EQ(optionsEnabled, (std::vector<bool>{false, false, true})) << "only the test format has settings";
    EXPECT_EQ(exifShown, (std::vector<bool>{true, false, false})) << "GIF and the test format keep no EXIF";
    EXPECT_TRUE(paramsBeforeChange);
    EXPECT_FALSE(paramsAfterChange);
    EXPECT_EQ(o.formatId, kTestPages);
    EXPECT_EQ(std::u16string(o.targetPath), W(File("beach.tpg")));
    EXPECT_TRUE(fs::exists(File("beach.tpg")));
    EXPECT_EQ(controls.Counter(ENCODER_COUNT_PAGES), 1);
}

TEST_F(ASaveImageDialog, opensTheEncodersSettingsAndKeepsThemWhenTheEncoderAsks)
{
    CDIBFactoryLock factory;
    CSaveImageOptions o;
    Options(o, File("pages.tpg"));
    o.quiet = FALSE;
    o.formatId = kTestPages;
    o.bitmap = factory->GetDIB(8, 8, 24, 0, nullptr, nullptr, FALSE);
    controls.Set(ENCODER_DIALOG_ANSWER, 0); // the dialog sets 77 and asks to keep the block
    unsigned valueAfterOptions = 0;
    steps = {
        [&] { Press(Below(), IDC_SAVE_OPTIONS); },
        [&] {
            ASSERT_NE(o.encoderParams, nullptr);
            valueAfterOptions = reinterpret_cast<const TestEncoderParams*>(o.encoderParams.get())->value;
            Press(Dialog(), IDOK);
        },
    };
    ASSERT_EQ(Run(o), 1);
    EXPECT_EQ(controls.Counter(ENCODER_COUNT_DIALOGS), 1);
    EXPECT_EQ(valueAfterOptions, 77u);
    std::unique_ptr<BYTE[]> saved(LoadEncoderParams(o.paramsKey.c_str(), o.paramsName.c_str(), kTestPages,
                                                    HKEY_CURRENT_USER));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(reinterpret_cast<const TestEncoderParams*>(saved.get())->value, 77u) << "kept under the options' key";
}

TEST_F(ASaveImageDialog, refusesTheSourcesOwnNameWhenAskedAndKeepsTheDialogOpen)
{
    const std::string source = JpegWithMetadata();
    Image image(W(source).c_str(), nullptr);
    CSaveImageOptions o;
    Options(o, source);
    o.quiet = FALSE;
    o.image = &image;
    o.sourcePath = W(source);
    o.refuseSourceName = TRUE;
    bool openAfterRefusal = false;
    steps = {
        [&] { Press(Dialog(), IDOK); }, // the source's own name; replacing it is confirmed (Yes)
        [&] {
            openAfterRefusal = Dialog() && IsWindowVisible(Dialog());
            SetDlgItemTextW(Dialog(), edt1, u"other.jpg");
            Press(Dialog(), IDOK);
        },
    };
    boxAnswer = IDYES;
    ASSERT_EQ(Run(o), 1);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(u"already exists"), std::u16string::npos);
    EXPECT_NE(boxes[1].find(u"over its own file"), std::u16string::npos);
    EXPECT_TRUE(fs::exists(File("other.jpg")));
}

TEST_F(ASaveImageDialog, warnsBeforeAFormatDropsTheColourProfileAndStopsOnCancel)
{
    const std::string source = JpegWithMetadata();
    Image image(W(source).c_str(), nullptr);
    CSaveImageOptions o;
    Options(o, File("flat.gif"));
    o.image = &image;
    o.formatId = 0x00464947; // "GIF"
    boxAnswer = IDCANCEL;
    EXPECT_EQ(Run(o), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"colour profile"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(File("flat.gif")));
    boxes.clear();
    boxAnswer = IDOK;
    EXPECT_EQ(Run(o), 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(fs::exists(File("flat.gif")));
}

TEST_F(ASaveImageDialog, saysWhenThereIsNothingToSave)
{
    CSaveImageOptions o;
    Options(o, File("empty.png"));
    EXPECT_EQ(Run(o), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"no picture"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(File("empty.png")));
}

TEST_F(ASaveImageDialog, tellsTheFinaliserWhetherAFileIsReplacedAndTheOriginalKept)
{
    const std::string source = JpegWithMetadata();
    struct Case
    {
        std::string target;
        BOOL overwriteSource, keepSourceOriginal;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"new.jpg", FALSE, TRUE, {}}, // a new file: no replacement to finalise
        {"new.jpg", FALSE, TRUE, {"before 5 1 0", "after 0"}},
        {"camera.jpg", FALSE, TRUE, {"before 5 0 1", "after 1"}},
        {"camera.jpg", TRUE, TRUE, {"before 5 1 0", "after 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        Image image(W(source).c_str(), nullptr);
        Finaliser finaliser;
        CSaveImageOptions o;
        Options(o, File(c.target));
        o.image = &image;
        o.sourcePath = W(source);
        o.finaliser = &finaliser;
        o.finaliserValue = 5;
        o.overwriteSource = c.overwriteSource;
        o.keepSourceOriginal = c.keepSourceOriginal;
        ASSERT_EQ(Run(o), 1);
        EXPECT_EQ(finaliser.calls, c.calls);
    }
}
