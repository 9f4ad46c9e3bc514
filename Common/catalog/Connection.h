// CDBConnection: what everything above the table layer holds of one
// catalog. It connects a folder in one of four access modes, creates and
// deletes catalogs, brackets bulk work and hands out the interface objects;
// all state is its CDBConnectionCore's.
//
//     CDBConnection connection;
//     if (connection.Connect(u"/home/me/Catalog/", CDBConnectionCore::ACCESS_SHARED) == DB_OK)
//         connection.GetFolderInterface()->GetFolderPath(folderID, path);
#pragma once

#include "Common/catalog/ConnectionCore.h"

#include <memory>

class CDBConnection : public CDBTraceSink
{
public:
    CDBConnection() : core(std::make_unique<CDBConnectionCore>(this)) {}
    CDBConnection(const CDBConnection&) = delete;
    CDBConnection& operator=(const CDBConnection&) = delete;
    ~CDBConnection() override = default;

    // Timing lines of the core; nothing here.
    void OnTrace(const char* label, const WCHAR* text, const char* timeText) override {}

    int Connect(const WCHAR* folder, int accessMode) { return core->Connect(folder, accessMode, 1); }
    int CreateCatalog(const WCHAR* folder, int stayConnected, int overwrite)
    {
        return core->CreateCatalog(folder, stayConnected, overwrite);
    }
    // Null: this connection's folder.
    int DeleteCatalog(const WCHAR* folder) { return core->DeleteCatalog(folder); }
    int Disconnect() { return core->Disconnect(1); }
    int IsConnected() const { return core->IsConnected(); }
    int SetAccessMode(int mode) { return core->SetAccessMode(mode); }
    int StartOptimization(int flags) { return core->StartOptimization(flags); }
    int EndOptimization() { return core->EndOptimization(); }
    // The catalog folder, ending in "/".
    CString GetDBPath() const { return core->GetCatalogFolder(); }
    int GetAccessMode() const { return core->GetAccessMode(); }
    int IsOptimizing() const { return core->IsOptimizing(); }

    CDBAssetInterface* GetAssetInterface() const { return core->GetAssetInterface(); }
    CDBCategoryInterface* GetCategoryInterface() const { return core->GetCategoryInterface(); }
    CDBSyncDeviceInterface* GetSyncDeviceInterface() const { return core->GetSyncDeviceInterface(); }
    CDBLookupListInterface* GetLookupListInterface() const { return core->GetLookupListInterface(); }
    CDBFileTypeInterface* GetFileTypeInterface() const { return core->GetFileTypeInterface(); }
    CDBActivityInterface* GetActivityInterface() const { return core->GetActivityInterface(); }
    CDBFieldSetInterface* GetFieldSetInterface() const { return core->GetFieldSetInterface(); }
    CDBFolderInterface* GetFolderInterface() const { return core->GetFolderInterface(); }
    CDBThumbnailInterface* GetThumbnailInterface() const { return core->GetThumbnailInterface(); }
    CDBQueryInterface* GetQueryInterface() const { return core->GetQueryInterface(); }

    int GetLastCodebaseError(int clear) { return core->GetLastCodebaseError(clear); }
    CString GetLastCodebaseErrorText(int clear) { return core->GetLastCodebaseErrorText(clear); }
    DWORD GetLastSystemError(int clear) { return core->GetLastSystemError(clear); }
    CString GetLastSystemErrorText(int clear) { return core->GetLastSystemErrorText(clear); }

    CDBConnectionCore* GetCore() const { return core.get(); }

private:
    std::unique_ptr<CDBConnectionCore> core;
};
