// What a fuzz input goes through on the host side of metadata: the file is
// opened as a memory source, the standard plug-in's readers fill a host list
// per page, and the host builds its EXIF, IPTC, own and media tables from it,
// decodes the maker note under each maker's Make text, and reads and shows
// every value; an XMP packet (the file's, or the input itself when it opens
// as no picture) is parsed into the own kind and the list written over it.
// Shared by the libFuzzer target (entries called directly) and
// the smoke test in ctest (through the host's plug-in code). Nothing may end
// the process; every read stays within what the plug-in handed over.
#pragma once

#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/MakerNotes.h"
#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/XmpDocument.h"
#include "Common/metadata/XmpMapping.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hostmeta
{
struct Entries
{
    std::function<int32_t(const IDP_OpenRecord*, LPX_HANDLE*)> open;
    std::function<int32_t(LPX_HANDLE)> close;
    std::function<int32_t(LPX_HANDLE, int32_t, MD_MetadataList*)> metadata;
};

struct Outcome
{
    int32_t open = 0;
    int exifEntries = 0; // entries of the EXIF tables built
    int pairs = 0;       // maker-note pairs decoded
    int texts = 0;       // display texts produced
    int xmpPackets = 0;  // XMP packets that parsed
};

// The packet into an own-kind item, and (with a list) the list's kinds
// written over it; a failure of the toolkit ends only this step.
inline void ReadXmp(const std::string& packet, MD_MetadataList* list, Outcome& o)
{
    try
    {
        CMetadataItem* item = nullptr;
        if (ParseXmpPacket(packet.c_str(), &item))
            ++o.xmpPackets;
        if (item)
        {
            VorMetadata own(static_cast<const MD_TextEntry*>(item->Payload()));
            char narrow[256];
            for (int i = 0; i < own.GetCount(); ++i)
                o.texts += own.GetAt(i)->GetText(narrow, 256);
            item->vtbl->Release(item);
        }
        std::string written;
        if (list)
            WriteMetadataToXmp(list, packet.c_str(), written);
    }
    catch (const XmpError&)
    {
    }
}

// The Make texts the maker-note decoder tells its makers by.
inline const char* const kMakes[] = {"SEIKO EPSON", "OLYMPUS", "NIKON", "CASIO", "FUJIFILM", "Canon",
                                     "Minolta Co., Ltd.", "PENTAX"};

inline void ShowExif(const ExifMetadata& table, Outcome& o)
{
    WCHAR text[256], small[8];
    char narrow[64];
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table.GetAt(i);
        ++o.exifEntries;
        o.texts += e.GetDisplayText(text, 256, nullptr, true) ? 1 : 0;
        e.GetDisplayText(small, 8, nullptr, false);
        e.GetEditText(small, 8);
        int n = 0;
        double d = 0;
        SYSTEMTIME st{};
        e.GetInteger(&n);
        e.GetDouble(&d);
        e.GetDateTime(&st);
        // Every value while the count is small, the first ones otherwise.
        for (uint32_t k = 0; k < e.count && k < 64; ++k)
            e.FormatValueAt(narrow, sizeof narrow, k);
        std::string s;
        e.GetText(s);
    }
}

inline void DecodeUnderEachMaker(const ExifMetadata& table, uint32_t offset, Outcome& o)
{
    const ExifMetadataItem* note = table.Find(ExifTagMakerNote);
    if (!note)
        return;
    for (const char* make : kMakes)
    {
        ExifMetadata copy;
        copy.Add(new ExifMetadataItem(static_cast<const MD_ExifEntry&>(*note)));
        copy.Add(new ExifMetadataItem(ExifTagMake, ExifAscii, make, -1));
        if (const ExifMetadataItem* iso = table.Find(ExifTagIsoSpeed))
            copy.Add(new ExifMetadataItem(static_cast<const MD_ExifEntry&>(*iso)));
        copy.Sort();
        for (bool le : {true, false})
        {
            StringTable names, values;
            int code = 0;
            DecodeMakerNote(&copy, offset, names, values, nullptr, &code, le, true);
            o.pairs += names.GetCount();
        }
    }
}

inline void ShowTexts(MD_MetadataList* list, Outcome& o)
{
    WCHAR text[256];
    if (const auto* chain = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_IPTC)))
    {
        IptcMetadata iptc(chain);
        for (int i = 0; i < iptc.GetCount(); ++i)
        {
            const IptcMetadataItem& e = *iptc.GetAt(i);
            o.texts += e.GetText(text, 256) + e.GetDisplayText(text, 256);
            SYSTEMTIME st{};
            int zone = 0;
            e.GetDate(&st);
            e.GetTime(&st, &zone);
            StringTable values;
            e.GetValues(values);
        }
        MD_TextEntry* again = iptc.ToItemList();
        FreeTextEntries(again);
    }
    if (const auto* chain = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_VOR)))
    {
        VorMetadata own(chain);
        char narrow[256];
        for (int i = 0; i < own.GetCount(); ++i)
        {
            int n = 0;
            o.texts += own.GetAt(i)->GetText(narrow, 256);
            own.GetAt(i)->GetNumber(&n);
        }
    }
    if (const auto* chain = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_MEDIA)))
    {
        MediaMetadata media(chain);
        for (int i = 0; i < media.GetCount(); ++i)
        {
            int n = 0;
            double d = 0;
            o.texts += media.GetAt(i)->GetDisplayText(text, 256, nullptr);
            media.GetAt(i)->GetInteger(&n);
            media.GetAt(i)->GetReal(&d);
        }
    }
}

inline Outcome Run(const Entries& e, const uint8_t* data, size_t size)
{
    Outcome o;
    IDP_OpenRecord source{};
    source.flags = IDP_OPEN_NOT_A_FILE;
    source.data = data;
    source.size = uint32_t(size);
    LPX_HANDLE h = nullptr;
    o.open = e.open(&source, &h);
    if (o.open != 0 || !h)
    {
        ReadXmp(std::string(reinterpret_cast<const char*>(data), size), nullptr, o);
        return o;
    }
    for (int32_t page = 0; page < 2; ++page)
    {
        CMetadataList* list = new CMetadataList();
        if (e.metadata(h, page, list) == 0)
        {
            if (const auto* chain = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)))
            {
                ExifMetadata table(chain);
                ShowExif(table, o);
                const auto* offset = static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET));
                DecodeUnderEachMaker(table, offset ? *offset : 0, o);
                // The table handed back as an item's list, as the writers do.
                MD_MetadataItem* item = new CExifMetadataItem(table.ToItemList());
                item->vtbl->Release(item);
            }
            ShowTexts(list, o);
            uint32_t length = 0;
            if (const BYTE* xmp = GetMetadataBlob(list, MDKIND_XMP, &length))
                ReadXmp(std::string(reinterpret_cast<const char*>(xmp), length), list, o);
        }
        list->Release();
    }
    e.close(h);
    return o;
}
} // namespace hostmeta
