// What the comparison window's in-process tests share: the program's texts,
// decoders and colour scheme, an application object, an options store whose
// comparison window opens unmaximized on the offscreen screen, pictures
// copied from the goexif samples or made by ImageMagick, the window opened
// over their entries (a data manager of its own, or the caller's), its
// commands' states, a pane's caption with its bold units, renders.
#pragma once

#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "Products/Lumio/browser/tests/InstalledPlugIns.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/RichEdit.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/ThumbnailPane.h"
#include "Products/Lumio/compare/ImageComparator.h"
#include <fstream>

namespace comparetest
{
using namespace shelltest;
using C = CImageComparator;

inline const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

class ComparatorTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        // The pictures are decoded into the program's bitmaps.
        static const BOOL factory = CreateDIBFactory();
        (void)factory;
        browsertest::LoadInstalledPlugIns();
        SelectColorScheme(kColorSchemeLight);
        app = std::make_unique<CLumioApp>();
        data = std::make_unique<CDataManager>(u"", 0);
        data->Initialize();
        // Not maximized, at a size of the test's own (on the offscreen screen).
        screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        auto o = store.GetCompareOptions().Lock();
        o->maximized = 0;
        o->SetWindowRect(0, 0, screen.cx, screen.cy);
    }
    void TearDown() override
    {
        if (window && ::IsWindow(window->m_hWnd))
            window->DestroyWindow();
        win::test::PumpUntilIdle();
        data.reset();
        ShellTest::TearDown();
    }
    std::string Copy(const std::string& from, const std::string& name)
    {
        const std::string to = Path(name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    std::string Magick(const std::string& name, const std::string& args)
    {
        const std::string to = Path(name);
        EXPECT_EQ(std::system(("/usr/bin/convert " + args + " " + Quote(to)).c_str()), 0) << args;
        return to;
    }
    // The six pictures: orientation 1, orientation 6, a wider camera JPEG
    // with orientation 6, a PNG with transparency, two ImageMagick JPEGs.
    std::vector<std::string> SixPictures()
    {
        return {Copy(kSamples + "f1-exif.jpg", "f1.jpg"),
                Copy(kSamples + "f6-exif.jpg", "f6.jpg"),
                Copy(kSamples + "has-lens-info.jpg", "lens.jpg"),
                Magick("alpha.png", "-size 120x90 xc:none -fill 'rgba(255,0,0,0.5)' -draw 'circle 60,45 60,10'"),
                Magick("wide.jpg", "-size 300x100 gradient:blue-yellow"),
                Magick("tall.jpg", "-size 100x300 gradient:green-white")};
    }
    CImageComparator& Open(const std::vector<std::string>& paths)
    {
        CDirRefTable entries;
        for (const std::string& path : paths)
        {
            DirEntryRefCountPtr entry = Data()->GetDirEntry(W(path).c_str());
            EXPECT_FALSE(entry.IsNull()) << path;
            entries.Add(entry);
        }
        window = new CImageComparator(ImageComparatorOptions{
            .entries = entries,
            .data = Data(),
            .options = &store,
            .browserWindow = nullptr,
            .onKeep = [this](const CDirRefTable& kept) { this->kept = kept; },
            .onEnded = [this] { ++ended; },
        });
        EXPECT_TRUE(window->Create());
        window->StartComparison();
        win::test::PumpUntilIdle();
        return *window;
    }
    BOOL Enabled(UINT id)
    {
        BOOL enabled = FALSE;
        EXPECT_TRUE(window->QueryCommand(id, &enabled, nullptr)) << id;
        return enabled;
    }
    int Checked(UINT id)
    {
        int checked = 0;
        EXPECT_TRUE(window->QueryCommand(id, nullptr, &checked)) << id;
        return checked;
    }
    int PictureOf(int pane) { return window->GetImageBar().GetPaneWindow(pane).GetPictureIndex(); }
    // The caption's text and its bold units as a mask ('b' bold, '.' not).
    std::pair<std::u16string, std::string> Caption(int pane)
    {
        HWND edit = window->GetImageBar().GetCaption(pane).GetEdit().m_hWnd;
        WCHAR text[2048] = {};
        ::GetWindowTextW(edit, text, 2048);
        std::string bold;
        for (int i = 0; text[i]; ++i)
            bold += win::RichEditIsBold(edit, i) ? 'b' : '.';
        return {text, bold};
    }
    void Render(const std::string& name)
    {
        win::test::PumpUntilIdle();
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window->m_hWnd), Artifact(name)));
    }
    static std::string Artifact(const std::string& name)
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    // ImageMagick's upright size of a file.
    static std::string UprightSize(const std::string& file)
    {
        return lumiotest::PeerOutput("/usr/bin/convert " + Quote(file) + " -auto-orient -format '%wx%h' info:");
    }

    // The size of a value under HKEY_CURRENT_USER; -1 when it is missing.
    static int ValueSize(LPCWSTR key, LPCWSTR value)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return -1;
        DWORD type = 0, size = 0;
        const LSTATUS status = RegQueryValueExW(opened, value, nullptr, &type, nullptr, &size);
        RegCloseKey(opened);
        return status == ERROR_SUCCESS ? int(size) : -1;
    }

    SIZE screen{};
    // The data manager the pictures' entries come from: a catalog's when a
    // test sets one, else one of the fixture's own.
    CDataManager* Data() const { return catalogData ? catalogData : data.get(); }

    COptions store{CString(LUMIO_PRODUCT_KEY)};
    std::unique_ptr<CDataManager> data;
    CDataManager* catalogData = nullptr;
    CImageComparator* window = nullptr;
    CDirRefTable kept;
    int ended = 0;
};

} // namespace comparetest
