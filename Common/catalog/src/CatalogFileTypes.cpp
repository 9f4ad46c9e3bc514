// CCatalogAccess: the catalog's file types brought in line with the decoder
// and archive plug-ins loaded now, each time the catalog opens.
//
// A new format gets a file type (its name, its extensions joined with ",")
// with the field sets of its metadata kinds, joined to the Image asset type
// (the Media type for the media plug-in) and entered in the image-type lookup
// list. A file type made earlier for files without a format ("jpg Files")
// whose extensions the format handles takes the format's name; a second such
// type is deleted and its assets move to the first.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/CatalogStatus.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "RequestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <set>
#include <string>

namespace
{
// The media plug-in: its formats join the Media asset type and come last in
// the image-type list.
const char16_t kMediaPlugIn[] = u"ID_Clip.lpx";
// The asset types every catalog has, with their descriptions.
struct AssetTypeName
{
    const char16_t* name;
    const char16_t* description;
};
constexpr AssetTypeName kImageType{u"Image", u"Image Assets"};
constexpr AssetTypeName kMediaType{u"Media", u"Media Assets"};
constexpr AssetTypeName kArchiveType{u"Archive", u"Archive Assets"};
const char16_t kFolderType[] = u"Folder";
// The name of a file type made for files without a format: its extension
// list and this.
const char16_t kAutomaticSuffix[] = u" Files";

// Metadata kinds of the formats (the plug-ins' kind GUIDs).
constexpr MD_GUID kKindExif = {0x51493775, 0xA5B1, 0x4CA7, {0xBB, 0x31, 0x7C, 0x46, 0x85, 0x6D, 0x35, 0xB9}};
constexpr MD_GUID kKindMedia = {0x304286F5, 0xB866, 0x43C8, {0xA3, 0x5C, 0x4C, 0x13, 0x09, 0xC8, 0xE0, 0xFD}};
constexpr MD_GUID kKindIptc = {0x0FE63733, 0x3850, 0x4A82, {0x82, 0x59, 0x3D, 0x71, 0x76, 0xD8, 0x5D, 0xEA}};

bool SameKind(const MD_GUID& a, const MD_GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameNoCase(const CString& a, const char16_t* b) { return a.CompareNoCase(b) == 0; }

// The extensions of a comma-separated list, lower-cased, without dots.
std::vector<std::u16string> SplitExtensions(const CString& list)
{
    std::vector<std::u16string> out;
    std::u16string text = list.GetString();
    size_t from = 0;
    while (from <= text.size())
    {
        const size_t comma = std::min(text.find(u',', from), text.size());
        std::u16string one = text.substr(from, comma - from);
        while (!one.empty() && (one.front() == u'.' || one.front() == u' '))
            one.erase(one.begin());
        while (!one.empty() && one.back() == u' ')
            one.pop_back();
        for (auto& c : one)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        if (!one.empty())
            out.push_back(one);
        from = comma + 1;
    }
    return out;
}

bool ListHolds(const CString& list, const std::u16string& extension)
{
    for (const std::u16string& e : SplitExtensions(list))
        if (e == extension)
            return true;
    return false;
}

// Match states of the catalog's file types during one registration.
constexpr BYTE kUnmatched = 255;
constexpr BYTE kMatched = 1;

// What one registration works on.
struct Registration
{
    bool fetched = false;
    bool failed = false;
    std::vector<CDBFileTypeRec> types;
    std::vector<BYTE> states;
    std::map<std::u16string, size_t> byName; // upper-cased name -> index
    std::vector<INT64> toDelete;
    std::map<INT64, CDBUpdateFileAndImageTypeRec> moves; // by old file type
};

std::u16string Key(const CString& name)
{
    std::u16string key = name.GetString();
    for (auto& c : key)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return key;
}
} // namespace

// ---- the plug-ins' formats -------------------------------------------------------------------

void CollectPlugInFormats(std::vector<CatalogPlugInFormats>& decoders, std::vector<CatalogPlugInFormats>& archives)
{
    decoders.clear();
    archives.clear();
    CPlugInManager& manager = GetPlugInManager();
    DecoderTable decoderTable;
    manager.CopyDecoderPlugIns(decoderTable);
    for (int i = 0; i < decoderTable.GetCount(); ++i)
    {
        ID_PlugIn* decoder = decoderTable.GetAt(i);
        const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
        if (!info)
            continue;
        CatalogPlugInFormats plugIn;
        plugIn.fileName = decoder->FileName();
        plugIn.usable = (decoder->flags.load() & PIF_USABLE) != 0;
        for (const IDP_FormatInfoHost& host : info->formatList)
        {
            CatalogFormat format;
            format.formatId = host.format.formatId;
            format.name.assign(host.format.description, strnlen(host.format.description, sizeof host.format.description));
            for (const char* e = host.format.extensions; e && *e; e += std::strlen(e) + 1)
                format.extensions.emplace_back(e);
            for (int k = 0; host.metadataKinds && k < host.metadataKindCount; ++k)
            {
                format.exif |= SameKind(host.metadataKinds[k], kKindExif);
                format.media |= SameKind(host.metadataKinds[k], kKindMedia);
                format.iptc |= SameKind(host.metadataKinds[k], kKindIptc);
            }
            plugIn.formats.push_back(std::move(format));
        }
        decoders.push_back(std::move(plugIn));
    }
    ArchiveTable archiveTable;
    manager.CopyArchivePlugIns(archiveTable);
    for (int i = 0; i < archiveTable.GetCount(); ++i)
    {
        AM_PlugIn* archive = archiveTable.GetAt(i);
        const AMP_PlugInInfoHost* info = archive ? archive->Info() : nullptr;
        if (!info)
            continue;
        CatalogPlugInFormats plugIn;
        plugIn.fileName = archive->FileName();
        plugIn.usable = (archive->flags.load() & PIF_USABLE) != 0;
        for (const AMP_FormatInfo& host : info->formatList)
        {
            CatalogFormat format;
            format.formatId = host.formatId;
            format.name.assign(host.description, strnlen(host.description, sizeof host.description));
            for (const char* e = host.extensions; e && *e; e += std::strlen(e) + 1)
                format.extensions.emplace_back(e);
            plugIn.formats.push_back(std::move(format));
        }
        archives.push_back(std::move(plugIn));
    }
}

CString JoinExtensionList(const std::vector<std::string>& extensions)
{
    std::u16string text;
    for (const std::string& e : extensions)
    {
        if (e.empty())
            break;
        if (!text.empty())
            text += u',';
        text += win32::Utf8ToUtf16(e);
    }
    return CString(text.c_str());
}

// ---- the builders ----------------------------------------------------------------------------

INT64 CCatalogAccess::AddFileTypeWithDefns(const CString& name, const CString& extensions,
                                           const std::vector<INT64>& definitionIDs)
{
    CDBFileTypeRec record;
    record.NAME = name;
    record.EXT_LIST = extensions;
    if (AddFileType(&record) != PROTOCOL_DONE || record.FILE_TP_ID == 0)
        return 0;
    for (INT64 definition : definitionIDs)
        if (definition != 0)
            AddFieldSetDefnToFileType(definition, record.FILE_TP_ID);
    return record.FILE_TP_ID;
}

INT64 CCatalogAccess::AddAssetType(const CString& name, const CString& description)
{
    CDBAssetTypeRec record;
    record.NAME = name;
    record.DESCR = description;
    return AddAssetType(&record) == PROTOCOL_DONE ? record.ASST_TP_ID : 0;
}

INT64 CCatalogAccess::FindFileTypeForExtension(const CString& extension)
{
    const std::vector<std::u16string> wanted = SplitExtensions(extension);
    CDBFileTypeRec* list = nullptr;
    unsigned count = 0;
    if (wanted.empty() || !GetFileTypeList(&list, &count))
        return 0;
    std::unique_ptr<CDBFileTypeRec[]> owned(list);
    for (unsigned i = 0; i < count; ++i)
        if (ListHolds(list[i].EXT_LIST, wanted[0]))
            return list[i].FILE_TP_ID;
    return 0;
}

void CCatalogAccess::AddMissingFieldSetJoins(const std::vector<INT64>& definitionIDs)
{
    for (INT64 fileType : {INT64(1), INT64(2)})
    {
        INT64* joined = nullptr;
        int joinedCount = 0;
        GetFieldSetDefnListForFileType(fileType, &joined, &joinedCount);
        std::unique_ptr<INT64[]> owned(joined);
        const std::set<INT64> present(joined, joined + std::max(joinedCount, 0));
        for (INT64 definition : definitionIDs)
            if (definition != 0 && !present.count(definition))
                AddFieldSetDefnToFileType(definition, fileType);
    }
}

// ---- the registration ------------------------------------------------------------------------

namespace
{
// 0 no match, 1 a file type of the format's name exists, 2 an automatically
// named file type took the format's name.
int MatchFileType(CCatalogAccess& access, Registration& reg, const CString& name, const CString& extensions,
                  std::vector<INT64>& matched)
{
    if (!reg.fetched)
    {
        reg.fetched = true;
        CDBFileTypeRec* list = nullptr;
        unsigned count = 0;
        if (!access.GetFileTypeList(&list, &count))
        {
            reg.failed = true;
            return 0;
        }
        std::unique_ptr<CDBFileTypeRec[]> owned(list);
        for (unsigned i = 0; i < count; ++i)
        {
            reg.types.push_back(list[i]);
            reg.byName[Key(list[i].NAME)] = reg.types.size() - 1;
        }
        reg.states.assign(reg.types.size(), kUnmatched);
    }
    if (reg.failed)
        return 0;
    if (reg.byName.count(Key(name)))
        return 1;
    int result = 0;
    const std::vector<std::u16string> wanted = SplitExtensions(extensions);
    for (size_t i = 0; i < reg.types.size(); ++i)
    {
        CDBFileTypeRec& type = reg.types[i];
        if (reg.states[i] == kMatched || type.EXT_LIST.IsEmpty())
            continue;
        const std::u16string automatic = std::u16string(type.EXT_LIST.GetString()) + kAutomaticSuffix;
        if (type.NAME != automatic.c_str())
            continue;
        bool holds = false;
        for (const std::u16string& e : wanted)
            holds = holds || ListHolds(type.EXT_LIST, e);
        if (!holds)
            continue;
        if (result == 0)
        {
            reg.byName.erase(Key(type.NAME));
            type.NAME = name;
            type.EXT_LIST = extensions;
            reg.byName[Key(name)] = i;
            access.EditFileType(&type);
            matched.insert(matched.begin(), type.FILE_TP_ID);
            result = 2;
        }
        else
        {
            matched.push_back(type.FILE_TP_ID);
            reg.toDelete.push_back(type.FILE_TP_ID);
        }
        reg.states[i] = kMatched;
    }
    return result;
}
} // namespace

BOOL CCatalogAccess::SyncFileTypesWithPlugIns(const CatalogFieldSetDefinitions& definitions, INT64 imageTypeListID,
                                             const std::vector<CatalogPlugInFormats>& decoders,
                                             const std::vector<CatalogPlugInFormats>& archives)
{
    // A handle of its own holds the connection, so that other threads using
    // this object's handle meanwhile neither see nor share it.
    CCatalogAccess registrar(
        CatalogAccessOptions{.owner = owner, .catalogPath = catalogPath, .operationSet = operationSet});
    const BOOL held = registrar.OpenCatalogEx(CDBConnectionCore::OPTIMIZE_ASSETS);
    const BOOL registered = registrar.RegisterFileTypes(definitions, imageTypeListID, decoders, archives);
    if (held)
        registrar.CloseCatalogByName();
    SetAssetTypeIDs(registrar.imageTypeID, registrar.mediaTypeID, registrar.archiveTypeID);
    folderTypeID = registrar.folderTypeID;
    return registered;
}

BOOL CCatalogAccess::RegisterFileTypes(const CatalogFieldSetDefinitions& definitions, INT64 imageTypeListID,
                                       const std::vector<CatalogPlugInFormats>& decoders,
                                       const std::vector<CatalogPlugInFormats>& archives)
{
    // The asset types, made when missing.
    CDBAssetTypeRec* typeList = nullptr;
    unsigned typeCount = 0;
    GetAssetTypeList(&typeList, &typeCount);
    std::unique_ptr<CDBAssetTypeRec[]> ownedTypes(typeList);
    auto findType = [&](const char16_t* name) -> INT64 {
        for (unsigned i = 0; i < typeCount; ++i)
            if (SameNoCase(typeList[i].NAME, name))
                return typeList[i].ASST_TP_ID;
        return 0;
    };
    folderTypeID = findType(kFolderType);
    for (const auto& [which, type] : {std::pair{&imageTypeID, kImageType}, {&mediaTypeID, kMediaType},
                                      {&archiveTypeID, kArchiveType}})
    {
        *which = findType(type.name);
        if (*which == 0)
            *which = AddAssetType(type.name, type.description);
    }

    Registration reg;
    for (const CatalogPlugInFormats& plugIn : decoders)
    {
        if (!plugIn.usable)
            continue;
        const bool media = CString(plugIn.fileName.c_str()).CompareNoCase(kMediaPlugIn) == 0;
        for (const CatalogFormat& format : plugIn.formats)
        {
            const CString name(win32::Utf8ToUtf16(format.name).c_str());
            const CString extensions = JoinExtensionList(format.extensions);
            std::vector<INT64> matched;
            const int match = MatchFileType(*this, reg, name, extensions, matched);
            // The field sets of the format: the three every file has, then
            // those of its metadata kinds.
            std::vector<INT64> sets = {definitions[1], definitions[2], definitions[3]};
            if (format.exif)
            {
                sets.push_back(definitions[4]);
                for (int d = 6; d <= 20; ++d)
                    sets.push_back(definitions[d]);
            }
            if (format.media)
                sets.push_back(definitions[5]);
            if (format.iptc)
                sets.push_back(definitions[21]);
            INT64 fileType = 0;
            if (match != 0)
            {
                auto found = reg.byName.find(Key(name));
                fileType = found == reg.byName.end() ? 0 : reg.types[found->second].FILE_TP_ID;
                for (size_t d = 2; d < sets.size(); ++d)
                    if (fileType != 0 && sets[d] != 0)
                        AddFieldSetDefnToFileType(sets[d], fileType);
            }
            INT64 lookupItem = 0;
            if (match != 1)
            {
                if (match == 0)
                    fileType = AddFileTypeWithDefns(name, extensions, sets);
                if (fileType != 0)
                    AddFileTypeToAssetType(fileType, media ? mediaTypeID : imageTypeID);
                CDBLookupListItemRec item;
                item.LUL_ID = imageTypeListID;
                item.KEY = std::to_string(format.formatId);
                item.VALUE = name;
                if (imageTypeListID != 0 && AddLookupListItem(&item))
                    lookupItem = item.LLITEM_ID;
            }
            // The assets of the file types merged into the format's move to it.
            for (INT64 old : matched)
                if (old != matched.front() && !reg.moves.count(old))
                {
                    CDBUpdateFileAndImageTypeRec& move = reg.moves[old];
                    move.oldFileTypeID = old;
                    move.newFileTypeID = matched.front();
                    move.imageType = lookupItem;
                }
        }
    }
    if (!reg.moves.empty())
    {
        CollectionClass<CDBUpdateFileAndImageTypeRec> changes;
        for (const auto& [old, move] : reg.moves)
        {
            auto* copy = new CDBUpdateFileAndImageTypeRec(move);
            if (!changes.Add(old, copy))
                delete copy;
        }
        Requests().UpdateFileAndImageTypes(handle.get(), &changes);
    }
    for (const CatalogPlugInFormats& plugIn : archives)
    {
        if (!plugIn.usable)
            continue;
        for (const CatalogFormat& format : plugIn.formats)
        {
            const CString name(win32::Utf8ToUtf16(format.name).c_str());
            const CString extensions = JoinExtensionList(format.extensions);
            std::vector<INT64> matched;
            INT64 fileType = 0;
            if (MatchFileType(*this, reg, name, extensions, matched) != 0)
            {
                auto found = reg.byName.find(Key(name));
                fileType = found == reg.byName.end() ? 0 : reg.types[found->second].FILE_TP_ID;
            }
            else
                fileType = AddFileTypeWithDefns(name, extensions, {definitions[1], definitions[2]});
            if (fileType != 0)
                AddFileTypeToAssetType(fileType, archiveTypeID);
        }
    }
    for (INT64 gone : reg.toDelete)
        DeleteFileType(gone);
    AddMissingFieldSetJoins({definitions[1], definitions[2]});
    return !reg.failed;
}

int CCatalogAccess::RegisterPlugInFormatItems(INT64 listID, const CString& catalogPath,
                                              const std::vector<CatalogPlugInFormats>& decoders)
{
    const std::unique_ptr<CLocalDatabase> target = operationSet
                                                       ? std::make_unique<CLocalDatabase>(catalogPath, operationSet)
                                                       : std::make_unique<CLocalDatabase>(catalogPath);
    int added = 0;
    auto addFormats = [&](const CatalogPlugInFormats& plugIn) {
        for (const CatalogFormat& format : plugIn.formats)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = listID;
            item.KEY = std::to_string(format.formatId);
            item.VALUE = CString(win32::Utf8ToUtf16(format.name).c_str());
            added += Requests().AddLookupListItem(target.get(), &item) == PROTOCOL_DONE;
        }
    };
    auto isMedia = [](const CatalogPlugInFormats& plugIn) {
        return CString(plugIn.fileName.c_str()).CompareNoCase(kMediaPlugIn) == 0;
    };
    // Media formats last.
    for (const bool media : {false, true})
        for (const CatalogPlugInFormats& plugIn : decoders)
            if (plugIn.usable && isMedia(plugIn) == media)
                addFormats(plugIn);
    return added;
}

