// Compound index trees: descending, inserting and splitting, removing,
// sibling walks, the keys of rows, and the hooks that keep every tag in
// step with the rows.
#include "CompoundIndex.h"

#include <cmath>

using namespace xbase;

Node* INDEX4::Descend(TAG4* tree, std::string_view key, std::uint32_t recno, std::vector<Step>* path)
{
    Node* node = Load(tree, tree->root);
    int guard = 0;
    while (node && !node->Leaf())
    {
        if (++guard > 64)
        {
            Corrupt("the tree is deeper than any index can be");
            return nullptr;
        }
        if (node->Empty())
        {
            Corrupt("an interior node holds no entries");
            return nullptr;
        }
        // The first child whose greatest entry is not below the target.
        std::size_t i = node->LowerIndex(node->Size() - 1, Target{key, recno});
        if (path)
            path->push_back({node, i});
        node = Load(tree, node->Child(i));
    }
    return node;
}

Node* INDEX4::Split(TAG4* tree, Node* node, bool atEnd)
{
    return SplitAt(tree, node, atEnd ? node->Size() - 1 : node->Size() / 2);
}

Node* INDEX4::SplitAt(TAG4* tree, Node* node, std::size_t keep)
{
    Node* right = NewNode(tree, std::uint16_t(node->attr & ~1));
    node->attr &= std::uint16_t(~1);
    // Room for the new node to fill up to the size its sibling had without
    // moving its entries again, but never more than a page can hold (a
    // leaf that took a run of keys holds more than that before it is cut).
    constexpr std::size_t kMostEntries = (kPage - kLeafEntries) / 2;
    const std::size_t room = std::min(node->Size(), kMostEntries);
    right->Reserve(std::max(node->Size() - keep, room));
    node->MoveTail(keep, *right);
    if (node->Leaf() && node->sizeKnown)
    {
        // The counts stay those of the keys before, but for the right
        // node's first key, which now shares nothing.
        right->SetCounts(0, 0, right->Trail(0));
        Tally(*node);
        Tally(*right);
    }
    else
        node->sizeKnown = right->sizeKnown = false;
    right->right = node->right;
    right->left = node->offset;
    if (node->right != kNone)
        if (Node* after = Load(tree, node->right))
        {
            after->left = right->offset;
            MarkDirty(after);
        }
    node->right = right->offset;
    MarkDirty(node);
    return right;
}

void INDEX4::SplitToFit(TAG4* tree, Node* node, bool atEnd, std::vector<Node*>& extras)
{
    extras.clear();
    std::vector<Node*> pieces{node, Split(tree, node, atEnd)};
    for (std::size_t p = 0; p < pieces.size(); ++p)
        while (!Fits(tree, *pieces[p]))
        {
            // The longest beginning of the piece that fits stays (one entry
            // always does); the rest goes on to a new node after it.
            Node* piece = pieces[p];
            std::size_t keep = 1;
            if (piece->Leaf())
            {
                if (!piece->sizeKnown)
                    Measure(*piece);
                std::size_t bytes = std::size_t(tree->keyLen) - piece->Dup(0) - piece->Trail(0);
                std::uint32_t maxRec = piece->Recno(0);
                for (; keep < piece->Size(); ++keep)
                {
                    const std::size_t more = std::size_t(tree->keyLen) - piece->Dup(keep) - piece->Trail(keep);
                    const std::uint32_t rec = std::max(maxRec, piece->Recno(keep));
                    if (LayoutOf(rec, tree->keyLen, keep + 1, bytes + more).size > kPage)
                        break;
                    bytes += more;
                    maxRec = rec;
                }
            }
            else
                keep = std::max<std::size_t>(1, (kPage - kInteriorEntries) / (std::size_t(tree->keyLen) + 8));
            pieces.insert(pieces.begin() + long(p) + 1, SplitAt(tree, piece, std::min(keep, piece->Size() - 1)));
        }
    // A leaf that took a run of keys gives back the room its pieces will
    // not fill; each keeps room for as many entries as the first piece,
    // cut to fit a page, holds (a new last leaf split off by a key past
    // the end takes the keys after it without growing).
    const std::size_t full = pieces.front()->Size();
    for (Node* piece : pieces)
        piece->ShrinkTo(std::max(piece->Size(), full));
    extras.assign(pieces.begin() + 1, pieces.end());
}

