// The zip archive plug-in, loaded through the host's archive plug-in code and
// checked against Info-ZIP's zip, unzip and zipinfo, 7-Zip and Python's
// zipfile: listings, extraction (whole and stepwise), passwords (ZipCrypto and
// AES), hostile members, damaged archives and every kind of change.
#include "Common/plugins/ArchivePlugIn.h"
#include "DecodeTestSupport.h"

#include "Common/plugins/PlugInHost.h"
#include "PlugIns/fuzz/ZipSequence.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace archive_test {

using namespace decodetest;

namespace
{
constexpr uint32_t kZip = 0x50495A;

// One member as a listing shows it.
struct Listed
{
    std::string name;
    uint64_t size = 0;
    std::string time; // local "YYYYMMDD.hhmmss"
    bool encrypted = false;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& l)
{
    return out << l.name << " " << l.size << " " << l.time << (l.encrypted ? " encrypted" : "");
}

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// zipinfo -T: "-rw-r--r--  3.0 unx  12 tx defN 20241217.120000 name".
std::vector<Listed> Zipinfo(const std::string& zip)
{
    std::vector<Listed> out;
    std::istringstream lines(Output("zipinfo -T " + Quote(zip)));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream f(line);
        std::string perms, version, os, size, type, method, time;
        if (!(f >> perms >> version >> os >> size >> type >> method >> time) || time.size() != 15 ||
            time[8] != '.')
            continue;
        std::string name;
        std::getline(f, name);
        name.erase(0, name.find_first_not_of(' '));
        out.push_back({name, std::stoull(size), time, std::isupper(static_cast<unsigned char>(type[0])) != 0});
    }
    return out;
}

// unzip -l: "  Length  MM-DD-YYYY HH:MM   Name" between the two rules.
std::vector<std::pair<std::string, uint64_t>> UnzipList(const std::string& zip)
{
    std::vector<std::pair<std::string, uint64_t>> out;
    std::istringstream lines(Output("unzip -l " + Quote(zip)));
    std::string line;
    int rules = 0;
    while (std::getline(lines, line))
    {
        if (line.rfind("---------", 0) == 0)
        {
            ++rules;
            continue;
        }
        if (rules != 1)
            continue;
        std::istringstream f(line);
        uint64_t size;
        std::string date, time, name;
        f >> size >> date >> time;
        std::getline(f, name);
        name.erase(0, name.find_first_not_of(' '));
        out.push_back({name, size});
    }
    return out;
}

std::string LocalTime(const AMP_FileTime& t)
{
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const time_t seconds = time_t(ticks / 10000000ull - 11644473600ull);
    tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", &local);
    return text;
}

// The host's side of a password request: a fixed answer, counted.
struct PasswordAnswer
{
    std::string password; // empty: none given (-9)
    int asked = 0;
    uint32_t lastFlags = 0;
};

int32_t Answer(void* cookie, uint32_t flags, const char*, int32_t size, char* buffer)
{
    auto* a = static_cast<PasswordAnswer*>(cookie);
    ++a->asked;
    a->lastFlags = flags;
    std::memset(buffer, 0, size_t(size));
    if (a->password.empty())
        return AMP_NO_PASSWORD;
    std::snprintf(buffer, size_t(size), "%s", a->password.c_str());
    return 0;
}

