#include "Common/catalog/Records.h"

#include "Common/catalog/AssetRec.h"

#include "Platform/win32/Time.h"

#include <cstdio>
#include <new>

namespace
{
// The blocks a thread keeps for its next asset records. The list is plain
// data, never destroyed; the release below, armed when the first block is
// kept, frees what it holds when the thread ends, and blocks freed after
// that go back to the allocator. An address-sanitizer build keeps none, so
// that it sees each record's own block.
#if defined(__SANITIZE_ADDRESS__)
#define LUMIO_KEEP_NO_RECORD_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIO_KEEP_NO_RECORD_BLOCKS 1
#endif
#endif
#ifdef LUMIO_KEEP_NO_RECORD_BLOCKS
constexpr std::size_t kKeptRecordBlocks = 0;
#else
constexpr std::size_t kKeptRecordBlocks = 1024;
#endif
struct KeptRecordBlocks
{
    void* blocks[kKeptRecordBlocks + 1];
    std::size_t count;
    bool ended;
};
thread_local KeptRecordBlocks t_keptRecords{};

struct KeptRecordRelease
{
    ~KeptRecordRelease()
    {
        while (t_keptRecords.count)
            ::operator delete(t_keptRecords.blocks[--t_keptRecords.count]);
        t_keptRecords.ended = true;
    }
    bool armed = false;
};
thread_local KeptRecordRelease t_keptRelease;
} // namespace

void* CDBAssetRec::operator new(std::size_t size)
{
    KeptRecordBlocks& kept = t_keptRecords;
    if (size == sizeof(CDBAssetRec) && kept.count)
        return kept.blocks[--kept.count];
    return ::operator new(size);
}

void CDBAssetRec::operator delete(void* block, std::size_t size) noexcept
{
    KeptRecordBlocks& kept = t_keptRecords;
    if (block && size == sizeof(CDBAssetRec) && !kept.ended && kept.count < kKeptRecordBlocks)
    {
        if (!t_keptRelease.armed)
            t_keptRelease.armed = true;
        kept.blocks[kept.count++] = block;
        return;
    }
    ::operator delete(block);
}

void CDBTimestamp::FromSystemTime(const SYSTEMTIME& st)
{
    if (!st.wYear && !st.wMonth && !st.wDay && !st.wHour && !st.wMinute && !st.wSecond && !st.wMilliseconds)
    {
        value = 0;
        return;
    }
    FILETIME ft{};
    if (::SystemTimeToFileTime(&st, &ft))
        *this = CDBTimestamp(ft);
}

void CDBTimestamp::ToSystemTime(SYSTEMTIME& st) const
{
    FileTimeToSystemTimeOrZero(*this, st);
}

void CDBTimestamp::SetNow()
{
    SYSTEMTIME st{};
    ::GetSystemTime(&st);
    FromSystemTime(st);
}

int CDBTimestamp::Compare(const CDBTimestamp& other) const
{
    const ULONGLONG a = value / 10000, b = other.value / 10000;
    return a == b ? 0 : (a < b ? -1 : 1);
}

std::string CDBTimestamp::ToText() const
{
    SYSTEMTIME st{};
    ToSystemTime(st);
    char text[48]; // room for any WORD values
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}

