// The fixture of the dialog file list's tests: a host window offscreen, a
// registry and options store of the test's own, and a list over a scratch
// folder of real JPEG pictures.
#pragma once

#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace browsetest
{
inline LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DialogFileList : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"LumioFileListTestHost";
        RegisterClassW(&wc);
    }
    void SetUp() override
    {
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        host = CreateWindowExW(0, u"LumioFileListTestHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 620, 420, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ShowWindow(host, SW_SHOW);
    }
    void TearDown() override
    {
        list.reset();
        controller.reset();
        if (host)
            DestroyWindow(host);
        win::test::UseRealClock();
    }
    // A list over the folder's pictures, 600 x 400 inside the host.
    void Open(const std::string& path, int style)
    {
        store->GetFileListOptions().Lock()->flStyle = style;
        entries = ListPictures(dm, path);
        const FileListControllerOptions options{.options = store.get(), .thumbnailCache = &cache, .dataManager = &dm};
        controller = makeController ? makeController(options) : std::make_unique<CFileListControllerBase>(options);
        controller->SetEntries(entries);
        list = std::make_unique<CFileListCtrl>();
        ASSERT_TRUE(list->Create(CWnd::FromHandle(host), 100, controller.get(), FALSE));
        list->MoveWindow(0, 0, 600, 400);
        win::test::PumpUntilIdle();
    }
    void Key(int vk) { SendMessageW(list->GetSafeHwnd(), WM_KEYDOWN, WPARAM(vk), 0); }
    void Char(char16_t c) { SendMessageW(list->GetSafeHwnd(), WM_CHAR, WPARAM(c), 0); }
    void SaveRender(const win::test::Image& image, const std::string& name)
    {
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/" + name + ".png");
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    CFileThumbnailCache cache;
    CDirRefTable entries;
    // Makes the list's controller; null: the base.
    std::function<std::unique_ptr<CFileListControllerBase>(const FileListControllerOptions&)> makeController;
    std::unique_ptr<CFileListControllerBase> controller;
    std::unique_ptr<CFileListCtrl> list;
    HWND host = nullptr;
};
} // namespace browsetest