class AZipArchivePlugIn : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        work = dir + "/zips";
        ASSERT_EQ(Shell("mkdir -p " + Quote(work + "/src/a/b") + " " + Quote(work + "/src/empty")), 0);
        WriteAll(work + "/src/a/b/c.txt", Text(3000, 'c'));
        WriteAll(work + "/src/top.txt", Text(12, 't'));
        WriteAll(work + "/src/a/noise.bin", Noise(5000));
        std::u16string w = win32::Utf8ToUtf16(LUMIO_AMZIP_FILE);
        std::copy(w.begin(), w.end(), plugIn.path);
        ASSERT_EQ(plugIn.Load(), PLUGIN_LOADED);
    }
    void TearDown() override
    {
        for (LPX_HANDLE h : open)
            plugIn.CloseArchive(h, nullptr);
        Shell("chmod -R u+w " + Quote(dir));
        FreshRegistry::TearDown();
    }

    static std::vector<uint8_t> Text(size_t n, char c)
    {
        std::vector<uint8_t> v(n, uint8_t(c));
        for (size_t i = 0; i < n; i += 40)
            v[i] = '\n';
        return v;
    }
    static std::vector<uint8_t> Noise(size_t n)
    {
        std::vector<uint8_t> v(n);
        uint32_t s = 7;
        for (auto& b : v)
            b = uint8_t((s = s * 1103515245u + 12345u) >> 16);
        return v;
    }

    // `command` run in the source folder, making `name` in the work folder.
    std::string Made(const std::string& name, const std::string& command)
    {
        const std::string zip = work + "/" + name;
        EXPECT_EQ(Shell("cd " + Quote(work + "/src") + " && " + command + " " + Quote(zip) + " " +
                        (command.rfind("7z", 0) == 0 ? "." : "-r .")),
                  0)
            << command;
        return zip;
    }

    // A zip written by Debian's Python from a script body using `z` (a ZipFile opened for writing).
    std::string Python(const std::string& name, const std::string& body)
    {
        const std::string zip = work + "/" + name, script = work + "/" + name + ".py";
        const std::string text = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + body + "\nz.close()\n";
        WriteAll(script, std::vector<uint8_t>(text.begin(), text.end()));
        EXPECT_EQ(Shell("/usr/bin/python3 " + Quote(script) + " " + Quote(zip)), 0) << body;
        return zip;
    }

    LPX_HANDLE Open(const std::string& zip, int32_t* result = nullptr, PasswordAnswer* answer = nullptr,
                    uint64_t limit = 0)
    {
        AMP_OpenRecord r{AMP_OPEN_ARCHIVE, zip.c_str(), answer ? Answer : nullptr, answer, limit};
        LPX_HANDLE h = nullptr;
        const int32_t got = plugIn.OpenArchive(&r, &h);
        if (result)
            *result = got;
        if (h)
            open.push_back(h);
        return h;
    }

    std::vector<AMP_FileInfo> Members(LPX_HANDLE h, uint32_t* skipped = nullptr)
    {
        AMP_ArchiveInfo info{};
        EXPECT_EQ(plugIn.GetArchiveInfo(h, reinterpret_cast<void**>(&info)), 0);
        if (skipped)
            *skipped = info.value;
        return std::vector<AMP_FileInfo>(info.files, info.files + info.count);
    }

    std::vector<Listed> Ours(LPX_HANDLE h)
    {
        std::vector<Listed> out;
        for (const AMP_FileInfo& f : Members(h))
            out.push_back({f.name, f.size, LocalTime(f.modified), (f.flags & AMP_FILE_ENCRYPTED) != 0});
        return out;
    }

    AMP_FileInfo Member(LPX_HANDLE h, const std::string& name)
    {
        for (const AMP_FileInfo& f : Members(h))
            if (name == f.name)
                return f;
        ADD_FAILURE() << "no member " << name;
        return AMP_FileInfo{};
    }

    int32_t Extract(LPX_HANDLE h, AMP_FileInfo member, const std::string& to, const std::string& password = "")
    {
        std::snprintf(member.password, sizeof member.password, "%s", password.c_str());
        AMP_DecodeRequest request{0, to.c_str(), nullptr, 0, nullptr};
        return plugIn.FileDecode(h, &member, &request);
    }

    // The member read in steps into a buffer of its size.
    int32_t ExtractInSteps(LPX_HANDLE h, AMP_FileInfo member, std::vector<uint8_t>& out,
                           const std::string& password = "")
    {
        std::snprintf(member.password, sizeof member.password, "%s", password.c_str());
        out.assign(member.size, 0);
        AMP_DecodeRequest request{0, nullptr, out.data(), 0, nullptr};
        LPX_HANDLE decode = nullptr;
        int32_t r = plugIn.FileDecodeStart(h, &decode, &member, &request);
        if (r != 0)
            return r;
        AMP_StepState step{};
        while (r == 0 && step.available < member.size)
        {
            const uint32_t before = step.available;
            r = plugIn.FileDecodeStep(decode, &step);
            if (r == 0 && step.available == before)
                r = -1; // no progress
        }
        if (r == 0)
            r = plugIn.FileDecodeStep(decode, &step); // the end: checksum and nothing more
        plugIn.FileDecodeStop(decode);
        return r;
    }

    std::string ErrorText(int32_t code)
    {
        char text[256] = {};
        EXPECT_EQ(plugIn.GetError(code, text, sizeof text), 0);
        return text;
    }

    static bool Same(const std::string& a, const std::string& b) { return ReadAll(a) == ReadAll(b); }

    AM_PlugIn plugIn;
    std::string work;
    std::vector<LPX_HANDLE> open;
};

