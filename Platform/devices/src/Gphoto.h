// What the camera calls share of libgphoto2: owners of its objects and the
// opening of a camera by port and model (init done; exit and unref when the
// owner goes).
#pragma once

#include <gphoto2/gphoto2.h>

#include <memory>
#include <string>

namespace gphoto
{
// Gives libgphoto2 objects single owners that free them with the matching library call, and opens
// a camera in the order the library needs. OpenCamera sets the abilities found by model and the
// port found by path, runs init, and only then hands the pointer to the owner that also calls
// exit. An early return frees whatever was made so far. The deleters do not see null, because
// unique_ptr checks for it.
struct ContextDeleter
{
    void operator()(GPContext* c) const { gp_context_unref(c); }
};
struct ListDeleter
{
    void operator()(CameraList* l) const { gp_list_free(l); }
};
struct CameraDeleter
{
    // The exit ends the connection and has to come first, since the unref may free the camera.
    void operator()(Camera* c) const
    {
        gp_camera_exit(c, nullptr);
        gp_camera_unref(c);
    }
};
struct AbilitiesDeleter
{
    void operator()(CameraAbilitiesList* l) const { gp_abilities_list_free(l); }
};
struct PortsDeleter
{
    void operator()(GPPortInfoList* l) const { gp_port_info_list_free(l); }
};
using ContextPtr = std::unique_ptr<GPContext, ContextDeleter>;
using ListPtr = std::unique_ptr<CameraList, ListDeleter>;
using CameraPtr = std::unique_ptr<Camera, CameraDeleter>;

inline ListPtr NewList()
{
    CameraList* list = nullptr;
    if (gp_list_new(&list) < GP_OK)
        return nullptr;
    return ListPtr(list);
}

// Returns null when any step fails. The model must be one the loaded drivers know, and the port
// one in the loaded port list.
inline CameraPtr OpenCamera(const std::string& port, const std::string& model, GPContext* context)
{
    Camera* made = nullptr;
    if (gp_camera_new(&made) < GP_OK)
        return nullptr;
    // Until init succeeds, exit must not run on it.
    std::unique_ptr<Camera, decltype(&gp_camera_unref)> camera(made, &gp_camera_unref);

    CameraAbilitiesList* abilitiesMade = nullptr;
    if (gp_abilities_list_new(&abilitiesMade) < GP_OK)
        return nullptr;
    std::unique_ptr<CameraAbilitiesList, AbilitiesDeleter> abilities(abilitiesMade);
    if (gp_abilities_list_load(abilities.get(), context) < GP_OK)
        return nullptr;
    // Lookups give an index from 0 up or a negative error, hence the comparisons with GP_OK, which
    // is 0.
    const int modelIndex = gp_abilities_list_lookup_model(abilities.get(), model.c_str());
    CameraAbilities ability{};
    if (modelIndex < GP_OK || gp_abilities_list_get_abilities(abilities.get(), modelIndex, &ability) < GP_OK ||
        gp_camera_set_abilities(camera.get(), ability) < GP_OK)
        return nullptr;

    GPPortInfoList* portsMade = nullptr;
    if (gp_port_info_list_new(&portsMade) < GP_OK)
        return nullptr;
    std::unique_ptr<GPPortInfoList, PortsDeleter> ports(portsMade);
    if (gp_port_info_list_load(ports.get()) < GP_OK || gp_port_info_list_count(ports.get()) < GP_OK)
        return nullptr;
    const int portIndex = gp_port_info_list_lookup_path(ports.get(), port.c_str());
    GPPortInfo info{};
    if (portIndex < GP_OK || gp_port_info_list_get_info(ports.get(), portIndex, &info) < GP_OK ||
        gp_camera_set_port_info(camera.get(), info) < GP_OK)
        return nullptr;
    if (gp_camera_init(camera.get(), context) < GP_OK)
        return nullptr;
    // Ownership changes hands here; from now on destruction runs exit as well.
    return CameraPtr(camera.release());
}

} // namespace gphoto
