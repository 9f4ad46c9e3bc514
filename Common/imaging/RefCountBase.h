// The reference-counted base of the interfaces handed to components
// (IImage, IImageView, IThumbnailView, IHistogramView): a count that starts
// at 1 and one virtual operation, the first of every such interface, that
// destroys the object. The destructor is not virtual here: each interface
// declares its own virtual destructor after its operations, so that it comes
// last in the interface's table, where the components expect it.
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>

class CRefCountBase
{
public:
    CRefCountBase() = default;
    CRefCountBase(const CRefCountBase&) = delete;
    CRefCountBase& operator=(const CRefCountBase&) = delete;

    // Destroys the object (`delete this` unless a class says otherwise).
    virtual void DeleteThis() = 0;

    LONG AddRef() { return ++refCount; }
    // DeleteThis at zero; the new count.
    LONG Release()
    {
        const LONG left = --refCount;
        if (left == 0)
            DeleteThis();
        return left;
    }

protected:
    ~CRefCountBase() = default;

private:
    std::atomic<LONG> refCount{1};
};