namespace
{
// Whether a descent for (key, recno) would take the path the hint holds:
// the path still leads from the tree's root to the leaf (other changes may
// have come between), and at each level the entry before the child taken is
// below the target and the child's own entry is not (the last child takes
// everything above).
bool HintHolds(const INDEX4::InsertHint& hint, const TAG4* tree, const Target& target)
{
    const std::uint32_t top = hint.path.empty() ? hint.leaf->offset : hint.path.front().node->offset;
    if (top != tree->root)
        return false;
    for (std::size_t level = 0; level < hint.path.size(); ++level)
    {
        const INDEX4::Step& step = hint.path[level];
        const Node* node = step.node;
        if (step.index >= node->Size())
            return false;
        const Node* below = level + 1 < hint.path.size() ? hint.path[level + 1].node : hint.leaf;
        if (node->Child(step.index) != below->offset)
            return false;
        if (step.index > 0 && !node->Before(step.index - 1, target))
            return false;
        if (step.index + 1 < node->Size() && node->Before(step.index, target))
            return false;
    }
    return true;
}
} // namespace

template <class KeyAt, class RecAt>
std::size_t INDEX4::AppendAtEnd(TAG4* tree, InsertHint& hint, std::size_t count, KeyAt keyAt, RecAt recAt)
{
    Node* leaf = hint.leaf;
    if (!leaf || hint.tree != tree || hint.epoch != epoch || leaf->right != kNone || leaf->Empty() ||
        !leaf->sizeKnown)
        return 0;
    // The path is the rightmost one: from the root, the last child at each
    // level. A key above the last entry of the rightmost leaf is above every
    // entry of the tree, and a descent would take that path too.
    if ((hint.path.empty() ? leaf->offset : hint.path.front().node->offset) != tree->root)
        return 0;
    for (std::size_t level = 0; level < hint.path.size(); ++level)
    {
        const Step& step = hint.path[level];
        const Node* below = level + 1 < hint.path.size() ? hint.path[level + 1].node : leaf;
        if (step.index + 1 != step.node->Size() || step.node->Child(step.index) != below->offset)
            return 0;
    }
    const std::size_t k = std::size_t(tree->keyLen);
    std::size_t added = 0;
    for (; added < count; ++added)
    {
        const char* key = keyAt(added);
        const std::uint32_t recno = recAt(added);
        const std::size_t last = leaf->Size() - 1;
        if (!Less(leaf->KeyData(last), k, leaf->Recno(last), key, k, recno))
            break;
        // The leaf must still fit; when it does not, an insert splits it.
        leaf->Append(key, recno);
        const std::size_t stored = Count(*leaf, last + 1);
        const std::uint32_t maxRec = std::max(leaf->maxRec, recno);
        if (LayoutOf(maxRec, tree->keyLen, leaf->Size(), leaf->keyBytes + stored).size > kPage)
        {
            leaf->Erase(last + 1);
            break;
        }
        leaf->keyBytes += stored;
        leaf->maxRec = maxRec;
    }
    if (added == 0)
        return 0;
    ++edits;
    MarkDirty(leaf);
    // Every level's last entry names the greatest entry below it: now the
    // last one added. The interior nodes keep their sizes, so they still fit.
    const std::size_t last = leaf->Size() - 1;
    for (const Step& step : hint.path)
    {
        step.node->SetEntry(step.index, leaf->KeyData(last), leaf->Recno(last));
        MarkDirty(step.node);
    }
    hint.at = last;
    return added;
}

