/*
 * Opens an image store's directory file read-only, copies its directory block into memory and
 * answers record queries from that copy. Records link to each other by index (first child, next
 * sibling, parent), and a missing root or kind container is added to the copy alone. Item lists
 * stay in the file until GetFolderNode loads one, after which the store owns the node and its
 * items. Items are also reachable through handles, which Close invalidates as a group. Calls that
 * fail leave a code in a per-thread last error.
 */
#include "Common/catalog/ImageStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>

namespace ImageDB
{
namespace
{
// Kept per thread, so a code must be read on the thread whose call failed.
thread_local int lastError = STORE_OK;

// Record fields.
constexpr int kFlags = 0, kItemList = 4, kFirstChild = 8, kNextSibling = 12, kParent = 16, kName = 20,
              kRootPath = 60, kVolumeKey = 92, kKind = 112, kSerial = 116;
// A container's name ends at 20 + 40 = 60, where its root path begins. A folder's name runs to 20
// + 100 = 120 and so covers the root path, volume key, kind and serial fields; check the container
// flag before trusting those.
constexpr int kContainerNameBytes = 40, kFolderNameBytes = 100, kRootPathBytes = 32, kVolumeKeyBytes = 20;
// Ends a link chain or marks a missing item list. Zero cannot serve, being a valid record index.
constexpr std::int32_t kNone = -1;
// Bounds of a directory kept in memory: records enough for any real store.
constexpr std::int64_t kMaxRecords = 1 << 22;

// Copies instead of casting, because offsets within a block need not be aligned. Bytes are taken
// in the machine's own order.
std::int32_t Word(const BYTE* at)
{
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
void PutWord(BYTE* at, std::int32_t v) { std::memcpy(at, &v, 4); }

// A NUL-terminated text of at most bytes bytes (no terminator: all of them).
std::string FieldText(const BYTE* at, int bytes)
{
    const void* end = std::memchr(at, 0, std::size_t(bytes));
    return std::string(reinterpret_cast<const char*>(at),
                       end ? std::size_t(static_cast<const BYTE*>(end) - at) : std::size_t(bytes));
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// Reads one item record of length `length` at `at`; false when a field or
// text runs past the record.
bool ParseItem(const BYTE* at, std::int32_t length, ItemFields& f)
{
    // The fixed fields below are read without a length check, so the caller must have refused
    // short records; LoadNode does so with kMinItemRecord.
    const BYTE* end = at + length;
    f.flags = std::uint32_t(Word(at + 4));
    std::memcpy(&f.fileSize, at + 8, 8);
    f.value2 = std::uint32_t(Word(at + 16));
    f.value3 = std::uint32_t(Word(at + 20));
    f.imageType = Word(at + 24);
    std::memcpy(&f.width, at + 28, 2);
    std::memcpy(&f.height, at + 30, 2);
    f.bitsPerPixel = at[32];
    f.value8 = at[33];
    std::memcpy(&f.pageCount, at + 34, 2);
    f.pictureSlot = Word(at + 36);
    f.pictureStamp = std::uint32_t(Word(at + 40));
    std::memcpy(&f.catalogDate, at + 44, 8);
    const BYTE* p = at + 56;
    // Each text is a 4-byte count followed by that many bytes. A count of 0 leaves the optional
    // unset, so an item read from a file has either no name or a non-empty one. With 10 bytes
    // left, the count takes 4, and a count of 7 fails against the remaining 6.
    for (std::optional<std::string>* text : {&f.name, &f.caption, &f.notes, &f.author, &f.keywords})
    {
        if (end - p < 4)
            return false;
        const std::int32_t n = Word(p);
        p += 4;
        if (n < 0 || n > end - p)
            return false;
        if (n > 0)
            *text = std::string(reinterpret_cast<const char*>(p), std::size_t(n));
        p += n;
    }
    // Trailing fields: present by flag bits 1 to 5; read when they fit.
    struct Trailing
    {
        std::uint32_t bit;
        int bytes;
        void* into;
    } trailing[] = {{0x02, 4, &f.attributes},
                    {0x04, 2, &f.sortOrder},
                    {0x08, 4, &f.pictureWidth},
                    {0x10, 4, &f.pictureHeight},
                    {0x20, 4, &f.value12}};
    for (const Trailing& t : trailing)
    {
        if (!(f.flags & t.bit))
            continue;
        if (end - p >= t.bytes)
            std::memcpy(t.into, p, std::size_t(t.bytes));
        // A field that does not fit keeps its default and uses up the rest of the record, so the
        // later ones are skipped too. With bits 0x02 and 0x04 set and 3 bytes left, attributes
        // lacks its 4 bytes and sortOrder is not read either, though 2 bytes would have held it.
        // The record is still accepted.
        p += std::min<std::ptrdiff_t>(t.bytes, end - p);
    }
    return true;
}
} // namespace

std::uint32_t BlockIndexRecord::Flags() const { return std::uint32_t(Word(bytes + kFlags)); }
std::int32_t BlockIndexRecord::ItemListSlot() const { return Word(bytes + kItemList); }
std::int32_t BlockIndexRecord::FirstChild() const { return Word(bytes + kFirstChild); }
std::int32_t BlockIndexRecord::NextSibling() const { return Word(bytes + kNextSibling); }
std::int32_t BlockIndexRecord::Parent() const { return Word(bytes + kParent); }
std::string BlockIndexRecord::Name() const
{
    // The container flag picks the width; reading a container with the folder width could run on
    // into its root path.
    return FieldText(bytes + kName, IsContainer() ? kContainerNameBytes : kFolderNameBytes);
}
std::string BlockIndexRecord::RootPath() const { return FieldText(bytes + kRootPath, kRootPathBytes); }
std::string BlockIndexRecord::VolumeKey() const { return FieldText(bytes + kVolumeKey, kVolumeKeyBytes); }
std::int32_t BlockIndexRecord::Kind() const { return Word(bytes + kKind); }
std::uint32_t BlockIndexRecord::Serial() const { return std::uint32_t(Word(bytes + kSerial)); }

// Letters are raised to upper case first, so names that Find treats as equal share a bucket. "ab"
// gives 65 * (0 + 1) = 65, then 66 * (65 + 1) = 4356. The unsigned product wraps on long names,
// and the empty name gives 0.
std::uint32_t NameHash(const std::string& name)
{
    std::uint32_t hash = 0;
    for (char c : name)
    {
        // Bytes from 0x80 on enter sign-extended; only a to z change case.
        const std::uint32_t value = std::uint32_t(std::int32_t(static_cast<signed char>(Upper(c))));
        hash = value * (hash + 1);
    }
    return hash;
}

// Searches one bucket, ignoring ASCII case. An empty name matches an item that has no name.
Item* FolderNode::Find(const std::string& name) const
{
    for (Item* item = buckets[NameHash(name) % kItemBuckets]; item; item = item->nextInBucket)
        if (item->fields.name ? SameIgnoringCase(*item->fields.name, name) : name.empty())
            return item;
    return nullptr;
}

void FolderNode::Insert(std::unique_ptr<Item> item)
{
    // The newest item goes to the head of its bucket, so among equal names Find returns the one
    // inserted last. The buckets hold plain pointers while items owns the objects; moving the
    // unique_ptr does not move the item, so the pointers stay good.
    Item*& head = buckets[NameHash(item->fields.name.value_or(std::string())) % kItemBuckets];
    item->nextInBucket = head;
    item->node = this;
    head = item.get();
    items.push_back(std::move(item));
}

Item* FolderNode::First() const
{
    for (Item* head : buckets)
        if (head)
            return head;
    return nullptr;
}

// Follows the bucket chain, then moves to the next filled bucket. The current bucket is worked out
// again from the item's name, so changing a name in place would break the walk as well as Find.
Item* FolderNode::Next(const Item* item) const
{
    if (!item)
        return nullptr;
    if (item->nextInBucket)
        return item->nextInBucket;
    for (std::size_t b = NameHash(item->fields.name.value_or(std::string())) % kItemBuckets + 1; b < buckets.size(); ++b)
        if (buckets[b])
            return buckets[b];
    return nullptr;
}

Store::Store() { handles.reserve(32); }

// On a store that is not open, Close sets the last error to STORE_NOT_OPEN. Read the code of a
// failed Open before the store is destroyed.
Store::~Store() { Close(); }

int Store::GetLastError() { return lastError; }

HRESULT Store::Fail(int code)
{
    lastError = code;
    return E_FAIL;
}

HRESULT Store::Open(const std::string& path)
{
    // The lock must be recursive, as Open calls Close and GetRootOfKind, which take it again.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (open)
        Close();
    if (path.empty())
        return Fail(STORE_MISSING_ARGUMENT);
    const std::size_t slash = path.rfind('/');
    // Creates only the last folder level; a missing parent makes mkdir fail. EEXIST is accepted
    // because the folder may appear between the two calls. A slash at position 0 means the root
    // folder, which needs no creating.
    if (slash != std::string::npos && slash > 0)
    {
        const std::string folder = path.substr(0, slash);
        struct stat st{};
        if (::stat(folder.c_str(), &st) != 0 && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(STORE_CANNOT_CREATE_FOLDER);
    }
    directoryFile.SetSignature(kDirectorySignature1, kDirectorySignature2);
    directoryFile.SetPageCapacity(kDirectoryPageCapacity);
    // A dot counts as an extension only after the last slash: "a.b/store.idb" and "a.b/store" both
    // become "a.b/store.ddf".
    const std::size_t dot = path.rfind('.');
    directoryPath = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                              : path) +
                    ".ddf";
    // Read-only: reading an old store never changes it.
    const int opened =
        directoryFile.Open(directoryPath, BlockFile::MODE_READ_ONLY | BlockFile::MODE_VERIFY_SIGNATURE);
    if (opened != BlockFile::BF_OK)
        return Fail(opened == BlockFile::BF_CANNOT_OPEN ? int(STORE_NOT_FOUND) : int(STORE_BAD_DIRECTORY));

    // The directory block, copied into memory.
    BYTE* user = nullptr;
    int userLength = 0;
    directoryFile.GetUserArea(&user, &userLength);
    // The user area names the directory block's slot. With any other area size slot 0 is tried,
    // and the checks below decide whether it holds a directory.
    const int slot = userLength == kDirectoryUserArea && user ? Word(user) : 0;
    const BYTE* data = nullptr;
    int type = 0, length = 0;
    const int read = directoryFile.ReadBlock(slot, &data, &type, &length);
    bool good = read == BlockFile::BF_OK && type == kDirectoryBlockType && length >= kDirectoryHeaderSize;
    if (good)
    {
        // Counted in 64 bits so that the size product cannot overflow before it is compared with
        // the block length.
        const std::int64_t count = Word(data), capacity = Word(data + 4);
        good = count >= 0 && count <= capacity && capacity <= kMaxRecords &&
               kDirectoryHeaderSize + capacity * kRecordSize <= length;
        if (good)
            directory.assign(data, data + kDirectoryHeaderSize + capacity * kRecordSize);
    }
    // Released only after the copy, and also when the block was read but refused.
    if (read == BlockFile::BF_OK)
        directoryFile.ReleaseBlock(slot, false);
    if (!good)
    {
        directoryFile.Close();
        directory.clear();
        return Fail(STORE_BAD_DIRECTORY);
    }
    // Set before the roots are looked up, because Close returns early on a store that is not open
    // and the failure path below needs it to clean up. Fail comes after Close there, since Close
    // resets the last error.
    open = true;
    for (int kind : {KIND_LOCAL, KIND_REMOTE, KIND_REMOVABLE})
        if (GetRootOfKind(kind) < 0)
        {
            Close();
            return Fail(STORE_DIRECTORY_FULL);
        }
    lastError = STORE_OK;
    return S_OK;
}

HRESULT Store::Close()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!open)
        return Fail(STORE_NOT_OPEN);
    // Destroys the items that the handle table points to. The new generation makes FromHandle
    // refuse old handles even after a later Open fills the same cells again.
    nodes.clear();
    ++generation; // every handle given out so far is invalid now
    handles.clear();
    handles.shrink_to_fit();
    handles.reserve(32);
    directoryFile.Close();
    pictureFile.Close();
    directory.clear();
    open = false;
    lastError = STORE_OK;
    return S_OK;
}

// Returns a copy, so a change takes effect only through SetHeader. Nothing is returned while no
// directory is loaded.
std::optional<DirectoryHeader> Store::GetDirectoryHeader() const
{
    if (directory.size() < std::size_t(kDirectoryHeaderSize))
        return std::nullopt;
    DirectoryHeader header;
    header.count = Word(directory.data());
    header.capacity = Word(directory.data() + 4);
    header.root = Word(directory.data() + 8);
    return header;
}

void Store::SetHeader(const DirectoryHeader& header)
{
    PutWord(directory.data(), header.count);
    PutWord(directory.data() + 4, header.capacity);
    PutWord(directory.data() + 8, header.root);
}

// Null outside 0 to count - 1. The pointer leads into the directory buffer, which AllocateRecord
// may move, so fetch it again after allocating.
const BlockIndexRecord* Store::Record(int index) const
{
    const auto header = GetDirectoryHeader();
    if (!header || index < 0 || index >= header->count)
        return nullptr;
    return reinterpret_cast<const BlockIndexRecord*>(directory.data() + kDirectoryHeaderSize +
                                                      std::size_t(index) * kRecordSize);
}

BlockIndexRecord* Store::Record(int index) { return const_cast<BlockIndexRecord*>(std::as_const(*this).Record(index)); }

std::optional<BlockIndexRecord> Store::GetRecord(int index) const
{
    if (const BlockIndexRecord* r = Record(index))
        return *r;
    return std::nullopt;
}

std::vector<int> Store::ChildrenOf(int index) const
{
    // A link out of the directory, or back to a record already met, ends
    // the list.
    std::vector<int> children;
    // Seeded with the record itself, so a chain leading back to the parent ends as well. With
    // first child 5 and links 5 to 7 and 7 to 5, the result is 5, 7.
    std::unordered_set<int> seen{index};
    const BlockIndexRecord* r = Record(index);
    for (int at = r ? r->FirstChild() : kNone; Record(at) && seen.insert(at).second; at = Record(at)->NextSibling())
        children.push_back(at);
    return children;
}

int Store::AllocateRecord()
{
    auto header = GetDirectoryHeader();
    if (!header)
        return kNone;
    if (header->count >= header->capacity)
    {
        // Grows the directory in memory only.
        if (std::int64_t(header->capacity) + kDirectoryGrowth > kMaxRecords)
        {
            lastError = STORE_DIRECTORY_FULL;
            return kNone;
        }
        header->capacity += kDirectoryGrowth;
        // May move the buffer, which makes record pointers taken earlier invalid. The added
        // records are zero-filled, which reads as free.
        directory.resize(kDirectoryHeaderSize + std::size_t(header->capacity) * kRecordSize, 0);
        SetHeader(*header);
    }
    int index = header->count;
    for (int i = 0; i < header->count; ++i)
        if (Word(directory.data() + kDirectoryHeaderSize + std::size_t(i) * kRecordSize) == 0)
        {
            index = i;
            break;
        }
    ++header->count;
    SetHeader(*header);
    BYTE* r = directory.data() + kDirectoryHeaderSize + std::size_t(index) * kRecordSize;
    // Clears what the slot held before; the links then need kNone, because 0 would point at the
    // first record.
    std::memset(r, 0, kRecordSize);
    PutWord(r + kFlags, RECORD_IN_USE);
    for (int link : {kItemList, kFirstChild, kNextSibling, kParent})
        PutWord(r + link, kNone);
    return index;
}

// Returns the index of the root or of its container of the given kind, making whichever is missing
// in memory. The result is -1 when no directory is loaded, no record can be made or the kind is
// unknown.
int Store::GetRootOfKind(int kind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto header = GetDirectoryHeader();
    if (!header)
        return kNone;
    const BlockIndexRecord* root = Record(header->root);
    if (!root || !(root->Flags() & RECORD_IN_USE) || root->Kind() != KIND_ROOT)
    {
        const int made = AllocateRecord();
        if (made < 0)
            return kNone;
        BYTE* r = Record(made)->bytes;
        PutWord(r + kFlags, RECORD_IN_USE | RECORD_CONTAINER);
        PutWord(r + kKind, KIND_ROOT);
        std::memcpy(r + kName, "Root", 5);
        // Read again because AllocateRecord changed the count and perhaps the capacity; storing
        // the older copy would undo that.
        header = GetDirectoryHeader();
        header->root = made;
        SetHeader(*header);
    }
    const int rootIndex = header->root;
    if (kind == KIND_ROOT)
        return rootIndex;
    for (int child : ChildrenOf(rootIndex))
    {
        const BlockIndexRecord* r = Record(child);
        if (r->IsContainer() && r->Kind() == kind)
            return child;
    }
    const char* name = kind == KIND_LOCAL ? "Local" : kind == KIND_REMOTE ? "Remote" : kind == KIND_REMOVABLE ? "Removable" : nullptr;
    if (!name)
        return kNone;
    const int made = AllocateRecord();
    if (made < 0)
        return kNone;
    BYTE* r = Record(made)->bytes;
    PutWord(r + kFlags, RECORD_IN_USE | RECORD_CONTAINER);
    PutWord(r + kKind, kind);
    // Links the new record in at the head of the root's children. The old first child must be
    // saved here before the root's link is overwritten below.
    PutWord(r + kNextSibling, Record(rootIndex)->FirstChild());
    PutWord(r + kParent, rootIndex);
    std::memcpy(r + kName, name, std::strlen(name) + 1);
    PutWord(Record(rootIndex)->bytes + kFirstChild, made);
    return made;
}

// Climbs the parent links and joins the names with backslashes, leaving out the root: folder
// "Photos" under volume "Disk" gives "Removable\Disk\Photos", and the root itself gives an empty
// path. A broken link or a loop ends the climb with the names found so far.
std::string Store::RecordPath(int index) const
{
    const auto header = GetDirectoryHeader();
    std::vector<std::string> names;
    std::unordered_set<int> seen;
    for (int at = index; header && at != header->root && seen.insert(at).second;)
    {
        const BlockIndexRecord* r = Record(at);
        if (!r)
            break;
        names.push_back(r->Name());
        at = r->Parent();
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "" : "\\") + *it;
    return path;
}

// The cell is the item's position in the table. Entries are not taken out one by one, so a cell
// keeps its meaning until Close.
void Store::Register(Item& item)
{
    item.fields.handle.generation = generation;
    item.fields.handle.cell = std::int32_t(handles.size());
    handles.push_back(&item);
}

// Null for a handle from before the last Close or with a cell outside the table.
Item* Store::FromHandle(ItemHandle handle) const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (handle.generation != generation || handle.cell < 0 || std::size_t(handle.cell) >= handles.size())
        return nullptr;
    return handles[std::size_t(handle.cell)];
}

