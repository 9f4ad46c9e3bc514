// The items library's texts for a test: the built "Items.lrs" as the
// default resource module, and the string loader the program installs.
#pragma once

#include "Common/foundation/TextConvert.h"
#include "Platform/windows/Resource.h"

// The items library's texts as the program loads them, for a test's span.
class LoadedItemsTexts
{
public:
    LoadedItemsTexts()
    {
        texts = win::LoadResourceModule(LUMIO_ITEMS_RESOURCES);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
    }
    ~LoadedItemsTexts()
    {
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        win::FreeResourceModule(texts);
    }
    bool Loaded() const { return texts != nullptr; }

private:
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
};
