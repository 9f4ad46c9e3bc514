// The tests run with the process-wide DIB factory in place, as the
// application's start-up creates it (the sliders' generated channels and the
// angle control's blur make pictures through it).
#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

namespace factory_environment {

namespace
{
class DIBFactoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CreateDIBFactory(); }
    void TearDown() override { DestroyDIBFactory(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DIBFactoryEnvironment);
} // namespace

} // namespace factory_environment
