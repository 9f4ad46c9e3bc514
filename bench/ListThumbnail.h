// The stored list thumbnail the thumbnail benchmarks share: a real
// photograph fitted into 120 x 120 and encoded as the catalog stores it (a
// JPEG blob of the stored quality), and the plug-ins as the program installs
// them, which make and read it.
#pragma once

#include "Common/catalog/ThumbnailBlob.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <string>
#include <vector>

namespace benchdata
{
constexpr const char* kListThumbnailPhoto = "/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg";

// The picture factory and the process's plug-in manager, started on the
// plug-in folder given (the build's installed plug-ins).
inline void StartInstalledPlugIns(const std::string& plugInFolder)
{
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    pm.SetProgramFolder(win32::Utf8ToUtf16(plugInFolder.substr(0, plugInFolder.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
}

struct ListThumbnail
{
    std::vector<BYTE> bytes; // the stored blob
    int width = 0, height = 0; // of the picture the blob decodes to
};

// The blob, decoded once to learn its size; false when either step fails.
inline bool MakeListThumbnail(ListThumbnail& out, const char16_t* callerName)
{
    Image image(win32::Utf8ToUtf16(kListThumbnailPhoto).c_str(), callerName);
    ImageLoadOptions options;
    options.maxWidth = 120;
    options.maxHeight = 120;
    if (!image.Load(options) || !EncodeThumbnailBlob(image.GetPageDIB(0), out.bytes, THUMB_STORED_QUALITY))
        return false;
    CDIBPtr check;
    if (!DecodeThumbnailBlob(out.bytes.data(), DWORD(out.bytes.size()), check, THUMB_STORED_QUALITY))
        return false;
    out.width = check->GetWidth();
    out.height = check->GetHeight();
    return true;
}
} // namespace benchdata
