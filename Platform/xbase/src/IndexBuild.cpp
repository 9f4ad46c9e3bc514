// Building compound index files: a tree's pages from sorted keys, a whole
// file from tag plans (written aside and moved into place), opening a file
// and reading its tag directory, the index calls that create, extend,
// rebuild and check indexes.
#include "CompoundIndex.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

using namespace xbase;

namespace
{

} // namespace

namespace xbase
{

namespace
{

// Places a level's nodes from next on, links them as siblings, and writes
// their pages into out.
void PlaceLevel(INDEX4& index, TAG4* tree, std::vector<Node>& level, std::uint32_t& next,
                std::vector<unsigned char>& out, std::uint32_t outBase, bool top)
{
    for (Node& n : level)
    {
        n.offset = next;
        next += kPage;
    }
    unsigned char page[kPage];
    for (std::size_t i = 0; i < level.size(); ++i)
    {
        Node& n = level[i];
        n.left = i > 0 ? level[i - 1].offset : kNone;
        n.right = i + 1 < level.size() ? level[i + 1].offset : kNone;
        if (top)
            n.attr |= kNodeRoot;
        index.Encode(tree, n, page);
        std::size_t at = std::size_t(n.offset - outBase);
        if (out.size() < at + kPage)
            out.resize(at + kPage, 0);
        std::memcpy(out.data() + at, page, kPage);
    }
}

} // namespace

std::uint32_t BuildInterior(INDEX4& index, TAG4* tree, std::vector<Entry> children, std::uint32_t base,
                            std::vector<unsigned char>& out, std::uint32_t outBase)
{
    std::uint32_t next = base;
    std::size_t capacity = (kPage - kInteriorEntries) / (std::size_t(tree->keyLen) + 8);
    while (true)
    {
        std::vector<Node> level;
        for (std::size_t i = 0; i < children.size(); i += capacity)
        {
            Node parent(tree->keyLen);
            parent.attr = kNodeInterior;
            const std::size_t end = std::min(children.size(), i + capacity);
            parent.Reserve(end - i);
            for (std::size_t c = i; c < end; ++c)
                parent.Append(children[c].key.data(), children[c].recno, children[c].child);
            level.push_back(std::move(parent));
        }
        PlaceLevel(index, tree, level, next, out, outBase, level.size() == 1);
        if (level.size() == 1)
            return level.front().offset;
        children.clear();
        for (const Node& n : level)
            children.push_back(Entry{std::string(n.Key(n.Size() - 1)), n.Recno(n.Size() - 1), n.offset});
    }
}

std::uint32_t BuildTree(INDEX4& index, TAG4* tree, const std::vector<Entry>& sorted, std::uint32_t base,
                        std::vector<unsigned char>& out, std::uint32_t outBase)
{
    // Leaves, filled greedily; the encoded size is kept as entries are added.
    std::vector<Node> leaves;
    leaves.emplace_back(tree->keyLen).attr = kNodeLeaf;
    std::size_t keyBytes = 0;
    std::uint32_t maxRec = 0;
    for (const Entry& e : sorted)
    {
        Node& current = leaves.back();
        const char* prev = current.Empty() ? nullptr : current.KeyData(current.Size() - 1);
        std::size_t stored = std::size_t(INDEX4::Stored(prev, e.key.data(), tree->keyLen, tree->fill));
        std::uint32_t rec = std::max(maxRec, e.recno);
        if (!current.Empty() && LayoutOf(rec, tree->keyLen, current.Size() + 1, keyBytes + stored).size > kPage)
        {
            leaves.emplace_back(tree->keyLen).attr = kNodeLeaf;
            stored = std::size_t(INDEX4::Stored(nullptr, e.key.data(), tree->keyLen, tree->fill));
            keyBytes = 0;
            rec = e.recno;
        }
        leaves.back().Append(e.key.data(), e.recno, e.child);
        keyBytes += stored;
        maxRec = rec;
    }
    std::uint32_t next = base;
    PlaceLevel(index, tree, leaves, next, out, outBase, leaves.size() == 1);
    if (leaves.size() == 1)
        return leaves.front().offset;
    std::vector<Entry> children;
    for (const Node& n : leaves)
        children.push_back(Entry{std::string(n.Key(n.Size() - 1)), n.Recno(n.Size() - 1), n.offset});
    return BuildInterior(index, tree, std::move(children), next, out, outBase);
}

} // namespace xbase

