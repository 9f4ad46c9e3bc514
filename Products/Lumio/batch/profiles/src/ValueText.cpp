// Text forms, checks, trims, a percentage, a text file and its read-only
// switch, and the batch code's hooks (ValueText.h).
#include "Products/Lumio/batch/profiles/ValueText.h"

#include "Platform/mfc/File.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace
{
// ASCII digits alone, whatever the locale, so the checks below accept only what the conversions
// can read.
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsSign(WCHAR c) { return c == u'+' || c == u'-'; }
bool IsMember(WCHAR c, const CString& set) { return set.Find(c) >= 0; }

// The hooks, each copied out under its lock and called outside it.
struct Hook
{
    // Guards hook against a Set on another thread while Get copies it.
    std::mutex lock;
    BatchTextHook hook;
    // Returns a copy, so a hook may itself log or change the hook without waiting on this lock. A
    // caller already holding its copy can still run the old hook after Set has returned.
    BatchTextHook Get()
    {
        std::lock_guard<std::mutex> held(lock);
        return hook;
    }
    // Hands back the former hook, so a caller can restore it later.
    BatchTextHook Set(BatchTextHook next)
    {
        std::lock_guard<std::mutex> held(lock);
        std::swap(hook, next);
        return next;
    }
};
Hook& DebugHook()
{
    // Built on first use, so it is ready even for code that runs during static initialization.
    static Hook hook;
    return hook;
}
Hook& TraceHook()
{
    static Hook hook;
    return hook;
}

// The file a path names once a symbolic link is followed (the link itself
// stays); the path itself when it names no link.
CString FollowedTarget(const CString& path)
{
    std::error_code failed;
    const std::filesystem::path native(path.ToUtf8());
    // A missing file is no link either, so its path comes back unchanged. WriteTextFile replaces
    // its target by a move, and a move onto the link's own name would put a plain file in the
    // link's place.
    if (!std::filesystem::is_symlink(native, failed))
        return path;
    const std::filesystem::path real = std::filesystem::weakly_canonical(native, failed);
    return failed ? path : CString(real.string().c_str());
}

// A new, empty file in the target's folder, named after the target; the
// handle, or INVALID_HANDLE_VALUE with the last error set.
HANDLE CreateFileBeside(const CString& target, CString& made)
{
    // Shared by all threads; together with the process id it keeps parallel saves from choosing
    // the same name.
    static std::atomic<unsigned> counter{0};
    const int slash = target.ReverseFind(u'/');
    // Without a slash the folder is empty and Mid(0) below takes the whole path as the name.
    const CString folder = slash >= 0 ? target.Left(slash + 1) : CString();
    const CString name = target.Mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // For "/p/Sunset.xml", process 812 and counter 3 this gives "/p/.Sunset.xml.812.3.tmp". It
        // stays in the target's folder so that the later move need not cross volumes.
        made = folder + u"." + name + CString(win32::Format(u".%d.%u.tmp", int(::getpid()), counter++).c_str());
        // CREATE_NEW fails when the name exists, so another file is not overwritten.
        HANDLE file = CreateFileW(made, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name clash is worth another try; any other error goes straight to the caller, who
        // reads it from GetLastError.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// The error as the framework shows it, naming the file the user asked for.
void Report(CFileException& error, const CString& target)
{
    error.m_strFileName = target;
    error.ReportError();
}
} // namespace

CString IntToText(int value) { return CString(win32::Format(u"%d", value).c_str()); }
CString LongToText(LONG value) { return CString(win32::Format(u"%ld", value).c_str()); }
CString DoubleToText(double value)
{
    // std::to_chars knows no locale; "%f" of the C runtime takes the
    // decimal separator of the process's (Qt sets the user's).
    char text[512];
    // The room is enough for the longest double: a sign, 309 digits, the point and six decimals
    // make 317 characters. 0.5 becomes "0.500000".
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return error == std::errc() ? CString(text, static_cast<int>(end - text)) : CString(win32::Format(u"%f", value).c_str());
}

// Reads the number at the start and ignores what follows, so "12abc" gives 12 and "1e5" gives 1,
// as the fixed format knows no exponent. Empty, unreadable or out-of-range text gives 0.
double DecimalToDouble(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first; // from_chars takes a minus only
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    return error == std::errc() ? value : 0.0;
}
// Exactly 1 is true; 2 or -1 comes out as "false".
CString BoolToText(int value) { return value == 1 ? CString(u"true") : CString(u"false"); }
CString Indent(int count) { return count > 0 ? CString(u' ', count) : CString(); }

CString BytesToHex(const BYTE* bytes, int count)
{
    CString text;
    // The null test sits in the condition, so null bytes give an empty text. Two lower-case digits
    // per byte: 10 and 255 become "0aff".
    for (int i = 0; bytes && i < count; ++i)
        text += CString(win32::Format(u"%02x", unsigned(bytes[i])).c_str());
    return text;
}

// An optional sign, then digits, with no blanks. A sign alone passes, and TextToInt reads it as 0.
bool IsIntegerText(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = IsSign(text[0]) ? 1 : 0; i < text.GetLength(); ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

// As IsIntegerText, but with at most one point anywhere: "5." and ".5" pass, "1.2.3" and "1e5" do
// not.
bool IsNumberText(const CString& text)
{
    if (text.IsEmpty())
        return false;
    int points = 0;
    for (int i = IsSign(text[0]) ? 1 : 0; i < text.GetLength(); ++i)
        if (text[i] == u'.')
            ++points;
        else if (!IsDigit(text[i]))
            return false;
    return points <= 1;
}

int TextToInt(const CString& text)
{
    if (!IsIntegerText(text))
        return 0;
    errno = 0;
    // strtoll stops at its own limits on overflow, so however many digits there are, the value
    // lands in the clamps below: "3000000000" gives INT_MAX.
    const long long value = std::strtoll(text.ToUtf8().c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double TextToDouble(const CString& text)
{
    // The check has to come first, since DecimalToDouble alone would take the leading part of a
    // malformed text.
    return IsNumberText(text) ? DecimalToDouble(text.ToUtf8()) : 0.0;
}

// Anything but "true", in whatever case, is false, "1" included.
bool TextToBool(const CString& text) { return text.CompareNoCase(u"TRUE") == 0; }

// The set is a collection of single characters, not a prefix. A text made up of them entirely
// becomes empty.
CString TrimChars(const CString& text, const CString& set)
{
    int first = 0, last = text.GetLength();
    while (first < last && IsMember(text[first], set))
        ++first;
    while (last > first && IsMember(text[last - 1], set))
        --last;
    return text.Mid(first, last - first);
}

CString TrimSpaces(const CString& text) { return TrimChars(text, u" "); }

// Unlike TrimChars, this and TrimRightChars return the text unchanged when all its characters are
// in the set.
CString TrimLeftChars(const CString& text, const CString& set)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (!IsMember(text[i], set))
            return text.Mid(i);
    return text;
}

CString TrimRightChars(const CString& text, const CString& set)
{
    for (int i = text.GetLength() - 1; i >= 0; --i)
        if (!IsMember(text[i], set))
            return text.Left(i + 1);
    return text;
}

// With the set "/\", "a/b\c" gives "c" here and "a/b" from BeforeLastOf. When no character of the
// set occurs, both return the whole text.
CString AfterLastOf(const CString& text, const CString& set)
{
    for (int i = text.GetLength() - 1; i >= 0; --i)
        if (IsMember(text[i], set))
            return text.Mid(i + 1);
    return text;
}

CString BeforeLastOf(const CString& text, const CString& set)
{
    for (int i = text.GetLength() - 1; i >= 0; --i)
        if (IsMember(text[i], set))
            return text.Left(i);
    return text;
}

// The share is held between 0 and 1 and the fraction is cut, not rounded: 2 of 3 gives 66, 5 of 3
// gives 100, and a zero total gives 0.
int Percent(int a, int b)
{
    if (b == 0)
        return 0;
    double share = double(a) / double(b);
    share = share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
    return static_cast<int>(share * 100.0);
}

// Writes the text to a new file beside the target and then moves it over the target, so a write
// that fails midway leaves the old contents in place. Failures are shown to the user under the
// path asked for and come back as false.
bool WriteTextFile(const CString& path, const std::string& text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text)
    {
        // Each line feed gets a carriage return, so the text must come with bare line feeds.
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    const CString target = FollowedTarget(path);
    // Asked before the probe below, which makes a missing target; afterwards the two cases could
    // not be told apart.
    const bool existed = GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES;
    // The target must open for writing, as it always had to (it is made
    // when missing): a read-only profile is refused.
    CFileException error;
    {
        CFile probe;
        if (!probe.Open(target, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone,
                        &error))
        {
            Report(error, path);
            return false;
        }
        probe.Abort();
    }
    // Removes the empty target the probe made, and leaves a file that was there before alone.
    const auto dropMadeTarget = [&] {
        if (!existed)
            DeleteFileW(target);
    };
    CString beside;
    HANDLE handle = CreateFileBeside(target, beside);
    if (handle == INVALID_HANDLE_VALUE)
    {
        // Read at once, before another call can change it.
        const LONG code = static_cast<LONG>(GetLastError());
        CFileException refused(CFileException::OsErrorToException(code), code);
        Report(refused, path);
        dropMadeTarget();
        return false;
    }
    CFile file(handle);
    try
    {
        file.Write(lines.data(), static_cast<UINT>(lines.size()));
        file.Flush();
        // Closed inside the try, since closing can fail too, and before the move, which needs the
        // file complete.
        file.Close();
        // The new file takes the old one's permissions before it replaces it.
        std::error_code failed;
        const auto permissions = std::filesystem::status(target.ToUtf8(), failed).permissions();
        // Failing to read or set the permissions does not stop the save.
        if (!failed)
            std::filesystem::permissions(beside.ToUtf8(), permissions, failed);
        if (!MoveFileExW(beside, target, MOVEFILE_REPLACE_EXISTING))
        {
            const LONG code = static_cast<LONG>(GetLastError());
            // Thrown so that a failed move takes the same cleanup as a failed write.
            AfxThrowFileException(CFileException::OsErrorToException(code), code, target);
        }
        return true;
    }
    catch (CFileException* thrown)
    {
        // The handle is let go before the file is deleted, and the exception is deleted last
        // because Report still reads it.
        file.Abort();
        DeleteFileW(beside);
        dropMadeTarget();
        Report(*thrown, path);
        thrown->Delete();
        return false;
    }
}

void SetFileReadOnly(const CString& path, int readOnly)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool isReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (isReadOnly == (readOnly != 0))
        return;
    // The flag is known to differ here, so the exclusive or sets or clears it as asked.
    // FILE_ATTRIBUTE_NORMAL is valid only on its own: it is masked out and put back when no other
    // attribute is left.
    DWORD wanted = (attributes ^ FILE_ATTRIBUTE_READONLY) & ~DWORD(FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(path, wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
}

void DebugLine(const CString& text)
{
    if (const BatchTextHook hook = DebugHook().Get())
        hook(text);
}

void DebugValue(const CString& label, const CString& value)
{
    if (const BatchTextHook hook = DebugHook().Get())
        hook(label + value);
}

void BatchTrace(const WCHAR* format, ...)
{
    const BatchTextHook hook = TraceHook().Get();
    // Tested before the arguments are formatted, so a trace without a hook costs little.
    if (!hook || !format)
        return;
    va_list args;
    va_start(args, format);
    const std::u16string line = win32::FormatV(format, args);
    va_end(args);
    hook(CString(line.c_str()));
}

BatchTextHook SetBatchDebugHook(BatchTextHook hook) { return DebugHook().Set(std::move(hook)); }
BatchTextHook SetBatchTraceHook(BatchTextHook hook) { return TraceHook().Set(std::move(hook)); }
