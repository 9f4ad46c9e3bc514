#include "Support.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/Sound.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace sound_test {

namespace
{
namespace fs = std::filesystem;

// A short silent WAV file: RIFF header, format chunk, 8 samples.
std::vector<BYTE> Wave()
{
    std::vector<BYTE> w;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        w.push_back(static_cast<BYTE>(v));
        w.push_back(static_cast<BYTE>(v >> 8));
    };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + 8);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    tag("data");
    put32(8);
    for (int i = 0; i < 8; ++i)
        w.push_back(128);
    return w;
}

class PlayingASound : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        dir = fs::temp_directory_path() / ("lumio-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        auto w = Wave();
        std::ofstream((dir / "click.wav").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size()));
        std::ofstream((dir / "not.wav").string()) << "not a wave";
        std::string error;
        auto bytes = win::CompileResourceSource("wave 600 \"click.wav\"\n", (dir / "s.lrc").string(), error);
        ASSERT_EQ(error, "");
        std::ofstream((dir / "s.lrs").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        module = win::LoadResourceModule((dir / "s.lrs").string());
        previous = win::SetSoundPlayer([this](const win::SoundRequest& r) {
            played.push_back(r);
            return true;
        });
    }
    void TearDown() override
    {
        win::SetSoundPlayer(previous);
        win::FreeResourceModule(module);
        fs::remove_all(dir);
        WindowTest::TearDown();
    }
    std::u16string File(const char* name) const
    {
        auto p = (dir / name).u8string();
        return std::u16string(p.begin(), p.end());
    }
    fs::path dir;
    HINSTANCE module = nullptr;
    win::SoundPlayer previous;
    std::vector<win::SoundRequest> played;
};
} // namespace

TEST_F(PlayingASound, handsFilesResourcesAndMemoryToThePlayer)
{
    const auto wave = Wave();
    struct Case
    {
        LPCWSTR sound;
        HMODULE module;
        DWORD flags;
        std::u16string name;
    };
    const std::u16string file = File("click.wav");
    Case cases[] = {
        {file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT, file},
        {file.c_str(), nullptr, SND_SYNC, file},
        {MAKEINTRESOURCEW(600), module, SND_RESOURCE | SND_ASYNC, u"#600"},
        {reinterpret_cast<LPCWSTR>(wave.data()), nullptr, SND_MEMORY | SND_ASYNC, u""},
    };
    for (const auto& c : cases)
    {
        played.clear();
        ASSERT_TRUE(PlaySoundW(c.sound, c.module, c.flags));
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].name, c.name);
        EXPECT_EQ(played[0].flags, c.flags);
        EXPECT_EQ(played[0].wave, wave);
    }
}

TEST_F(PlayingASound, refusesWhatCannotBeFoundOrIsNoWave)
{
    const std::u16string missing = File("missing.wav"), notWave = File("not.wav");
    EXPECT_FALSE(PlaySoundW(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_FALSE(PlaySoundW(notWave.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(601), module, SND_RESOURCE | SND_ASYNC));
    const char bad[16] = "RIFF\xff\xff\xff\x7fWAVEfmt";
    EXPECT_FALSE(PlaySoundW(reinterpret_cast<LPCWSTR>(bad), nullptr, SND_MEMORY | SND_ASYNC)) << "a size past reason";
    EXPECT_TRUE(played.empty());
    // No sound stops what plays and succeeds.
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
    EXPECT_TRUE(played.empty());
}

} // namespace sound_test
