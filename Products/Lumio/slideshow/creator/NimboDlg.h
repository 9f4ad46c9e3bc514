// CNimboDlg, the screen-saver creator (template 140): the browser's still
// pictures that are selected, then the pictures of the last screen saver
// ("nimbo.data") whose files still exist, in a CNimboFileList; Add (the
// item-selection dialog; anything but still pictures left out with text
// 1468), Remove (while pictures are selected), the screen saver's show
// settings (the slide-show settings dialog in its screen-saver variant over
// the section "Nimbo"), help (topic 7000) and the box that makes it the
// desktop's screen saver. OK with fewer than two pictures says text 1477 and
// stays; otherwise it writes "nimbo.data" (each picture the decoders take by
// its extension, with the header and footer templates filled from it while
// they are on), stores the box, installs or uninstalls the screen saver and
// closes. Cancel writes nothing.
//
// The screen saver itself is the program LumioShow, installed beside the
// main program as "D3DScreenSaver/Lumio.scr" and
// "DSScreenSaver/LumioScreensaver.scr"; it plays "nimbo.data" with the
// "Nimbo" settings.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CNimboFileList;
class IBrowser;

struct NimboDlgOptions
{
    CWnd* parent = nullptr;
    // The browser: its data manager, options and folders.
    IBrowser* host = nullptr;
    // What the browser's file list has selected.
    CDirRefTable selection;
    // The program's settings key ("Software\Vor Systems\Lumio\120").
    std::u16string registryKey;
    // Where the picture list and the registration go; the user's own when empty.
    std::u16string listFile;
    std::u16string screenSaverConfig;
    // The folder the screen-saver programs lie in; the program's own when empty.
    std::u16string programFolder;
    // The caption placeholders' date and time formats.
    MetadataExpansion expansion;
    // Whether a Direct3D device can be made; the presenter's probe when not given.
    std::function<bool()> direct3D;
    // The add button's chooser (tests answer it): OK and the chosen paths;
    // the item-selection dialog when not given.
    std::function<bool(std::vector<std::u16string>& paths)> choosePaths;
};

class CNimboDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 140,
        kListPlace = 3385,
        kList = 100,
        kAdd = 3309,
        kRemove = 3314,
        kSetAsDefault = 3419,
        kSettings = 3420,
        kHelp = 3418,
        kHelpContext = 7000,
        kTextNotStill = 1468,
        kTextTooFew = 1477,
        kTextAddTitle = 1476,
    };
    static constexpr const char16_t* kSection = u"Nimbo";

    explicit CNimboDlg(NimboDlgOptions options);
    ~CNimboDlg() override;

    CNimboFileList* GetList() const { return list.get(); }
    // The chosen paths added as the add button does after its dialog's OK.
    void AddPaths(const std::vector<std::u16string>& paths);
    // The settings button: the slide-show settings dialog over "Nimbo".
    void OnSettings();
    // The screen-saver program that matches the presenter.
    std::u16string ScreenSaverPath();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnAdd();
    void UpdateRemove();
    bool Direct3D();
    void Tell(UINT text);

    NimboDlgOptions given;
    std::unique_ptr<CNimboFileList> list;
    int setAsDefault = 1;
};