int INDEX4::Insert(TAG4* tree, std::string_view key, std::uint32_t recno, InsertHint* hint)
{
    if (hint && key.size() == std::size_t(tree->keyLen) &&
        AppendAtEnd(
            tree, *hint, 1, [&](std::size_t) { return key.data(); }, [&](std::size_t) { return recno; }) == 1)
        return r4success;
    // The path down: the hint's own when it holds (kept there), else the
    // descent's.
    std::vector<Step>* down = &insertPath;
    Node* leaf = nullptr;
    const Target target{key, recno};
    std::size_t from = 0; // the entries before it are below the key
    if (hint && hint->leaf && hint->tree == tree && hint->epoch == epoch && HintHolds(*hint, tree, target))
    {
        leaf = hint->leaf;
        down = &hint->path;
        // Keys of a run come in order: the place of this one is after the
        // one before, mostly a few entries on.
        if (hint->at < leaf->Size() && leaf->Before(hint->at, target))
            from = hint->at + 1;
    }
    else
    {
        insertPath.clear();
        leaf = Descend(tree, key, recno, &insertPath);
    }
    const std::vector<Step>& path = *down;
    if (hint)
        hint->leaf = nullptr;
    if (!leaf)
        return e4index;
    ++edits;
    std::size_t at = from > 0 ? leaf->GallopFrom(from, leaf->Size(), target) : leaf->LowerIndex(leaf->Size(), target);
    bool atEnd = at == leaf->Size() && leaf->right == kNone;
    leaf->Insert(at, key.data(), recno);
    MarkDirty(leaf);
    Inserted(*leaf, at);
    if (!FixUp(tree, path, leaf, atEnd))
        KeepHint(hint, tree, leaf, down, at);
    return r4success;
}

void INDEX4::KeepHint(InsertHint* hint, TAG4* tree, Node* leaf, const std::vector<Step>* down, std::size_t at)
{
    if (!hint)
        return;
    hint->tree = tree;
    hint->leaf = leaf;
    if (down != &hint->path)
        hint->path.swap(insertPath);
    hint->epoch = epoch;
    hint->at = at;
}

int INDEX4::InsertRun(TAG4* tree, const SortedKeys& keys, std::size_t& next, InsertHint* hint)
{
    // A bounded run: a merged leaf is cut into nodes that fit by moving
    // what follows each cut, so a leaf takes at most this many at once.
    constexpr std::size_t kMostAtOnce = 256;
    const std::size_t k = std::size_t(tree->keyLen);
    const Target target{std::string_view(keys.KeyAt(next), k), keys.RecnoAt(next)};
    std::vector<Step>* down = &insertPath;
    Node* leaf = nullptr;
    if (hint && hint->leaf && hint->tree == tree && hint->epoch == epoch && HintHolds(*hint, tree, target))
    {
        leaf = hint->leaf;
        down = &hint->path;
    }
    else
    {
        insertPath.clear();
        leaf = Descend(tree, target.key, target.recno, &insertPath);
    }
    const std::vector<Step>& path = *down;
    if (hint)
        hint->leaf = nullptr;
    if (!leaf)
        return e4index;
    // The keys a descent would bring to this leaf too: those not above the
    // entry of the child taken at any level that has a child after it.
    const char* boundKey = nullptr;
    std::uint32_t boundRec = 0;
    for (const Step& step : path)
        if (step.index + 1 < step.node->Size())
        {
            const char* key = step.node->KeyData(step.index);
            const std::uint32_t rec = step.node->Recno(step.index);
            if (!boundKey || Less(key, k, rec, boundKey, k, boundRec))
            {
                boundKey = key;
                boundRec = rec;
            }
        }
    std::size_t end = next + 1;
    const std::size_t most = std::min(keys.Size(), next + kMostAtOnce);
    while (end < most && (!boundKey || !Less(boundKey, k, boundRec, keys.KeyAt(end), k, keys.RecnoAt(end))))
        ++end;
    ++edits;
    const bool atEnd = leaf->right == kNone && leaf->Size() > 0 &&
                       Less(leaf->KeyData(leaf->Size() - 1), k, leaf->Recno(leaf->Size() - 1), keys.KeyAt(end - 1), k,
                            keys.RecnoAt(end - 1));
    const std::size_t first = next;
    const bool known = leaf->sizeKnown;
    const std::size_t low = leaf->MergeIn(
        end - first, [&](std::size_t j) { return keys.KeyAt(first + j); },
        [&](std::size_t j) { return keys.RecnoAt(first + j); });
    // The entries before the first new one keep their counts.
    if (known)
        MeasureFrom(*leaf, low);
    MarkDirty(leaf);
    next = end;
    if (!FixUp(tree, path, leaf, atEnd))
        KeepHint(hint, tree, leaf, down, 0);
    return r4success;
}

