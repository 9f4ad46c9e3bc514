// The viewer's full-screen slide show: the slide-show player on the
// viewer's list (every entry, folders opened at every level), started at
// once (2276) or after its settings dialog without the file-source page
// (21858). The steps shared with the browser's show are the browser's.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/browser/BrowserSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"

bool CViewerFrame::StartSlideShowPlayer(bool withSettings)
{
    using namespace browser_slideshow;
    const HWND owner = viewer.GetSafeHwnd();
    // The presenter of an earlier show goes; a new one is probed.
    slideShowPlayer.reset();
    bool direct3D = false;
    slideShowPlayer = MakePresenter(direct3D);
    if (!slideShowPlayer)
    {
        Tell(owner, kTextNoPresenter, 0, MB_OK);
        return false;
    }
    if (!slideShowPlayer->IsSupported())
    {
        Tell(owner, kTextNotSupported, kCaptionSlideShow, MB_OK | MB_ICONINFORMATION);
        slideShowPlayer.reset();
        return false;
    }
    const std::u16string key = ProgramKey();
    CSlideShowOptions settings(key, kSettingsSection);
    if (!direct3D)
        WarnOfFallback(owner, settings);
    ShowSurroundings around;
    PlaceShow(*slideShowPlayer, owner, viewer.GetOptions(), around);
    // The viewer's own flipping stops while the player shows the list.
    StopSlideShow();

    CSlideShowDlg show({.parent = CWnd::FromHandle(owner),
                        .presenter = slideShowPlayer.get(),
                        .direct3D = direct3D,
                        .data = data,
                        .expansion = around.expansion,
                        .registryKey = key,
                        .tell = [owner](UINT text, UINT caption, UINT icon) { Tell(owner, text, caption, icon); }});
    show.SetOptions(settings);
    show.SetSelection(entries, /*fromViewer=*/true);
    show.HideSourcePage();
    if (withSettings)
    {
        modalDialogUp = true;
        NoteFrameJournal(u"viewer slide show settings");
        const INT_PTR answer = show.DoModal();
        modalDialogUp = false;
        if (answer != IDOK)
            return false;
    }
    if (!show.Start(CWnd::FromHandle(owner)))
        return false;
    NoteFrameJournal(u"viewer slide show " + win32::Utf8ToUtf16(std::to_string(slideShowPlayer->GetItemCount())) +
                     (direct3D ? u"" : u" fallback"));
    return true;
}
