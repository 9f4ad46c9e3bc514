// The tests' clip decoder ("ID_Clip.lpx", tests/plugins/clip_view.cpp:
// ".tclip" files have a view of their own, ".tstill" files none) loaded
// into the plug-in manager, and a fixture with a clip and a still in a
// scratch folder, an option store, a parent window and a plug-in view host
// in it. Its windows are made through the test program's window layer
// (lumio_export_window_layer). Used by the browse and viewer tests.
#pragma once

#include "BrowseTestSupport.h"

#include "Common/plugins/PlugInManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/PlugInView.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace plug_in_view_test
{
using namespace browsetest;

// Renders go to the build's test-artifacts folder (made when missing).
inline std::string ArtifactFolder()
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(folder);
    return folder;
}

// The clip decoder loaded into the plug-in manager once, and its controls.
class ClipDecoder
{
public:
    ClipDecoder() : handle(::dlopen(LUMIO_CLIP_PLUGIN, RTLD_NOW | RTLD_LOCAL))
    {
        static const bool added = GetPlugInManager().ProcessPlugInFile(PLUGIN_DECODERS, W(LUMIO_CLIP_PLUGIN).c_str());
        (void)added;
        if (handle)
            Get<void (*)()>("ClipViewReset")();
    }
    ~ClipDecoder()
    {
        if (handle)
            ::dlclose(handle);
    }
    bool Loaded() const { return handle != nullptr; }
    std::string Events() const { return Get<const char* (*)()>("ClipViewEvents")(); }
    int Alive() const { return Get<int (*)()>("ClipViewAlive")(); }
    void Set(int answer, int result, bool windowFirst) const
    {
        Get<void (*)(int, int, int)>("ClipViewSet")(answer, result, windowFirst ? 1 : 0);
    }
    void Reset() const { Get<void (*)()>("ClipViewReset")(); }
    // The one message its IDP_PreTranslateMessage takes (0: none).
    void Take(UINT message) const { Get<void (*)(UINT)>("ClipViewTake")(message); }

private:
    template <typename F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
    void* handle;
};

class PlugInViewFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_TRUE(clip.Loaded()) << LUMIO_CLIP_PLUGIN;
        clip.Reset();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        data.Initialize();
        clipFile = File("movie.tclip", "LCLP");
        stillFile = File("still.tstill", "LSTL");
        static const ATOM parentClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"PlugInViewTestParent";
            return RegisterClassW(&wc);
        }();
        (void)parentClass;
        parent = CreateWindowExW(0, u"PlugInViewTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        host.reset();
        if (parent)
            DestroyWindow(parent);
    }
    std::string File(const std::string& name, const char* magic)
    {
        const std::string path = folder.Path(name);
        std::ofstream(path, std::ios::binary) << magic << "-some bytes of the file";
        return path;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return data.GetDirEntry(W(path).c_str()); }
    // A host window filling the parent.
    CPlugInView& Host(CPlugInView::Options options = {})
    {
        if (!options.options)
            options.options = store.get();
        host.reset(new CPlugInView(std::move(options)));
        EXPECT_TRUE(host->Create(parent, 77));
        MoveWindow(host->GetSafeHwnd(), 0, 0, 400, 300, TRUE);
        ShowWindow(host->GetSafeHwnd(), SW_SHOW);
        return *host;
    }

    ClipDecoder clip;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    CDataManager data{u"", 0};
    std::string clipFile, stillFile;
    HWND parent = nullptr;
    CPlugInViewPtr host;
};

} // namespace plug_in_view_test
