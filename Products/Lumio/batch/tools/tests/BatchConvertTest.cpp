// The batch convert tool through its wizard on real files: the format
// list (one row per format), page suffixes of multi-page sources, the
// same format replacing the source through a temporary file, numbered
// names, the existing-file question answered for all, one TIFF holding
// every page of five sources with their latest time, the read-only
// question's No, and sources deleted only when all their pages were
// written (tiffinfo, identify, exiftool read the results).
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/ListView.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/batch/tools/BatchConvert.h"

#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>

namespace batch_convert_test
{
using namespace tooltest;

const std::u16string kCaption = u"Convert File Format";
constexpr DWORD kPng = 0x474E50, kTiff = 0x46464954, kJpeg = 0x47504A;
constexpr int kFinishEdit = 4310;

class BatchConvert : public ToolTest
{
protected:
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    // The page shown now when it has the control.
    static HWND PageWith(int control)
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, control) && IsWindowVisible(page) ? page : nullptr;
    }
    static WizardScript::Step NextOn(int control)
    {
        return [=] {
            if (!PageWith(control))
                return false;
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        };
    }
    static WizardScript::Step Then(std::function<bool()> step) { return step; }
    // The run's end: Finish on the progress page (no errors) or on the
    // finish page (errors, noted).
    static WizardScript::Step Finish(std::u16string* errors)
    {
        return [=] {
            HWND sheet = Sheet();
            HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
            if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                return false;
            if (HWND page = PageWith(kFinishEdit))
                *errors = TextOf(GetDlgItem(page, kFinishEdit));
            WizardScript::Click(sheet, ID_WIZFINISH);
            return true;
        };
    }
    // Through the format page (skip options on: straight to the run).
    INT_PTR Convert(const std::vector<std::string>& paths, DWORD format, std::vector<WizardScript::Step> extra,
                    std::u16string* errors, CBatchConvert** keep = nullptr)
    {
        Set(u"BatchConvertFormatID", format);
        Set(u"BatchConvertSkipOptions", 1);
        CDirRefTable files = Entries(paths);
        CBatchConvert tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::vector<WizardScript::Step> steps{NextOn(4316)};
        for (auto& s : extra)
            steps.push_back(s);
        steps.push_back(Finish(errors));
        WizardScript script(steps);
        const INT_PTR result = tool.Run(productKey, W(Path("out")), &files);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        (void)keep;
        return result;
    }
    std::string Make(const std::string& name, const std::string& arguments)
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert " + arguments + " " + Quote(file)), 0);
        return file;
    }
    static std::string Folder(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(folder))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& n : names)
            all += n + " ";
        return all;
    }
    CDirRefTable changed, added, removed;
};

// The format list: every format of the installed encoders once, the stored
// one selected.
TEST_F(BatchConvert, listsEachFormatOnceWithTheStoredOneSelected)
{
    Set(u"BatchConvertFormatID", kTiff);
    const std::string a = Make("a.jpg", "-size 20x10 xc:red");
    CDirRefTable files = Entries({a});
    CBatchConvert tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::vector<DWORD> rows;
    DWORD selected = 0;
    const auto look = [&]() -> bool {
        HWND page = PageWith(4316);
        auto* format = page ? dynamic_cast<CConvertFormatDialog*>(CWnd::FromHandlePermanent(page)) : nullptr;
        if (!format || !format->FormatTab())
            return false;
        for (int i = 0; i < format->FormatTab()->RowCount(); ++i)
            rows.push_back(format->FormatTab()->RowFormat(i));
        HWND list = GetDlgItem(format->FormatTab()->GetSafeHwnd(), 4533);
        selected = format->FormatTab()->RowFormat(
            static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
        return true;
    };
    const auto render = [&]() -> bool {
        HWND sheet = Sheet();
        if (!sheet)
            return false;
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(sheet), Artifact("batch-convert-format.png")));
        WizardScript::Click(sheet, IDCANCEL);
        return true;
    };
    WizardScript script({look, render});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
    EXPECT_TRUE(script.Finished());
    std::vector<DWORD> unique = rows;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique.size(), rows.size());
    for (DWORD format : {kJpeg, kPng, kTiff})
        EXPECT_NE(std::find(rows.begin(), rows.end(), format), rows.end()) << format;
    EXPECT_EQ(selected, kTiff);
}

