// A first-in first-out queue of 32-bit integers in a circular buffer.
//
// Starts with 100 slots and doubles when full, keeping the order of the
// queued values. Not synchronised; owners lock.
#pragma once

class IntRingQueue
{
public:
    IntRingQueue(); // ready for use: Init has been done
    ~IntRingQueue();
    IntRingQueue(const IntRingQueue&) = delete;
    IntRingQueue& operator=(const IntRingQueue&) = delete;

    // Empties the queue and starts again with 100 slots.
    void Init();

    void Push(int value);

    // The oldest value. An empty queue answers 0 and stays as it is; callers
    // test GetSize first.
    int Pop();

    int GetSize() const { return size; }

    // Empties the queue; the slots reached so far stay allocated.
    void Clear();

protected:
    int* items;
    int size;
    int capacity;
    int writeIndex; // the slot the next pushed value goes to
    int readIndex;  // the slot of the oldest value
};
