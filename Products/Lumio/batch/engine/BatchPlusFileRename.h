// Output names from rename templates (BatchPlusFileRename): literal text,
// a run of "#" for the sequence number (decimal or letters), "*" for the
// source name, a backslash before a character to take it as it is, and
// metadata placeholders ("<Group:Field>") filled from the file's own
// metadata; characters that cannot stand in a file name become "-".
//
//     BatchPlusFileRename rename;
//     rename.SetDataManager(dataManager); // both for the placeholders
//     rename.SetOptions(options);
//     CString name;
//     rename.ExpandTemplate(u"holiday", u"img_###", /*counter=*/27, /*numbering=*/0, name, entry, /*metadata=*/1);
//     // "img_ABB"
//
// The forbidden characters stay Windows' (\ / : * ? " < > | and the
// controls), so names stay valid on every disk a user copies them to.
// The object borrows both services; it is used by one thread at a time.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

class CDataManager;
class COptions;

// The number of base-26 digits of a value: 0 for 0 or less, otherwise the
// smallest d for which the value is below 26 to the power d.
int GetLetterDigitCount(int value);

class BatchPlusFileRename
{
public:
    // The letter buffer's size, its zero included; longer "#" runs are cut to it.
    static constexpr int kLetterBufferSize = 262;

    BatchPlusFileRename() = default;
    void SetDataManager(CDataManager* dataManager) { m_dataManager = dataManager; }
    void SetOptions(COptions* options) { m_options = options; }

    // The new name of the source (the writer passes it without folder and
    // last extension) by the template into output: "#" runs the counter
    // (numbering true: decimal zero-padded to the run's length; false:
    // letters), "*" the source name (its last extension kept back for the
    // end), a backslash the next character as it is (a single backslash at
    // the end is dropped). With the metadata flag the placeholders are
    // filled from the entry when both services are set, and every character
    // not valid in a long file name becomes "-". Then the source's extension
    // is added when the template holds no ".", a template's final "." goes,
    // and a final "." of the name goes. Never fails.
    void ExpandTemplate(const CString& sourceName, const CString& templateText, int counter, int numbering,
                        CString& output, const DirEntryRefCountPtr& entry, int metadata) const;

    // The counter in base 26 with the digits "A" .. "Z", most significant
    // first, padded on the left with "A" to the width, then a zero: 0 at
    // width 1 gives "A", 26 "BA", 27 at width 4 "AABB". A negative counter
    // counts as 0; the width is held to the buffer (kLetterBufferSize).
    static void FormatLetters(WCHAR* buffer, int width, int counter);

private:
    CDataManager* m_dataManager = nullptr;
    COptions* m_options = nullptr;
};