// Pages of a multi-page source into a single-page format get suffixes as
// wide as their count: _p1 to _p3, _p01 to _p10.
TEST_F(BatchConvert, namesThePagesOfAMultiPageSourceByAsManyDigitsAsTheirCount)
{
    std::string three = "", ten = "";
    for (int i = 0; i < 3; ++i)
        three += " -size 8x" + std::to_string(4 + i) + " xc:red";
    for (int i = 0; i < 10; ++i)
        ten += " -size 6x" + std::to_string(3 + i) + " xc:blue";
    const std::string a = Make("three.tif", three), b = Make("ten.tif", ten);
    std::u16string errors;
    EXPECT_EQ(Convert({a, b}, kPng, {}, &errors), ID_WIZFINISH);
    EXPECT_EQ(errors, u"");
    EXPECT_EQ(Folder(Path("pics")),
              "ten.tif ten_p01.png ten_p02.png ten_p03.png ten_p04.png ten_p05.png ten_p06.png ten_p07.png "
              "ten_p08.png ten_p09.png ten_p10.png three.tif three_p1.png three_p2.png three_p3.png ");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("pics/three_p3.png"))), "8 6");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("pics/ten_p10.png"))), "6 12");
    EXPECT_EQ(added.GetCount(), 13);
}

// The same format beside the source, replacing: written under a temporary
// name, then in the source's place, entered as added; with numbered names
// a.png, a_2.png and a_3.png present give a_4.png.
TEST_F(BatchConvert, replacesTheSourceThroughATemporaryFileAndNumbersNewNames)
{
    const std::string a = Make("a.jpg", "-size 40x30 plasma:fractal -quality 95");
    const std::string before = Bytes(a);
    Set(u"BatchConvertOverwrite", 2);
    std::u16string errors;
    EXPECT_EQ(Convert({a}, kJpeg, {}, &errors), ID_WIZFINISH);
    EXPECT_EQ(errors, u"");
    EXPECT_NE(Bytes(a), before);
    EXPECT_EQ(Folder(Path("pics")), "a.jpg ");
    EXPECT_EQ(Names(added), "a.jpg ");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(a)), "40 30");

    const std::string b = Make("b.jpg", "-size 16x8 xc:green");
    for (const char* taken : {"b.png", "b_2.png", "b_3.png"})
        fs::copy_file(b, Path(std::string("pics/") + taken));
    Set(u"BatchConvertOverwrite", 3);
    added.RemoveAll();
    EXPECT_EQ(Convert({b}, kPng, {}, &errors), ID_WIZFINISH);
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%m %w %h' " + Quote(Path("pics/b_4.png"))), "PNG 16 8");
    EXPECT_EQ(Names(added), "b_4.png ");
}

// The existing-file question, answered for all files, is asked once:
// replace-all writes every later file over, skip-all none.
TEST_F(BatchConvert, asksOnceWhenTheAnswerIsForAllFiles)
{
    for (const char* answer : {"replace", "skip"})
    {
        SCOPED_TRACE(answer);
        const std::string folder = std::string("pics/") + answer;
        fs::create_directories(Path(folder));
        std::vector<std::string> sources;
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = folder + "/s" + std::to_string(i);
            EXPECT_EQ(Shell("/usr/bin/convert -size 10x10 xc:red " + Quote(Path(name + ".jpg"))), 0);
            std::ofstream(Path(name + ".png")) << "old";
            sources.push_back(Path(name + ".jpg"));
        }
        int asked = 0;
        HWND last = nullptr;
        const bool replace = std::string(answer) == "replace";
        const auto answerAll = [&]() -> bool {
            HWND box = WizardScript::Dialog(u"File Exists");
            if (!box || box == last)
                return false;
            last = box;
            ++asked;
            WizardScript::Click(box, replace ? 4581 : 4579);
            return true;
        };
        std::u16string errors;
        Convert(sources, kPng, {answerAll}, &errors);
        EXPECT_EQ(asked, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Bytes(Path(folder + "/s" + std::to_string(i) + ".png")) == "old", !replace) << i;
    }
}

