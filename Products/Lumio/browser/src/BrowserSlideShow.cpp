/*
 * Starts the browser's slide show and opens its screen saver creator. StartSlideShow chooses a
 * presenter, fits it to the frame's monitor, gamma and date formats, gives the dialog the
 * selection, the shown list and the basket, asks for settings where needed and then starts. The
 * presenter goes to the browser frame before the dialog is shown and stays there after the
 * function returns, until a later start drops it. CreateScreenSaver shares the format and warning
 * steps but leaves the rest to its own dialog.
 */
#include "Products/Lumio/browser/BrowserSlideShow.h"

#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/ImageBasket.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Products/Lumio/slideshow/creator/NimboDlg.h"
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"

#include <memory>
#include <string>

namespace browser_slideshow
{
namespace
{
// The entries without originals folders.
CDirRefTable WithoutOriginals(const CDirRefTable& entries)
{
    // The order is kept, and null entries are dropped along with the originals folders.
    CDirRefTable out;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull() && !IsOriginalsFolder(entries.GetAt(i)))
            out.Add(entries.GetAt(i));
    return out;
}

} // namespace

void Tell(HWND owner, unsigned text, unsigned caption, unsigned icon)
{
    const CString message = LoadAppString(text);
    const CString title = caption ? LoadAppString(caption) : CString();
    ::MessageBoxW(owner, message.GetString(), title.GetString(), icon);
}

std::u16string ProgramKey()
{
    CLumioApp* app = GetLumioApp();
    // The built-in key stands in when there is no application object.
    return app ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY);
}

// The Direct3D presenter is built first because it has to be asked whether a device is available,
// and that same object is returned if so. `direct3D` is set either way and tells the caller which
// kind came back.
std::unique_ptr<CSlideShow> MakePresenter(bool& direct3D)
{
    auto d3d = std::make_unique<CD3DSlideShow>();
    direct3D = d3d->IsDeviceAvailable() != 0;
    if (direct3D)
        return d3d;
    return std::make_unique<COldSlideShow>(/*randomDissolve=*/0);
}

// Shows the warning until the user asks not to see it again; from then on the first test ends the
// call.
void WarnOfFallback(HWND owner, CSlideShowOptions& settings, unsigned text)
{
    if (!settings.GetShowSlideshowWarning())
        return;
    CNoShowMessageBox warning(CWnd::FromHandle(owner), text, kCaptionFallbackWarning, kWarningIcon);
    warning.Show();
    // The setting means "show", the box's answer means "don't show", hence the swap of 0 and 1.
    settings.SetShowSlideshowWarning(warning.GetNoShow() ? 0 : 1);
}

void PlaceShow(CSlideShow& presenter, HWND frame, COptions* options, ShowSurroundings& into)
{
    RECT place{};
    ::GetWindowRect(frame, &place);
    // The show goes to the monitor that holds most of the frame, or to the primary one when the
    // frame touches none.
    presenter.SetMonitor(::MonitorFromRect(&place, MONITOR_DEFAULTTOPRIMARY));
    // A gamma of 1.0 changes nothing; it stays when there are no options or gamma is turned off in
    // them.
    double gamma = 1.0;
    if (options)
    {
        auto display = options->GetDisplayOptions().Lock();
        if (display->useGamma)
            gamma = display->gammaVal;
    }
    TakeFormats(options, into);
    presenter.SetGamma(gamma);
}

void TakeFormats(COptions* options, ShowSurroundings& into)
{
    if (options)
    {
        auto formats = options->GetBrowserOptions().Lock();
        into.dateFormat = formats->GetOutputDateFormat();
        into.timeFormat = formats->GetOutputTimeFormat();
        into.expansion.givenFormats = formats->outputCustomFormatSelected != 0;
    }
    // Taken from the members filled just above, so this has to come after them. Without options it
    // passes on the formats `into` came with.
    into.expansion.dateFormat = into.dateFormat.GetString();
    into.expansion.timeFormat = into.timeFormat.GetString();
}

