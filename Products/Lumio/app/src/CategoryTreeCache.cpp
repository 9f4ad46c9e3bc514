/*
 * Keeps one shared category tree per cache, built on demand by a replaceable service callback.
 * GetTree without rebuild just returns what is held, which may be null; with rebuild it builds,
 * and the first tree made stays held with its catalog until Forget. One mutex guards the services,
 * another the tree and catalog pair.
 */
#include "Products/Lumio/app/CategoryTreeCache.h"

namespace
{
std::mutex& ServicesLock()
{
    static std::mutex lock;
    return lock;
}

CategoryTreeServices& Services()
{
    static CategoryTreeServices services;
    return services;
}
} // namespace

void SetCategoryTreeServices(const CategoryTreeServices& services)
{
    std::lock_guard<std::mutex> held(ServicesLock());
    Services() = services;
}

CategoryTreeServices GetCategoryTreeServices()
{
    std::lock_guard<std::mutex> held(ServicesLock());
    return Services();
}

std::shared_ptr<CCategoryTree> CCategoryTreeCache::GetTree(CDataManager* forCatalog, BOOL rebuild)
{
    if (!rebuild)
    {
        std::lock_guard<std::mutex> held(lock);
        return tree;
    }
    const CategoryTreeServices services = GetCategoryTreeServices();
    // Built outside the lock: building reads the catalog.
    std::shared_ptr<CCategoryTree> made = services.build && forCatalog ? services.build(forCatalog) : nullptr;
    if (made)
    {
        std::lock_guard<std::mutex> held(lock);
        if (!tree)
        {
            tree = made;
            catalog = forCatalog;
        }
    }
    return made;
}

void CCategoryTreeCache::Forget()
{
    // Declared outside the inner block, so a last reference is dropped after the lock is released.
    std::shared_ptr<CCategoryTree> gone;
    {
        std::lock_guard<std::mutex> held(lock);
        gone = std::move(tree);
        catalog = nullptr;
    }
}

CDataManager* CCategoryTreeCache::GetCatalog() const
{
    std::lock_guard<std::mutex> held(lock);
    return catalog;
}