// One file for every page of five sources: a TIFF named after the first,
// holding the five pages, with the latest modification time of the five.
TEST_F(BatchConvert, writesOneTiffForAllSourcesWithTheirLatestTime)
{
    std::vector<std::string> sources;
    for (int i = 0; i < 5; ++i)
    {
        sources.push_back(Make("f" + std::to_string(i) + ".png", "-size " + std::to_string(10 + i) + "x7 xc:red"));
        EXPECT_EQ(Shell("touch -d '2021-0" + std::to_string(1 + (i * 2) % 5) + "-01 10:00' " + Quote(sources.back())), 0);
    }
    // f2 is the latest (2021-05-01).
    const auto allInOne = [&]() -> bool {
        HWND page = PageWith(4334);
        if (!page)
            return false;
        CheckRadioButton(page, 4332, 4334, 4334);
        WizardScript::Click(Sheet(), ID_WIZNEXT);
        return true;
    };
    Set(u"BatchConvertFormatID", kTiff);
    Set(u"BatchConvertSkipOptions", 0);
    Set(u"BatchConvertPreserveTimeStamps", 1);
    CDirRefTable files = Entries(sources);
    CBatchConvert tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::u16string errors;
    WizardScript script({NextOn(4316), NextOn(4497), allInOne, Finish(&errors)});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(errors, u"");
    const std::string tiff = Path("pics/f0.tif");
    EXPECT_EQ(PeerText("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -c 'Image Width'"), "5\n");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w ' " + Quote(tiff)), "10 11 12 13 14 ");
    EXPECT_EQ(PeerText("date -r " + Quote(tiff) + " +%F"), "2021-05-01\n");
    EXPECT_FALSE(fs::exists(Path("pics/f1.tif")));
}