namespace
{

void PutTreeHeader(std::vector<unsigned char>& out, std::uint32_t at, std::uint32_t root, int keyLen,
                   unsigned char options, const std::string& key, const std::string& filter)
{
    if (out.size() < std::size_t(at) + kTreeHeader)
        out.resize(std::size_t(at) + kTreeHeader, 0);
    unsigned char* h = out.data() + at;
    std::memset(h, 0, kTreeHeader);
    PutLe32(h + kHeadRoot, root);
    PutLe32(h + kHeadFree, kNone); // no free list
    PutBe32(h + kHeadVersion, 1);
    PutLe16(h + kHeadKeyLen, std::uint16_t(keyLen));
    h[kHeadOptions] = options;
    h[kHeadSignature] = kSignature;
    PutLe16(h + kHeadOrder, 0); // ascending
    // The FOR expression is found after the key expression's end.
    PutLe16(h + kHeadKeyPoolLen, std::uint16_t(key.size() + 1));
    PutLe16(h + kHeadForLen, std::uint16_t(filter.size() + 1));
    PutLe16(h + kHeadKeyExprLen, std::uint16_t(key.size() + 1));
    constexpr std::size_t room = kTreeHeader - kHeadPool - 2;
    std::size_t keyBytes = std::min(key.size(), room);
    std::memcpy(h + kHeadPool, key.data(), keyBytes);
    std::memcpy(h + kHeadPool + keyBytes + 1, filter.data(), std::min(filter.size(), room - keyBytes));
}

// Compiles a tag's expressions and key type; e4index with the reason.
// storedKeyLen: the key length a file gives (0 for a new tag); a text key
// of varying length takes it.
int Compile(DATA4* data, TAG4* tag, std::string& why, int storedKeyLen = 0)
{
    tag->forExpr.reset();
    tag->keyExpr.reset(expr4parse(data, tag->expression.c_str()));
    if (!tag->keyExpr)
    {
        why = "its key expression does not parse: " + data->code->errorText;
        return e4expr;
    }
    if (!tag->filter.empty())
    {
        tag->forExpr.reset(expr4parse(data, tag->filter.c_str()));
        if (!tag->forExpr || expr4type(tag->forExpr.get()) != 'L')
        {
            why = "its filter is not a logical expression: " + data->code->errorText;
            return e4expr;
        }
    }
    switch (expr4type(tag->keyExpr.get()))
    {
    case 'C':
        tag->keyType = 'C';
        tag->fill = ' ';
        tag->keyLen = expr4len(tag->keyExpr.get());
        if (tag->keyLen < 0 && storedKeyLen > 0)
            tag->keyLen = storedKeyLen;
        if (tag->keyLen < 1 || tag->keyLen > kMaxKey)
        {
            why = "its key is not of a fixed length of 1 to 240 bytes";
            return e4index;
        }
        break;
    case 'L':
        tag->keyType = 'L';
        tag->fill = ' ';
        tag->keyLen = 1;
        break;
    default: {
        tag->keyType = static_cast<char>(expr4type(tag->keyExpr.get()));
        if (tag->keyType == 'N')
        {
            std::string source = tag->expression;
            source.erase(0, source.find_first_not_of(' '));
            source.erase(source.find_last_not_of(' ') + 1);
            FIELD4* field = d4field(data, source.c_str());
            if (field && f4type(field) == 'I')
                tag->keyType = 'I';
        }
        tag->fill = '\0';
        tag->keyLen = tag->keyType == 'I' ? 4 : 8;
        break;
    }
    }
    tag->options = static_cast<unsigned char>(kTagOptions | (tag->unique ? kOptUnique : 0) |
                                              (tag->filter.empty() ? 0 : kOptFor));
    return r4success;
}

// Writes a complete new index file for the table from tag plans, reading
// every row once per tag; then opens it into data->index. With inPlace (an
// open descriptor of the file at path, of a private table) the bytes are
// written over the start of that file instead of a new one moved into
// place; the pages after them are no longer reached.
int WriteIndexFile(DATA4* data, const std::vector<TagPlan>& plans, const std::string& path, int inPlace = -1)
{
    auto index = std::make_unique<INDEX4>();
    index->data = data;
    index->path = path;
    index->directory.name = "";
    index->directory.keyLen = kDirectoryKey;
    index->directory.fill = ' ';
    index->directory.keyType = 'C';
    std::string why;
    for (const TagPlan& plan : plans)
    {
        auto tag = std::make_unique<TAG4>();
        tag->index = index.get();
        tag->name = plan.name;
        for (char& c : tag->name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tag->name.empty() || tag->name.size() > 10)
            return Fail(data, e4index, "tag name \"" + plan.name + "\" must have 1 to 10 characters");
        for (auto& other : index->tags)
            if (other->name == tag->name)
                return Fail(data, e4index, "tag " + tag->name + " given twice");
        tag->expression = plan.expression;
        tag->filter = plan.filter;
        tag->unique = plan.unique ? r4unique : 0;
        if (int rc = Compile(data, tag.get(), why); rc != r4success)
            return Fail(data, rc, "tag " + tag->name + ": " + why);
        index->tags.push_back(std::move(tag));
    }
    std::sort(index->tags.begin(), index->tags.end(), [](const auto& a, const auto& b) { return a->name < b->name; });

    // Keys of every row per tag.
    std::vector<SortedKeys> keys;
    if (int rc = CollectSortedKeys(data, *index, keys); rc != r4success)
        return rc;
    long count = data->count;
    std::vector<unsigned char> out(kTreeHeader, 0);
    std::vector<Entry> directory;
    for (std::size_t t = 0; t < index->tags.size(); ++t)
    {
        TAG4* tag = index->tags[t].get();
        if (int rc = RefuseDuplicates(data, tag, keys[t]); rc != r4success)
            return rc;
        tag->header = std::uint32_t(out.size());
        out.resize(out.size() + kTreeHeader, 0);
        tag->root = WriteTree(*index, tag, keys[t], std::uint32_t(out.size()), out, 0);
        keys[t] = SortedKeys{}; // its memory back before the next tag's tree
        PutTreeHeader(out, tag->header, tag->root, tag->keyLen, tag->options, tag->expression, tag->filter);
        std::string name = tag->name;
        name.resize(kDirectoryKey, ' ');
        directory.push_back(Entry{name, tag->header, 0});
    }
    std::uint32_t dirRoot = BuildTree(*index, &index->directory, directory, std::uint32_t(out.size()), out, 0);
    PutTreeHeader(out, 0, dirRoot, kDirectoryKey, kDirectoryOptions, "", "");
    std::memcpy(out.data() + kFacts, kFactsSignature, sizeof kFactsSignature);
    PutLe32(out.data() + kFactsRows, std::uint32_t(count) + 1); // the rows covered
    index->directory.root = dirRoot;
    index->ours = true;

    int fd = inPlace;
    if (inPlace >= 0)
    {
        if (!WriteAt(fd, 0, out.data(), out.size()))
            return Fail(data, e4write, "cannot write the index file " + path);
    }
    else
    {
        // A new file in place of the old one.
        std::string temp = path + "~new";
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || !WriteAt(fd, 0, out.data(), out.size()))
        {
            if (fd >= 0)
                ::close(fd);
            ::unlink(temp.c_str());
            return Fail(data, e4write, "cannot write the index file " + temp);
        }
        if (::rename(temp.c_str(), path.c_str()) != 0)
        {
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(data, e4rename, "cannot move the index file into place");
        }
    }
    index->fd = fd;
    if (inPlace < 0)
        FileIdentity(fd, index->fileDev, index->fileIno);
    index->MapFile(out.size());
    index->fileEnd = std::uint32_t(out.size());
    index->version = 1;
    index->covered = std::uint32_t(count) + 1;
    data->index = std::move(index);
    // The header says that a compound index belongs to the table.
    if (!(data->header[kHeaderFlags] & kTableHasIndex))
    {
        data->header[kHeaderFlags] |= kTableHasIndex;
        if (!WriteAt(data->fd, kHeaderFlags, &data->header[kHeaderFlags], 1))
            return Fail(data, e4write, "cannot mark the table as indexed");
    }
    return r4success;
}

