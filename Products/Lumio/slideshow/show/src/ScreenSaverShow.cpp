/*
 * Turns the command line into a window choice, then runs the listed pictures as a slide show until
 * its window is gone. Parsing touches nothing but its arguments; playing first loads texts and
 * plug-ins, then filters the list, picks a presenter and hands both to the dialog that drives
 * them. Slides point back into the loaded list for their captions, so that list has to outlive the
 * show. The end is noticed by a thread timer polling the window, which makes the message loop
 * quit.
 */
#include "Products/Lumio/slideshow/show/ScreenSaverShow.h"

#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellRoutines.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/NativeEmbed.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/slideshow/creator/NimboData.h"
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace lumioshow
{
namespace
{
constexpr const char16_t* kSection = u"Nimbo";
constexpr UINT kWatchMs = 200;

// A slide whose captions are the ones the creator wrote into the list,
// whatever the show's templates give.
template <class Base> class ListedSlide : public Base
{
public:
    ListedSlide(std::u16string path, const nimbo::ListRecord* record) : Base(std::move(path), 1), record(record) {}
    void SetHeader(std::u16string text, int useBackground, COLORREF background, int alignment) override
    {
        // A record wins even with an empty header, which blanks the template's text; that text is
        // used only when there is no record. The header is copied, so the record stays whole for
        // later calls.
        Base::SetHeader(record ? record->header : std::move(text), useBackground, background, alignment);
    }
    void SetFooter(std::u16string text, int useBackground, COLORREF background, int alignment) override
    {
        Base::SetFooter(record ? record->footer : std::move(text), useBackground, background, alignment);
    }

private:
    // Not owned: points into RunShow's records vector, which must not change while slides exist.
    // Null when the path has no record.
    const nimbo::ListRecord* record;
};

// Returns 0 for text that isn't wholly a number, and callers take 0 as "no window".
std::uintptr_t WindowId(const std::string& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x42" gives 66, as "66" does. With "x12" parsing
    // stops at the x, so end isn't at the terminator and the result is 0.
    const unsigned long long id = std::strtoull(text.c_str(), &end, 0);
    return end && *end == 0 ? std::uintptr_t(id) : 0;
}

// The program's texts and the decoders beside it.
void LoadProgram()
{
    ThreadLib::Init(0);
    const std::string folder = win32::ProgramDir();
    // Without the text module the show still goes on, with the resource handles left as they were.
    if (HINSTANCE texts = win::LoadResourceModule((folder + "/1033/Lumio12.lrs").c_str()))
    {
        AfxSetResourceHandle(texts);
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
    }
    CreateDIBFactory();
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(win32::Utf8ToUtf16(folder).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
}

// Global because the timer callback must be a lambda without captures to convert to a plain
// function pointer.
HWND g_watched = nullptr;
} // namespace

ShowArguments ParseShowArguments(const std::vector<std::string>& args, const char* screenSaverWindow)
{
    ShowArguments out;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // XScreenSaver hands its screen savers "--root" for "-root".
        const std::string a = args[i].rfind("--", 0) == 0 ? args[i].substr(1) : args[i];
        if (a == "-s" || a == "/s")
            continue;
        if (a == "-root")
        {
            // A missing or unreadable id isn't an error here: window stays 0 and the show plays
            // full screen.
            out.window = WindowId(screenSaverWindow ? screenSaverWindow : "");
            out.embedded = out.window != 0;
        }
        else if (a == "-window-id" && i + 1 < args.size())
        {
            // Steps past the id so the loop doesn't read it as a switch. Unlike "-root", an
            // unusable id makes the arguments unknown. As the last argument, "-window-id" fails
            // the bounds test and ends in the else branch.
            out.window = WindowId(args[++i]);
            out.embedded = out.window != 0;
            out.known = out.embedded;
        }
        else
            out.known = false;
    }
    return out;
}

int RunShow(const ShowArguments& arguments)
{
    LoadProgram();
    const std::vector<nimbo::ListRecord> records = nimbo::ReadList(nimbo::ListFilePath());
    CDataManager data{u"", 0};
    CDirRefTable entries;
    std::map<std::u16string, const nimbo::ListRecord*> byPath;
    for (const nimbo::ListRecord& record : records)
    {
        const DirEntryRefCountPtr entry = data.GetDirEntry(record.path.c_str());
        if (entry.IsNull() || !FileExists(record.path.c_str()))
            continue;
        entries.Add(entry);
        // A path listed twice keeps its first record, since emplace doesn't overwrite.
        byPath.emplace(record.path, &record);
    }
    // Counts what survived the filter: three listed pictures with two deleted leave one, so the
    // show ends before any presenter is made.
    if (entries.GetCount() < 2)
        return kShowTooFew;

    std::unique_ptr<CSlideShow> presenter = std::make_unique<CD3DSlideShow>();
    bool direct3D = presenter->IsDeviceAvailable() != 0;
    if (!direct3D)
        presenter = std::make_unique<COldSlideShow>(/*randomDissolve=*/0);
    CSlideShowOptions settings(LUMIO_PRODUCT_KEY, kSection);
    const auto recordOf = [&](const std::u16string& path) -> const nimbo::ListRecord* {
        const auto found = byPath.find(path);
        return found == byPath.end() ? nullptr : found->second;
    };
    // Set by the dialog's tell callback, so a failed Start can be told apart: a message means too
    // few pictures, silence means no presenter.
    bool refused = false;
    CSlideShowDlg show({.presenter = presenter.get(),
                        .direct3D = direct3D,
                        .data = &data,
                        .registryKey = LUMIO_PRODUCT_KEY,
                        .tell = [&](UINT, UINT, UINT) { refused = true; },
                        .makeSlide = [&](const std::u16string& path) -> CSlideShowItem* {
                            // The slide class has to match the presenter chosen above, hence the
                            // same flag.
                            if (direct3D)
                                return new ListedSlide<CD3DSlideShowItem>(path, recordOf(path));
                            return new ListedSlide<COldSlideShowItem>(path, recordOf(path));
                        },
                        .showControls = 0});
    show.SetOptions(settings);
    show.SetScreenSaverMode();
    // The list as the viewer's: every picture of it, in its order.
    show.SetSelection(entries, /*fromViewer=*/true);
    presenter->SetExitOnInput(1);
    if (!show.Start(nullptr))
        return refused ? kShowTooFew : kShowNoPresenter;
    const HWND window = presenter->GetSafeHwnd();
    if (arguments.embedded)
        win::EmbedInNativeWindow(window, arguments.window);
    // The show ends itself (input, or its end without repeat): then the loop.
    g_watched = window;
    // With no window the timer belongs to this thread, and its callback runs from DispatchMessageW
    // below. Once the window is gone, the next tick, about 200 ms later at most, posts the quit
    // that makes GetMessageW return 0.
    const UINT_PTR watch = ::SetTimer(nullptr, 0, kWatchMs, [](HWND, UINT, UINT_PTR, DWORD) {
        if (!::IsWindow(g_watched))
            ::PostQuitMessage(kShowEnded);
    });
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::KillTimer(nullptr, watch);
    presenter.reset();
    return kShowEnded;
}
} // namespace lumioshow
