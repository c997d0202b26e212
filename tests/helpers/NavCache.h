// Points the navigation cache at a folder of its own for one test case, removed afterwards, so
// tests never touch the player's cache and never read each other's meshes, and starts the case
// with the default tiling. Make it the first member of a fixture, so it is in place before
// anything bakes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/nav/NavWorld.h"

namespace hf::test {

struct NavCache {
    std::filesystem::path dir;
    NavCache() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("hf-navcache-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "x"));
        std::filesystem::remove_all(dir);
        NavWorld::cacheDir = dir.string();
        NavWorld::tiling = {};
    }
    ~NavCache() {
        std::filesystem::remove_all(dir);
        NavWorld::tiling = {};
    }
    NavCache(const NavCache&) = delete;
    NavCache& operator=(const NavCache&) = delete;
};

}  // namespace hf::test
