// A plain growable array of 32-bit values in a raw heap block.
//
// ElementAt grows the array on demand: reaching an index at or beyond the
// capacity raises it by half (or to index + 1 when that is more), and the
// count is one past the highest index ever reached. New elements are not
// initialised.
#pragma once

class IntArray
{
public:
    IntArray(); // count 0, 16 elements allocated
    IntArray(const IntArray& other);
    IntArray& operator=(const IntArray& other);
    ~IntArray();

    int GetCount() const { return count; }

    // Reallocates to n elements (at least 1), keeping the first ones; the
    // count is not changed.
    void SetCapacity(int n);

    // Frees the elements and starts again with 16.
    void Reset();

    // The address of element index, growing first when needed; null for a
    // negative index.
    int* ElementAt(int index);

protected:
    int count;
    int capacity;
    int* data;
};
