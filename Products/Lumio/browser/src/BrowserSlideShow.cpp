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
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"

#include <memory>
#include <string>

namespace browser_slideshow
{
namespace
{
void Tell(CBrowserFrame& browser, unsigned text, unsigned caption, unsigned icon)
{
    const CString message = LoadAppString(text);
    const CString title = caption ? LoadAppString(caption) : CString();
    ::MessageBoxW(browser.GetSafeHwnd(), message.GetString(), title.GetString(), icon);
}

// The entries without originals folders.
CDirRefTable WithoutOriginals(const CDirRefTable& entries)
{
    CDirRefTable out;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull() && !IsOriginalsFolder(entries.GetAt(i)))
            out.Add(entries.GetAt(i));
    return out;
}

} // namespace

bool StartSlideShow(CBrowserFrame& browser)
{
    // A Direct3D presenter, or the fallback one where its device cannot be made.
    auto makePresenter = [](bool& direct3D) -> std::unique_ptr<CSlideShow> {
        auto d3d = std::make_unique<CD3DSlideShow>();
        direct3D = d3d->IsDeviceAvailable() != 0;
        if (direct3D)
            return d3d;
        return std::make_unique<COldSlideShow>(/*randomDissolve=*/0);
    };
    // Can a presenter run here at all?
    {
        bool direct3D = false;
        if (!makePresenter(direct3D)->IsSupported())
        {
            Tell(browser, kTextNotSupported, kCaptionSlideShow, MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    // The presenter of an earlier show goes; a new one is probed.
    browser.SlideShowPresenter().reset();
    bool direct3D = false;
    std::unique_ptr<CSlideShow> presenter = makePresenter(direct3D);
    if (!presenter)
    {
        Tell(browser, kTextNoPresenter, 0, MB_OK);
        return false;
    }
    CLumioApp* app = GetLumioApp();
    const std::u16string key = app ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY);
    CSlideShowOptions settings(key, kSettingsSection);
    if (!direct3D && settings.GetShowSlideshowWarning())
    {
        CNoShowMessageBox warning(CWnd::FromHandle(browser.GetSafeHwnd()), kTextFallbackWarning, kCaptionFallbackWarning,
                                  kWarningIcon);
        warning.Show();
        settings.SetShowSlideshowWarning(warning.GetNoShow() ? 0 : 1);
    }

    RECT place{};
    ::GetWindowRect(browser.GetSafeHwnd(), &place);
    presenter->SetMonitor(::MonitorFromRect(&place, MONITOR_DEFAULTTOPRIMARY));
    double gamma = 1.0;
    MetadataExpansion expansion;
    CString dateFormat, timeFormat;
    if (COptions* options = browser.GetOptions())
    {
        {
            auto display = options->GetDisplayOptions().Lock();
            if (display->useGamma)
                gamma = display->gammaVal;
        }
        auto formats = options->GetBrowserOptions().Lock();
        dateFormat = formats->GetOutputDateFormat();
        timeFormat = formats->GetOutputTimeFormat();
        expansion.givenFormats = formats->outputCustomFormatSelected != 0;
    }
    expansion.dateFormat = dateFormat.GetString();
    expansion.timeFormat = timeFormat.GetString();
    presenter->SetGamma(gamma);

    UpdateType before;
    before.kind = kUpdateBeforeSlideShow;
    browser.Notify(&before);

    CSlideShowDlg show({.presenter = presenter.get(),
                        .direct3D = direct3D,
                        .data = browser.GetDatabase(),
                        .expansion = expansion,
                        .registryKey = key,
                        .tell = [&browser](UINT text, UINT caption, UINT icon) { Tell(browser, text, caption, icon); }});
    show.SetOptions(settings);
    CDirRefTable basketEntries;
    if (auto* pane = dynamic_cast<CImageBasketBar*>(browser.GetPane(CBrowserFrame::kImageBasket)))
        if (pane->GetSafeHwnd() && pane->GetBasket())
            basketEntries = pane->GetBasket()->Entries();
    IBrowserFolderView* view = browser.GetFolderView();
    // The image basket's selection while it is the active list.
    show.SetSelection(WithoutOriginals(browser.ActiveListSelection()), /*fromViewer=*/false);
    show.SetListItems(WithoutOriginals(view ? view->GetShownEntries() : CDirRefTable()));
    show.SetBasketItems(WithoutOriginals(basketEntries));
    // The settings dialog that would ask for the file source first is not
    // part of this program yet: a show whose settings say "ask" starts with
    // the stored choice.
    CSlideShow* playing = presenter.get();
    browser.SlideShowPresenter() = std::move(presenter);
    if (!show.Start(CWnd::FromHandle(browser.GetSafeHwnd())))
        return false;
    NoteFrameJournal(u"browser slide show " + win32::Utf8ToUtf16(std::to_string(playing->GetItemCount())) + u" situation " +
                     win32::Utf8ToUtf16(std::to_string(show.GetSituation())) + (direct3D ? u"" : u" fallback"));
    return true;
}
} // namespace browser_slideshow
