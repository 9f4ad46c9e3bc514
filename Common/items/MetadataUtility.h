// Metadata operations on directory entries: the catalog information of a
// file read, written, cleared and copied through its asset, the catalog row
// carried along with a copied file, and placeholders "<Group:Field>" named
// and expanded into one file's values (text overlays, captions, rename and
// file-name templates).
//
// Threads: any; each call works on the entries it is given (their assets
// take their own locks).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Types.h"

#include <vector>

class CMetadataHandler;

// The catalog information of one file.
struct CatalogInfo
{
    CWideString caption; // tag 19
    int rating = 0;      // tag 21
    CWideString notes;   // tag 20
    CWideString author;  // tag 17
    FILETIME catalogDate{}; // tag 18
    MetadataValue value22;  // tag 22
    // The categories the file is in, as the catalog's status list gives them.
    std::vector<INT64> categories;
};

// What ExpandMetadataTags is given besides the template.
struct MetadataExpansion
{
    const WCHAR* suffix = nullptr; // after every piece; none when null
    bool withLabels = false;       // value pieces start with "Field:" and the suffix
    bool givenFormats = false;     // dates and times in the two pictures below
    const WCHAR* dateFormat = nullptr;
    const WCHAR* timeFormat = nullptr;
};

class CMetadataUtility
{
public:
    virtual ~CMetadataUtility() = default;

    // False for an empty handle or a location that refuses catalog access.
    static bool GetCatalogInfo(const DirEntryRefCountPtr& entry, CatalogInfo& out);
    // Writes the five values (marked only), then synchronises the row once;
    // then the categories: the same set in any order changes nothing,
    // otherwise the file leaves its categories (the catalog counting as
    // newer than the file when it leaves some for none) and joins the
    // record's, in their order.
    static bool SetCatalogInfo(const DirEntryRefCountPtr& entry, const CatalogInfo& info);
    // Empty texts, rating 0 and the zero date, written at once.
    static bool ClearCatalogInfo(const DirEntryRefCountPtr& entry);
    // False for the same asset on both sides.
    static bool CopyCatalogInfo(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& target);

    // "<" + group display name + ":" + field display name + ">".
    static void FormatFieldPlaceholder(CWideString& out, CMetadataHandler* handler, int group, int tag);
    // The placeholders of the (i-th group, i-th tag) pairs, one after another.
    static void FormatFieldList(CWideString& out, CMetadataHandler* handler, const std::vector<int>& groups,
                                const std::vector<int>& tags);
    // Replaces every "<Group:Field>" of the template that names a known
    // field by the entry's value of it (the last ":" splits the names);
    // other placeholders stay as they are, a lone "<" or ">" goes.
    static void ExpandMetadataTags(CMetadataHandler* handler, const WCHAR* templateText, CWideString& out,
                                   const DirEntryRefCountPtr& entry, const MetadataExpansion& how);
};