int Store::LoadNode(FolderNode& node)
{
    if (node.slot == kNone)
        return STORE_NO_ITEM_LIST;
    const BYTE* data = nullptr;
    int type = 0, length = 0;
    if (directoryFile.ReadBlock(node.slot, &data, &type, &length) != BlockFile::BF_OK)
        return STORE_ITEM_LIST_UNREADABLE;
    // Gives the block back on each return from here on. The data pointer is used only while the
    // block is held, and the items keep copies.
    struct Release
    {
        BlockFile& file;
        int slot;
        ~Release() { file.ReleaseBlock(slot, false); }
    } release{directoryFile, node.slot};
    if (type != kItemListBlockType)
        return STORE_WRONG_BLOCK_TYPE;
    if (length <= 7)
        return STORE_ITEM_LIST_SHORT;
    node.stamp = std::uint32_t(Word(data));
    // Nothing is reserved from this count, so a huge one costs no memory: the loop fails as soon
    // as the bytes run out.
    const std::int32_t count = Word(data + 4);
    if (count < 0)
        return STORE_BAD_ITEM;
    std::vector<std::unique_ptr<Item>> items;
    std::int64_t at = 8;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int64_t left = length - at;
        if (left < 4)
            return STORE_BAD_ITEM;
        const std::int32_t recordLength = Word(data + at);
        // The record's length includes its own 4 bytes. In a block of 100 bytes the first record
        // starts at 8 and may take at most 92. The lower bound also protects the unchecked reads
        // in ParseItem.
        if (recordLength > left || recordLength < kMinItemRecord)
            return STORE_BAD_ITEM;
        auto item = std::make_unique<Item>();
        if (!ParseItem(data + at, recordLength, item->fields))
            return STORE_BAD_ITEM;
        item->fields.folderStamp = node.stamp;
        items.push_back(std::move(item));
        at += recordLength;
    }
    // Items are registered only once the whole list has parsed. A failed load destroys its items,
    // and handle cells made earlier would be left pointing at them.
    for (auto& item : items)
    {
        Register(*item);
        node.Insert(std::move(item));
    }
    return STORE_OK;
}

