// A fixed-size chained hash table of objects that carry their own chain link.
//
// Built once and read often: the bucket count is chosen at construction and
// never changes, and no memory is allocated per element. An element type T
// provides
//   T* next;                                  // the chain link, owned by the table
//   int Bucket(int bucketCount) const;        // 0 <= result < bucketCount
//   bool Equals(const T& probe) const;        // same key as the probe
// A probe is a T filled with the key only.
//
//   struct Ext { Ext* next = nullptr; int code;
//                int Bucket(int n) const { return code % n; }
//                bool Equals(const Ext& p) const { return code == p.code; } };
//   HashTable<Ext> table(31);
//   table.Add(new Ext{nullptr, 7});
//   Ext probe{nullptr, 7};
//   Ext* found = table.Find(&probe);
//
// Not synchronised; owners lock.
#pragma once

template <class T> class HashTable
{
public:
    // A bucket count of 0 or below becomes 1.
    explicit HashTable(int bucketCount)
        : buckets(nullptr), bucketCount(bucketCount < 1 ? 1 : bucketCount), count(0), ownsItems(0), iterBucket(0),
          iterCurrent(nullptr)
    {
        buckets = new T*[static_cast<unsigned>(this->bucketCount)]();
    }

    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // Deletes every element when owning, bucket by bucket.
    virtual ~HashTable()
    {
        if (ownsItems)
        {
            for (int b = 0; b < bucketCount; ++b)
            {
                T* element = buckets[b];
                while (element)
                {
                    T* next = element->next;
                    delete element;
                    element = next;
                }
            }
        }
        delete[] buckets;
    }

    // When set, the table deletes the elements it drops (Remove, destruction).
    void SetOwnsItems(int flag) { ownsItems = flag; }
    int GetCount() const { return count; }

    // Puts the element at the head of its chain. There is no duplicate check:
    // a later element with the same key hides the earlier one from Find.
    void Add(T* element)
    {
        if (!element)
            return;
        int b = BucketOf(*element);
        element->next = buckets[b];
        buckets[b] = element;
        ++count;
    }

    // The first element of the probe's chain equal to the probe, or null.
    T* Find(const T* probe) const
    {
        if (!probe)
            return nullptr;
        for (T* element = buckets[BucketOf(*probe)]; element; element = element->next)
            if (element->Equals(*probe))
                return element;
        return nullptr;
    }

    // Unlinks the first element equal to the probe (deleting it when owning).
    void Remove(const T* probe)
    {
        if (!probe)
            return;
        T** link = &buckets[BucketOf(*probe)];
        for (T* element = *link; element; link = &element->next, element = *link)
        {
            if (element->Equals(*probe))
            {
                *link = element->next;
                element->next = nullptr;
                --count;
                if (ownsItems)
                    delete element;
                return;
            }
        }
    }

    // Iteration bucket by bucket, each chain from its head; null at the end.
    // The table must not change during an iteration.
    T* GetFirst()
    {
        iterBucket = 0;
        iterCurrent = buckets[0];
        if (count == 0 || iterCurrent)
            return iterCurrent;
        return NextNonEmptyBucket();
    }

    T* GetNext()
    {
        if (iterCurrent)
        {
            iterCurrent = iterCurrent->next;
            if (iterCurrent)
                return iterCurrent;
        }
        return NextNonEmptyBucket();
    }

protected:
    // The element's own bucket function, kept within the array whatever it
    // answers.
    int BucketOf(const T& element) const
    {
        int b = element.Bucket(bucketCount);
        if (b < 0 || b >= bucketCount)
            b = static_cast<int>(static_cast<unsigned>(b) % static_cast<unsigned>(bucketCount));
        return b;
    }

    T* NextNonEmptyBucket()
    {
        iterCurrent = nullptr;
        while (iterBucket < bucketCount - 1)
        {
            ++iterBucket;
            if (buckets[iterBucket])
            {
                iterCurrent = buckets[iterBucket];
                break;
            }
        }
        return iterCurrent;
    }

    T** buckets;
    int bucketCount;
    int count;
    int ownsItems;
    int iterBucket;
    T* iterCurrent;
};
