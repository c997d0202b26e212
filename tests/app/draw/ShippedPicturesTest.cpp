// The shipped textures and images as files: every name the game and its levels use is there and
// reads as a PNG of the expected size; surfaces are opaque squares that tile without a seam (the
// mean step across the wrap is within 15 % of the steepest row or column step inside the texture
// along the same axis: a brick course or a shingle row may lie on the wrap, a break in the noise
// may not); pictures laid over a scene have see-through parts; and all of it stays small enough for
// a phone's download.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
const fs::path kContent = HUSHFALL_CONTENT_DIR;

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool ok() const { return !rgba.empty(); }
    float grey(int x, int y) const {
        const unsigned char* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    int alpha(int x, int y) const {
        return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3];
    }
};

Pixels Read(const fs::path& path) {
    Pixels p;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return p;
    p.rgba.assign(data, data + std::size_t(p.width) * std::size_t(p.height) * 4);
    stbi_image_free(data);
    return p;
}

// The mean step in grey between column x and column x + 1 (wrapping), over every row.
float ColumnStep(const Pixels& p, int x) {
    float sum = 0;
    for (int y = 0; y < p.height; ++y)
        sum += std::fabs(p.grey(x, y) - p.grey((x + 1) % p.width, y));
    return sum / float(p.height);
}
float RowStep(const Pixels& p, int y) {
    float sum = 0;
    for (int x = 0; x < p.width; ++x)
        sum += std::fabs(p.grey(x, y) - p.grey(x, (y + 1) % p.height));
    return sum / float(p.width);
}

TEST(ShippedPictures, SurfaceTexturesAreOpaqueSquaresThatTileWithoutASeam) {
    for (const char* name : {"concrete", "plaster", "brick", "wood", "planks", "metal", "grass",
                             "dirt", "gravel", "roof"}) {
        SCOPED_TRACE(name);
        const Pixels p = Read(kContent / "textures" / (std::string(name) + ".png"));
        ASSERT_TRUE(p.ok()) << "textures/" << name << ".png does not read";
        EXPECT_EQ(p.width, p.height);
        EXPECT_TRUE(p.width == 256 || p.width == 512) << p.width;
        int clear = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) clear += p.alpha(x, y) < 255;
        EXPECT_EQ(clear, 0);
        float inside = 0, across = ColumnStep(p, p.width - 1);
        for (int x = 0; x + 1 < p.width; ++x) inside = std::max(inside, ColumnStep(p, x));
        EXPECT_LE(across, 1.15f * inside) << "a seam where the texture wraps left to right";
        inside = 0;
        across = RowStep(p, p.height - 1);
        for (int y = 0; y + 1 < p.height; ++y) inside = std::max(inside, RowStep(p, y));
        EXPECT_LE(across, 1.15f * inside) << "a seam where the texture wraps top to bottom";
        // Not one flat colour: a surface has grain.
        float least = 255, most = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                least = std::min(least, p.grey(x, y));
                most = std::max(most, p.grey(x, y));
            }
        EXPECT_GT(most - least, 30);
    }
}

TEST(ShippedPictures, EveryNamedImageIsThereAndOverlaysLetTheSceneThrough) {
    struct Case {
        const char* file;
        bool seeThrough;  // laid over the scene: its corners are clear
    };
    const Case cases[] = {
        {"red-flash.png", false},         {"title.png", true},      {"tape-cover-1.png", false},
        {"tape-cover-2.png", false},      {"coin-icon.png", true},  {"hand.png", true},
        {"touch/attack.png", true},       {"touch/jump.png", true}, {"touch/crouch.png", true},
        {"touch/interact.png", true},     {"touch/run.png", true},  {"touch/pause.png", true},
        {"ui/question.png", true},        {"ui/hand.png", true},    {"ui/tape_office.png", false},
        {"ui/tape_storeroom.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Pixels p = Read(kContent / "images" / c.file);
        ASSERT_TRUE(p.ok()) << "images/" << c.file << " does not read";
        EXPECT_LE(std::max(p.width, p.height), 1024);
        if (c.seeThrough) {
            EXPECT_EQ(p.alpha(0, 0), 0);
            EXPECT_EQ(p.alpha(p.width - 1, p.height - 1), 0);
        }
    }
    // The hurt flash lets the middle of the screen through and reddens its edges.
    const Pixels flash = Read(kContent / "images" / "red-flash.png");
    ASSERT_TRUE(flash.ok());
    EXPECT_LT(flash.alpha(flash.width / 2, flash.height / 2), 80);
    EXPECT_GT(flash.alpha(0, flash.height / 2), 160);
}

TEST(ShippedPictures, TexturesAndImagesFitThePhonesDownload) {
    std::uintmax_t bytes = 0;
    for (const char* folder : {"textures", "images"})
        for (const auto& e : fs::recursive_directory_iterator(kContent / folder))
            if (e.is_regular_file()) bytes += e.file_size();
    std::printf("textures and images: %.2f MB\n", double(bytes) / (1024 * 1024));
    EXPECT_LT(bytes, 3u * 1024 * 1024);
}

}  // namespace