// The store owns the node, and the pointer stays valid until Close. Nodes are cached by path,
// ignoring case, and not by record index. Null means failure, with the reason in the last error.
FolderNode* Store::GetFolderNode(int index)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!open)
    {
        lastError = STORE_NOT_OPEN;
        return nullptr;
    }
    const BlockIndexRecord* record = Record(index);
    if (!record)
    {
        lastError = STORE_NOT_FOUND;
        return nullptr;
    }
    const std::string path = RecordPath(index);
    for (auto it = nodes.begin(); it != nodes.end(); ++it)
        if (SameIgnoringCase((*it)->path, path))
        {
            // Brings the hit to the front: A, B, C with a hit on C becomes C, A, B. Only the
            // owning pointers move, so nodes handed out earlier stay where they are.
            std::rotate(nodes.begin(), it, it + 1);
            lastError = STORE_OK;
            return nodes.front().get();
        }
    auto node = std::make_unique<FolderNode>();
    node->path = path;
    node->slot = record->ItemListSlot();
    // A node that fails to load is not cached, so the next call reads the block again.
    if (const int code = LoadNode(*node); code != STORE_OK)
    {
        lastError = code;
        return nullptr;
    }
    nodes.insert(nodes.begin(), std::move(node));
    lastError = STORE_OK;
    return nodes.front().get();
}

