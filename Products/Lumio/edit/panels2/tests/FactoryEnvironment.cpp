// The tests run with the process-wide DIB factory in place, as the program's
// start-up creates it.
#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

namespace panels2_factory_environment {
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
} // namespace panels2_factory_environment