// ---- lookup lists and field-set definitions by client number ---------------------------------

INT64 CCatalogAccess::AddLookupList(int clientA, int clientB, BYTE flag)
{
    CDBLookupListRec record;
    record.NAME = CString(win32::Utf8ToUtf16(std::to_string(clientA)).c_str());
    record.KEY_NAME = CString(win32::Utf8ToUtf16(std::to_string(clientB)).c_str());
    record.IS_KEY_HD = flag;
    record.IS_KEY_AT = flag;
    return Requests().AddLookupList(handle.get(), &record) == PROTOCOL_DONE ? record.LUL_ID : 0;
}

INT64 CCatalogAccess::FindLookupListByClientID(int clientID)
{
    CDBLookupListRec* lists = nullptr;
    int count = 0;
    if (Requests().GetLookupListList(handle.get(), &lists, &count) != PROTOCOL_DONE)
        return 0;
    std::unique_ptr<CDBLookupListRec[]> owned(lists);
    const CString wanted(win32::Utf8ToUtf16(std::to_string(clientID)).c_str());
    for (int i = 0; lists && i < count; ++i)
        if (lists[i].NAME == wanted)
            return lists[i].LUL_ID;
    return 0;
}

INT64 CCatalogAccess::AddFieldSetDefn(int clientID)
{
    CDBFieldSetDefnRec record;
    record.NAME = std::to_string(clientID);
    record.CLIENT_ID = clientID;
    return Requests().AddFieldSetDefn(handle.get(), &record) == PROTOCOL_DONE ? record.FSD_ID : 0;
}

