#include "Products/Glance/Language.h"

#include "Platform/windows/Resource.h"

#include <atomic>
#include <vector>

namespace
{
std::atomic<HINSTANCE> g_library{nullptr};
}

HINSTANCE GetLanguageLibrary() { return g_library.load(); }

void SetLanguageLibrary(HINSTANCE library) { g_library.store(library); }

std::u16string LoadGlanceString(UINT id, int most)
{
    std::vector<WCHAR> text(static_cast<std::size_t>(most) + 1);
    const int n = LoadStringW(GetLanguageLibrary(), id, text.data(), most + 1);
    return std::u16string(text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}