std::string IndexPathOf(DATA4* data) { return xbase::IndexPathOf(data->path); }

} // namespace

namespace xbase
{

std::string IndexPathOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    std::string ext = path.substr(stem.size());
    bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
    std::string lower = stem + ".cdx", upperName = stem + ".CDX";
    if (::access((upper ? upperName : lower).c_str(), F_OK) != 0 && ::access((upper ? lower : upperName).c_str(), F_OK) == 0)
        return upper ? lower : upperName;
    return upper ? upperName : lower;
}

int BuildIndexFor(CODE4* code, const std::string& dataPath, const std::string& memoPath,
                  const std::vector<TagSpec>& tags, const std::string& indexPath)
{
    auto target = std::make_unique<DATA4>();
    target->code = code;
    target->memoPath = memoPath;
    std::string why;
    int rc = OpenFiles(target.get(), dataPath, false, OPEN4DENY_NONE, why);
    if (rc != r4success)
        rc = error4(code, rc < 0 ? rc : e4open, why.c_str(), dataPath.c_str());
    std::vector<TagPlan> plans;
    for (const TagSpec& t : tags)
        plans.push_back({t.name, t.expression, t.filter, t.unique});
    if (rc == r4success)
        rc = WriteIndexFile(target.get(), plans, indexPath);
    target->index.reset();
    CloseFiles(target.get());
    return rc;
}

