// Catalog handles: how everything outside the catalog layer names a catalog.
// A handle carries the catalog folder and the operation set that serves it
// (not owned); a local handle also holds the exclusive or optimised
// connection that OpenCatalog or OpenCatalogEx lent it (not owned: the pool
// lends and ends it).
//
//     CLocalDatabase catalog(u"/home/me/Catalog/");
//     CDBConnection* connection = nullptr;
//     if (requests.OpenCatalog(&catalog, &connection) == PROTOCOL_DONE)
//         catalog.SetConnection(connection);
//     ... requests.GetFolderPath(&catalog, folderID, path) ...
//     if (requests.CloseCatalog(&catalog) == PROTOCOL_DONE)
//         catalog.ClearConnection();
#pragma once

#include "Platform/mfc/String.h"

class CDBConnection;
class CProtocols;

class CAssetDatabase
{
public:
    CAssetDatabase(const CString& typeName, const CString& path, CProtocols* operationSet)
        : operationSet(operationSet), catalogPath(path), typeName(typeName)
    {
    }
    CAssetDatabase(const CAssetDatabase&) = delete;
    CAssetDatabase& operator=(const CAssetDatabase&) = delete;
    virtual ~CAssetDatabase() = default;

    CString GetPath() const { return catalogPath; }
    void SetPath(const CString& path) { catalogPath = path; }
    CProtocols* GetOperationSet() const { return operationSet; }
    const CString& GetTypeName() const { return typeName; }

private:
    int marker = 1; // set by construction; nothing consults it
    CProtocols* operationSet;
    CString catalogPath;
    CString typeName;
};

class CLocalDatabase : public CAssetDatabase
{
public:
    // Served by the local operation set of the process's request manager.
    explicit CLocalDatabase(const CString& folder);
    // Served by another operation set (a test's own, for one).
    CLocalDatabase(const CString& folder, CProtocols* operationSet)
        : CAssetDatabase(u"CLocalDatabase", folder, operationSet), constructionPath(folder)
    {
    }

    // The folder given at construction (SetPath leaves it).
    const CString& GetConstructionPath() const { return constructionPath; }
    CDBConnection* GetConnection() const { return heldConnection; }
    int SetConnection(CDBConnection* connection)
    {
        heldConnection = connection;
        return 1;
    }
    void ClearConnection() { heldConnection = nullptr; }

private:
    CString constructionPath;
    CDBConnection* heldConnection = nullptr;
};
