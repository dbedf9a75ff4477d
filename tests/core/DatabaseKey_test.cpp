// The core's start-up runs as the bundle's program does: with a database key, unless the
// environment gives one of its own.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
class DatabaseKeyEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("CONCHIVA_DB_KEY", "core-Key", 0); }
};

[[maybe_unused]] ::testing::Environment* const g_keyEnvironment =
    ::testing::AddGlobalTestEnvironment(new DatabaseKeyEnvironment);
} // namespace
