// Shared test helpers: a scratch folder, its own registry and temporary
// folder per test, the catalog's texts loaded, a connected catalog, and
// running peer tools.
#pragma once

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Resource.h"
#include "Platform/xbase/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace cattest
{

// python3-dbfread with the two column types it lacks: "7" (a date-time with
// milliseconds, read as T) and "X" (a binary memo).
inline const char kDbfreadParser[] = R"PY(
import sys, dbfread
from dbfread import FieldParser

class Parser(FieldParser):
    def parse7(self, field, data):
        return self.parseT(field, data)
    def parseX(self, field, data):
        return bytes(self.get_memo(self._parse_memo_index(data)) or b'')
)PY";

// The folder of this test (below the temporary folder the program started with).
inline std::string ScratchDir(const std::string& leaf = "")
{
    static const std::string base = std::filesystem::temp_directory_path().string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto dir = std::filesystem::path(base) / ("catalog-tests-" + std::to_string(::getpid())) / name;
    if (!leaf.empty())
        dir /= leaf;
    return dir.string();
}

// Noon (UTC) of a day.
inline FILETIME Noon(int year, int month, int day)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = 12;
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
}

// A number as UTF-16 digits.
inline std::u16string Digits16(long long n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

inline std::string Utf8(const CString& text) { return Narrow(text.GetString()); }

// A root record; the system path is the name.
inline CDBFolderRootRec RootRecord(const char16_t* name, const char16_t* type, const char16_t* disc)
{
    CDBFolderRootRec record;
    record.NAME = name;
    record.SYS_PATH = name;
    record.ROOT_TYPE = type;
    record.DISC_ID = disc;
    return record;
}

// Adds the root with its root folder; its ID.
inline INT64 AddRoot(CDBTableManager* manager, CDBFolderRootRec record)
{
    INT64 folder = 0;
    EXPECT_EQ(manager->GetFolderRootTable()->AddRootWithFolder(manager->GetFolderTable(), &record, &folder), DB_OK)
        << Narrow(record.NAME.GetString());
    EXPECT_GT(folder, 0);
    return record.FOLD_RT_ID;
}

// Adds an asset row of a name to a folder; its ID (0 when it was not added).
inline INT64 AddAssetRow(CDBTableManager* manager, INT64 folder, const CString& name, INT64 fileType = 2)
{
    CDBAssetRec record;
    record.FOLDER_ID = folder;
    record.FILE_TP_ID = fileType;
    record.NAME = name;
    record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
    EXPECT_EQ(manager->GetAssetTable()->AddRecord(record), DB_OK) << Narrow(name.GetString());
    return record.ASSET_ID;
}

// Every test runs with its own registry, temporary folder (DBErrors.log) and
// the catalog's language texts.
class CatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = ScratchDir();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/registry");
        std::filesystem::create_directories(root + "/tmp");
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/registry").c_str(), 1);
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        win32::CloseRegistryHives();
        texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
        ASSERT_NE(texts, nullptr) << LUMIO_CATALOG_RESOURCES;
        win::SetDefaultResourceModule(texts);
    }
    void TearDown() override
    {
        win::SetDefaultResourceModule(nullptr);
        if (texts)
            win::FreeResourceModule(texts);
        win32::CloseRegistryHives();
        // A test leaves nothing behind: its folder, then the program's
        // folder once no other test's folder is in it.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        std::filesystem::remove(std::filesystem::path(root).parent_path(), ignored);
    }
    std::string Folder(const std::string& name) const { return root + "/" + name + "/"; }
    // Creates a catalog in root/name and leaves it closed.
    void CreateCatalog(const std::string& name)
    {
        CDBConnectionCore core;
        ASSERT_EQ(core.CreateCatalog(Widen(Folder(name)).GetString(), 0, 0), DB_OK)
            << Narrow(core.GetLastCodebaseErrorText().GetString()) << " / "
            << Narrow(core.GetLastSystemErrorText().GetString());
    }
    std::string ErrorLog() const
    {
        std::ifstream in(root + "/tmp/lumio-" + std::to_string(::getuid()) + "/DBErrors.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string root;
    HINSTANCE texts = nullptr;
};

// A new catalog in root/cat, connected for the test.
class OpenCatalogTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("cat");
        if (HasFatalFailure())
            return;
        core = Connect("cat");
        ASSERT_NE(core, nullptr);
        manager = core->GetTableManager();
    }
    void TearDown() override
    {
        core.reset();
        CatalogTest::TearDown();
    }
    // A further connection to the catalog in root/name (null on failure).
    std::unique_ptr<CDBConnectionCore> Connect(const std::string& name)
    {
        auto connection = std::make_unique<CDBConnectionCore>();
        const int status = connection->Connect(Widen(Folder(name)).GetString(), 0);
        EXPECT_EQ(status, DB_OK) << name;
        return status == DB_OK ? std::move(connection) : nullptr;
    }

    std::unique_ptr<CDBConnectionCore> core;
    CDBTableManager* manager = nullptr;
};

// A new catalog with the root "/" and its folder "Photos", with helpers to
// add assets of the second file type.
class PhotosCatalogTest : public OpenCatalogTest
{
protected:
    static constexpr INT64 kOtherFile = 2; // the second file type of a new catalog

    void SetUp() override
    {
        OpenCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        root = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        ASSERT_EQ(manager->GetFolderTable()->FindRootFolder(root, rootFolder), DB_OK);
        int created = 0;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos", 1, 0, created, folder, Table()),
                  DB_OK);
    }
    CDBAssetTable* Table() { return manager->GetAssetTable(); }
    // The writer's answer; more may set further columns and values.
    int Add(const CString& name, INT64* id = nullptr, INT64 inFolder = 0, INT64 type = kOtherFile,
            std::function<void(CDBAssetRec&)> more = {})
    {
        CDBAssetRec record;
        record.FOLDER_ID = inFolder ? inFolder : folder;
        record.FILE_TP_ID = type;
        record.NAME = name;
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        if (more)
            more(record);
        const int status = Table()->AddRecord(record);
        if (id)
            *id = record.ASSET_ID;
        return status;
    }
    // The first catalog field matching the test.
    CDBFieldSetFieldRec FieldWhere(const std::function<bool(const CDBFieldSetFieldRec&)>& test)
    {
        CollectionClass<CDBFieldSetFieldRec> fields;
        EXPECT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        for (auto* f : fields.Items())
            if (test(*f))
                return *f;
        ADD_FAILURE() << "no such field";
        return {};
    }
    // The field of a column of the Asset row.
    CDBFieldSetFieldRec RowField(const char* column)
    {
        return FieldWhere([column](const CDBFieldSetFieldRec& f) { return f.FS_TABL_ID == 0 && f.COL_NAME == column; });
    }
    INT64 MustAdd(const CString& name, std::function<void(CDBAssetRec&)> more = {}, INT64 inFolder = 0)
    {
        INT64 id = 0;
        EXPECT_EQ(Add(name, &id, inFolder, kOtherFile, std::move(more)), DB_OK) << Narrow(name.GetString());
        return id;
    }

    INT64 root = 0, rootFolder = 0, folder = 0;
};

using xbtest::CommandResult;
using xbtest::ReadFile;
using xbtest::RunCommand;
using xbtest::WriteFile;

} // namespace cattest
