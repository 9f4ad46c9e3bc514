#include "Common/catalog/CatalogLock.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Utf.h"

CDBCatalogLock::CDBCatalogLock(const char* purpose, const std::string& catalogFolder)
{
    const std::u16string name = win32::Utf8ToUtf16(std::string("LumioCatalog ") + purpose + " " + catalogFolder);
    handle = ::CreateMutexW(nullptr, FALSE, name.c_str());
}

CDBCatalogLock::~CDBCatalogLock()
{
    if (handle)
        ::CloseHandle(handle);
}

void CDBCatalogLock::Enter()
{
    if (handle)
        ::WaitForSingleObject(handle, INFINITE);
}

void CDBCatalogLock::Leave()
{
    if (handle)
        ::ReleaseMutex(handle);
}
