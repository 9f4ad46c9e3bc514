// The view commands that choose how the browser's list is ordered and
// grouped, as values of the file-list options: group by a field (12150 to
// 12170, each a field and, for the date taken, whether by day, month or
// year), the group order (12171, 12172), arrange by a column (2621 + the
// column's place) and the list's filter by rating or tag (12077 to 12094,
// "ViewByRating") or by one category of the filter menu ("ViewByCategory").
// The folder view carries them out (FolderListView.h).
#pragma once

#include "Platform/win32/Types.h"

namespace browse
{
enum ViewOrderCommand : UINT
{
    kArrangeByFirst = 2621, // "ARRANGE_BY_MENU_START": column 0
    kArrangeByLast = 2671,  // "ARRANGE_BY_MENU_END": column 50
    kGroupByFirst = 12150,
    kGroupByLast = 12170, // 12164 to 12170: no grouping
    kGroupAscending = 12171,
    kGroupDescending = 12172,
};

// The filter menu's rating commands and the "ViewByRating" each sets.
enum RatingFilterCommand : UINT
{
    kRatingFilterFirst = 12077, // all files
    kRatingFilterRated = 12080,
    kRatingFilterOneStar = 12081, // to 12085, five stars
    kRatingFilterUnrated = 12086,
    kRatingFilterTagged = 12092,
    kRatingFilterUntagged = 12093,
    kRatingFilterUncategorized = 12094, // the view filter: files in no category
    kRatingFilterLast = 12094,
};
// "ViewByRating": no filter, ratings 0 (not rated) to 5, any of 1 to 5, the
// tagged and the untagged, the files in no category, and the category filter's mark.
enum ViewByRatingValue : int
{
    kViewAll = -1,
    kViewUnrated = 0,
    kViewAnyRating = 6,
    kViewTagged = 7,
    kViewUntagged = 8,
    kViewUncategorized = 9,
    kViewByCategoryMark = 10,
};
// The "ViewByRating" a command of 12077 to 12094 sets (0 for the ids the
// menu does not name); kViewAll outside the range as well.
int RatingFilterOfCommand(UINT command);
// The command whose radio item shows a "ViewByRating" (0 for the category
// filter's mark: no item is on).
UINT CommandOfRatingFilter(int viewByRating);

// "GroupByID" of the date-taken groupings: the grouper's date modes.
enum GroupByDate : int
{
    kGroupByNoDate = 0,
    kGroupByDay = 1,
    kGroupByMonth = 2,
    kGroupByYear = 3,
};

struct GroupByChoice
{
    UINT command;
    int field;     // the metadata field grouped by, -1 none
    int groupById; // "GroupByID"
};
// 12150 to 12163; every later command of the range is "no grouping".
inline constexpr GroupByChoice kGroupByChoices[] = {
    {12150, 22, kGroupByNoDate}, // keywords
    {12151, 4, kGroupByNoDate},  // name
    {12152, 21, kGroupByNoDate}, // rating
    {12153, 17, kGroupByNoDate}, // author
    {12154, 55, kGroupByNoDate}, // camera model
    {12155, 76, kGroupByDay},    // date taken
    {12156, 76, kGroupByMonth},
    {12157, 76, kGroupByYear},
    {12158, 7, kGroupByNoDate},  // type
    {12159, 8, kGroupByNoDate},  // file size
    {12160, 6, kGroupByNoDate},  // folder
    {12161, 46, kGroupByNoDate}, // picture size
    {12162, 24, kGroupByNoDate}, // tagged
    {12163, 28, kGroupByNoDate}, // developed
};
inline constexpr UINT kGroupByNone = 12170;

// The grouping a group-by command sets; false outside 12150 to 12170.
bool GroupingOfCommand(UINT command, int& field, int& groupById);
// The command that shows a grouping (its radio item): for the date taken
// the one of its "GroupByID" (none for another), 12170 for none, 0 when no
// command groups so.
UINT CommandOfGrouping(int field, int groupById);
// "SortReverse" after arranging by column `chosen` while `current` is the
// sort column (-1 none): another column starts ascending (0), the current
// one or a first choice keeps `reverse`.
int ArrangeDirection(int current, int chosen, int reverse);
} // namespace browse