bool INDEX4::FixUp(TAG4* tree, const std::vector<Step>& path, Node* leaf, bool atEnd)
{
    Node* child = leaf;
    // The new right siblings of the node changed at each level.
    std::vector<Node*> extras;
    if (!Fits(tree, *leaf))
        SplitToFit(tree, leaf, atEnd, extras);
    bool split = !extras.empty();
    for (std::size_t level = path.size(); level-- > 0;)
    {
        Node* parent = path[level].node;
        std::size_t i = path[level].index;
        // A parent changes only when its child's greatest entry did or
        // the child was split; above an unchanged parent nothing changes.
        bool changed = !extras.empty();
        if (!child->Empty())
        {
            const std::size_t last = child->Size() - 1;
            if (parent->Recno(i) != child->Recno(last) ||
                std::memcmp(parent->KeyData(i), child->KeyData(last), std::size_t(tree->keyLen)) != 0)
            {
                parent->SetEntry(i, child->KeyData(last), child->Recno(last));
                changed = true;
            }
        }
        if (!changed)
            break;
        bool parentAtEnd = i + 1 == parent->Size() && parent->right == kNone;
        const bool added = !extras.empty();
        for (std::size_t e = 0; e < extras.size(); ++e)
        {
            const Node* extra = extras[e];
            parent->Insert(i + 1 + e, extra->KeyData(extra->Size() - 1), extra->Recno(extra->Size() - 1), extra->offset);
        }
        MarkDirty(parent);
        if (Fits(tree, *parent))
            extras.clear();
        else
            SplitToFit(tree, parent, parentAtEnd && added, extras);
        split = split || !extras.empty();
        child = parent;
    }
    // A split root: a new root above the old one and its new siblings,
    // itself split while it overflows.
    const bool newRoot = !extras.empty();
    while (!extras.empty())
    {
        Node* root = NewNode(tree, 1);
        root->Append(child->KeyData(child->Size() - 1), child->Recno(child->Size() - 1), child->offset);
        for (const Node* extra : extras)
            root->Append(extra->KeyData(extra->Size() - 1), extra->Recno(extra->Size() - 1), extra->offset);
        tree->root = root->offset;
        if (Fits(tree, *root))
            extras.clear();
        else
            SplitToFit(tree, root, /*atEnd=*/false, extras);
        child = root;
    }
    if (newRoot)
        WriteTagHeader(tree);
    return split;
}

Node* INDEX4::DescendNear(TAG4* tree, std::string_view key, std::uint32_t recno)
{
    TAG4::Finger& f = tree->finger;
    const Target target{key, recno};
    // The levels of the finger a descent from the root would take too: at
    // each, the entry before the child taken is below the target and the
    // child's own entry is not (the last child takes everything above).
    std::size_t kept = 0;
    bool valid = f.index == this && f.epoch == epoch && f.edits == edits && f.leaf &&
                 (f.path.empty() ? f.leaf->offset : f.path.front().first->offset) == tree->root;
    for (; valid && kept < f.path.size(); ++kept)
    {
        const auto& [node, i] = f.path[kept];
        if (Cached(node->offset) != node || i >= node->Size())
        {
            valid = false;
            break;
        }
        if ((i > 0 && !node->Before(i - 1, target)) || (i + 1 < node->Size() && node->Before(i, target)))
            break;
    }
    if (valid && kept == f.path.size() && Cached(f.leaf->offset) == f.leaf)
        return f.leaf;
    Node* node = nullptr;
    if (valid && kept < f.path.size())
    {
        node = f.path[kept].first;
        f.path.resize(kept);
    }
    else
    {
        f.path.clear();
        node = Load(tree, tree->root);
    }
    f.leaf = nullptr;
    while (node && !node->Leaf())
    {
        if (f.path.size() >= std::size_t(kMaxDepth))
        {
            Corrupt("the tree is deeper than any index can be");
            return nullptr;
        }
        if (node->Empty())
        {
            Corrupt("an interior node holds no entries");
            return nullptr;
        }
        std::size_t i = node->LowerBetween(0, node->Size() - 1, target);
        f.path.emplace_back(node, i);
        node = Load(tree, node->Child(i));
    }
    if (node)
    {
        f.index = this;
        f.epoch = epoch;
        f.edits = edits;
        f.leaf = node;
    }
    return node;
}