TEST_F(AZipArchivePlugIn, listsWhatZipinfoAndUnzipList)
{
    // Odd seconds: a DOS time cannot hold them, the extra fields zipinfo reads can.
    ASSERT_EQ(Shell("find " + Quote(work + "/src") + " -exec touch -d '2024-03-05 09:03:07' {} +"), 0);
    const std::string nested = Made("inner.zip", "zip -q");
    ASSERT_EQ(Shell("cp " + Quote(nested) + " " + Quote(work + "/src/a/inner.zip")), 0);
    const std::vector<std::string> zips = {
        Made("deflated.zip", "zip -q"),
        Made("stored.zip", "zip -q -0"),
        Made("crypto.zip", "zip -q -P secret"),
        Made("aes.zip", "7z a -tzip -mem=AES256 -psecret -bd"),
        Made("seven.zip", "7z a -tzip -bd"),
    };
    for (const std::string& zip : zips)
    {
        LPX_HANDLE h = Open(zip);
        ASSERT_NE(h, nullptr) << zip;
        const std::vector<Listed> want = Zipinfo(zip);
        ASSERT_GE(want.size(), 6u) << zip;
        EXPECT_EQ(Ours(h), want) << zip;
        std::vector<std::pair<std::string, uint64_t>> ours;
        for (const Listed& l : want)
            ours.push_back({l.name, l.size});
        EXPECT_EQ(ours, UnzipList(zip)) << zip;
        for (const AMP_FileInfo& f : Members(h))
            EXPECT_EQ((f.flags & AMP_FILE_DIRECTORY) != 0, std::string(f.name).back() == '/') << f.name;
    }
}

TEST_F(AZipArchivePlugIn, extractsMembersAsUnzipDoesWholeAndInSteps)
{
    for (const std::string& zip : {Made("deflated.zip", "zip -q"), Made("stored.zip", "zip -q -0")})
    {
        LPX_HANDLE h = Open(zip);
        ASSERT_NE(h, nullptr);
        for (const std::string name : {"a/b/c.txt", "top.txt", "a/noise.bin"})
        {
            const std::string ours = work + "/out.bin", theirs = work + "/unzip.bin";
            const std::string peer = Output("unzip -p " + Quote(zip) + " " + Quote(name));
            WriteAll(theirs, std::vector<uint8_t>(peer.begin(), peer.end()));
            ASSERT_EQ(ReadAll(theirs).size(), Member(h, name).size) << name;
            ASSERT_EQ(Extract(h, Member(h, name), ours), 0) << name;
            EXPECT_TRUE(Same(ours, theirs)) << name;
            EXPECT_NE(::access((ours + ".part").c_str(), F_OK), 0);
            std::vector<uint8_t> stepped;
            ASSERT_EQ(ExtractInSteps(h, Member(h, name), stepped), 0) << name;
            EXPECT_EQ(stepped, ReadAll(theirs)) << name;
        }
    }
}

TEST_F(AZipArchivePlugIn, decryptsZipCryptoAndAesMembersWithTheHostsPassword)
{
    struct Case
    {
        std::string zip;
        const char* what;
    };
    const Case cases[] = {
        {Made("crypto.zip", "zip -q -P secret"), "ZipCrypto"},
        {Made("aes.zip", "7z a -tzip -mem=AES256 -psecret -bd"), "AES-256"},
        {Made("aes128.zip", "7z a -tzip -mem=AES128 -psecret -bd"), "AES-128"},
    };
    const std::string want = work + "/src/a/noise.bin";
    for (const Case& c : cases)
    {
        PasswordAnswer answer{"secret"};
        LPX_HANDLE h = Open(c.zip, nullptr, &answer);
        ASSERT_NE(h, nullptr) << c.what;
        const AMP_FileInfo member = Member(h, "a/noise.bin");
        EXPECT_TRUE(member.flags & AMP_FILE_ENCRYPTED) << c.what;
        // The password in the member record: the host is not asked.
        ASSERT_EQ(Extract(h, member, work + "/x.bin", "secret"), 0) << c.what;
        EXPECT_TRUE(Same(work + "/x.bin", want)) << c.what;
        EXPECT_EQ(answer.asked, 0);
        // None in the record: asked for the member.
        ASSERT_EQ(Extract(h, member, work + "/y.bin"), 0) << c.what;
        EXPECT_TRUE(Same(work + "/y.bin", want)) << c.what;
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.lastFlags, AMP_PW_MEMBER);
        std::vector<uint8_t> stepped;
        ASSERT_EQ(ExtractInSteps(h, member, stepped, "secret"), 0) << c.what;
        EXPECT_EQ(stepped, ReadAll(want)) << c.what;
        // A wrong password, and none at all.
        EXPECT_EQ(Extract(h, member, work + "/z.bin", "wrong"), AMP_WRONG_PASSWORD) << c.what;
        EXPECT_NE(::access((work + "/z.bin").c_str(), F_OK), 0);
        EXPECT_NE(::access((work + "/z.bin.part").c_str(), F_OK), 0);
        answer.password.clear();
        EXPECT_EQ(Extract(h, member, work + "/z.bin"), AMP_NO_PASSWORD) << c.what;
    }
    // A changed byte of an AES member (7-Zip writes AE-2, without a checksum)
    // fails its authentication code.
    std::vector<uint8_t> bytes = ReadAll(cases[1].zip);
    const std::string name = "a/noise.bin";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    at[long(name.size()) + 11 + 18 + 300] ^= 1; // the AES extra field, salt and verifier, then data
    const std::string tampered = work + "/tampered.zip";
    WriteAll(tampered, bytes);
    LPX_HANDLE h = Open(tampered);
    ASSERT_NE(h, nullptr);
    const int32_t r = Extract(h, Member(h, name), work + "/t.bin", "secret");
    EXPECT_LT(r, -999);
    EXPECT_NE(ErrorText(r).find("CRC"), std::string::npos) << ErrorText(r);
    EXPECT_NE(::access((work + "/t.bin").c_str(), F_OK), 0);
}