std::vector<TagPlan> PlansOf(INDEX4* index)
{
    std::vector<TagPlan> plans;
    if (index)
        for (auto& tag : index->tags)
            plans.push_back({tag->name, tag->expression, tag->filter, tag->unique});
    return plans;
}

int Rebuild(DATA4* data, const std::vector<TagPlan>& plans)
{
    if (data->readOnly)
        return Fail(data, e4write, "the table is open read-only");
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, true);
    if (serial.Result() != r4success)
        return serial.Result();
    // Rows and counts held back go to the files first: the new index covers
    // what the data file holds.
    if (int rc = FlushHeader(data); rc < 0)
        return rc;
    INDEX4* old = IndexOf(data);
    if (old)
        old->WriteDirty();
    std::string path = old ? old->path : IndexPathOf(data->path);
    // The old index stays in force until the new file replaces it.
    std::unique_ptr<Index4Hooks> keep = std::move(data->index);
    int rc = WriteIndexFile(data, plans, path);
    if (rc != r4success)
    {
        data->index = std::move(keep);
        return rc;
    }
    if (old)
    {
        old->Retire();
        AdoptTags(data, IndexOf(data), old);
    }
    else
        data->selected = nullptr;
    // Rows held at the old file's change numbers mean nothing beside the
    // new file's, which start again: the same number there may come after
    // other connections' rewrites.
    DropReadCache(data);
    return r4success;
}

int EmptyPrivateIndex(DATA4* data)
{
    INDEX4* old = IndexOf(data);
    if (!old)
        return r4success;
    std::unique_ptr<Index4Hooks> keep = std::move(data->index);
    int rc = WriteIndexFile(data, PlansOf(old), old->path, old->fd);
    if (rc != r4success)
    {
        data->index = std::move(keep);
        return rc;
    }
    old->fd = -1; // the new index has the file now
    IndexOf(data)->fileDev = old->fileDev;
    IndexOf(data)->fileIno = old->fileIno;
    AdoptTags(data, IndexOf(data), old);
    return r4success;
}

void AdoptTags(DATA4* data, INDEX4* fresh, INDEX4* old)
{
    for (auto& tag : fresh->tags)
    {
        auto same = std::find_if(old->tags.begin(), old->tags.end(),
                                 [&](const auto& kept) { return kept && kept->name == tag->name; });
        if (same == old->tags.end())
            continue;
        **same = std::move(*tag);
        tag = std::move(*same);
    }
    for (auto* list : {&old->tags, &old->retiredTags})
        for (auto& gone : *list)
            if (gone)
            {
                gone->index = fresh;
                gone->root = 0; // outside every tree
                if (data->selected == gone.get())
                    data->selected = nullptr;
                fresh->retiredTags.push_back(std::move(gone));
            }
    fresh->DropCache(); // nodes name the tags they belong to
}

