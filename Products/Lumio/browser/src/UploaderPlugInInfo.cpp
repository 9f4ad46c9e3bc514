/*
 * Reads the catalogue's version and info-only texts into the plug-in's record, and fetches the
 * version of the copy already installed from its file's version resource. Both versions are kept
 * as three numbers, so they have the same form.
 */
#include "Products/Lumio/browser/UploaderPlugInInfo.h"

#include "Common/plugins/CommandPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Version.h"

#include <cwctype>
#include <vector>

void CUploaderPlugInInfo::TakeCatalogueVersion(const std::u16string& text)
{
    // Only the whole text "100" counts as any version; OfferedVersion is then left as it was.
    if (text == u"100")
    {
        AnyVersion = 1;
        return;
    }
    // "%u.%u.%u": blanks before a number skipped, a point between them.
    Version read{0, 0, 0};
    size_t at = 0;
    for (int part = 0; part < 3; ++part)
    {
        if (part > 0)
        {
            if (at >= text.size() || text[at] != u'.')
                return;
            ++at;
        }
        while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
            ++at;
        const size_t start = at;
        uint64_t value = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            value = value * 10 + static_cast<uint64_t>(text[at++] - u'0');
        if (at == start)
            return;
        read[static_cast<size_t>(part)] = static_cast<uint32_t>(value);
    }
    // Reached only when all three numbers were read, so "1.2" leaves the former value untouched.
    // Text after the third number is ignored: "4. 10.2b" gives 4, 10, 2.
    OfferedVersion = read;
}

void CUploaderPlugInInfo::TakeInfoOnly(const std::u16string& text)
{
    std::u16string lower = text;
    for (char16_t& c : lower)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    IsInfoOnly = lower == u"true" ? 1 : 0;
}

bool CUploaderPlugInInfo::ReadInstalledVersion()
{
    CX_PlugIn* plugIn = GetPlugInManager().FindCommandPlugIn(Name.GetString());
    if (!plugIn || !(plugIn->flags.load() & PIF_USABLE))
        return false;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(plugIn->path, &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    // Will point into block, so it is valid only as long as that buffer lives.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!::GetFileVersionInfoW(plugIn->path, 0, size, block.data()) ||
        !::VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed)
        return false;
    // Each DWORD packs two 16-bit parts: 0x00050002 and 0x00010007 give 5, 2, 1. The fourth part,
    // 7, is dropped.
    InstalledVersion = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS)};
    return true;
}
