// What the settings tests share: the profile document's frame around
// operation elements, a folder of the test's own for profile files written
// as the profiles are (CR LF), the elements of a parsed file, xmllint's
// verdict, and golden texts of tests/data.
#pragma once

#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/profiles/XMLDocument.h"

#include "Common/foundation/TextConvert.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace batch_settings_files
{
namespace fs = std::filesystem;
namespace xml = xercesc;

inline std::string Utf8(const CString& text) { return text.ToUtf8(); }

// The installed plug-ins loaded into the manager, as the program finds
// them beside itself, and the plug-ins of a further folder when given.
inline void LoadPlugIns(CPlugInManager& manager, const char* further = nullptr)
{
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    manager.SetProgramFolder(CString(installed.substr(0, installed.find_last_of('/')).c_str()).GetString());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    manager.Initialize(info);
    manager.ScanPlugIns(PLUGIN_ALL_KINDS);
    if (further)
        manager.AddFolderAndScan(PLUGIN_ALL_KINDS, CString(further).GetString());
}

// The profile document's frame around operation elements.
inline std::string InFrame(const CString& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<VorSystems>\n"
           "    <Lumio package=\"premium\" version=\"2.0\">\n        <BatchProcess>\n" +
           elements.ToUtf8() + "        </BatchProcess>\n    </Lumio>\n</VorSystems>\n";
}

// A file of tests/data, byte for byte.
inline std::string DataFile(const std::string& name)
{
    std::ifstream in(fs::path(LUMIO_TEST_DATA) / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ProfileFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::path(LUMIO_BINARY_DIR) / ("batch-settings-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        parsed.reset();
        fs::remove_all(folder);
    }
    // The profile file of the elements, written as the profiles are.
    fs::path WriteProfile(const std::string& name, const CString& elements)
    {
        const fs::path path = folder / name;
        EXPECT_TRUE(WriteTextFile(CString(path.string().c_str()), InFrame(elements)));
        return path;
    }
    // The file parsed; its first element of the name.
    const xml::DOMNode* Element(const fs::path& path, const char16_t* name)
    {
        parsed = CXMLDocumentParser().ParseFile(CString(path.string().c_str()));
        if (!parsed)
            return nullptr;
        xml::DOMNodeList* found = parsed->GetDocument()->getElementsByTagName(name);
        return found && found->getLength() > 0 ? found->item(0) : nullptr;
    }
    // The elements in a profile file, parsed; the first of the name.
    const xml::DOMNode* Written(const CString& elements, const char16_t* name)
    {
        return Element(WriteProfile("Profile " + std::to_string(++files) + ".xml", elements), name);
    }
    static bool XmllintAccepts(const fs::path& path)
    {
        return std::system(("/usr/bin/xmllint --noout '" + path.string() + "'").c_str()) == 0;
    }
    fs::path folder;
    std::unique_ptr<CXMLParsedDocument> parsed;
    int files = 0;
};
// The same with the program's texts loaded, as the program loads them
// (the words and default texts some settings take from them).
class ProfileWithTextsTest : public ProfileFileTest
{
protected:
    void SetUp() override
    {
        ProfileFileTest::SetUp();
        texts = win::LoadResourceModule(LUMIO_PROGRAM_RESOURCES);
        ASSERT_NE(texts, nullptr);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
    }
    void TearDown() override
    {
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        if (texts)
            win::FreeResourceModule(texts);
        ProfileFileTest::TearDown();
    }
    // The program's text of the number.
    static CString Text(UINT id)
    {
        const CWideString text = LoadResourceString(nullptr, id);
        return text.GetText() ? CString(text.GetText()) : CString();
    }
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
};
} // namespace batch_settings_files
