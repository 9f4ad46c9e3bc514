// Checking compound indexes against the rows, and mending the tags that
// disagree in place: d4check, and what an open does with an index that
// another program wrote or whose table another program appended to.
#include "CompoundIndex.h"

using namespace xbase;

namespace
{

// Compares a tag with the keys it should hold: r4success, or e4index with
// the first disagreement in why (damage met on the way counts too).
int CompareTag(INDEX4* index, TAG4* tag, const SortedKeys& want, std::string& why)
{
    std::size_t i = 0;
    std::uint64_t damage = index->damage;
    for (auto at = index->First(tag); at.node; at = index->Next(tag, at), ++i)
    {
        if (i >= want.Size() || at.node->keyLen != want.keyLen ||
            std::memcmp(at.node->KeyData(at.index), want.KeyAt(i), std::size_t(want.keyLen)) != 0 ||
            at.node->Recno(at.index) != want.RecnoAt(i))
        {
            why = "tag " + tag->name + " disagrees with the rows at entry " + std::to_string(i + 1);
            return e4index;
        }
    }
    if (index->damage != damage)
    {
        why = "tag " + tag->name + " is damaged";
        return e4index;
    }
    if (i != want.Size())
    {
        why = "tag " + tag->name + " holds " + std::to_string(i) + " keys for " + std::to_string(want.Size()) + " rows";
        return e4index;
    }
    return r4success;
}

// Builds a tag's tree again after the file's last page and points the tag
// at it; the old pages are left unused. The root moves with the next
// WriteDirty, inside its pending mark.
int RebuildTag(INDEX4* index, TAG4* tag, const SortedKeys& sorted)
{
    DATA4* data = index->data;
    if (int rc = RefuseDuplicates(data, tag, sorted); rc != r4success)
        return rc;
    std::uint32_t base = (index->fileEnd + kPage - 1) / kPage * kPage;
    std::vector<unsigned char> out;
    std::uint32_t root = WriteTree(*index, tag, sorted, base, out, base);
    if (std::int64_t(base) + std::int64_t(out.size()) > kMaxIndexFile)
        return Fail(data, e4index, "the index file would grow too large");
    bool written = index->fileMap ? index->GrowTo(std::uint64_t(base) + out.size()) : true;
    if (written && index->fileMap)
        std::memcpy(index->fileMap + base, out.data(), out.size());
    else if (written)
        written = WriteAt(index->fd, base, out.data(), out.size());
    if (!written)
        return Fail(data, e4write, "cannot write the rebuilt tag " + tag->name);
    index->fileEnd = base + std::uint32_t(out.size());
    tag->root = root;
    index->WriteTagHeader(tag);
    return r4success;
}

} // namespace

int INDEX4::Mend(DATA4*, std::string& why)
{
    SerialLock serial(data, /*write=*/!data->readOnly, /*flushing=*/true);
    if (serial.Result() != r4success)
    {
        why = "the index of " + data->path + " must be checked, and the table is busy";
        return r4noOpen;
    }
    RefreshCount(data);
    int fit = Fit(data, why);
    if (fit != kUnchecked)
        return fit;
    QuietErrors quiet(data->code);
    std::vector<SortedKeys> want;
    if (CollectSortedKeys(data, *this, want) != r4success)
    {
        why = "cannot read the rows of " + data->path;
        return r4noOpen;
    }
    DropCache();
    std::vector<std::size_t> stale;
    std::string reason;
    for (std::size_t t = 0; t < tags.size(); ++t)
        if (tags[t]->unusable.empty() && CompareTag(this, tags[t].get(), want[t], reason) != r4success)
        {
            stale.push_back(t);
            if (data->readOnly) // the rows are readable; the tag is not to be trusted
                tags[t]->unusable = reason + ", and the table is open read-only";
        }
    if (data->readOnly)
        return r4success;
    BeginChange();
    for (std::size_t t : stale)
        if (RebuildTag(this, tags[t].get(), want[t]) != r4success)
        {
            why = reason + ", and it cannot be built again: " + data->code->errorText;
            return r4noOpen;
        }
    DropCache();
    if (WriteDirty() != r4success)
    {
        why = "cannot write the index of " + data->path;
        return r4noOpen;
    }
    return r4success;
}

int d4check(DATA4* data)
{
    if (!IndexOf(data))
        return r4success;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, !data->readOnly, true);
    INDEX4* index = IndexOf(data); // the lock may have opened a new index file
    if (int rc = index->WriteDirty(); rc != r4success)
        return rc;
    index->DropCache();
    index->Revalidate(true);
    // The keys every tag should hold, from one pass over the rows.
    std::vector<SortedKeys> want;
    if (CollectSortedKeys(data, *index, want) != r4success)
        return e4read;
    for (std::size_t t = 0; t < index->tags.size(); ++t)
    {
        TAG4* tag = index->tags[t].get();
        if (!tag->unusable.empty())
            return Fail(data, e4index, "tag " + tag->name + " cannot be checked: " + tag->unusable);
        std::string why;
        if (CompareTag(index, tag, want[t], why) != r4success)
            return Fail(data, e4index, why);
    }
    return r4success;
}