int ReopenIndex(DATA4* data)
{
    std::unique_ptr<Index4Hooks> old = std::move(data->index);
    std::string why;
    RefreshCount(data);
    int rc = OpenIndex(data, why);
    if (rc == r4success)
        rc = data->index->Fit(data, why);
    // While another connection holds every row, the rows its pages cover may
    // run ahead of the count it holds back, and the pages it still holds go
    // to this file at its unlock: tags built again now would undo them or be
    // undone. The index is taken as that connection leaves it.
    if (rc == Index4Hooks::kUnchecked && EveryRowHeldElsewhere(data->fd))
        rc = r4success;
    if (rc == Index4Hooks::kUnchecked)
        rc = data->serialType == F_WRLCK ? data->index->Mend(data, why) : r4noOpen;
    if (rc != r4success)
    {
        data->index = std::move(old);
        if (!data->index)
            return r4success; // an index another connection created is not used
        return Fail(data, e4index, "the index was replaced, and the new one cannot be used: " + why);
    }
    if (old)
        AdoptTags(data, IndexOf(data), static_cast<INDEX4*>(old.get()));
    // Rows held at the old file's change numbers mean nothing beside the
    // new file's.
    DropReadCache(data);
    data->tags.clear();
    for (auto& plan : PlansOf(IndexOf(data)))
        data->tags.push_back(TagSpec{plan.name, plan.expression, plan.filter, plan.unique, 0});
    return r4success;
}


int OpenIndex(DATA4* data, std::string& why)
{
    // The index's name in the case of the table's extension, else in the
    // other case: tried in that order, without asking first which is there.
    const int flags = (data->readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    const std::string stem = StemOf(data->path);
    const std::string ext = data->path.substr(stem.size());
    const bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
    std::string path = stem + (upper ? ".CDX" : ".cdx");
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT)
    {
        const std::string other = stem + (upper ? ".cdx" : ".CDX");
        if ((fd = ::open(other.c_str(), flags)) >= 0)
            path = other;
    }
    if (fd < 0)
    {
        why = "the compound index " + path + " is missing";
        return r4noOpen;
    }
    auto index = std::make_unique<INDEX4>();
    index->data = data;
    index->path = path;
    index->fd = fd;
    // The header before the length: a writer grows the file before it moves
    // the version on, so the length read after a version covers every page
    // that version reaches. Read the other way round, a change landing in
    // between left this opening with the new version and the old length.
    unsigned char head[kTreeHeader];
    const bool headRead = ReadAt(fd, 0, head, sizeof head);
    // One look at the file after the header gives its length and identity.
    struct stat st
    {
    };
    const bool known = ::fstat(fd, &st) == 0;
    index->fileDev = known ? std::uint64_t(st.st_dev) : 0;
    index->fileIno = known ? std::uint64_t(st.st_ino) : 0;
    std::int64_t size = known ? std::int64_t(st.st_size) : -1;
    index->fileEnd = std::uint32_t(size);
    index->directory.keyLen = kDirectoryKey;
    index->directory.fill = ' ';
    if (size < 2 * kTreeHeader || size > kMaxIndexFile || size % kPage != 0 || !headRead)
    {
        why = "the compound index " + path + " is too short or not whole pages";
        return r4noOpen;
    }
    index->directory.root = GetLe32(head + kHeadRoot);
    index->version = GetBe32(head + kHeadVersion);
    index->MapFile(std::uint64_t(size));
    if (GetLe16(head + kHeadKeyLen) != kDirectoryKey)
    {
        why = "the compound index " + path + " has no tag directory";
        return r4noOpen;
    }
    // Errors met while reading the directory are reasons to repair, not
    // errors of the caller.
    int savedError = data->code->errorCode;
    std::string savedText = data->code->errorText;
    ERROR4HOOK hook = data->code->errorHook;
    data->code->errorHook = nullptr;
    std::vector<std::pair<std::string, std::uint32_t>> found;
    auto at = index->First(&index->directory);
    int guard = 0;
    while (at.node && ++guard < 100000)
    {
        std::string name(at.node->Key(at.index));
        name.erase(name.find_last_not_of(" \0", std::string::npos, 2) + 1);
        found.emplace_back(name, at.node->Recno(at.index));
        at = index->Next(&index->directory, at);
    }
    bool damaged = index->damage != 0;
    data->code->errorHook = hook;
    data->code->errorCode = savedError;
    data->code->errorText = savedText;
    if (damaged)
    {
        why = "the tag directory of " + path + " is damaged";
        return r4noOpen;
    }
    for (auto& [name, offset] : found)
    {
        unsigned char th[kTreeHeader];
        // From the mapping where there is one (the header's two pages).
        if (offset % kPage != 0 || std::int64_t(offset) + kTreeHeader > size || !index->ReadPage(offset, th) ||
            !index->ReadPage(offset + kPage, th + kPage))
        {
            why = "tag " + name + " of " + path + " lies outside the file";
            return r4noOpen;
        }
        auto tag = std::make_unique<TAG4>();
        tag->index = index.get();
        tag->name = name;
        tag->header = offset;
        tag->root = GetLe32(th + kHeadRoot);
        tag->options = th[kHeadOptions];
        tag->unique = (th[kHeadOptions] & kOptUnique) ? r4unique : 0;
        const char* pool = reinterpret_cast<const char*>(th + kHeadPool);
        tag->expression.assign(pool, strnlen(pool, kTreeHeader - kHeadPool - 1));
        std::size_t after = tag->expression.size() + 1;
        if (after < kTreeHeader - kHeadPool)
            tag->filter.assign(pool + after, strnlen(pool + after, kTreeHeader - kHeadPool - after));
        // A tag whose key cannot be evaluated here is kept, unusable; the
        // others work.
        int stored = GetLe16(th + kHeadKeyLen);
        std::string reason;
        {
            QuietErrors quiet(data->code);
            if (Compile(data, tag.get(), reason, stored) == r4success && tag->keyLen != stored)
                reason = "its key length " + std::to_string(tag->keyLen) + " differs from the file's " + std::to_string(stored);
        }
        if (!reason.empty())
        {
            tag->unusable = reason;
            tag->keyLen = std::clamp(stored, 1, kMaxKey);
            tag->keyType = 'C';
            tag->fill = ' ';
            tag->keyExpr.reset();
            tag->forExpr.reset();
        }
        index->tags.push_back(std::move(tag));
    }
    data->index = std::move(index);
    return r4success;
}

} // namespace xbase