// Copies the fields of the named item to the caller, handle included. A missing item is added to
// the node in memory and marks it modified; an empty name makes an unnamed item.
HRESULT Store::FindOrAddItem(FolderNode* node, const std::string& name, ItemFields& fields)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!open)
        return Fail(STORE_NOT_OPEN);
    if (!node)
        return Fail(STORE_MISSING_ARGUMENT);
    Item* item = node->Find(name);
    if (!item)
    {
        auto made = std::make_unique<Item>();
        if (!name.empty())
            made->fields.name = name;
        made->fields.imageType = 1;
        made->fields.folderStamp = node->stamp;
        item = made.get();
        // Must come before the fields are copied out, since it fills in the handle.
        Register(*item);
        node->Insert(std::move(made));
        node->modified = true;
    }
    fields = item->fields;
    lastError = STORE_OK;
    return S_OK;
}

// Returns the volume's record index or -1, and neither creates the container nor sets the last
// error. Only the first removable container is searched. Stored keys hold at most 20 bytes, so a
// longer key finds nothing.
int Store::FindRemovableVolume(const std::string& key)
{
    const auto header = GetDirectoryHeader();
    if (!header)
        return kNone;
    int removable = kNone;
    for (int child : ChildrenOf(header->root))
        if (Record(child)->IsContainer() && Record(child)->Kind() == KIND_REMOVABLE)
        {
            removable = child;
            break;
        }
    if (removable == kNone)
        return kNone;
    for (int child : ChildrenOf(removable))
        if (Record(child)->IsContainer() && SameIgnoringCase(Record(child)->VolumeKey(), key))
            return child;
    return kNone;
}

} // namespace ImageDB