bool INDEX4::PastEnd(TAG4* tree, const char* key, std::uint32_t recno)
{
    const std::size_t k = std::size_t(tree->keyLen);
    const Node* root = Load(tree, tree->root);
    return root && !root->Empty() &&
           Less(root->KeyData(root->Size() - 1), k, root->Recno(root->Size() - 1), key, k, recno);
}

INDEX4::Step INDEX4::Lower(TAG4* tree, std::string_view key, std::uint32_t recno)
{
    const Target target{key, recno};
    // Above the root's last entry (the greatest entry there is, or was) no
    // entry lies: a look-up past every key, as for a row just added, is
    // answered without a descent.
    if (const Node* root = Load(tree, tree->root); root && !root->Empty() && root->Before(root->Size() - 1, target))
        return {nullptr, 0};
    Node* node = DescendNear(tree, key, recno);
    TAG4::Finger& f = tree->finger;
    int guard = 0;
    while (node)
    {
        // Look-ups of keys in ascending order (the rows of a relation, the
        // checks of a build) go on from where the one before arrived in
        // its leaf, when that entry is below the key.
        const bool near = node == f.leaf && f.at < node->Size() && node->Before(f.at, target);
        const std::size_t pos =
            near ? node->GallopFrom(f.at + 1, node->Size(), target) : node->LowerIndex(node->Size(), target);
        if (node == f.leaf)
            f.at = pos;
        if (pos != node->Size())
            return {node, pos};
        if (node->right == kNone || std::uint32_t(++guard) > fileEnd / kPage)
            return {nullptr, 0};
        node = Load(tree, node->right);
    }
    return {nullptr, 0};
}

int INDEX4::Remove(TAG4* tree, std::string_view key, std::uint32_t recno)
{
    Step at = Lower(tree, key, recno);
    if (!at.node || at.node->Key(at.index) != key || at.node->Recno(at.index) != recno)
        return r4success; // not in the tag (filtered out before)
    at.node->Erase(at.index);
    ++edits;
    MarkDirty(at.node);
    at.node->sizeKnown = false;
    return r4success;
}

bool INDEX4::Contains(TAG4* tree, std::string_view key, std::uint32_t except)
{
    // Above the root's last entry (the greatest key there is, or was) no
    // entry holds the key: a new key past every other, as a counter's, is
    // answered without a descent.
    if (const Node* root = Load(tree, tree->root); root && !root->Empty())
    {
        if (std::size_t(tree->keyLen) == key.size() &&
            CompareBytes(key.data(), root->KeyData(root->Size() - 1), key.size()) > 0)
            return false;
    }
    Step at = Lower(tree, key, 0);
    while (at.node && at.node->Key(at.index) == key)
    {
        if (at.node->Recno(at.index) != except)
            return true;
        at = Next(tree, at);
    }
    return false;
}

INDEX4::Step INDEX4::NextNode(TAG4* tree, Step at)
{
    Node* node = at.node;
    const Node* from = at.node->Empty() ? nullptr : at.node;
    std::uint32_t hops = 0;
    while (node->right != kNone)
    {
        node = Load(tree, node->right);
        if (!node || ++hops > fileEnd / kPage)
        {
            if (node)
                Corrupt("the sibling chain of a tag loops");
            return {nullptr, 0};
        }
        if (!node->Empty())
        {
            if (from && !Less(from->Key(from->Size() - 1), from->Recno(from->Size() - 1), node->Key(0), node->Recno(0)))
            {
                Corrupt("a node's right sibling does not follow it in order");
                return {nullptr, 0};
            }
            return {node, 0};
        }
    }
    return {nullptr, 0};
}