namespace
{
// The number in characters [from, from + n) of text, as _wtoi reads it (0
// when the piece does not begin with a digit).
WORD Piece(const WCHAR* text, std::size_t length, std::size_t from, std::size_t n)
{
    int v = 0;
    for (std::size_t i = from; i < from + n && i < length && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = v * 10 + (text[i] - u'0');
    return WORD(v);
}

std::size_t Length(const WCHAR* text)
{
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}
} // namespace

void CDBTimestamp::FromText(const WCHAR* text)
{
    const std::size_t n = Length(text);
    SYSTEMTIME st{};
    st.wYear = Piece(text, n, 0, 4);
    st.wMonth = Piece(text, n, 4, 2);
    st.wDay = Piece(text, n, 6, 2);
    st.wHour = Piece(text, n, 9, 2);
    st.wMinute = Piece(text, n, 12, 2);
    st.wSecond = Piece(text, n, 15, 2);
    st.wMilliseconds = Piece(text, n, 18, 3);
    FromSystemTime(st);
}

void CDBDate::Normalize()
{
    SYSTEMTIME st{};
    ToSystemTime(st);
    if (!st.wYear && !st.wMonth && !st.wDay)
    {
        value = 0;
        return;
    }
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    CDBTimestamp::FromSystemTime(st);
}

std::string CDBDate::ToText() const
{
    SYSTEMTIME st{};
    ToSystemTime(st);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return text;
}

void CDBDate::FromText(const WCHAR* text)
{
    const std::size_t n = Length(text);
    SYSTEMTIME st{};
    st.wYear = Piece(text, n, 0, 4);
    st.wMonth = Piece(text, n, 4, 2);
    st.wDay = Piece(text, n, 6, 2);
    FromSystemTime(st);
    Normalize();
}

void FileTimeToSystemTimeOrZero(const FILETIME& ft, SYSTEMTIME& st)
{
    st = SYSTEMTIME{};
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0)
        return;
    if (!::FileTimeToSystemTime(&ft, &st))
        st = SYSTEMTIME{};
}

CString CDBFolderRootRec::GetRootKey() const
{
    CString key;
    if (ROOT_TYPE.CompareNoCase(u"Remote") == 0)
    {
        CString rest = NAME.GetLength() > 2 ? NAME.Mid(2) : CString();
        key.Format(u"%s\\%s", ROOT_TYPE.GetString(), rest.GetString());
        return key;
    }
    for (const WCHAR* kind : {u"Local", u"Removable", u"ShelfDisc", u"Unmarked", u"CD/DVD"})
        if (ROOT_TYPE.CompareNoCase(kind) == 0)
        {
            key.Format(u"%s\\%s", ROOT_TYPE.GetString(), DISC_ID.GetString());
            return key;
        }
    return key;
}

CDBFolderRootRec* CDBFolderRootList::FindByRootKey(const CString& key)
{
    for (CDBFolderRootRec* root = GetFirst(); root; root = GetNext())
        if (root->GetRootKey().CompareNoCase(key) == 0)
            return root;
    return nullptr;
}

bool CDBFolderRootList::AddRecords(const CDBFolderRootRec* first, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        auto* copy = new CDBFolderRootRec(first[i]);
        if (!Add(copy->FOLD_RT_ID, copy))
        {
            delete copy;
            return false;
        }
    }
    return true;
}

void CDBFolderRootList::CopyLocalRoots(RecordVector<CDBFolderRootRec>& target)
{
    target.RemoveAll();
    for (CDBFolderRootRec* root : Items())
        if (root->ROOT_TYPE.CompareNoCase(u"Local") == 0)
            target.Add(target.IsOwning() ? new CDBFolderRootRec(*root) : root);
}

void CDBDateRangeArray::AddRanges(const CDBDateRangeRec* ranges, long count)
{
    for (long key = 1; ranges && key <= count; ++key)
    {
        auto* range = new CDBDateRangeRec(ranges[key - 1]);
        if (!Add(key, range))
            delete range;
    }
}

bool CDBLookupListItemRec::LessByValue(const CDBLookupListItemRec* a, const CDBLookupListItemRec* b)
{
    return a->VALUE.CompareNoCase(b->VALUE) < 0;
}

bool CDBFieldSetFieldRecStrMap::Add(const CString& name, CDBFieldSetFieldRec* record)
{
    if (!record || Find(name) || byID.Find(record->FLD_SET_ID))
        return false;
    FieldSetFieldCollectionClass<CDBFieldSetFieldRec>::Add(name, record);
    byID.Add(record->FLD_SET_ID, record);
    return true;
}
