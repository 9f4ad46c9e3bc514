// A growing hash map from a 32-bit key to four values.
//
// Keys are unique. The bucket count starts at 2729 and grows through a fixed
// table of primes (each roughly twice the last) when an insert finds more
// entries than 0.9 per bucket; at the last prime, 22458671, it stops growing.
// Each value is wide enough to hold a pointer (the thumbnail block cache
// keeps a buffer address, a length, a file offset and a state word).
//
// Not synchronised; owners lock. Any Insert, Remove or Clear ends an
// iteration, so a caller that changes the map while walking it starts again
// with GetFirst.
#pragma once

#include "Platform/win32/Types.h"

class IntHashMap
{
public:
    using Value = LONG_PTR;

    IntHashMap();
    ~IntHashMap();
    IntHashMap(const IntHashMap&) = delete;
    IntHashMap& operator=(const IntHashMap&) = delete;

    // False, changing nothing, when the key is already present.
    bool Insert(int key, Value value1, Value value2, Value value3, Value value4);

    // The four values of the key (valid until the entry is removed or the map
    // cleared) with *found 1; or null with *found 0. found may be null.
    Value* Lookup(int key, int* found) const;

    // False when the key is absent.
    bool Remove(int key);

    // Iteration, bucket by bucket and each chain from its head. values gets
    // the current entry's four values (all 0 once the iteration has ended);
    // *found is 1 while there is a current entry.
    void GetFirst(Value values[4], int* found);
    void GetNext(Value values[4], int* found);

    int GetCount() const { return count; }

    // Deletes every entry; the bucket array keeps its size.
    void Clear();

    static constexpr int PrimeCount = 23;
    static const int Primes[PrimeCount];

protected:
    struct Node
    {
        int key;
        Value values[4];
        Node* next;
    };

    int BucketOf(int key) const;
    void Grow();
    void ResetIteration();
    void TakeIteration(int bucket, const Node* node, Value values[4], int* found);

    Node** buckets;
    int bucketCount;
    int count;
    int primeIndex;
    int iterKey;
    int iterBucket;
    Value iterValues[4];
};
