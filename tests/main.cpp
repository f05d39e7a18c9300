/*
 * Runs all tests inside one offscreen application, created after Google Mock has taken its own
 * flags out of the arguments.
 */
#include "harness/user.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const auto app = create_offscreen_application(argc, argv);
    return RUN_ALL_TESTS();
}