int t4uniqueSet(TAG4* tag, int unique)
{
    if (!tag)
        return e4parmNull;
    DATA4* data = tag->index->data;
    auto plans = PlansOf(tag->index);
    for (auto& plan : plans)
        if (plan.name == tag->name)
            plan.unique = unique ? r4unique : 0;
    return Rebuild(data, plans);
}

namespace
{

// Adds the plans of a tag list; e4index for a tag that cannot be built.
int AddPlans(DATA4* data, const TAG4INFO* tags, std::vector<TagPlan>& plans)
{
    for (const TAG4INFO* t = tags; t->name; ++t)
    {
        if (t->descending)
            return Fail(data, e4index, std::string("tag ") + t->name + ": descending tags are not supported");
        bool unique = t->unique == r4unique || t->unique == e4unique || t->unique > 0;
        plans.push_back({t->name, t->expression ? t->expression : "", t->filter ? t->filter : "", unique ? r4unique : 0});
    }
    return r4success;
}

// Builds the index from plans and keeps its tag list with the table.
int BuildAndList(DATA4* data, const std::vector<TagPlan>& plans)
{
    int rc = Rebuild(data, plans);
    if (rc == r4success)
    {
        data->tags.clear();
        for (auto& plan : PlansOf(IndexOf(data)))
            data->tags.push_back(TagSpec{plan.name, plan.expression, plan.filter, plan.unique, 0});
    }
    return rc;
}

} // namespace

int i4create(DATA4* data, const TAG4INFO* tags)
{
    if (!data || !tags)
        return e4parmNull;
    std::vector<TagPlan> plans;
    if (int rc = AddPlans(data, tags, plans); rc != r4success)
        return rc;
    if (data->code->safety && !data->index && ::access(IndexPathOf(data).c_str(), F_OK) == 0)
        return Fail(data, r4noCreate, "the index file exists and safety is on");
    if (plans.empty())
        return Fail(data, e4index, "an index needs at least one tag");
    return BuildAndList(data, plans);
}

int i4tagAdd(DATA4* data, const TAG4INFO* tags)
{
    if (!data || !tags)
        return e4parmNull;
    auto plans = PlansOf(IndexOf(data));
    if (int rc = AddPlans(data, tags, plans); rc != r4success)
        return rc;
    return BuildAndList(data, plans);
}

int d4reindex(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (!IndexOf(data))
        return r4success;
    return Rebuild(data, PlansOf(IndexOf(data)));
}
