// What the browse frame's in-process tests share: the program's texts, its
// installed plug-ins (so the lists know pictures as the program does), the
// file list as the frame's folder view, an application object, an options
// store, and frames made shown at 1000 x 700.
#pragma once

#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <memory>

namespace browsertest
{
class FrameTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        LoadInstalledPlugIns();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
    }
    void TearDown() override
    {
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    // A frame over the store, made and shown.
    std::unique_ptr<CBrowserFrame> Make()
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        EXPECT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
        return frame;
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};
} // namespace browsertest
