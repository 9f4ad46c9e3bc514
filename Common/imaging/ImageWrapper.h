// The picture interface handed to components and plug-ins for a file: an
// IImage that owns one Image over the file's path, made before anything is
// read. The caller of the maker owns the wrapper and lets it go with
// Release (DeleteThis at the last reference).
#pragma once

#include "Common/imaging/Image.h"

#include <memory>

class CImageWrapper : public IImage
{
public:
    explicit CImageWrapper(const WCHAR* path) : image(std::make_unique<Image>(path, nullptr)) {}
    void DeleteThis() override { delete this; }
    // The Image behind the interface (never null).
    Image* GetImageObject() override { return image.get(); }

private:
    ~CImageWrapper() override = default;
    std::unique_ptr<Image> image;
};