INDEX4::Step INDEX4::PrevNode(TAG4* tree, Step at)
{
    Node* node = at.node;
    const Node* from = at.node->Empty() ? nullptr : at.node;
    std::uint32_t hops = 0;
    while (node->left != kNone)
    {
        node = Load(tree, node->left);
        if (!node || ++hops > fileEnd / kPage)
        {
            if (node)
                Corrupt("the sibling chain of a tag loops");
            return {nullptr, 0};
        }
        if (!node->Empty())
        {
            const std::size_t last = node->Size() - 1;
            if (from && !Less(node->Key(last), node->Recno(last), from->Key(0), from->Recno(0)))
            {
                Corrupt("a node's left sibling does not precede it in order");
                return {nullptr, 0};
            }
            return {node, last};
        }
    }
    return {nullptr, 0};
}

INDEX4::Step INDEX4::First(TAG4* tree)
{
    Node* node = Load(tree, tree->root);
    for (int depth = 0; node && !node->Leaf(); ++depth)
        node = depth > 64 || node->Empty() ? nullptr : Load(tree, node->Child(0));
    if (!node)
        return {nullptr, 0};
    if (!node->Empty())
        return {node, 0};
    return Next(tree, {node, 0});
}

INDEX4::Step INDEX4::Last(TAG4* tree)
{
    Node* node = Load(tree, tree->root);
    for (int depth = 0; node && !node->Leaf(); ++depth)
        node = depth > 64 || node->Empty() ? nullptr : Load(tree, node->Child(node->Size() - 1));
    if (!node)
        return {nullptr, 0};
    if (!node->Empty())
        return {node, node->Size() - 1};
    return Prev(tree, {node, 0});
}

std::string INDEX4::Key(TAG4* tag)
{
    std::string out(std::size_t(tag->keyLen), '\0'), scratch;
    KeyInto(tag, out.data(), scratch);
    return out;
}

void INDEX4::KeyInto(TAG4* tag, char* out, std::string& scratch)
{
    switch (tag->keyType)
    {
    case 'C': KeyTextInto(tag->keyExpr.get(), out, std::size_t(tag->keyLen), scratch); return;
    case 'L': out[0] = expr4true(tag->keyExpr.get()) == 1 ? 'T' : 'F'; return;
    default: NumberKeyInto(tag, expr4double(tag->keyExpr.get()), out);
    }
}

std::string INDEX4::NumberKey(TAG4* tag, double value)
{
    char bytes[8];
    NumberKeyInto(tag, value, bytes);
    return std::string(bytes, tag->keyType == 'I' ? 4 : 8);
}

void INDEX4::NumberKeyInto(TAG4* tag, double value, char* out)
{
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    if (tag->keyType == 'I')
    {
        // A whole number in range, as every ID is, is its own rounding.
        if (value >= -2147483648.0 && value <= 2147483647.0)
            if (const auto whole = std::int32_t(value); double(whole) == value)
            {
                PutBe32(bytes, std::uint32_t(whole) ^ 0x80000000u);
                return;
            }
        double r = std::nearbyint(value);
        std::int32_t v = r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? std::int32_t(-2147483647 - 1)
                                                                             : std::int32_t(r);
        PutBe32(bytes, std::uint32_t(v) ^ 0x80000000u);
        return;
    }
    if (tag->keyType == 'T')
        value = value / 86400000.0; // days and their fraction
    if (value == 0)
        value = 0; // one zero
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    PutBe32(bytes, std::uint32_t(bits >> 32));
    PutBe32(bytes + 4, std::uint32_t(bits));
}

bool INDEX4::AllUsable(std::string& why) const
{
    for (auto& tag : tags)
        if (!tag->unusable.empty())
        {
            why = "tag " + tag->name + " cannot be kept up to date: " + tag->unusable;
            return false;
        }
    return true;
}

const char* INDEX4::LastHeld(std::size_t t) const
{
    if (t >= tags.size() || !tags[t]->unique || t >= pending.size() || pending[t].recnos.empty())
        return nullptr;
    return pending[t].keys.data() + pending[t].keys.size() - std::size_t(tags[t]->keyLen);
}

