// The image window: a small stand-alone frame with a tool bar and one
// picture view that pages through the files it was given and through the
// pages of each, zooms by a table of steps, fits itself to the picture and
// has a borderless full-screen mode. While it is open its owner is disabled.
//
//     auto* frame = new CImageViewFrame;          // deletes itself when closed
//     frame->GetViewWnd()->SetGamma(gamma);
//     frame->GetViewWnd()->AddFile(path);         // the focused file first
//     frame->Create(owner);                       // disables the owner
//
// Everything runs on the user-interface thread; the picture decodes on the
// view's own decode thread (ImageView).
#pragma once

#include "Platform/mfc/FrameWnd.h"

#include <string>
#include <vector>

class Image;
class ImageView;

// Commands of the window (tool tips are the language library's strings of
// the same numbers).
enum ImageWindowCommand : UINT
{
    ID_IMAGEWND_ZOOM_IN = 23055,
    ID_IMAGEWND_ZOOM_OUT = 23056,
    ID_IMAGEWND_ACTUAL_SIZE = 23057,
    ID_IMAGEWND_FIT_TO_SCREEN = 23058,
    ID_IMAGEWND_NOTHING = 23059,
    ID_IMAGEWND_VIEW_PREVIOUS_PAGE = 23060,
    ID_IMAGEWND_VIEW_NEXT_PAGE = 23061,
    ID_IMAGEWND_VIEW_FIRST_PAGE = 23062,
    ID_IMAGEWND_VIEW_LAST_PAGE = 23063,
    ID_IMAGEWND_PREVIOUS_FILE = 23069,
    ID_IMAGEWND_NEXT_FILE = 23070,
    ID_IMAGEWND_PREVIOUS_PAGE = 23071,
    ID_IMAGEWND_NEXT_PAGE = 23072,
    ID_IMAGEWND_FULL_SCREEN = 23073,
};
constexpr UINT IDR_IMAGEWND_TOOLBAR = 23028; // the tool bar and its bitmap
constexpr UINT IDC_IMAGEWND_VIEW = 23030;    // the view window's control id

// The zoom steps in percent; all 20 on the NT platform (2), the first 14 elsewhere.
constexpr int kImageWindowZoomSteps[] = {5,   10,  15,  20,   30,   50,   70,   100,  150,  200,
                                         300, 500, 700, 1000, 1500, 2000, 3000, 5000, 7000, 10000};
constexpr int kImageWindowZoomStepCount = 20;
constexpr int kImageWindowZoomStepCountOld = 14;
// The index of the step closest to `percent` (the first of two as close).
int NearestZoomStep(int percent);
int NearestZoomStep(int percent, DWORD platformId);

namespace imaging
{
// The image window's tool bar: a tool bar of a fixed height whose buttons are
// centred in it, with images it can build again. It keeps the program's tool
// bar's name in a namespace of its own: a program links both, and two classes
// of one name would share one constructor and one table of virtual calls.
class CLumioToolBar : public CToolBar
{
public:
    void SetHeight(int height);
    int GetHeight() const { return height; }
    // The button images again from the resource (after a colour change).
    void RefreshImages();

private:
    int height = 0;
};
} // namespace imaging

class CImageViewWnd2 : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kToolBarHeight = 30;
    static constexpr int kLargestSide = 32000; // a displayed side counts as at most this
    static constexpr int kSmallestWidth = 200;
    static constexpr int kTitleLength = 300;
    static constexpr int kFirstDecodeRows = 8;
    static constexpr int kMostZoom = 10000, kLeastZoom = 1; // percent

    explicit CImageViewWnd2(bool deleteOnDestroy = true);
    ~CImageViewWnd2() override;

    BOOL CreateView(CWnd* frame);
    void AddFile(const WCHAR* path);
    void SetGamma(double gamma);
    void ShowFirstFile();
    // The new index (unchanged at an end without wrap).
    int NextFile(bool wrap);
    int PreviousFile(bool wrap);
    void SetZoomPercent(int percent);
    void FitToScreen(bool allowShrinking, bool allowEnlarging);
    void FitWindow();
    void UpdateTitle();
    bool HasNavigablePages() const;

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitToScreenCommand();
    void GoToPage(UINT command);

    int GetFileCount() const { return int(files.size()); }
    int GetFileIndex() const { return fileIndex; }
    const std::u16string& GetCurrentPath() const { return currentPath; }
    int GetZoomPercent() const { return zoomPercent; }
    int GetZoomStep() const { return zoomStep; }
    double GetGamma() const { return gamma; }
    ImageView* GetImageView() const { return view; }
    Image* GetImage() const { return image; }
    int GetCurrentPage() const;
    int GetPageCount() const;
    // The picture's size as FitWindow counts it: its full size at the zoom,
    // each side at most kLargestSide.
    SIZE GetFittedPictureSize() const;
    // The application's name at the start of the title ("Lumio" unless set).
    void SetAppTitle(const std::u16string& text) { appTitle = text; }

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

private:
    void OpenCurrent();
    SIZE FullSize() const;

    ImageView* view = nullptr;
    Image* image = nullptr; // the view owns it
    bool deleteOnDestroy;
    int zoomStep = 0;
    int zoomPercent = 100;
    double gamma = 1.0;
    HBRUSH blackBrush = nullptr;
    HMENU menu = nullptr;
    std::vector<std::u16string> files;
    int fileIndex = 0;
    std::u16string currentPath;
    std::u16string appTitle = u"Lumio";
};

// Opens the image window over `owner` for `paths` (the focused file first;
// folders are left out) with the display gamma: the owner is disabled while
// it is open. Null, with the owner left enabled, when no file remains.
class CImageViewFrame;
CImageViewFrame* OpenImageWindow(CWnd* owner, double gamma, const std::vector<std::u16string>& paths);

class CImageViewFrame : public CFrameWnd
{
    DECLARE_MESSAGE_MAP()
public:
    CImageViewFrame();
    ~CImageViewFrame() override;

    // Creates the window over `owner` (which it disables while open).
    BOOL Create(CWnd* owner);
    CImageViewWnd2* GetViewWnd() const { return viewWnd; }
    imaging::CLumioToolBar& GetToolBar() { return toolBar; }
    bool IsFullScreen() const { return fullScreen; }
    // The tool bar's buttons enabled as the update handlers say.
    void UpdateButtons();

    void OnPreviousFile();
    void OnNextFile();
    void OnPreviousPage();
    void OnNextPage();
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnFullScreen();
    void OnUpdatePreviousFile(CCmdUI* ui);
    void OnUpdateNextFile(CCmdUI* ui);
    void OnUpdatePreviousPage(CCmdUI* ui);
    void OnUpdateNextPage(CCmdUI* ui);

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // After a command: the mouse goes to the centre of the command's tool bar
    // button (unless a key gave the command) and the buttons are updated.
    void AfterCommand(int buttonIndex);
    void Layout(int cx, int cy);

    imaging::CLumioToolBar toolBar;
    int fileIndex = 0;
    int fileCount = 0;
    bool fullScreen = false;
    bool constructed = false;
    RECT savedFrame{}, savedToolBar{}, savedView{};
    bool resizedByCommand = false;
    bool mouseFollows = true;
    CImageViewWnd2* viewWnd = nullptr;
    bool viewCreated = false; // its window made: it deletes itself when that goes
    HWND owner = nullptr;
};