TEST_F(AZipArchivePlugIn, answersDamagedArchivesWithAnErrorAndItsText)
{
    const std::string good = Made("stored.zip", "zip -q -0");
    const std::vector<uint8_t> bytes = ReadAll(good);
    const std::string truncated = work + "/truncated.zip", garbage = work + "/garbage.zip",
                      badCrc = work + "/badcrc.zip", empty = work + "/empty.zip";
    WriteAll(truncated, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    WriteAll(garbage, Noise(4000));
    WriteAll(empty, {});
    // One byte of top.txt's data changed: its checksum fails.
    std::vector<uint8_t> changed = bytes;
    const std::string marker(12, 't');
    auto at = std::search(changed.begin(), changed.end(), marker.begin() + 1, marker.end());
    ASSERT_NE(at, changed.end());
    *at = 'x';
    WriteAll(badCrc, changed);
    for (const std::string& zip : {truncated, garbage, empty, work + "/missing.zip"})
    {
        int32_t r = 0;
        EXPECT_EQ(Open(zip, &r), nullptr) << zip;
        EXPECT_LT(r, -999) << zip;
        EXPECT_FALSE(ErrorText(r).empty()) << zip;
    }
    LPX_HANDLE h = Open(badCrc);
    ASSERT_NE(h, nullptr);
    const int32_t r = Extract(h, Member(h, "top.txt"), work + "/top.txt");
    EXPECT_LT(r, -999);
    EXPECT_NE(ErrorText(r).find("CRC"), std::string::npos) << ErrorText(r);
    EXPECT_NE(::access((work + "/top.txt").c_str(), F_OK), 0);
    std::vector<uint8_t> stepped;
    EXPECT_LT(ExtractInSteps(h, Member(h, "top.txt"), stepped), -999);
}

TEST_F(AZipArchivePlugIn, leavesHostileMembersOutAndWritesNothingOutsideItsTarget)
{
    const std::string zip = Python("hostile.zip", R"(
z.writestr('../evil.txt', 'evil')
z.writestr('/abs.txt', 'abs')
z.writestr('a/../../up.txt', 'up')
z.writestr('C:\\x', 'drive')
z.writestr('a//b.txt', 'empty part')
z.writestr('./dot.txt', 'dot')
z.writestr('n' * 264, 'long')
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = (0o120777 << 16)
z.writestr(link, '../../etc/passwd')
z.writestr('link/passwd', 'through the link')
z.writestr('fine/ok.txt', 'fine')
)");
    // The folders around the target, as they were.
    const std::string target = work + "/target/inner";
    ASSERT_EQ(Shell("mkdir -p " + Quote(target)), 0);
    const std::string before = Output("find " + Quote(work) + " | sort");
    LPX_HANDLE h = Open(zip);
    ASSERT_NE(h, nullptr);
    uint32_t skipped = 0;
    const std::vector<AMP_FileInfo> members = Members(h, &skipped);
    std::vector<std::string> names;
    for (const AMP_FileInfo& f : members)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"link/passwd", "fine/ok.txt"}));
    EXPECT_EQ(skipped, 8u);
    EXPECT_NE(ErrorText(-1107).find("8 members"), std::string::npos) << ErrorText(-1107);
    // Extracting what is listed goes where the host says and nowhere else.
    ASSERT_EQ(Extract(h, Member(h, "fine/ok.txt"), target + "/ok.txt"), 0);
    EXPECT_EQ(Output("find " + Quote(work) + " | sort"), before + target + "/ok.txt\n");
    // A link where the host writes is replaced, never followed.
    const std::string outside = work + "/outside.txt";
    WriteAll(outside, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(::symlink(outside.c_str(), (target + "/via.txt").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (target + "/via.txt.part").c_str()), 0);
    ASSERT_EQ(Extract(h, Member(h, "fine/ok.txt"), target + "/via.txt"), 0);
    EXPECT_EQ(ReadAll(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    struct stat st;
    ASSERT_EQ(::lstat((target + "/via.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(AZipArchivePlugIn, refusesOverlappingEntriesAndMembersLongerThanTheyDeclare)
{
    // One stream listed under three names in the central directory.
    const std::string overlap = Python("overlap.zip", R"(
z.writestr('a.txt', 'x' * 1000)
z.close()
data = open(sys.argv[1], 'rb').read()
cd = data.index(b'PK\x01\x02')
end = data.index(b'PK\x05\x06')
entry = data[cd:end]
extra = b''
for name in (b'b.txt', b'c.txt'):
    e = bytearray(entry)
    e[46:46 + 5] = name
    extra += bytes(e)
record = bytearray(data[end:])
record[8:10] = (3).to_bytes(2, 'little')
record[10:12] = (3).to_bytes(2, 'little')
record[12:16] = (3 * len(entry)).to_bytes(4, 'little')
open(sys.argv[1], 'wb').write(data[:end] + extra + bytes(record))
z = zipfile.ZipFile('/dev/null', 'w')
)");
    ASSERT_EQ(Output("unzip -l " + Quote(overlap) + " | tail -1").find("3 files") != std::string::npos, true);
    int32_t r = 0;
    EXPECT_EQ(Open(overlap, &r), nullptr);
    EXPECT_LT(r, -999);

    // A deflated member of 100000 bytes that declares 1000 (checksum of the whole).
    const std::string longer = Python("longer.zip", R"(
z.writestr(zipfile.ZipInfo('long.txt'), b'y' * 100000, compress_type=zipfile.ZIP_DEFLATED)
z.close()
data = bytearray(open(sys.argv[1], 'rb').read())
lh = data.index(b'PK\x03\x04')
data[lh + 22:lh + 26] = (1000).to_bytes(4, 'little')
cd = data.index(b'PK\x01\x02')
data[cd + 24:cd + 28] = (1000).to_bytes(4, 'little')
open(sys.argv[1], 'wb').write(bytes(data))
z = zipfile.ZipFile('/dev/null', 'w')
)");
    LPX_HANDLE h = Open(longer);
    ASSERT_NE(h, nullptr);
    const AMP_FileInfo member = Member(h, "long.txt");
    EXPECT_EQ(member.size, 1000u);
    const std::string to = work + "/long.txt";
    EXPECT_LT(Extract(h, member, to), -999);
    EXPECT_NE(::access(to.c_str(), F_OK), 0);
    EXPECT_NE(::access((to + ".part").c_str(), F_OK), 0);
    std::vector<uint8_t> stepped;
    EXPECT_LT(ExtractInSteps(h, member, stepped), -999);
}

TEST_F(AZipArchivePlugIn, refusesMembersOverTheSizeLimitOrTheRatio)
{
    const std::string zip = Python("bomb.zip", R"(
z.writestr('small.txt', 'x' * 5000, compress_type=zipfile.ZIP_DEFLATED)
z.writestr('zeros.bin', bytes(80 << 20), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
z.writestr('noise.bin', bytes(range(256)) * 100, compress_type=zipfile.ZIP_STORED)
)");
    LPX_HANDLE h = Open(zip, nullptr, nullptr, /*limit=*/4000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Extract(h, Member(h, "small.txt"), work + "/small.txt"), -1102);
    EXPECT_EQ(Extract(h, Member(h, "noise.bin"), work + "/noise.bin"), -1102);
    LPX_HANDLE big = Open(zip);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Extract(big, Member(big, "small.txt"), work + "/small.txt"), 0);
    EXPECT_EQ(Extract(big, Member(big, "zeros.bin"), work + "/zeros.bin"), -1103);
    EXPECT_NE(::access((work + "/zeros.bin").c_str(), F_OK), 0);
    EXPECT_FALSE(ErrorText(-1103).empty());
}

class AZipArchiveChange : public AZipArchivePlugIn
{
protected:
    AMP_AddParams Params(uint32_t compression = AMP_COMPRESS_DEFLATE, uint32_t encryption = AMP_ENCRYPT_NONE,
                         const std::string& password = "")
    {
        uint32_t size = 0;
        EXPECT_EQ(plugIn.GetDefaultAddParams(kZip, &size, nullptr), AMP_BUFFER_SIZE);
        EXPECT_EQ(size, sizeof(AMP_AddParams));
        AMP_AddParams p{};
        EXPECT_EQ(plugIn.GetDefaultAddParams(kZip, &size, &p), 0);
        EXPECT_EQ(p.compression, AMP_COMPRESS_DEFLATE);
        EXPECT_EQ(p.encryption, AMP_ENCRYPT_NONE);
        p.compression = compression;
        p.encryption = encryption;
        std::snprintf(p.password, sizeof p.password, "%s", password.c_str());
        return p;
    }

    int32_t Add(LPX_HANDLE h, const std::vector<std::pair<std::string, std::string>>& files, const AMP_AddParams& p,
                int32_t* added = nullptr)
    {
        std::vector<const char*> sources, names;
        for (const auto& f : files)
        {
            sources.push_back(f.first.c_str());
            names.push_back(f.second.c_str());
        }
        sources.push_back(nullptr);
        names.push_back(nullptr);
        AMP_AddRequest request{0, sources.data(), names.data(), nullptr, nullptr};
        int32_t count = 0;
        const int32_t r = plugIn.AddFiles(h, &request, const_cast<AMP_AddParams*>(&p), &count);
        if (added)
            *added = count;
        return r;
    }

    int32_t Delete(LPX_HANDLE h, const std::vector<std::string>& names)
    {
        std::vector<AMP_FileInfo> records;
        for (const std::string& n : names)
            records.push_back(Member(h, n));
        std::vector<AMP_FileInfo*> pointers;
        for (AMP_FileInfo& r : records)
            pointers.push_back(&r);
        AMP_DeleteRequest request{0, int32_t(pointers.size()), pointers.data(), nullptr, nullptr};
        return plugIn.DeleteFiles(h, &request);
    }

    int32_t Rename(LPX_HANDLE h, const std::vector<std::pair<std::string, std::string>>& renames)
    {
        std::vector<AMP_FileInfo> records;
        std::string names;
        for (const auto& r : renames)
        {
            records.push_back(Member(h, r.first));
            names += r.second;
            names += '\0';
        }
        std::vector<AMP_FileInfo*> pointers;
        for (AMP_FileInfo& r : records)
            pointers.push_back(&r);
        AMP_RenameRequest request{0, int32_t(pointers.size()), pointers.data(), names.data(), nullptr, nullptr};
        return plugIn.RenameFiles(h, &request);
    }

    // After a change: zipinfo agrees with our listing and unzip -t passes.
    void Agrees(LPX_HANDLE h, const std::string& zip, const std::string& password = "")
    {
        EXPECT_EQ(Ours(h), Zipinfo(zip));
        int status = -1;
        const std::string test = Output("unzip -t " + (password.empty() ? "" : "-P " + password + " ") + Quote(zip),
                                        &status);
        EXPECT_EQ(status, 0) << test;
    }

    // The names, sorted (members added from a folder come in the order it lists them).
    static std::vector<std::string> Names(const std::vector<Listed>& listed)
    {
        std::vector<std::string> names;
        for (const Listed& l : listed)
            names.push_back(l.name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AZipArchiveChange, createsAddsReplacesRenamesAndDeletesInOneCommitEach)
{
    const std::string zip = work + "/made.zip";
    AMP_CreateRecord create{0, zip.c_str(), kZip};
    LPX_HANDLE h = nullptr;
    ASSERT_EQ(plugIn.CreateArchive(&create, &h), 0);
    ASSERT_NE(h, nullptr);
    open.push_back(h);

    int32_t added = 0;
    ASSERT_EQ(Add(h, {{work + "/src/top.txt", "top.txt"}, {work + "/src/a", "a"}}, Params(), &added), 0);
    LPX_HANDLE again = nullptr;
    EXPECT_LT(plugIn.CreateArchive(&create, &again), -999) << "an existing archive is not made again";
    EXPECT_EQ(added, 5); // top.txt, a/, a/noise.bin, a/b/, a/b/c.txt
    Agrees(h, zip);
    EXPECT_EQ(Names(Ours(h)), (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "a/noise.bin", "top.txt"}));

    // A new empty folder, as the archive folder stages one.
    ASSERT_EQ(Add(h, {{work + "/src/empty", "a/new"}}, Params()), 0);
    Agrees(h, zip);

    // Over an existing member: replaced, still one member of that name.
    WriteAll(work + "/replacement.txt", Text(777, 'r'));
    ASSERT_EQ(Add(h, {{work + "/replacement.txt", "top.txt"}}, Params(AMP_COMPRESS_STORE)), 0);
    Agrees(h, zip);
    EXPECT_EQ(Member(h, "top.txt").size, 777u);
    const std::vector<std::string> afterReplace = Names(Ours(h));
    EXPECT_EQ(std::count(afterReplace.begin(), afterReplace.end(), "top.txt"), 1);

    // A file and a folder without its own member renamed.
    ASSERT_EQ(Rename(h, {{"top.txt", "renamed.txt"}}), 0);
    Agrees(h, zip);
    ASSERT_EQ(Delete(h, {"a/b/"}), 0);
    ASSERT_EQ(Rename(h, {{"a/b/c.txt", "a/d/c.txt"}}), 0);
    Agrees(h, zip);
    EXPECT_EQ(Names(Ours(h)), (std::vector<std::string>{"a/", "a/d/c.txt", "a/new/", "a/noise.bin", "renamed.txt"}));
    ASSERT_EQ(Delete(h, {"a/noise.bin", "a/new/"}), 0);
    Agrees(h, zip);
    EXPECT_EQ(Names(Ours(h)), (std::vector<std::string>{"a/", "a/d/c.txt", "renamed.txt"}));
    // Unsafe names are refused and change nothing.
    const std::vector<uint8_t> before = ReadAll(zip);
    EXPECT_EQ(Rename(h, {{"renamed.txt", "../out.txt"}}), -1106);
    EXPECT_EQ(Add(h, {{work + "/replacement.txt", "/abs.txt"}}, Params()), -1106);
    EXPECT_EQ(ReadAll(zip), before);
}

TEST_F(AZipArchiveChange, aFailedChangeLeavesTheArchiveByteForByte)
{
    const std::string folder = work + "/locked";
    ASSERT_EQ(Shell("mkdir -p " + Quote(folder) + " && cd " + Quote(work + "/src") + " && zip -q -r " +
                    Quote(folder + "/z.zip") + " ."),
              0);
    const std::string zip = folder + "/z.zip";
    const std::vector<uint8_t> before = ReadAll(zip);
    LPX_HANDLE h = Open(zip);
    ASSERT_NE(h, nullptr);
    const std::vector<Listed> listed = Ours(h);
    // A source that vanished, a name taken by a rename: nothing written.
    EXPECT_NE(Add(h, {{work + "/src/top.txt", "new.txt"}, {work + "/gone.txt", "gone.txt"}}, Params()), 0);
    EXPECT_NE(Rename(h, {{"top.txt", "a/noise.bin"}}), 0);
    EXPECT_EQ(ReadAll(zip), before);
    EXPECT_EQ(Ours(h), listed);
    if (::geteuid() != 0) // root writes into read-only folders
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        EXPECT_NE(Add(h, {{work + "/src/top.txt", "new.txt"}}, Params()), 0);
        EXPECT_NE(Delete(h, {"top.txt"}), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    // A progress callback that stops the commit.
    AMP_AddRequest request{};
    const std::string source = work + "/src/a/noise.bin";
    const char* sources[] = {source.c_str(), nullptr};
    const char* names[] = {"more.bin", nullptr};
    request.sources = sources;
    request.names = names;
    request.progress = [](void*, int32_t, const char*, uint32_t, uint32_t) -> int32_t { return 0; };
    AMP_AddParams p = Params();
    EXPECT_NE(plugIn.AddFiles(h, &request, &p, nullptr), 0);
    EXPECT_EQ(ReadAll(zip), before);
    EXPECT_EQ(Ours(h), listed);
    // No stray temporary files beside it.
    EXPECT_EQ(Output("ls " + Quote(folder)), "z.zip\n");
}

TEST_F(AZipArchiveChange, writesEncryptedMembersThatUnzipAnd7zipOpen)
{
    struct Case
    {
        uint32_t encryption;
        const char* what;
        std::string command; // extracts into ./x with the password
    };
    const Case cases[] = {
        {AMP_ENCRYPT_ZIPCRYPTO, "ZipCrypto", "unzip -q -P s3cret -d x"},
        {AMP_ENCRYPT_AES256, "AES-256", "7z x -ps3cret -ox -bd -y"},
    };
    for (const Case& c : cases)
    {
        const std::string zip = work + "/" + c.what + ".zip";
        AMP_CreateRecord create{0, zip.c_str(), kZip};
        LPX_HANDLE h = nullptr;
        ASSERT_EQ(plugIn.CreateArchive(&create, &h), 0);
        open.push_back(h);
        ASSERT_EQ(Add(h, {{work + "/src/a", "a"}}, Params(AMP_COMPRESS_DEFLATE, c.encryption, "s3cret")), 0);
        EXPECT_TRUE(Member(h, "a/noise.bin").flags & AMP_FILE_ENCRYPTED) << c.what;
        const std::string out = work + "/out-" + c.what;
        ASSERT_EQ(Shell("mkdir -p " + Quote(out) + " && cd " + Quote(out) + " && " + c.command + " " + Quote(zip)),
                  0)
            << c.what;
        EXPECT_TRUE(Same(out + "/x/a/noise.bin", work + "/src/a/noise.bin")) << c.what;
        EXPECT_TRUE(Same(out + "/x/a/b/c.txt", work + "/src/a/b/c.txt")) << c.what;
        // And we read it back.
        ASSERT_EQ(Extract(h, Member(h, "a/b/c.txt"), work + "/back.txt", "s3cret"), 0) << c.what;
        EXPECT_TRUE(Same(work + "/back.txt", work + "/src/a/b/c.txt"));
        // Encryption without a password is refused.
        EXPECT_EQ(Add(h, {{work + "/src/top.txt", "top.txt"}}, Params(AMP_COMPRESS_DEFLATE, c.encryption, "")),
                  AMP_NO_PASSWORD);
    }
}
TEST_F(AZipArchivePlugIn, answersEveryCallOfTheFuzzSequenceOnDamagedArchives)
{
    // The fuzz target's sequence, briefly: every fixture whole, then bytes
    // flipped, sizes and offsets overwritten and files cut short.
    SetHandleExceptions(true); // a fault would become a result the test sees
    const std::vector<std::string> fixtures = {
        Made("deflated.zip", "zip -q"),
        Made("stored.zip", "zip -q -0"),
        Made("crypto.zip", "zip -q -P secret"),
        Made("aes.zip", "7z a -tzip -mem=AES256 -psecret -bd"),
    };
    zipfuzz::Entries e;
    e.open = [this](const AMP_OpenRecord* r, LPX_HANDLE* h) { return plugIn.OpenArchive(r, h); };
    e.close = [this](LPX_HANDLE h) { return plugIn.CloseArchive(h, nullptr); };
    e.info = [this](LPX_HANDLE h, AMP_ArchiveInfo* i) { return plugIn.GetArchiveInfo(h, reinterpret_cast<void**>(i)); };
    e.decode = [this](LPX_HANDLE h, AMP_FileInfo* m, const AMP_DecodeRequest* r) {
        return plugIn.FileDecode(h, m, const_cast<AMP_DecodeRequest*>(r));
    };
    e.start = [this](LPX_HANDLE h, LPX_HANDLE* d, AMP_FileInfo* m, const AMP_DecodeRequest* r) {
        return plugIn.FileDecodeStart(h, d, m, const_cast<AMP_DecodeRequest*>(r));
    };
    e.step = [this](LPX_HANDLE d, AMP_StepState* s) { return plugIn.FileDecodeStep(d, s); };
    e.stop = [this](LPX_HANDLE d) { return plugIn.FileDecodeStop(d); };
    const std::string scratch = work + "/fuzz";
    ASSERT_EQ(Shell("mkdir -p " + Quote(scratch)), 0);
    const std::string mutated = work + "/mutated.zip";
    int runs = 0, whole = 0;
    for (const std::string& fixture : fixtures)
    {
        const std::vector<uint8_t> bytes = ReadAll(fixture);
        ASSERT_GT(bytes.size(), 100u);
        whole += zipfuzz::RunSequence(e, fixture, scratch);
        for (size_t step = 0; step < 97; ++step)
        {
            std::vector<uint8_t> m = bytes;
            const size_t at = (step * 7919) % m.size();
            switch (step % 3)
            {
            case 0: m[at] ^= 0xA5; break;
            case 1: std::fill(m.begin() + long(at), m.begin() + long(std::min(at + 4, m.size())), 0xFF); break;
            default: m.resize(at); break;
            }
            WriteAll(mutated, m);
            zipfuzz::RunSequence(e, mutated, scratch);
            ++runs;
        }
    }
    EXPECT_EQ(runs, 4 * 97);
    EXPECT_GE(whole, 6); // the unencrypted fixtures' files extract whole
    // Then every input of the corpus the long runs keep (PlugIns/fuzz/corpus/zip).
    int kept = 0;
    for (const auto& input : std::filesystem::directory_iterator(std::string(LUMIO_SOURCE_DIR) + "/PlugIns/fuzz/corpus/zip"))
    {
        zipfuzz::RunSequence(e, input.path().string(), scratch);
        ++kept;
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(Output("ls -A " + Quote(scratch)), ""); // nothing left, nothing beside
    SetHandleExceptions(false);
}
} // namespace

} // namespace archive_test
