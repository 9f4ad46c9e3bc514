// The reference-counted base of the interfaces handed to components
// (IImage, IImageView): a count that starts at 1 and one virtual operation
// that destroys the object.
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
    virtual ~CRefCountBase() = default;

private:
    std::atomic<LONG> refCount{1};
};
