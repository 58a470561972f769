// The test program: the shipped assets of the source tree, then every test.

#include <gtest/gtest.h>

#include <filesystem>

#include "zelto/AssetStore.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    zelto::AssetStore::SetStartRoot(std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets");
    return RUN_ALL_TESTS();
}
