// The fixture of the file-operation windows' tests: the program's texts, a
// registry of the test's own under an options store, pictures decoded into
// the process's bitmap pool, and message boxes answered with `boxAnswer`
// (their texts kept in `boxes`).
#pragma once

#include "EngineFixture.h"

#include "Common/imaging/DIBFactory.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace fileopstest
{
inline HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = [] {
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        return win::LoadResourceModule(installed.substr(0, installed.find_last_of('/')) + "/1033/Lumio12.lrs");
    }();
    return module;
}
inline std::string ProgramText(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(ProgramTexts(), id, buffer, 512) > 0 ? N(buffer) : std::string();
}

class FileWindowsTest : public TheEngine
{
protected:
    static void SetUpTestSuite()
    {
        TheEngine::SetUpTestSuite();
        win::test::InitGui();
        static const bool pool = (CreateDIBFactory(), true);
        (void)pool;
    }
    void SetUp() override
    {
        TheEngine::SetUp();
        ASSERT_NE(ProgramTexts(), nullptr);
        previousModule = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        if (const char* before = std::getenv("LUMIO_REGISTRY_DIR"))
            previousRegistry = before;
        ::setenv("LUMIO_REGISTRY_DIR", scratch.Folder("registry").c_str(), 1);
        win32::CloseRegistryHives();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previousModule);
        store.reset();
        win32::CloseRegistryHives();
        // The registry no longer lives in the scratch folder, which goes with
        // the test: a later opening would make it again and leave it behind.
        previousRegistry ? ::setenv("LUMIO_REGISTRY_DIR", previousRegistry->c_str(), 1)
                         : ::unsetenv("LUMIO_REGISTRY_DIR");
        TheEngine::TearDown();
    }

    std::unique_ptr<COptions> store;
    std::vector<std::string> boxes;
    int boxAnswer = IDOK;
    HINSTANCE previousModule = nullptr;
    std::optional<std::string> previousRegistry;
    win::MessageBoxAnswerer previousBox;
};
} // namespace fileopstest
