/*
 * Maps int keys to four values each, using chained buckets whose number is taken from a table of
 * primes. Insert grows the table as it fills, and Lookup gives direct access to the stored values.
 * GetFirst and GetNext walk the entries with a cursor kept in the map itself, so one map supports
 * one walk at a time. Insert, Clear and most calls to Remove reset that cursor.
 */
#include "Common/foundation/IntHashMap.h"

#include <new>

// Each prime is roughly twice the one before, so a single step in Grow about halves the average
// chain length.
const int IntHashMap::Primes[IntHashMap::PrimeCount] = {
    3,     7,      17,     37,     79,      163,     331,     673,     1361,     2729,     5471,    10949,
    21911, 43853,  87719,  175447, 350899,  701819,  1403641, 2807303, 5614657, 11229331, 22458671};

namespace
{
constexpr int InitialPrimeIndex = 9; // 2729 buckets
} // namespace

IntHashMap::IntHashMap()
    : buckets(nullptr), bucketCount(Primes[InitialPrimeIndex]), count(0), primeIndex(InitialPrimeIndex),
      iterKey(-1), iterBucket(-1), iterValues{0, 0, 0, 0}
{
    buckets = new Node*[static_cast<unsigned>(bucketCount)]();
}

IntHashMap::~IntHashMap()
{
    Clear();
    delete[] buckets;
}

int IntHashMap::BucketOf(int key) const
{
    // Negating is possible for every key because the remainder is already smaller in size than
    // bucketCount. Keys 5 and -5 share bucket 5.
    int remainder = key % bucketCount; // signed remainder, made non-negative
    return remainder < 0 ? -remainder : remainder;
}

void IntHashMap::ResetIteration()
{
    iterKey = -1;
    iterBucket = -1;
    for (Value& v : iterValues)
        v = 0;
}

bool IntHashMap::Insert(int key, Value value1, Value value2, Value value3, Value value4)
{
    // An existing key is refused and keeps its old values; the walk position is kept too.
    for (Node* node = buckets[BucketOf(key)]; node; node = node->next)
        if (node->key == key)
            return false;
    // With 2729 buckets the limit is 2456, so the table grows when an entry is added to 2457
    // others. At the last prime it stops growing and the chains just get longer.
    if (count > static_cast<int>(bucketCount * 0.9) && primeIndex < PrimeCount - 1)
        Grow();
    // Computed again because Grow may have changed bucketCount.
    int b = BucketOf(key);
    buckets[b] = new Node{key, {value1, value2, value3, value4}, buckets[b]};
    ++count;
    ResetIteration();
    return true;
}

void IntHashMap::Grow()
{
    int newCount = Primes[primeIndex + 1];
    // Allocated before any member changes, so a failed allocation leaves the map as it was.
    Node** fresh = new Node*[static_cast<unsigned>(newCount)]();
    Node** old = buckets;
    int oldCount = bucketCount;
    ++primeIndex;
    buckets = fresh;
    bucketCount = newCount;
    // Each chain is taken apart from its head and its nodes put back at the
    // heads of their new chains.
    for (int b = 0; b < oldCount; ++b)
    {
        Node* node = old[b];
        while (node)
        {
            Node* next = node->next;
            int nb = BucketOf(node->key);
            node->next = buckets[nb];
            buckets[nb] = node;
            node = next;
        }
    }
    delete[] old;
}

IntHashMap::Value* IntHashMap::Lookup(int key, int* found) const
{
    for (Node* node = buckets[BucketOf(key)]; node; node = node->next)
    {
        if (node->key == key)
        {
            if (found)
                *found = 1;
            // Points into the node itself. Grow relinks nodes without copying them, so the pointer
            // stays good until the entry is removed or the map is cleared.
            return node->values;
        }
    }
    if (found)
        *found = 0;
    return nullptr;
}

bool IntHashMap::Remove(int key)
{
    // link addresses whichever pointer leads to the current node, so unlinking the head of a chain
    // needs no special case.
    Node** link = &buckets[BucketOf(key)];
    if (!*link)
        return false;
    ResetIteration();
    for (Node* node = *link; node; link = &node->next, node = *link)
    {
        if (node->key == key)
        {
            *link = node->next;
            delete node;
            --count;
            return true;
        }
    }
    return false;
}

void IntHashMap::TakeIteration(int bucket, const Node* node, Value values[4], int* found)
{
    iterBucket = bucket;
    iterKey = node->key;
    for (int i = 0; i < 4; ++i)
        iterValues[i] = node->values[i];
    if (found)
        *found = 1;
}

void IntHashMap::GetFirst(Value values[4], int* found)
{
    if (found)
        *found = 0;
    if (count > 0)
    {
        for (int b = 0; b < bucketCount; ++b)
        {
            if (buckets[b])
            {
                TakeIteration(b, buckets[b], values, found);
                break;
            }
        }
    }
    // On an empty map these are zeros, because the constructor, Clear and a successful Remove
    // leave iterValues zeroed.
    if (values)
        for (int i = 0; i < 4; ++i)
            values[i] = iterValues[i];
}

void IntHashMap::GetNext(Value values[4], int* found)
{
    if (found)
        *found = 0;
    if (iterBucket >= 0 && iterBucket < bucketCount)
    {
        // The cursor holds a bucket and a key, not a node, so the current entry is found again in
        // its chain before moving on.
        const Node* current = buckets[iterBucket];
        while (current && current->key != iterKey)
            current = current->next;
        const Node* next = nullptr;
        int nextBucket = iterBucket;
        if (current && current->next)
            next = current->next;
        else if (current)
        {
            for (int b = iterBucket + 1; b < bucketCount && !next; ++b)
                if (buckets[b])
                {
                    next = buckets[b];
                    nextBucket = b;
                }
        }
        if (next)
            TakeIteration(nextBucket, next, values, found);
        else
            ResetIteration();
    }
    if (values)
        for (int i = 0; i < 4; ++i)
            values[i] = iterValues[i];
}

void IntHashMap::Clear()
{
    ResetIteration();
    for (int b = 0; b < bucketCount; ++b)
    {
        Node* node = buckets[b];
        while (node)
        {
            Node* next = node->next;
            delete node;
            node = next;
        }
        buckets[b] = nullptr;
    }
    count = 0;
}