void CreateScreenSaver(CBrowserFrame& browser)
{
    const HWND owner = browser.GetSafeHwnd();
    const std::u16string key = ProgramKey();
    {
        // The probe has its own block, so it and its device are gone before the creator dialog
        // opens.
        CD3DSlideShow probe;
        if (!probe.IsDeviceAvailable())
        {
            CSlideShowOptions settings(key, kSettingsSection);
            WarnOfFallback(owner, settings, kTextScreenSaverFallbackWarning);
        }
    }
    ShowSurroundings around;
    TakeFormats(browser.GetOptions(), around);
    CNimboDlg creator({.parent = CWnd::FromHandle(owner),
                       .host = &browser,
                       .selection = WithoutOriginals(browser.ActiveListSelection()),
                       .registryKey = key,
                       .expansion = around.expansion});
    NoteFrameJournal(u"browser screen saver creator");
    creator.DoModal();
}

// Returns true only once the show has started; a missing capability, a cancelled dialog or a
// failed start gives false. `settingsFirst` brings up the settings even when the dialog has no
// need to ask.
bool StartSlideShow(CBrowserFrame& browser, bool settingsFirst)
{
    const HWND owner = browser.GetSafeHwnd();
    // Can a presenter run here at all?
    {
        bool direct3D = false;
        // This presenter is a temporary and goes at the end of the test. The frame's earlier
        // presenter is still untouched here, so a refusal leaves it in place.
        if (!MakePresenter(direct3D)->IsSupported())
        {
            Tell(owner, kTextNotSupported, kCaptionSlideShow, MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    // The presenter of an earlier show goes; a new one is probed.
    browser.SlideShowPresenter().reset();
    bool direct3D = false;
    std::unique_ptr<CSlideShow> presenter = MakePresenter(direct3D);
    if (!presenter)
    {
        Tell(owner, kTextNoPresenter, 0, MB_OK);
        return false;
    }
    const std::u16string key = ProgramKey();
    CSlideShowOptions settings(key, kSettingsSection);
    if (!direct3D)
        WarnOfFallback(owner, settings);
    ShowSurroundings around;
    // Has to come before the dialog is built, which takes the formats from `around`.
    PlaceShow(*presenter, owner, browser.GetOptions(), around);

    UpdateType before;
    before.kind = kUpdateBeforeSlideShow;
    // Sent before the settings are asked for, so it goes out even if the user then cancels.
    browser.Notify(&before);

    CSlideShowDlg show({.parent = CWnd::FromHandle(owner),
                        .presenter = presenter.get(),
                        .direct3D = direct3D,
                        .data = browser.GetDatabase(),
                        .expansion = around.expansion,
                        .registryKey = key,
                        .tell = [owner](UINT text, UINT caption, UINT icon) { Tell(owner, text, caption, icon); }});
    show.SetOptions(settings);
    CDirRefTable basketEntries;
    // The basket's list stays empty unless the pane exists, has its window and holds a basket.
    if (auto* pane = dynamic_cast<CImageBasketBar*>(browser.GetPane(CBrowserFrame::kImageBasket)))
        if (pane->GetSafeHwnd() && pane->GetBasket())
            basketEntries = pane->GetBasket()->Entries();
    IBrowserFolderView* view = browser.GetFolderView();
    // The image basket's selection while it is the active list.
    show.SetSelection(WithoutOriginals(browser.ActiveListSelection()), /*fromViewer=*/false);
    show.SetListItems(WithoutOriginals(view ? view->GetShownEntries() : CDirRefTable()));
    show.SetBasketItems(WithoutOriginals(basketEntries));
    // `presenter` is empty after the move below, but the object stays where it is. This pointer
    // and the one given to the dialog therefore remain good while the frame keeps it.
    CSlideShow* playing = presenter.get();
    browser.SlideShowPresenter() = std::move(presenter);
    if (settingsFirst || show.ShouldAsk())
    {
        // When the user didn't ask for settings, the dialog is up because it needs an answer, so
        // it opens on the source page.
        if (!settingsFirst)
            show.ShowSourcePageFirst();
        NoteFrameJournal(u"browser slide show settings");
        if (show.DoModal() != IDOK)
            return false;
    }
    if (!show.Start(CWnd::FromHandle(owner)))
        return false;
    NoteFrameJournal(u"browser slide show " + win32::Utf8ToUtf16(std::to_string(playing->GetItemCount())) + u" situation " +
                     win32::Utf8ToUtf16(std::to_string(show.GetSituation())) + (direct3D ? u"" : u" fallback"));
    return true;
}
} // namespace browser_slideshow
