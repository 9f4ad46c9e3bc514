// Tools > Compare Pictures (TOOLS_COMPARE, 2528): the browser hands the
// pictures selected in its list to the comparison window (the routine
// SetComparisonOpener installs) and hides itself until the comparison ends;
// then it shows itself again and lists its folder anew. The comparison
// belongs to its own folder, above the browser's.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"

class CBrowserFrame;
class CCmdUI;

// Opens the comparison of `entries` over `browser`; false when it could not.
using ComparisonOpener = bool (*)(CBrowserFrame& browser, const CDirRefTable& entries);
void SetComparisonOpener(ComparisonOpener opener);

namespace browser_compare
{
constexpr unsigned kCompareCommand = 2528; // "TOOLS_COMPARE"
// The browsers' notice before a file command (update type 47).
constexpr int kUpdateBeforeCompare = 47;
// More than one item selected in the list.
bool CanCompare(CBrowserFrame& browser);
// The selection (every entry giving a file path) to the comparison, the
// browser hidden meanwhile; false when nothing opened.
bool CompareSelection(CBrowserFrame& browser);
// The comparison ended: the browser shows itself again and lists its folder
// anew, `kept` (when not empty) selected.
void ComparisonEnded(CBrowserFrame& browser, const CDirRefTable& kept);
} // namespace browser_compare
