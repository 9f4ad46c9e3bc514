// A secret text (a password) held in memory only: its characters are wiped
// when it is cleared, replaced or destroyed, and copies made of it are its
// own kind. It is never written anywhere by this class; callers hand it to
// the code that needs it and let it go.
//
//     CSecretText password;
//     password.Assign(typed);          // the dialog's text
//     char record[40];
//     password.CopyUtf8(record, sizeof record);  // into a plug-in's record
//     ...
//     SecureWipe(record, sizeof record);
//     password.Clear();                // wiped
#pragma once

#include "Platform/win32/Types.h"

#include <cstddef>

// Zeroes memory in a way the compiler keeps.
void SecureWipe(void* memory, std::size_t size);

class CSecretText
{
public:
    CSecretText() = default;
    explicit CSecretText(const WCHAR* text) { Assign(text); }
    CSecretText(const CSecretText& other) { Assign(other.GetText()); }
    CSecretText& operator=(const CSecretText& other)
    {
        if (this != &other)
            Assign(other.GetText());
        return *this;
    }
    ~CSecretText() { Clear(); }

    // Wipes what it held, then holds a copy of text (null: nothing).
    void Assign(const WCHAR* text);
    void Clear();
    bool IsEmpty() const { return length == 0; }
    std::size_t GetLength() const { return length; }
    // The text, never null.
    const WCHAR* GetText() const { return chars ? chars : u""; }
    bool Equals(const CSecretText& other) const;
    // The text in UTF-8 into buffer (all `size` bytes zeroed first, at most
    // size - 1 bytes written); false, with the buffer left all zero, when it
    // does not fit.
    bool CopyUtf8(char* buffer, std::size_t size) const;

private:
    WCHAR* chars = nullptr;
    std::size_t length = 0;
};