INT64 CCatalogAccess::FindFieldSetDefnByClientID(int clientID)
{
    CDBFieldSetDefnRec* definitions = nullptr;
    int count = 0;
    if (Requests().GetFieldSetDefnList(handle.get(), &definitions, &count) != PROTOCOL_DONE)
        return 0;
    std::unique_ptr<CDBFieldSetDefnRec[]> owned(definitions);
    const std::string wanted = std::to_string(clientID);
    for (int i = 0; definitions && i < count; ++i)
        if (definitions[i].NAME == wanted)
            return definitions[i].FSD_ID;
    return 0;
}

int CCatalogAccess::EnsureFieldSetFields(int clientID, std::unique_ptr<CDBFieldSetFieldRec[]>& fields, int& count,
                                         CDBFieldSetFieldPair* pairs, int pairCount, INT64& definitionID)
{
    auto readDefinition = [&] {
        fields.reset();
        count = 0;
        CDBFieldSetFieldRec* list = nullptr;
        const int status = Requests().GetFieldSetFieldList(handle.get(), definitionID, &list, &count);
        fields.reset(list);
        if (status != PROTOCOL_DONE)
        {
            fields.reset();
            count = 0;
        }
        return status;
    };
    if (definitionID != 0)
        return readDefinition();
    definitionID = AddFieldSetDefn(clientID);
    if (definitionID == 0)
        return 0;
    int status = Requests().AddFieldSetFields(handle.get(), fields.get(), count, pairs, pairCount);
    if (status == DB_DUPLICATE_KEY)
        status = readDefinition();
    for (int i = 0; fields && i < count; ++i)
    {
        INT64 joinID = 0; // not kept
        status = Requests().AddFieldToFieldDefn(handle.get(), fields[i].FLD_SET_ID, definitionID, &joinID);
    }
    return status;
}
