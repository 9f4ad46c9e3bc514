/*
 * Exercises a Win32 file API that runs on top of a POSIX file system. A typical test prepares
 * files with plain streams or system calls, makes the Win32 call, and then checks the result by
 * another route, such as stat or a second stream. The fixture gives each Files test its own
 * scratch folder, so fixed names like "f" do not collide between tests. GetLastError has to be
 * read right after the call it belongs to, before another call can replace it. Handles are closed
 * before a file is opened, deleted or compared again, because an open handle takes part in the
 * share modes.
 */
#include "FileTestSupport.h"

#include "Platform/win32/KernelObject.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace files_test {

using filetest::W;

namespace
{
class Files : public filetest::ScratchFolder
{
};

std::string Narrow(const WCHAR* s)
{
    return win32::Utf16ToUtf8(s);
}

// Joins the two halves into one count of 100 ns units, so that times can be compared and printed
// as one number. The cast comes before the shift, because shifting a 32-bit value by 32 is
// undefined. High 1 and low 16 give 4294967312.
std::uint64_t Ticks(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The inverse of Ticks. The low half is the first member of FILETIME, so it comes first in the
// braces: 4294967312 becomes low 16, high 1.
FILETIME Ft(std::uint64_t v)
{
    return FILETIME{DWORD(v & 0xFFFFFFFFu), DWORD(v >> 32)};
}
} // namespace

// ---- opening --------------------------------------------------------------------

TEST_F(Files, missingFileOrFolderGivesTheMatchingError)
{
    // The error depends on whether the folder that should hold the file exists, not on the
    // disposition. Even CREATE_ALWAYS, which may make a file, makes no missing folders.
    struct Case
    {
        std::string name;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"absent.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"absent.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
        {"no/such/folder/file.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"no/such/folder/file.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HANDLE h = Open(c.name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(c.error));
    }
}

TEST_F(Files, dispositionsCreateTruncateAndReportAsWindowsDoes)
{
    // The last error counts on success too: with CREATE_ALWAYS and OPEN_ALWAYS it is how a caller
    // learns whether the file was there before. The third row expects ERROR_SUCCESS right after a
    // row that fails with ERROR_FILE_EXISTS, so a successful open has to clear the old error
    // itself.
    struct Case
    {
        DWORD disposition;
        bool existsBefore;
        bool opens;
        DWORD lastError;
        std::string contentAfter;
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int i = 0;
    for (auto& c : cases)
    {
        // Each row gets a fresh name, d0, d1 and so on, so a row with existsBefore false really
        // starts without a file.
        std::string name = "d" + std::to_string(i++);
        SCOPED_TRACE(name);
        if (c.existsBefore)
            Put(name, "old");
        HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        // Kept at once, since CloseHandle below may set the last error anew.
        DWORD err = GetLastError();
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(err, DWORD(c.lastError));
        if (h != INVALID_HANDLE_VALUE)
        {
            EXPECT_TRUE(CloseHandle(h));
        }
        // The file is there after every row, also after the refused CREATE_NEW, which must leave
        // the old content as it was.
        EXPECT_TRUE(Exists(name));
        EXPECT_EQ(Get(name), c.contentAfter);
    }
}

TEST_F(Files, refusesBadDispositionAndTruncateWithoutWriteAccess)
{
    Put("f", "data");
    // A disposition of 0 is none of the defined values, which run from 1 to 5.
    EXPECT_EQ(Open("f", GENERIC_READ, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Truncating needs GENERIC_WRITE. The call is refused for its arguments, before the file is
    // touched, as the unchanged content shows.
    EXPECT_EQ(Open("f", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Get("f"), "data");
}

TEST_F(Files, folderOpensOnlyWithBackupSemantics)
{
    ASSERT_TRUE(CreateDirectoryW(WPath("dir").c_str(), nullptr));
    // Without the flag the folder counts as found but not openable, so the error is access denied
    // and not file not found.
    EXPECT_EQ(Open("dir", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    HANDLE h = Open("dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
}

// ---- share modes -----------------------------------------------------------------

namespace
{
// Short names keep a matrix row on one line. In the access columns DELETE is the right to delete;
// SD in the share columns is the permission for others to hold that right.
constexpr DWORD R = GENERIC_READ, Wr = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
// secondOpens is true only if both directions fit: the second access lies within firstShare, and
// the first access lies within secondShare. For {Wr, SR, R, SR | SW} the first allows reading,
// which is all the second does, and the second allows the writing that the first does, so it
// opens.
struct ShareCase
{
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};
// The share-mode matrix: each open must allow what the other does, and do
// only what the other allows.
const ShareCase kShareCases[] = {
    {R, SR, R, SR, true},
    {R, SR, R, SR | SW, true},
    {R, 0, R, SR, false},
    {R, SR, Wr, SR | SW, false},
    {R, SR | SW, Wr, SR | SW, true},
    {R, SR | SW, Wr, SW, false}, // the second does not share read with the first reader
    {Wr, SR, R, SR, false},      // the second does not share write with the first writer
    {Wr, SR, R, SR | SW, true},
    {RW, SR | SW, RW, SR | SW, true},
    {RW, 0, R, SR | SW | SD, false},
    {R | DELETE, SR, R, SR, false}, // the first deletes, the second does not share delete
    {R | DELETE, SR, R, SR | SD, true},
    {R, SR, R | DELETE, SR, false}, // the first does not share delete
    {R, SR | SD, R | DELETE, SR, true},
    {FILE_READ_ATTRIBUTES, 0, RW, 0, true}, // attribute-only opens take part in nothing
    {RW, 0, FILE_READ_ATTRIBUTES, 0, true},
};
} // namespace

TEST_F(Files, shareModesFollowTheMatrixInOneProcess)
{
    Put("shared", "x");
    int i = 0;
    for (auto& c : kShareCases)
    {
        // The rows have no names, so a failure is found by its index in kShareCases, counted from
        // 0.
        SCOPED_TRACE("case " + std::to_string(i++));
        HANDLE a = Open("shared", c.firstAccess, c.firstShare);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        // Both handles belong to one process. Classic POSIX record locks never conflict within
        // their own process, so they alone could not give the refusals expected here.
        HANDLE b = Open("shared", c.secondAccess, c.secondShare);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens);
        if (b == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        else
            CloseHandle(b);
        CloseHandle(a);
        // Once the first is closed, the second always opens.
        HANDLE again = Open("shared", c.secondAccess, c.secondShare);
        // In rows where the second open was refused, this shows that closing the first handle gave
        // up its claim on the file.
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

TEST_F(Files, refusedShareModeDoesNotTruncate)
{
    Put("keep", "precious");
    HANDLE a = Open("keep", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    // The sharing check has to come before the truncation. Opening with O_TRUNC first and checking
    // afterwards would return the right error but leave an empty file.
    EXPECT_EQ(Open("keep", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Get("keep"), "precious");
    CloseHandle(a);
}

TEST_F(Files, shareModesHoldAcrossProcesses)
{
    Put("shared", "x");
    // Over ready the child reports that its open is done; over release the parent tells it to end.
    // Without the first the parent might try its opens too early, and without the second the child
    // might be gone before the parent has tried them.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return from the test body, or it would run TearDown and delete the folder
    // while the parent uses it. _exit also skips the exit handlers and the stream buffers copied
    // by fork.
    if (child == 0)
    {
        // The child holds the file open for writing, sharing read only.
        HANDLE h = Open("shared", GENERIC_WRITE, FILE_SHARE_READ);
        // A failed assertion in the child would not reach the parent's test result, so the outcome
        // travels as one byte that the parent asserts on.
        char c = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    // The child writes and this open does not share writing, so it is refused although the child
    // shares reading.
    HANDLE reader = Open("shared", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // Now both directions fit: the child allows reading, and this open allows the child's writing.
    HANDLE tolerant = Open("shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(tolerant, INVALID_HANDLE_VALUE);
    CloseHandle(tolerant);
    // Deleting needs every holder to share delete. The child shares only reading, so the refusal
    // must reach across processes as well.
    EXPECT_FALSE(DeleteFileW(WPath("shared").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));

    (void)!::write(release[1], &c, 1);
    int status = 0;
    // Waiting for the child's end comes before the next open; otherwise the open could race with a
    // child that still holds the file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child's locks went with it.
    reader = Open("shared", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(Files, deleteAndMoveRespectShareDelete)
{
    Put("a", "1");
    Put("b", "2");
    // The two handles differ only in FILE_SHARE_DELETE, so the different outcomes below come from
    // that flag alone.
    HANDLE noDelete = Open("a", GENERIC_READ, FILE_SHARE_READ);
    HANDLE withDelete = Open("b", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(noDelete, INVALID_HANDLE_VALUE);
    ASSERT_NE(withDelete, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(WPath("a").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // A move takes the old name away, so it needs the same permission from the holders as a
    // delete.
    EXPECT_FALSE(MoveFileW(WPath("a").c_str(), WPath("a2").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(Exists("a"));
    // The name disappears at once, while withDelete is still open; the next check runs before that
    // handle is closed.
    EXPECT_TRUE(DeleteFileW(WPath("b").c_str()));
    EXPECT_FALSE(Exists("b"));
    CloseHandle(noDelete);
    CloseHandle(withDelete);
    // The same call that was refused above works once noDelete is closed, so nothing of its claim
    // stays behind.
    EXPECT_TRUE(DeleteFileW(WPath("a").c_str()));
}

TEST_F(Files, deleteOnCloseRemovesTheFileWithItsHandle)
{
    // FILE_FLAG_DELETE_ON_CLOSE makes this handle count as one that deletes. That is why later
    // openers have to share delete, even though DELETE is not in the access asked for.
    HANDLE h =
        Open("scratch", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
             CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
    // The file is visible under its name while the handle is open; it is not unlinked early.
    EXPECT_TRUE(Exists("scratch"));
    // Meanwhile only opens that share delete get in.
    EXPECT_EQ(Open("scratch", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    HANDLE other = Open("scratch", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    // Closed before h, so that no other opener is left when the handle that deletes goes away.
    CloseHandle(other);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(Exists("scratch"));
}

TEST_F(Files, appendOnlyAccessWritesAtTheEnd)
{
    Put("log", "one\n");
    // FILE_APPEND_DATA without FILE_WRITE_DATA gives a handle whose writes go to the end of the
    // file, wherever the pointer stands.
    HANDLE h = Open("log", FILE_APPEND_DATA, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Moves the pointer to the start on purpose. If the write followed it, "two\n" would cover
    // "one\n" and the file would hold only the second line.
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "two\n", 4, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(Get("log"), "one\ntwo\n");
}

TEST_F(Files, deleteOnCloseLeavesAFileThatTookTheNameMeanwhile)
{
    // The handle stays open through the swap below, so the file system cannot give the first
    // file's inode number to the new one, and the two can be told apart.
    HANDLE h = Open("scratch", GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A plain unlink goes past the share modes, as a program outside this API would.
    ASSERT_EQ(::unlink(Path("scratch").c_str()), 0);
    Put("scratch", "someone else's");
    CloseHandle(h);
    // Closing must remove the file it opened, not whatever now has that name; a bare delete by
    // path would destroy the second file.
    EXPECT_EQ(Get("scratch"), "someone else's");
}

// ---- reading, writing, the pointer ------------------------------------------------

TEST_F(Files, writesReadsAndSeeks)
{
    HANDLE h = Open("rw", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);

    // Each row starts where the row before left the pointer, so the order matters: 0 to 2, then 2
    // + 3 = 5, then 10 - 1 = 9 from the end, then 9 - 8 = 1. The digits in the file equal their
    // offsets, so the byte read confirms the position.
    struct Case
    {
        LONG move;
        DWORD method;
        DWORD expected;
        char byte;
    } cases[] = {{2, FILE_BEGIN, 2, '2'},
                 {3, FILE_CURRENT, 5, '5'},
                 {-1, FILE_END, 9, '9'},
                 {-8, FILE_CURRENT, 1, '1'}};
    for (auto& c : cases)
    {
        EXPECT_EQ(SetFilePointer(h, c.move, nullptr, c.method), c.expected);
        char b = 0;
        ASSERT_TRUE(ReadFile(h, &b, 1, &n, nullptr));
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(b, c.byte);
        // Steps back over the byte just read, so that the next FILE_CURRENT row counts from the
        // expected position and not from one past it.
        SetFilePointer(h, -1, nullptr, FILE_CURRENT);
    }

    // Reading at the end gives success and no bytes.
    SetFilePointer(h, 0, nullptr, FILE_END);
    char buf[4];
    // The end of the file is not an error for a read without OVERLAPPED; callers see it from a
    // count of 0.
    EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // A position in an OVERLAPPED reads there and moves the pointer after it.
    OVERLAPPED ov = {};
    // Offset 4 with 3 bytes reads "456" and leaves the pointer at 7, although it stood at 10
    // before the call.
    ov.u.s.Offset = 4;
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, &ov));
    EXPECT_EQ(std::string(buf, 3), "456");
    LARGE_INTEGER zero{}, pos{};
    // A move of zero from the current position asks for the pointer without changing it.
    ASSERT_TRUE(SetFilePointerEx(h, zero, &pos, FILE_CURRENT));
    EXPECT_EQ(pos.QuadPart, 7);

    // Truncate at 5.
    SetFilePointer(h, 5, nullptr, FILE_BEGIN);
    // SetEndOfFile cuts at the pointer, which is why the seek to 5 comes first.
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), DWORD(FILE_TYPE_DISK));
    CloseHandle(h);
    EXPECT_EQ(Get("rw"), "01234");
}

TEST_F(Files, negativeSeekFailsAndKeepsThePointer)
{
    Put("f", "abcdef");
    HANDLE h = Open("f", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 3, nullptr, FILE_BEGIN);
    // 3 - 4 would be -1. The failure value is 0xFFFFFFFF, which can also be the low half of a real
    // position, so the last error has to be checked with it.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER move;
    // Counted from the end, 6 - 7 is again -1, this time through the 64-bit call.
    move.QuadPart = -7;
    EXPECT_FALSE(SetFilePointerEx(h, move, nullptr, FILE_END));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    // Both refused moves must leave the pointer at 3; a move of zero reads it back.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);
    CloseHandle(h);
}

TEST_F(Files, positionsBeyondFourGigabytesUseTheHighPart)
{
    HANDLE h = Open("big", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The high half goes in and comes back through this variable: high 1 and low 16 make the
    // position 4294967312, which is 4 GiB + 16.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // A low half of 0xFFFFFFFF can be a valid result, so callers tell success from failure by the
    // last error. A successful seek therefore has to clear it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // Without a high part a position past 32 bits is refused.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Extends the file to the pointer without writing 4 GiB of data. The size checked next also
    // shows that the refused query above did not move the pointer.
    ASSERT_TRUE(SetEndOfFile(h));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    CloseHandle(h);
}

TEST_F(Files, accessNotGrantedIsRefused)
{
    Put("f", "abc");
    // Each handle shares both reading and writing, because the other one is open at the same time.
    HANDLE ro = Open("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE wo = Open("f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(ro, INVALID_HANDLE_VALUE);
    ASSERT_NE(wo, INVALID_HANDLE_VALUE);
    // Starts at a value no call here would return, so the later check for 0 shows that the refused
    // write cleared the count.
    DWORD n = 99;
    char b;
    EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    // Changing the length counts as writing, so a read-only handle may not do it.
    EXPECT_FALSE(SetEndOfFile(ro));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(wo, &b, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(ro);
    CloseHandle(wo);
    EXPECT_EQ(Get("f"), "abc");
}

TEST_F(Files, invalidHandlesAreRefusedEverywhere)
{
    Put("f", "abc");
    // Once closed, this is a value that used to be valid. Nothing in the loop opens a handle, so
    // the value cannot be given out again and become valid by accident.
    HANDLE closed = Open("f", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(CloseHandle(closed));
    for (HANDLE h : {closed, INVALID_HANDLE_VALUE, HANDLE(nullptr)})
    {
        char b;
        DWORD n;
        LARGE_INTEGER li{};
        FILETIME ft;
        BY_HANDLE_FILE_INFORMATION info;
        WIN32_FIND_DATAW fd;
        // The call under test is made while the arguments are evaluated, so it has finished before
        // the lambda reads GetLastError. The second argument names the function in the failure
        // text.
        auto expectInvalid = [](bool failed, const char* what)
        {
            EXPECT_TRUE(failed) << what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << what;
        };
        expectInvalid(!ReadFile(h, &b, 1, &n, nullptr), "ReadFile");
        expectInvalid(!WriteFile(h, "x", 1, &n, nullptr), "WriteFile");
        expectInvalid(SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER,
                      "SetFilePointer");
        expectInvalid(!GetFileSizeEx(h, &li), "GetFileSizeEx");
        expectInvalid(!SetEndOfFile(h), "SetEndOfFile");
        expectInvalid(!GetFileTime(h, &ft, &ft, &ft), "GetFileTime");
        expectInvalid(!GetFileInformationByHandle(h, &info), "GetFileInformationByHandle");
        expectInvalid(!FindNextFileW(h, &fd), "FindNextFileW");
        expectInvalid(!FindClose(h), "FindClose");
        expectInvalid(!CloseHandle(h), "CloseHandle");
        // GetFileType reports a bad handle through its return value FILE_TYPE_UNKNOWN, so it is
        // checked by that value here.
        EXPECT_EQ(GetFileType(h), DWORD(FILE_TYPE_UNKNOWN));
    }
}

TEST_F(Files, informationByHandleMatchesTheFile)
{
    Put("f", "12345");
    // A hard link gives one file a second name, which sets the link count to 2 and lets the two
    // handles be compared.
    ASSERT_EQ(::link(Path("f").c_str(), Path("g").c_str()), 0);
    HANDLE h = Open("f", GENERIC_READ, FILE_SHARE_READ);
    HANDLE h2 = Open("g", GENERIC_READ, FILE_SHARE_READ);
    BY_HANDLE_FILE_INFORMATION a, b;
    ASSERT_TRUE(GetFileInformationByHandle(h, &a));
    ASSERT_TRUE(GetFileInformationByHandle(h2, &b));
    struct stat st;
    ASSERT_EQ(::stat(Path("f").c_str(), &st), 0);
    EXPECT_EQ(a.nFileSizeLow, 5u);
    EXPECT_EQ(a.nNumberOfLinks, 2u);
    // The file index is the inode number split into two halves; callers compare it, together with
    // the volume number, to see whether two paths lead to one file.
    EXPECT_EQ((std::uint64_t(a.nFileIndexHigh) << 32) | a.nFileIndexLow, std::uint64_t(st.st_ino));
    // Two names of one file: same volume, same index.
    EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);
    EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
    // FILE_ATTRIBUTE_NORMAL stands for no other attribute, so it must come back alone.
    EXPECT_EQ(a.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    CloseHandle(h);
    CloseHandle(h2);
}

// ---- attributes --------------------------------------------------------------------

TEST_F(Files, attributesReportFoldersHiddenAndReadOnlyFiles)
{
    Put("plain.jpg", "x");
    Put(".dotfile", "x");
    Put("listed.jpg", "x");
    Put("locked.jpg", "x");
    // The folder's list holds one name per line. "other" names no file here, so an entry without a
    // file must not disturb the rest.
    Put(".hidden", "other\nlisted.jpg\n");
    ASSERT_EQ(::chmod(Path("locked.jpg").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    Put("listed-locked.jpg", "x");
    // Written again with the third name, before any attribute is asked for.
    Put(".hidden", "other\nlisted.jpg\nlisted-locked.jpg\n");
    // The mode is set only after Put, which needs a writable file.
    ASSERT_EQ(::chmod(Path("listed-locked.jpg").c_str(), 0444), 0);
    // The attributes, and those the path's own status gives (no hidden mark).
    struct Case
    {
        std::string name;
        DWORD attrs, own;
    } cases[] = {
        {"plain.jpg", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {".dotfile", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_NORMAL},
        {"listed.jpg", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_NORMAL},
        {"locked.jpg", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
        {"listed-locked.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY},
        {"folder/", FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY},
    };
    // A file is hidden by a leading dot or by the folder's list. The own attributes leave both out
    // but keep the read-only mark and the folder mark, and a trailing slash on a folder changes
    // nothing.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileAttributesW(WPath(c.name).c_str()), c.attrs);
        EXPECT_EQ(win32::GetOwnFileAttributes(WPath(c.name).c_str()), c.own);
    }
    EXPECT_EQ(win32::GetOwnFileAttributes(WPath("absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(WPath("absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(WPath("absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Here the folder is missing and not just the file, so the error is the path one.
    EXPECT_EQ(GetFileAttributesW(WPath("nope/absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, settingHiddenEditsTheFoldersList)
{
    Put("a.jpg", "x");
    Put("b.jpg", "x");
    ASSERT_TRUE(SetFileAttributesW(WPath("a.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // FILE_ATTRIBUTE_ARCHIVE beside the hidden bit must neither make the call fail nor keep the
    // name off the list.
    ASSERT_TRUE(SetFileAttributesW(WPath("b.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // Names are added at the end, in the order in which they were hidden; the first call has to
    // make the list.
    EXPECT_EQ(Get(".hidden"), "a.jpg\nb.jpg\n");
    EXPECT_EQ(GetFileAttributesW(WPath("a.jpg").c_str()), DWORD(FILE_ATTRIBUTE_HIDDEN));
    // Setting attributes without the hidden bit takes the name off the list. Only the line for
    // a.jpg goes, and b.jpg stays hidden.
    ASSERT_TRUE(SetFileAttributesW(WPath("a.jpg").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(Get(".hidden"), "b.jpg\n");
    EXPECT_EQ(GetFileAttributesW(WPath("a.jpg").c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(SetFileAttributesW(WPath("absent").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// The folder's list is read once and kept, yet every change another
// program makes to it before the next call shows: the file made, appended
// to in place, replaced by a rename, emptied, removed, and the folder
// removed and made again under its name; the finds see the same.
TEST_F(Files, hiddenFollowsEveryChangeOfTheFoldersListMadeBeforeTheCall)
{
    Put("a.jpg", "x");
    Put("b.jpg", "x");
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing file would read as hidden here. The
    // names passed in must exist.
    const auto hidden = [&](const std::string& name) {
        return (GetFileAttributesW(WPath(name).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
    };
    // Asks the same question through a find, which fills in attributes on its own path through the
    // API. A name without wildcards gives one entry.
    const auto listed = [&](const std::string& name) {
        WIN32_FIND_DATAW d{};
        HANDLE h = FindFirstFileW(WPath(name).c_str(), &d);
        const bool found = h != INVALID_HANDLE_VALUE;
        if (found)
            FindClose(h);
        return found && (d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    };
    // Writes the list with a plain stream, past SetFileAttributesW, as another program would. With
    // app the file is extended in place, with trunc it is emptied and filled again.
    const auto write = [&](const std::string& text, std::ios::openmode mode) {
        std::ofstream(Path(".hidden"), mode) << text;
    };
    // The steps build on each other and must stay in this order: the append, for example, relies
    // on a.jpg being listed already. a and b say whether a.jpg and b.jpg are hidden after the
    // step.
    struct Step
    {
        const char* what;
        // Returns void because the ASSERT macros use a plain return. A failed ASSERT in a step
        // leaves only that lambda, not the test.
        std::function<void()> change;
        bool a, b;
    } steps[] = {
        {"no list", [] {}, false, false},
        {"made", [&] { write("a.jpg\n", std::ios::trunc); }, true, false},
        {"appended in place", [&] { write("b.jpg\n", std::ios::app); }, true, true},
        {"replaced by a rename",
         [&] {
             // The list is written under another name first and then renamed over the old one, so
             // a different file takes the name in a single step.
             std::ofstream(Path("list.new")) << "b.jpg\n";
             ASSERT_EQ(::rename(Path("list.new").c_str(), Path(".hidden").c_str()), 0);
         },
         false, true},
        {"emptied", [&] { write("", std::ios::trunc); }, false, false},
        {"made again", [&] { write("a.jpg\nb.jpg\n", std::ios::trunc); }, true, true},
        {"removed", [&] { ASSERT_EQ(::unlink(Path(".hidden").c_str()), 0); }, false, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        // The first question after a change must already give the new answer; there is no wait and
        // no repeated try. The find and GetFileAttributesExW then have to agree with it.
        EXPECT_EQ(hidden("a.jpg"), step.a);
        EXPECT_EQ(hidden("b.jpg"), step.b);
        EXPECT_EQ(listed("a.jpg"), step.a);
        EXPECT_EQ(listed("b.jpg"), step.b);
        WIN32_FILE_ATTRIBUTE_DATA d{};
        ASSERT_TRUE(GetFileAttributesExW(WPath("a.jpg").c_str(), GetFileExInfoStandard, &d));
        EXPECT_EQ((d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0, step.a);
    }
    // A folder removed and made again under its name: its new list counts.
    Put("sub/c.jpg", "x");
    Put("sub/.hidden", "c.jpg\n");
    EXPECT_TRUE(hidden("sub/c.jpg"));
    // Whatever was kept for the old folder must not be applied to the new one of the same name,
    // which has no list.
    ASSERT_EQ(std::system(("rm -rf '" + Path("sub") + "'").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
    // Put back because hidden needs an existing file to give a meaningful answer.
    Put("sub/c.jpg", "x");
    EXPECT_FALSE(hidden("sub/c.jpg"));
}

TEST_F(Files, readOnlyRefusesWritingAndDeletingUntilCleared)
{
    Put("f", "keep");
    ASSERT_TRUE(SetFileAttributesW(WPath("f").c_str(), FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ASSERT_EQ(::stat(Path("f").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; read-only means that none of them is
    // left.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(GetFileAttributesW(WPath("f").c_str()), DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Open("f", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Asks only for reading, but CREATE_ALWAYS would empty the file, so the read-only mark has to
    // stop it too.
    EXPECT_EQ(Open("f", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // POSIX lets a file be unlinked if its folder is writable, whatever the file's own mode. The
    // refusal therefore has to come from a check made before the unlink.
    EXPECT_FALSE(DeleteFileW(WPath("f").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    HANDLE reader = Open("f", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(Get("f"), "keep");
    // FILE_ATTRIBUTE_NORMAL gives the write permission back, after which the same delete works.
    ASSERT_TRUE(SetFileAttributesW(WPath("f").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(WPath("f").c_str()));
}

// ---- times ------------------------------------------------------------------------------

TEST_F(Files, timesRoundTripThroughHandlesPathsAndFinds)
{
    Put("t", "x");
    // Linux has no call that sets a file's birth time, so a creation time set by the caller
    // depends on extended attributes. The probe finds out whether this file system keeps them.
    if (::setxattr(Path("t").c_str(), "user.lumio.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user extended attributes, so no creation time can be set";
    // Three clearly different times, so that swapped fields would show. The fractions test
    // precision: 9999999 ticks are 0.9999999 s, one tick short of the next second, where rounding
    // up would carry over.
    const FILETIME created = Ft(130000000000000000ULL + 1234567); // 2012, with 100 ns detail
    const FILETIME accessed = Ft(131000000000000000ULL + 10);
    const FILETIME written = Ft(132000000000000000ULL + 9999999);
    HANDLE h = Open("t", GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
    FILETIME c, a, w;
    ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
    CloseHandle(h);
    EXPECT_EQ(Ticks(c), Ticks(created));
    EXPECT_EQ(Ticks(a), Ticks(accessed));
    EXPECT_EQ(Ticks(w), Ticks(written));

    // Read again by path after the handle is closed, so the times must be stored with the file and
    // not just kept in the handle.
    WIN32_FILE_ATTRIBUTE_DATA d;
    ASSERT_TRUE(GetFileAttributesExW(WPath("t").c_str(), GetFileExInfoStandard, &d));
    EXPECT_EQ(Ticks(d.ftCreationTime), Ticks(created));
    EXPECT_EQ(Ticks(d.ftLastWriteTime), Ticks(written));

    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW(WPath("t").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FindClose(f);
    EXPECT_EQ(Ticks(fd.ftCreationTime), Ticks(created));
    EXPECT_EQ(Ticks(fd.ftLastAccessTime), Ticks(accessed));

    // The write time agrees with the file system's own.
    struct stat st;
    ASSERT_EQ(::stat(Path("t").c_str(), &st), 0);
    std::int64_t s;
    long ns;
    // Turns the expected time into the form stat uses. The written time becomes 1555526400 s and
    // 999999900 ns.
    win32::UnixFromFileTime(written, s, ns);
    EXPECT_EQ(st.st_mtim.tv_sec, s);
    EXPECT_EQ(st.st_mtim.tv_nsec, ns);
}

TEST_F(Files, creationTimeComesFromTheFileSystemUntilSet)
{
    Put("t", "x");
    struct statx sx;
    ASSERT_EQ(::statx(AT_FDCWD, Path("t").c_str(), 0, STATX_BTIME | STATX_MTIME, &sx), 0);
    WIN32_FILE_ATTRIBUTE_DATA d;
    ASSERT_TRUE(GetFileAttributesExW(WPath("t").c_str(), GetFileExInfoStandard, &d));
    // stx_mask tells whether the file system supplied a birth time. If not, the expected creation
    // time is the write time, which is why both were requested.
    const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    EXPECT_EQ(Ticks(d.ftCreationTime), Ticks(win32::FileTimeFromUnix(t.tv_sec, t.tv_nsec)));
    // A zero time leaves a time alone.
    HANDLE h = Open("t", GENERIC_WRITE, 0);
    // The zero creation time must be skipped while the write time beside it is set; taken
    // literally, zero would be the year 1601.
    FILETIME zero{0, 0}, w = Ft(125000000000000000ULL);
    ASSERT_TRUE(SetFileTime(h, &zero, nullptr, &w));
    FILETIME c2, w2;
    ASSERT_TRUE(GetFileTime(h, &c2, nullptr, &w2));
    CloseHandle(h);
    EXPECT_EQ(Ticks(c2), Ticks(d.ftCreationTime));
    EXPECT_EQ(Ticks(w2), Ticks(w));
}

TEST(FileTimeConversion, knowsTheUnixEpochAndRoundTrips)
{
    // FILETIME counts from 1601 and Unix time from 1970. The 11644473600 seconds between them,
    // times 10000000 ticks per second, give this number.
    EXPECT_EQ(Ticks(win32::FileTimeFromUnix(0, 0)), 116444736000000000ULL);
    // The nanoseconds are multiples of 100, the size of one tick; finer values could not survive
    // the round trip. -1000 lies before 1970 and must come back with nanoseconds that are not
    // negative, so the division has to round down and not towards zero.
    for (std::int64_t s : {std::int64_t(0), std::int64_t(1), std::int64_t(1700000000), std::int64_t(-1000)})
        for (long ns : {0L, 100L, 999999900L})
        {
            std::int64_t s2;
            long ns2;
            win32::UnixFromFileTime(win32::FileTimeFromUnix(s, ns), s2, ns2);
            EXPECT_EQ(s2, s);
            EXPECT_EQ(ns2, ns);
        }
}

// ---- finding --------------------------------------------------------------------------

namespace
{
// Returns the names in the order in which the find gives them, so callers can check the order as
// well. When nothing is found it returns an empty list and stores the error; after a successful
// find the error variable is left untouched.
std::vector<std::string> FindAll(const std::u16string& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
    {
        if (error)
            *error = GetLastError();
        return names;
    }
    // FindFirstFileW already delivers the first entry, so the loop body runs before the first
    // FindNextFileW.
    do
        names.push_back(Narrow(d.cFileName));
    while (FindNextFileW(h, &d));
    // Checked before FindClose, since this error is what tells a normal end from a broken listing.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}
} // namespace

TEST_F(Files, findMatchesWildcardsWithoutRegardToCase)
{
    for (auto n : {"Photo1.JPG", "photo2.jpg", "IMG_0001.Jpeg", "notes.txt", "README", "Ünïcode.jpg"})
        Put(n, "x");
    ASSERT_EQ(::mkdir(Path("Sub").c_str(), 0755), 0);
    using V = std::vector<std::string>;
    // The expected names are in sorted order without regard to case: "notes.txt" comes before
    // "Photo1.JPG", while in byte order the capital P would come first. "üNÏ*" needs case rules
    // beyond ASCII, and "*.*" also matches names without a dot, such as README and Sub.
    struct Case
    {
        std::string pattern;
        V names;
    } cases[] = {
        {"*.jpg", {"Photo1.JPG", "photo2.jpg", "Ünïcode.jpg"}},
        {"PHOTO?.*", {"Photo1.JPG", "photo2.jpg"}},
        {"*.JPEG", {"IMG_0001.Jpeg"}},
        {"img*", {"IMG_0001.Jpeg"}},
        {"üNÏ*", {"Ünïcode.jpg"}},
        {"*e", {"README"}},
        {"s*", {"Sub"}},
        {"*",
         {".", "..", "IMG_0001.Jpeg", "notes.txt", "Photo1.JPG", "photo2.jpg", "README", "Sub",
          "Ünïcode.jpg"}},
        {"*.*",
         {".", "..", "IMG_0001.Jpeg", "notes.txt", "Photo1.JPG", "photo2.jpg", "README", "Sub",
          "Ünïcode.jpg"}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindAll(WPath(c.pattern)), c.names);
    }
}

TEST_F(Files, findListsDotEntriesInFoldersButNotAtAVolumeRoot)
{
    // The scratch folder is empty, so the two dot entries are all there is, and they come first.
    auto inFolder = FindAll(WPath("*"));
    ASSERT_EQ(inFolder.size(), 2u);
    EXPECT_EQ(inFolder[0], ".");
    EXPECT_EQ(inFolder[1], "..");
    // The root of the file system plays the part of a volume root. The system's own listing does
    // contain the dot entries there, so they have to be filtered out.
    auto atRoot = FindAll(u"/*");
    EXPECT_FALSE(atRoot.empty());
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "."), 0);
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), ".."), 0);
    EXPECT_NE(std::find(atRoot.begin(), atRoot.end(), "tmp"), atRoot.end());
}

TEST_F(Files, findReportsWhatIsMissing)
{
    Put("a.txt", "x");
    // As with opening, the error tells a missing folder from a folder without a match, both for
    // wildcards and for exact names.
    struct Case
    {
        std::string pattern;
        DWORD error;
    } cases[] = {
        {"*.jpg", ERROR_FILE_NOT_FOUND},
        {"b.txt", ERROR_FILE_NOT_FOUND},
        {"nope/*", ERROR_PATH_NOT_FOUND},
        {"nope/a.txt", ERROR_PATH_NOT_FOUND},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        // Set to 0 because FindAll writes it only on failure; a find that wrongly succeeds cannot
        // pass with an error from the row before.
        DWORD err = 0;
        EXPECT_TRUE(FindAll(WPath(c.pattern), &err).empty());
        EXPECT_EQ(err, c.error);
    }
}

TEST_F(Files, findFillsSizeAndAttributes)
{
    Put("big.bin", std::string(1000, 'z'));
    Put(".secret", "s");
    ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
    WIN32_FIND_DATAW d;
    struct Case
    {
        std::string name;
        DWORD attrs;
        DWORD size;
    } cases[] = {{"big.bin", FILE_ATTRIBUTE_NORMAL, 1000},
                 {".secret", FILE_ATTRIBUTE_HIDDEN, 1},
                 {"dir", FILE_ATTRIBUTE_DIRECTORY, 0}};
    // An exact name gives one entry, so the next FindNextFileW must report the end. A folder has
    // size 0 here, although stat usually gives folders a size of their own.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HANDLE h = FindFirstFileW(WPath(c.name).c_str(), &d);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Narrow(d.cFileName), c.name);
        EXPECT_EQ(d.dwFileAttributes, c.attrs);
        EXPECT_EQ(d.nFileSizeLow, c.size);
        EXPECT_FALSE(FindNextFileW(h, &d));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        FindClose(h);
    }
}

// ---- copy, move, replace, delete, folders -----------------------------------------

TEST_F(Files, moveRenamesAcrossFoldersAndRefusesToReplaceUnlessAsked)
{
    ASSERT_TRUE(CreateDirectoryW(WPath("from").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(WPath("to").c_str(), nullptr));
    Put("from/a.jpg", "A");
    Put("to/b.jpg", "B");
    // The two folders lie on one file system, so this is a rename and the content need not be
    // copied.
    ASSERT_TRUE(MoveFileW(WPath("from/a.jpg").c_str(), WPath("to/a.jpg").c_str()));
    EXPECT_FALSE(Exists("from/a.jpg"));
    EXPECT_EQ(Get("to/a.jpg"), "A");

    // A POSIX rename silently replaces an existing target, so MoveFileW needs its own guard. The
    // content check shows that the target survived the refusal.
    EXPECT_FALSE(MoveFileW(WPath("to/a.jpg").c_str(), WPath("to/b.jpg").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Get("to/b.jpg"), "B");
    ASSERT_TRUE(MoveFileExW(WPath("to/a.jpg").c_str(), WPath("to/b.jpg").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("to/b.jpg"), "A");

    // A missing source and a missing target folder give different errors, although rename reports
    // ENOENT for both.
    EXPECT_FALSE(MoveFileW(WPath("from/none").c_str(), WPath("to/none").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileW(WPath("to/b.jpg").c_str(), WPath("nowhere/b.jpg").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Folders move too.
    ASSERT_TRUE(MoveFileW(WPath("to").c_str(), WPath("from/to").c_str()));
    EXPECT_EQ(Get("from/to/b.jpg"), "A");
}

TEST_F(Files, moveAcrossFileSystemsCopiesOnlyWhenAllowed)
{
    // Has to lie on another file system than root, and comes back empty if there is none. TearDown
    // knows only root, so the test removes this folder itself.
    const std::string other = lumiotest::MakeTempFolderApartFrom(root, "files");
    if (other.empty())
        GTEST_SKIP() << "no second file system to move to";
    Put("a.jpg", "payload");
    // The first entry is the access time, the second the write time. An old date with 500 ns shows
    // whether the copy carries the write time over or gets a new one.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("a.jpg").c_str(), old, 0), 0);
    const std::u16string target = W(other + "/a.jpg");
    // A rename cannot cross file systems. Without MOVEFILE_COPY_ALLOWED the move must fail and
    // leave the source in place, and not copy unasked.
    EXPECT_FALSE(MoveFileExW(WPath("a.jpg").c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SAME_DEVICE));
    EXPECT_TRUE(Exists("a.jpg"));
    ASSERT_TRUE(MoveFileExW(WPath("a.jpg").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(Exists("a.jpg"));
    struct stat st;
    ASSERT_EQ(::stat((other + "/a.jpg").c_str(), &st), 0);
    // The 7 bytes of "payload".
    EXPECT_EQ(st.st_size, 7);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
    (void)std::system(("rm -rf '" + other + "'").c_str());
}

// A move onto another file system that cannot finish its copy (a child
// limited in file size) leaves the replaced target and the source whole.
TEST_F(Files, moveAcrossFileSystemsThatFailsLeavesTheTargetAndTheSource)
{
    const std::string other = lumiotest::MakeTempFolderApartFrom(root, "files");
    ASSERT_FALSE(other.empty()) << "a second file system (the memory file system or the disk)";
    // 512 KiB against the child's limit of 64 KiB, so the copy starts and then breaks off partway.
    const std::string big(512 * 1024, 'n');
    Put("a.jpg", big);
    { std::ofstream(other + "/a.jpg") << "the old target"; }
    const std::u16string target = W(other + "/a.jpg");
    // The limit applies to a whole process, and an ordinary process cannot raise its hard limit
    // again. A child takes it on, so the test program itself stays unlimited.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with an error and MoveFileExW can clean up and report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(MoveFileExW(WPath("a.jpg").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 1 means that the move returned failure. A child killed by a signal, or a move that
    // claims success, does not pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(other + "/a.jpg", std::ios::binary);
    // The old target can survive only if the copy goes to another name first and takes the
    // target's place when it is complete.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "the old target");
    EXPECT_EQ(Get("a.jpg"), big);
    std::vector<std::string> left;
    // Lists the folder past the API, so a half-written temporary file would show under whatever
    // name it has.
    for (const auto& e : std::filesystem::directory_iterator(other))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.jpg"}) << "no temporary file is left";
    (void)std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(Files, copyKeepsContentModeAndWriteTime)
{
    // 3 MiB and 3 bytes, 3145731 in all. The length is no multiple of a round buffer size, so a
    // copy that loses its last partial block would lack "end".
    Put("src", std::string(3 << 20, 'q') + "end");
    // A mode that a newly made file would not normally get, so a copy that leaves the mode out is
    // noticed.
    ASSERT_EQ(::chmod(Path("src").c_str(), 0640), 0);
    struct timespec old[2] = {{1100000000, 0}, {1200000000, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("src").c_str(), old, 0), 0);
    // The last argument is TRUE to fail if the target exists; here there is no target yet.
    ASSERT_TRUE(CopyFileW(WPath("src").c_str(), WPath("dst").c_str(), TRUE));
    EXPECT_EQ(Get("dst"), Get("src"));
    struct stat st;
    ASSERT_EQ(::stat(Path("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);

    Put("dst", "other");
    // The existing target must be refused and keep its content. The error is ERROR_FILE_EXISTS,
    // where a move gives ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileW(WPath("src").c_str(), WPath("dst").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(Get("dst"), "other");
    // With FALSE the five bytes of "other" are replaced by the full 3145731.
    EXPECT_TRUE(CopyFileW(WPath("src").c_str(), WPath("dst").c_str(), FALSE));
    EXPECT_EQ(Get("dst").size(), (3u << 20) + 3);

    EXPECT_FALSE(CopyFileW(WPath("absent").c_str(), WPath("dst2").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The source has to be opened before the target is made; otherwise a failed copy would leave
    // an empty file.
    EXPECT_FALSE(Exists("dst2"));
    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(CopyFileW(WPath("src").c_str(), WPath("src").c_str(), FALSE));
    EXPECT_EQ(Get("src").size(), (3u << 20) + 3);
}

// The kernel copies regular files; a pseudo file that reports no size
// (procfs) is read through the buffer, so its text arrives whole.
TEST_F(Files, copyTakesPseudoFilesThatReportNoSize)
{
    // stat gives such a file a size of 0, so a copy that trusts the size would make an empty
    // target and still succeed.
    ASSERT_TRUE(CopyFileW(u"/proc/self/mounts", WPath("mounts").c_str(), TRUE));
    const std::string copied = Get("mounts");
    // The mount point is the second field of a line, between spaces, so this finds the entry for
    // the root file system.
    EXPECT_NE(copied.find(" / "), std::string::npos) << copied.substr(0, 200);
    EXPECT_GT(copied.size(), 20u);
}

namespace
{
// Travels through the copy as the callback's data pointer. lastDone starts at -1 so that a first
// report of 0 bytes is accepted, and a cancelAfter of -1 never matches, because calls counts up
// from 1.
struct Progress
{
    int calls = 0;
    std::int64_t lastDone = -1;
    int cancelAfter = -1;
};

// Checks every report as it arrives: the count done never goes back or passes the total, the first
// call announces the stream, and later ones follow a chunk.
DWORD OnProgress(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason,
                 HANDLE, HANDLE, LPVOID data)
{
    auto* p = static_cast<Progress*>(data);
    EXPECT_GE(done.QuadPart, p->lastDone);
    EXPECT_LE(done.QuadPart, total.QuadPart);
    EXPECT_EQ(reason, p->calls == 0 ? DWORD(CALLBACK_STREAM_SWITCH) : DWORD(CALLBACK_CHUNK_FINISHED));
    p->lastDone = done.QuadPart;
    // calls is raised before the comparison. With cancelAfter 2 the first call gives 1 and
    // continues, the second gives 2 and cancels.
    return ++p->calls == p->cancelAfter ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}
} // namespace

TEST_F(Files, copyReportsProgressAndCanBeCancelled)
{
    // 5 MiB and 17 bytes, 5242897 in all: enough for several chunks, with an uneven rest at the
    // end.
    const std::size_t size = (5u << 20) + 17;
    Put("src", std::string(size, 'p'));
    Progress all;
    ASSERT_TRUE(CopyFileExW(WPath("src").c_str(), WPath("dst").c_str(), OnProgress, &all, nullptr, 0));
    // The last report has to cover the whole file, including the uneven rest.
    EXPECT_EQ(all.lastDone, std::int64_t(size));
    // One call for the stream and at least two for chunks; the exact chunk size is left open.
    EXPECT_GE(all.calls, 3);

    Progress cancel;
    cancel.cancelAfter = 2;
    EXPECT_FALSE(CopyFileExW(WPath("src").c_str(), WPath("dst2").c_str(), OnProgress, &cancel, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    // A cancelled copy must take its partial target away again.
    EXPECT_FALSE(Exists("dst2"));

    // Already set before the copy starts. No callback is given, so the copy has to look at this
    // flag by itself.
    BOOL cancelled = TRUE;
    EXPECT_FALSE(CopyFileExW(WPath("src").c_str(), WPath("dst3").c_str(), nullptr, nullptr, &cancelled, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    EXPECT_FALSE(Exists("dst3"));
}

TEST_F(Files, replaceKeepsABackupOfTheReplacedFile)
{
    Put("album.db", "old");
    Put("album.new", "new");
    // Gives the file to be replaced a mode of its own, which the replacement does not normally
    // have.
    ASSERT_EQ(::chmod(Path("album.db").c_str(), 0600), 0);
    // The order is the replaced file, the replacement, then the backup. Afterwards the
    // replacement's own name is gone.
    ASSERT_TRUE(ReplaceFileW(WPath("album.db").c_str(), WPath("album.new").c_str(),
                             WPath("album.bak").c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(Get("album.db"), "new");
    EXPECT_EQ(Get("album.bak"), "old");
    EXPECT_FALSE(Exists("album.new"));
    struct stat st;
    ASSERT_EQ(::stat(Path("album.db").c_str(), &st), 0);
    // The replaced file's mode passes to the new content; a plain rename would bring the
    // replacement's mode along.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Put("album.new", "newer");
    ASSERT_TRUE(
        ReplaceFileW(WPath("album.db").c_str(), WPath("album.new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(Get("album.db"), "newer");
    // Without a backup name the second replacement leaves the earlier backup alone, so it still
    // holds the first content.
    EXPECT_EQ(Get("album.bak"), "old");

    EXPECT_FALSE(
        ReplaceFileW(WPath("absent").c_str(), WPath("album.db").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Here album.db was the replacement. When the file to be replaced is missing, the replacement
    // must not be moved or lost.
    EXPECT_EQ(Get("album.db"), "newer");
}

TEST_F(Files, foldersAreMadeAndRemovedWithTheUsualErrors)
{
    EXPECT_TRUE(CreateDirectoryW(WPath("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(WPath("d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Only the last folder of a path is made; a missing parent is an error.
    EXPECT_FALSE(CreateDirectoryW(WPath("x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    Put("d/f", "x");
    EXPECT_FALSE(RemoveDirectoryW(WPath("d").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // Each call refuses the other kind of entry with its own error: RemoveDirectoryW on a file
    // gives ERROR_DIRECTORY, DeleteFileW on a folder gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryW(WPath("d/f").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(WPath("d").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(WPath("d/f").c_str()));
    EXPECT_FALSE(DeleteFileW(WPath("d/f").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Works now that the file inside is gone.
    EXPECT_TRUE(RemoveDirectoryW(WPath("d").c_str()));
    EXPECT_FALSE(RemoveDirectoryW(WPath("d").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// ---- paths ---------------------------------------------------------------------------

TEST_F(Files, tempPathIsThePerUserFolderWithASlash)
{
    WCHAR buf[MAX_PATH];
    // With no room the call returns the size needed including the NUL; on success it returns the
    // length without it. For "/tmp/" that would be 6 and 5.
    DWORD needed = GetTempPathW(0, nullptr);
    DWORD n = GetTempPathW(MAX_PATH, buf);
    ASSERT_GT(n, 1u);
    EXPECT_EQ(needed, n + 1);
    // Callers append a file name directly, so the slash has to be there.
    EXPECT_EQ(buf[n - 1], u'/');
    EXPECT_TRUE(win32::IsDirectoryPath(buf));
    EXPECT_EQ(GetTempPathW(n, buf), n + 1); // one short: the size needed
}

TEST_F(Files, tempFileNamesAreUniqueAndCreated)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
    {
        WCHAR name[MAX_PATH];
        // With the number 0 the call picks a number itself and makes the file, which keeps the
        // next call from choosing the same name.
        UINT u = GetTempFileNameW(W(root).c_str(), u"lumio", 0, name);
        ASSERT_NE(u, 0u);
        char expected[64];
        // Only the first three characters of the prefix are used, so "lumio" becomes "lum",
        // followed by the number in capital hex digits. The number 0x1A2B would give
        // "/lum1A2B.tmp".
        std::snprintf(expected, sizeof expected, "/lum%X.tmp", u);
        std::string n = Narrow(name);
        EXPECT_EQ(n, root + expected);
        // Cuts off root and the slash, because Exists adds them again.
        EXPECT_TRUE(Exists(n.substr(root.size() + 1)));
        names.push_back(n);
    }
    // Sorting brings equal names next to each other, which is what adjacent_find looks for.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

    WCHAR name[MAX_PATH];
    // A number other than 0 is used as given, and no file is made. The slash at the end of the
    // folder must not be doubled.
    EXPECT_EQ(GetTempFileNameW(W(root + "/").c_str(), u"x", 0xBEEF, name), 0xBEEFu);
    EXPECT_EQ(Narrow(name), root + "/xBEEF.tmp");
    EXPECT_FALSE(Exists("xBEEF.tmp"));
    EXPECT_EQ(GetTempFileNameW(WPath("absent").c_str(), u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

TEST_F(Files, fullPathNamesResolveAgainstTheCurrentFolder)
{
    // The current folder belongs to the whole process. It is put back at the end; otherwise later
    // tests would run in a folder that TearDown has removed.
    WCHAR saved[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(W(root).c_str()));
    // Read back and not taken from root, since the system returns the path with symbolic links
    // resolved and the two may differ.
    WCHAR cwd[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, cwd), 0u);
    const std::string here = Narrow(cwd);
    // The paths are resolved as text, so folders such as x or /a/b need not exist. A path that
    // ends in a slash has no file part, and ".." at the root stays at the root.
    struct Case
    {
        std::string in, out, part;
    } cases[] = {
        {"a.jpg", here + "/a.jpg", "a.jpg"}, {"./x/../b.jpg", here + "/b.jpg", "b.jpg"},
        {"/usr//lib/./", "/usr/lib/", ""},   {"/../..", "/", ""},
        {"/a/b/../../c", "/c", "c"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        WCHAR buf[4096];
        LPWSTR part = nullptr;
        DWORD n = GetFullPathNameW(W(c.in).c_str(), 4096, buf, &part);
        EXPECT_EQ(n, W(c.out).size());
        EXPECT_EQ(Narrow(buf), c.out);
        // The file part may come back as a null pointer; that counts as empty here.
        EXPECT_EQ(part ? Narrow(part) : std::string(), c.part);
        // One unit short of the NUL: the size needed.
        EXPECT_EQ(GetFullPathNameW(W(c.in).c_str(), DWORD(W(c.out).size()), buf, nullptr),
                  W(c.out).size() + 1);
    }
    EXPECT_FALSE(SetCurrentDirectoryW(WPath("absent").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(SetCurrentDirectoryW(saved));
}

TEST_F(Files, moduleFileNameIsTheRunningProgram)
{
    char exe[4096];
    // readlink writes no NUL, so the length it returns is needed to build the string.
    ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe);
    ASSERT_GT(len, 0);
    WCHAR buf[4096];
    DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
    EXPECT_EQ(Narrow(buf), std::string(exe, len));
    // len counts bytes and n counts UTF-16 units, so the two agree as long as the program's path
    // is plain ASCII.
    EXPECT_EQ(n, DWORD(len));
    WCHAR small[4];
    // A short buffer gives the buffer's own size back, not the size needed as GetFullPathNameW
    // does. The text is cut to three characters and a NUL.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[3], 0);
}

TEST_F(Files, longAndShortNamesAreTheNameIfItExists)
{
    Put("Long Name.jpeg", "x");
    WCHAR buf[MAX_PATH];
    // There is no separate 8.3 name, so the short name is the path itself, spaces included. The
    // count leaves out the NUL.
    EXPECT_EQ(GetShortPathNameW(WPath("Long Name.jpeg").c_str(), buf, MAX_PATH),
              WPath("Long Name.jpeg").size());
    EXPECT_EQ(buf, WPath("Long Name.jpeg"));
    // The name has to exist; the call does not simply hand back its input.
    EXPECT_EQ(GetLongPathNameW(WPath("absent").c_str(), buf, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}


TEST_F(Files, findMarksSymbolicLinksAsReparsePointsWithTheirTargetsFacts)
{
    Put("file.txt", "12345");
    ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
    // A relative target is resolved from the link's own folder; the second link uses an absolute
    // one, so both forms are covered.
    ASSERT_EQ(::symlink("file.txt", Path("to-file").c_str()), 0);
    ASSERT_EQ(::symlink(Path("dir").c_str(), Path("to-dir").c_str()), 0);
    // link concerns the entry itself, while folder and size concern what it leads to. For
    // "to-file" the size is 5, the target's length; the link's own size would be 8, the length of
    // the text "file.txt".
    struct Case
    {
        const char* name;
        bool link;
        bool folder;
        DWORD size;
    } cases[] = {
        {"file.txt", false, false, 5},
        {"dir", false, true, 0},
        {"to-file", true, false, 5},
        {"to-dir", true, true, 0},
    };
    for (const Case& c : cases)
        for (const std::string pattern : {std::string(c.name), std::string("*")})
        {
            WIN32_FIND_DATAW d{};
            // Asked once by exact name and once through "*", because both ways must give the same
            // facts for an entry.
            HANDLE h = FindFirstFileW(WPath(pattern).c_str(), &d);
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << pattern;
            bool seen = false;
            do
            {
                // Under "*" the other entries pass by too. continue goes on to the loop condition,
                // so the next entry is still fetched.
                if (Narrow(d.cFileName) != c.name)
                    continue;
                seen = true;
                EXPECT_EQ((d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, c.link) << c.name << " " << pattern;
                EXPECT_EQ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, c.folder) << c.name;
                // FILE_ATTRIBUTE_NORMAL must not stand beside another attribute, so a link to a
                // plain file does not have it.
                EXPECT_EQ((d.dwFileAttributes & FILE_ATTRIBUTE_NORMAL) != 0, !c.link && !c.folder) << c.name;
                EXPECT_EQ(d.nFileSizeLow, c.size) << c.name;
            } while (FindNextFileW(h, &d));
            FindClose(h);
            // Without this, a listing that leaves the entry out would pass, since none of the
            // checks in the loop would have run.
            EXPECT_TRUE(seen) << c.name << " " << pattern;
        }
}

} // namespace files_test