int INDEX4::HoldPastEnd(std::size_t t, TAG4* tag, std::string_view key, std::uint32_t recno)
{
    const std::size_t keyLen = std::size_t(tag->keyLen);
    bool past = false;
    if (key.size() == keyLen)
    {
        if (const char* last = LastHeld(t))
            past = CompareBytes(key.data(), last, keyLen) > 0;
        else if (const Node* root = Load(tag, tag->root))
            past = root->Empty() || CompareBytes(key.data(), root->KeyData(root->Size() - 1), keyLen) > 0;
    }
    if (!past)
        return MergePending(tag);
    if (pending.size() < tags.size())
        pending.resize(tags.size());
    Pending& p = pending[t];
    p.keys.insert(p.keys.end(), key.begin(), key.end());
    p.recnos.push_back(recno);
    ++pendingCount;
    return kHeld;
}

int INDEX4::CheckAppend(DATA4*)
{
    if (std::string why; !AllUsable(why))
        return Fail(data, e4index, why);
    Revalidate();
    for (std::size_t t = 0; t < tags.size(); ++t)
    {
        TAG4* tag = tags[t].get();
        if (!tag->unique || !Accepts(tag))
            continue;
        const std::string& key = KeyNow(tag);
        // A key past the last held key of a unique tag (held keys lie past
        // every key of its tree) is in neither; any other is looked for in
        // the tree, with the held keys put in first.
        if (const char* last = LastHeld(t))
        {
            if (CompareBytes(key.data(), last, key.size()) > 0)
                continue;
            if (int rc = MergePending(tag); rc != r4success)
                return rc;
        }
        if (Contains(tag, key, kNone))
            return Fail(data, r4unique, "tag " + tag->name + " refused a duplicate key");
    }
    return r4success;
}

int INDEX4::Appended(DATA4*, long recNo)
{
    constexpr std::size_t kMostPending = std::size_t(1) << 18;
    bool defer = Buffered(data);
    for (std::size_t t = 0; t < tags.size(); ++t)
    {
        TAG4* tag = tags[t].get();
        if (!Accepts(tag))
            continue;
        if (!defer || tag->unique)
        {
            // A unique tag's key past every key it has (a counter's) is
            // held as the other tags' keys are.
            const std::string& key = KeyNow(tag);
            if (defer)
            {
                const int held = HoldPastEnd(t, tag, key, std::uint32_t(recNo));
                if (held < 0)
                    return held;
                if (held == kHeld)
                    continue;
            }
            // A key of a counter lands where the one before did.
            if (mergeHints.size() < tags.size())
                mergeHints.resize(tags.size());
            if (int rc = Insert(tag, key, std::uint32_t(recNo), &mergeHints[t]); rc != r4success)
                return rc;
            continue;
        }
        if (pending.size() < tags.size())
            pending.resize(tags.size());
        Pending& p = pending[t];
        p.keys.resize(p.keys.size() + std::size_t(tag->keyLen));
        KeyInto(tag, p.keys.data() + p.keys.size() - std::size_t(tag->keyLen), keyScratch);
        p.recnos.push_back(std::uint32_t(recNo));
        ++pendingCount;
    }
    if (pendingCount >= kMostPending)
        if (int rc = MergePending(nullptr, /*keepRoom=*/true); rc != r4success)
            return rc;
    return Commit();
}