// Replacing the originals: the read-only question's No writes nothing; a
// source whose output was declined stays, the others go once written.
TEST_F(BatchConvert, deletesOnlySourcesWhoseEveryPageWasWritten)
{
    const std::string locked = Make("locked.jpg", "-size 10x10 xc:red");
    ::chmod(locked.c_str(), 0444);
    Set(u"BatchConvertReplaceOriginals", 1);
    bool askedReadOnly = false;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        askedReadOnly = true;
        return IDNO;
    });
    std::u16string errors;
    {
        Set(u"BatchConvertFormatID", kPng);
        Set(u"BatchConvertSkipOptions", 1);
        CDirRefTable files = Entries({locked});
        CBatchConvert tool(&host, &changed, &added, &removed, u"Lumio.chm");
        WizardScript script({NextOn(4316)});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_TRUE(askedReadOnly);
    EXPECT_EQ(Folder(Path("pics")), "locked.jpg ");

    // kept.jpg's output exists and the policy skips it: kept.jpg stays;
    // gone.jpg is converted and deleted.
    fs::remove(locked);
    const std::string kept = Make("kept.jpg", "-size 10x10 xc:red"), gone = Make("gone.jpg", "-size 12x10 xc:blue");
    std::ofstream(Path("pics/kept.png")) << "old";
    Set(u"BatchConvertOverwrite", 1);
    EXPECT_EQ(Convert({kept, gone}, kPng, {}, &errors), ID_WIZFINISH);
    EXPECT_NE(errors.find(u"kept.png - "), std::u16string::npos) << N(errors);
    EXPECT_EQ(Folder(Path("pics")), "gone.png kept.jpg kept.png ");
    EXPECT_EQ(Bytes(Path("pics/kept.png")), "old");
    EXPECT_EQ(Names(removed), "gone.jpg ");
}
// The format tab's Options button opens the chosen encoder's own dialog
// (the test encoder of the imaging tests, whose answer the test sets): the
// parameter block is stored as "BatchConvertEncoderParams-%08x" only when
// that dialog says it was confirmed.
TEST_F(BatchConvert, storesTheEncodersParametersOnlyWhenItsDialogWasConfirmed)
{
    constexpr DWORD kTestPages = 0x475054; // the test encoder's "TPG"
    constexpr int kDialogAnswer = 1;       // its control: what its dialog answers (0: confirmed)
    const std::u16string plugIn = W(std::string(LUMIO_TEST_ENCODER_DIR) + "/encoder_pages.lpx");
    void* library = ::dlopen(N(plugIn).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto setAnswer = reinterpret_cast<void (*)(int, int)>(::dlsym(library, "TestEncoderSet"));
    ASSERT_NE(setAnswer, nullptr);
    ASSERT_TRUE(GetPlugInManager().ProcessPlugInFile(PLUGIN_ENCODERS, plugIn.c_str()));
    const std::u16string value = u"BatchConvertEncoderParams-00475054";
    auto stored = [&] {
        DWORD type = 0, size = 0;
        CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
        return key.QueryValueEx(value.c_str(), &type, nullptr, &size) == ERROR_SUCCESS && size > 0;
    };
    const std::string a = Make("a.jpg", "-size 20x10 xc:red");
    struct Case
    {
        const char* what;
        int answer;
        bool stored;
    };
    for (const Case& c : {Case{"cancelled", 2, false}, Case{"confirmed", 0, true}})
    {
        SCOPED_TRACE(c.what);
        setAnswer(kDialogAnswer, c.answer);
        CDirRefTable files = Entries({a});
        CBatchConvert tool(&host, &changed, &added, &removed, u"Lumio.chm");
        bool pressed = false;
        const auto options = [&]() -> bool {
            HWND page = PageWith(4316);
            auto* format = page ? dynamic_cast<CConvertFormatDialog*>(CWnd::FromHandlePermanent(page)) : nullptr;
            if (!format || !format->FormatTab())
                return false;
            CConvertFormatTabDialog* tab = format->FormatTab();
            int row = -1;
            for (int i = 0; i < tab->RowCount(); ++i)
                if (tab->RowFormat(i) == kTestPages)
                    row = i;
            EXPECT_GE(row, 0) << "the test encoder's row";
            HWND list = GetDlgItem(tab->GetSafeHwnd(), 4533);
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
            HWND button = GetDlgItem(tab->GetSafeHwnd(), 4314);
            EXPECT_TRUE(button && IsWindowEnabled(button)) << "Options, for an encoder with a dialog";
            SendMessageW(tab->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(4314, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            pressed = true;
            WizardScript::Click(Sheet(), IDCANCEL);
            return true;
        };
        WizardScript script({options});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(stored(), c.stored);
    }
    GetPlugInManager().RetirePlugInFile(PLUGIN_ENCODERS, plugIn.c_str());
    ::dlclose(library);
}

// A scalable page (the page-test decoder's metafile pages) asked for at 3
// megapixels: the decoder is asked for 3,000,000 pixels in the page's
// proportions (400 x 300 drawn at 2000 x 1500). (Its metafile is a stand-in
// that draws nothing, so no file comes of it.)
TEST_F(BatchConvert, asksAScalablePageForTheChosenMegapixels)
{
    constexpr int kMetafilePages = 8; // the page-test decoder's control: scalable pages
    const std::u16string plugIn = W(std::string(LUMIO_TEST_ENCODER_DIR) + "/decoder_pages.lpx");
    void* library = ::dlopen(N(plugIn).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto reset = reinterpret_cast<void (*)()>(::dlsym(library, "TestPagesReset"));
    const auto set = reinterpret_cast<void (*)(int, int)>(::dlsym(library, "TestPagesSet"));
    const auto asked = reinterpret_cast<void (*)(int32_t*, int32_t*)>(::dlsym(library, "TestPagesLastRequestSize"));
    ASSERT_TRUE(reset && set && asked);
    reset();
    set(kMetafilePages, 1);
    ASSERT_TRUE(GetPlugInManager().ProcessPlugInFile(PLUGIN_DECODERS, plugIn.c_str()));
    // "LTPG", then width, height, pages and bits, little-endian.
    const std::string drawing = Path("pics/drawing.tpg");
    {
        std::ofstream out(drawing, std::ios::binary);
        out << "LTPG";
        for (uint32_t v : {400u, 300u, 1u, 24u})
            for (int b = 0; b < 4; ++b)
                out.put(static_cast<char>((v >> (8 * b)) & 0xFF));
    }
    Set(u"BatchConvertVectorSpecificRes", 1);
    Set(u"BatchConvertVectorResolution", 3);
    std::u16string errors;
    EXPECT_EQ(Convert({drawing}, kPng, {}, &errors), ID_WIZFINISH);
    int32_t width = 0, height = 0;
    asked(&width, &height);
    EXPECT_EQ(width, 2000);
    EXPECT_EQ(height, 1500);
    GetPlugInManager().RetirePlugInFile(PLUGIN_DECODERS, plugIn.c_str());
    reset();
    ::dlclose(library);
}

} // namespace batch_convert_test