int INDEX4::MergePending(TAG4* only, bool keepRoom)
{
    if (pendingCount == 0)
        return r4success;
    std::size_t first = 0, end = std::min(pending.size(), tags.size());
    if (only)
    {
        // A look-up after each append asks for its one tag: found by its
        // place (where it was last found, when still there), and done at
        // once when it holds no keys.
        if (only->place < end && tags[only->place].get() == only)
            first = only->place;
        while (first < end && tags[first].get() != only)
            ++first;
        only->place = first;
        if (first == end || pending[first].recnos.empty())
            return r4success;
        end = first + 1;
    }
    for (std::size_t t = first; t < end; ++t)
    {
        Pending& p = pending[t];
        if (p.recnos.empty())
            continue;
        pendingCount -= std::min(pendingCount, p.recnos.size());
        if (mergeHints.size() < tags.size())
            mergeHints.resize(tags.size());
        InsertHint& hint = mergeHints[t];
        const std::size_t keyLen = std::size_t(tags[t]->keyLen);
        // A few keys (a look-up after each append) are ordered in place: the
        // held vectors keep their room for the next ones.
        constexpr std::size_t kFew = 16;
        if (p.recnos.size() <= kFew)
        {
            std::uint32_t order[kFew];
            const std::size_t n = p.recnos.size();
            const auto before = [&](std::uint32_t a, std::uint32_t b) {
                const int c = CompareBytes(p.keys.data() + a * keyLen, p.keys.data() + b * keyLen, keyLen);
                return c != 0 ? c < 0 : p.recnos[a] < p.recnos[b];
            };
            for (std::size_t i = 0; i < n; ++i)
            {
                std::size_t j = i;
                for (; j > 0 && before(std::uint32_t(i), order[j - 1]); --j)
                    order[j] = order[j - 1];
                order[j] = std::uint32_t(i);
            }
            for (std::size_t i = 0; i < n; ++i)
            {
                const std::string_view key(p.keys.data() + order[i] * keyLen, keyLen);
                if (int rc = Insert(tags[t].get(), key, p.recnos[order[i]], &hint); rc != r4success)
                {
                    p.keys.clear();
                    p.recnos.clear();
                    return rc;
                }
            }
            p.keys.clear();
            p.recnos.clear();
            continue;
        }
        SortedKeys sorted;
        sorted.keyLen = tags[t]->keyLen;
        sorted.keys.swap(p.keys);
        sorted.recnos.swap(p.recnos);
        sorted.Sort();
        TAG4* tag = tags[t].get();
        for (std::size_t i = 0; i < sorted.Size();)
        {
            // Keys past the end of the tree (of new rows, mostly) go on at
            // the end of its last leaf while it fits, each other one by an
            // insert (one that splits the last leaf), the rest as runs.
            const std::size_t from = i;
            i += AppendAtEnd(
                tag, hint, sorted.Size() - from, [&](std::size_t j) { return sorted.KeyAt(from + j); },
                [&](std::size_t j) { return sorted.RecnoAt(from + j); });
            if (i == sorted.Size())
                break;
            if (PastEnd(tag, sorted.KeyAt(i), sorted.RecnoAt(i)))
            {
                const std::string_view key(sorted.KeyAt(i), keyLen);
                if (int rc = Insert(tag, key, sorted.RecnoAt(i), &hint); rc != r4success)
                    return rc;
                ++i;
            }
            else if (int rc = InsertRun(tag, sorted, i, &hint); rc != r4success)
                return rc;
        }
        if (keepRoom)
        {
            p.keys.swap(sorted.keys);
            p.recnos.swap(sorted.recnos);
            p.keys.clear();
            p.recnos.clear();
        }
    }
    if (!only)
    {
        if (keepRoom)
            for (Pending& p : pending)
            {
                p.keys.clear();
                p.recnos.clear();
            }
        else
            pending.clear();
        pendingCount = 0;
    }
    return r4success;
}

int INDEX4::CheckWrite(DATA4*, long recNo, const std::vector<char>&)
{
    if (int rc = MergePending(); rc != r4success)
        return rc;
    if (std::string why; !AllUsable(why))
        return Fail(data, e4index, why);
    Revalidate();
    for (auto& tag : tags)
        if (tag->unique && Accepts(tag.get()) && Contains(tag.get(), KeyNow(tag.get()), std::uint32_t(recNo)))
            return Fail(data, r4unique, "tag " + tag->name + " refused a duplicate key");
    return r4success;
}

int INDEX4::Written(DATA4*, long recNo, const std::vector<char>& oldRecord)
{
    for (auto& tag : tags)
    {
        std::string oldKey;
        bool oldIn = false;
        OnRecord(oldRecord, [&] {
            oldIn = Accepts(tag.get());
            if (oldIn)
                oldKey = Key(tag.get());
        });
        bool newIn = Accepts(tag.get());
        std::string newKey = newIn ? Key(tag.get()) : std::string();
        if (oldIn == newIn && oldKey == newKey)
            continue;
        if (oldIn)
            Remove(tag.get(), oldKey, std::uint32_t(recNo));
        if (newIn)
            if (int rc = Insert(tag.get(), newKey, std::uint32_t(recNo)); rc != r4success)
                return rc;
    }
    return Commit();
}

