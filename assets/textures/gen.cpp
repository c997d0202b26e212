// Hushfall's texture generator: every surface texture (seamlessly tiling) and every screen image
// the game ships, from noise, cells and shapes with fixed seeds, so a run always writes the same
// files. Surfaces are 256 px squares whose noise repeats exactly across the tile's edges; images
// are drawn as distance fields with soft edges and a dark outline where they sit over a scene.
//   gen CONTENT_DIR FONT_DIR   (FONT_DIR holds DejaVuSerif-Bold.ttf and DejaVuSans-Bold.ttf)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r, g, b;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A 32-bit hash of lattice coordinates and a seed (integer mixing, no tables).
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h ^ (h >> 13)) * 0xC2B2AE3Du;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    return h ^ (h >> 16);
}
float hash01(int x, int y, std::uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }
int wrap(int i, int period) { return ((i % period) + period) % period; }

// Gradient noise in about [-1, 1] whose lattice repeats every `px` cells across and `py` down,
// so u in [0, 1) scaled by `px` (and v by `py`) tiles.
float perlin(float x, float y, int px, int py, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto grad = [&](int ix, int iy, float dx, float dy) {
        const float a = hash01(wrap(ix, px), wrap(iy, py), seed) * 2 * kPi;
        return std::cos(a) * dx + std::sin(a) * dy;
    };
    const float u = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    const float v = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    const float a = grad(x0, y0, fx, fy), b = grad(x0 + 1, y0, fx - 1, fy);
    const float c = grad(x0, y0 + 1, fx, fy - 1), d = grad(x0 + 1, y0 + 1, fx - 1, fy - 1);
    return 1.41f * ((a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v);
}

// Octaves of tiling noise over the unit square, the first at `px` x `py` cells (stretched along
// the axis with fewer cells).
float fbm2(float u, float v, int px, int py, int octaves, std::uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * perlin(u * px, v * py, px, py, seed + o * 101);
        norm += amp;
        amp *= gain;
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}
float fbm(float u, float v, int period, int octaves, std::uint32_t seed, float gain = 0.5f) {
    return fbm2(u, v, period, period, octaves, seed, gain);
}

// Tiling cells: the distances to the nearest and second-nearest feature points (in cell units)
// and the nearest one's cell, over `cells` x `cells` cells.
struct Cell {
    float f1, f2;
    int id;
    float cx, cy;  // the nearest point, in cell units
};
Cell cells(float u, float v, int count, std::uint32_t seed, float jitter = 0.9f) {
    const float x = u * count, y = v * count;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell best{1e9f, 1e9f, 0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const int wx = wrap(cx, count), wy = wrap(cy, count);
            const float px = cx + 0.5f + (hash01(wx, wy, seed) - 0.5f) * jitter;
            const float py = cy + 0.5f + (hash01(wx, wy, seed + 7) - 0.5f) * jitter;
            const float d = std::hypot(px - x, py - y);
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = wy * count + wx;
                best.cx = px;
                best.cy = py;
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

// Pixel grain: one random value per texel, so it tiles by itself.
float grain(int x, int y, std::uint32_t seed) { return hash01(x, y, seed) * 2 - 1; }

// ---- writing ----

struct Picture {
    int w, h;
    std::vector<std::array<float, 4>> px;
    Picture(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * h_, {0, 0, 0, 0}) {}
    std::array<float, 4>& at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

// Surfaces are opaque RGB; images keep their alpha.
bool writePng(const std::string& path, const Picture& p, bool alpha) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> bytes(std::size_t(p.w) * p.h * channels);
    for (std::size_t i = 0; i < p.px.size(); ++i)
        for (int c = 0; c < channels; ++c) {
            float value = clamp01(p.px[i][c]);
            // Premultiplied edges would darken when filtered; a fully clear texel still takes the
            // colour of the shape, so its filtered edge keeps the shape's colour.
            bytes[i * channels + c] = static_cast<unsigned char>(std::lround(value * 255));
        }
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(path.c_str(), p.w, p.h, channels, bytes.data(), p.w * channels)) {
        std::fprintf(stderr, "gen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

constexpr int kTile = 256;

// Fills a surface from a function of (u, v, x, y); u and v run over [0, 1) with the texel's
// centre, so the tile repeats without a seam.
Picture surface(const std::function<Rgb(float, float, int, int)>& f) {
    Picture p(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const Rgb c = f((x + 0.5f) / kTile, (y + 0.5f) / kTile, x, y);
            p.at(x, y) = {c.r, c.g, c.b, 1};
        }
    return p;
}

// ---- surfaces ----

Picture concrete() {
    return surface([](float u, float v, int x, int y) {
        const float blotch = fbm(u, v, 3, 5, 11);
        const float fine = fbm(u, v, 16, 3, 12);
        const Cell pit = cells(u, v, 24, 13);
        const float pits = 1 - 0.35f * (1 - smooth(0.05f, 0.16f, pit.f1)) *
                                   (hash01(pit.id, 0, 14) < 0.35f ? 1.0f : 0.0f);
        // Rain marks: darker streaks running down the surface.
        const float streak = smooth(0.25f, 0.7f, fbm2(u, v, 8, 2, 2, 15)) * 0.07f;
        const float g = (0.5f + blotch * 0.09f + fine * 0.04f + grain(x, y, 16) * 0.035f - streak) *
                        pits;
        return Rgb{g * 0.98f, g * 0.97f, g * 0.94f};
    });
}

Picture plaster() {
    return surface([](float u, float v, int x, int y) {
        const Rgb base{0.76f, 0.73f, 0.66f};
        const float blotch = fbm(u, v, 2, 5, 21);
        const float stain = smooth(0.15f, 0.55f, fbm(u, v, 3, 4, 22));
        const Cell crack = cells(u + 0.05f * fbm(u, v, 6, 2, 23), v, 5, 24);
        const float edge = crack.f2 - crack.f1;
        const float cracked = (1 - smooth(0.0f, 0.035f, edge)) * smooth(0.1f, 0.3f, fbm(u, v, 4, 2, 25));
        Rgb c = base * (1 + blotch * 0.07f + grain(x, y, 26) * 0.02f);
        c = mix(c, Rgb{0.55f, 0.47f, 0.34f}, stain * 0.35f);
        return c * (1 - cracked * 0.45f);
    });
}

Picture brick() {
    constexpr int rows = 8, perRow = 4;
    return surface([](float u, float v, int x, int y) {
        const float rowF = v * rows;
        const int row = static_cast<int>(rowF);
        const float shift = (row % 2) * 0.5f;
        const float colF = u * perRow + shift;
        const int col = static_cast<int>(std::floor(colF));
        const float bx = colF - col, by = rowF - row;  // within the brick, 0..1
        const int id = wrap(col, perRow) + row * perRow;
        // Mortar joints: a quarter of a brick's height across, a little ragged.
        const float ragged = fbm(u, v, 16, 2, 31) * 0.03f;
        const float mx = std::min(bx, 1 - bx) * 2 / rows * perRow * 0.5f;  // in brick heights
        const float my = std::min(by, 1 - by);
        const float joint = std::min(mx * 2, my) + ragged;
        const float brickness = smooth(0.05f, 0.09f, joint);
        const float t = hash01(id, 0, 32);
        Rgb b = mix(Rgb{0.5f, 0.2f, 0.13f}, Rgb{0.62f, 0.3f, 0.2f}, t);
        if (hash01(id, 1, 32) < 0.15f) b = b * 0.7f;  // a burnt one
        b = b * (1 + fbm(u, v, 12, 3, 33) * 0.12f + grain(x, y, 34) * 0.05f);
        b = b * (0.85f + 0.15f * smooth(0.05f, 0.3f, joint));  // worn edges
        const Rgb mortar = Rgb{0.5f, 0.48f, 0.44f} * (1 + grain(x, y, 35) * 0.08f);
        return mix(mortar * 0.8f, b, brickness);
    });
}

// Grain lines along u, warped by noise; `boards` > 0 cuts the tile into boards across v.
Rgb woodAt(float u, float v, int x, int y, std::uint32_t seed, float offset) {
    // Long grain lines across v, bent gently by low noise and finely by high noise.
    const float warp = fbm2(u, v, 2, 4, 3, seed) * 0.6f + fbm2(u, v, 4, 16, 2, seed + 1) * 0.08f;
    const float rings = std::sin((v * 20 + warp * 2.5f + offset) * 2 * kPi) * 0.5f + 0.5f;
    const float fibres = fbm2(u, v, 2, 32, 3, seed + 2);  // long along u
    const Rgb light{0.5f, 0.34f, 0.2f}, dark{0.3f, 0.19f, 0.1f};
    Rgb c = mix(light, dark, smooth(0.45f, 0.95f, rings) * 0.55f + fibres * 0.25f);
    return c * (1 + grain(x, y, seed + 3) * 0.04f);
}

Picture wood() {
    return surface([](float u, float v, int x, int y) { return woodAt(u, v, x, y, 41, 0); });
}

Picture planks() {
    constexpr int boards = 4;
    return surface([](float u, float v, int x, int y) {
        const float bf = v * boards;
        const int board = static_cast<int>(bf);
        const float inBoard = bf - board;
        // Each board has one butt joint at a place of its own.
        const float joint = hash01(board, 0, 51);
        float du = u - joint;
        du -= std::round(du);
        const int piece = du < 0 ? 0 : 1;
        Rgb c = woodAt(u, v, x, y, 52 + board * 3 + piece, hash01(board, piece, 53) * 10);
        c = c * (0.8f + 0.35f * hash01(board, piece, 54));
        const float seam = std::min(inBoard, 1 - inBoard) * kTile / boards;  // texels to a seam
        const float butt = std::fabs(du) * kTile;
        const float edge = std::min(seam, butt);
        c = c * (0.25f + 0.75f * smooth(0.5f, 3.0f, edge));
        // Two nails each side of a butt joint.
        for (float side : {-5.0f, 5.0f})
            for (float across : {0.25f, 0.75f}) {
                const float d = std::hypot((du * kTile) - side, (inBoard - across) * kTile / boards);
                if (d < 2.2f) c = mix(c, Rgb{0.12f, 0.12f, 0.13f}, smooth(2.2f, 1.2f, d));
            }
        return c;
    });
}

Picture metal() {
    return surface([](float u, float v, int x, int y) {
        // Brushed: noise stretched far along u.
        const float brushed = fbm2(u, v, 1, 64, 3, 61) * 0.5f + grain(x, y, 62) * 0.5f;
        Rgb c = Rgb{0.46f, 0.48f, 0.5f} * (1 + brushed * 0.08f + fbm(u, v, 2, 3, 63) * 0.08f);
        const float rust = smooth(0.12f, 0.45f, fbm(u, v, 3, 5, 64));
        const Rgb rustColour = mix(Rgb{0.42f, 0.2f, 0.08f}, Rgb{0.28f, 0.13f, 0.06f},
                                   clamp01(fbm(u, v, 16, 2, 65) + 0.5f));
        c = mix(c, rustColour * (1 + grain(x, y, 66) * 0.15f), rust);
        // A few rivets along the top and bottom rows.
        for (float row : {0.06f, 0.94f})
            for (int i = 0; i < 4; ++i) {
                const float d = std::hypot((u - (i + 0.5f) / 4) * kTile, (v - row) * kTile);
                if (d < 5) c = c * (0.7f + 0.5f * smooth(5, 0, d) * (v - row < 0 ? 1.2f : 0.8f));
            }
        return c;
    });
}

Picture grass() {
    return surface([](float u, float v, int x, int y) {
        const float patch = fbm(u, v, 3, 4, 71);
        // Thin upright blades: noise squeezed across and stretched along v, at two scales.
        const float blades = 0.6f * fbm2(u, v, 64, 8, 2, 72) + 0.4f * fbm2(u, v, 32, 8, 2, 75);
        const float tips = grain(x, y, 73);
        Rgb c = mix(Rgb{0.13f, 0.22f, 0.07f}, Rgb{0.3f, 0.36f, 0.12f}, clamp01(0.5f + patch));
        c = c * (0.6f + 0.7f * clamp01(0.5f + blades * 2.2f) + tips * 0.08f);
        // Dry yellow patches.
        c = mix(c, Rgb{0.4f, 0.37f, 0.18f}, smooth(0.25f, 0.6f, fbm(u, v, 2, 3, 74)) * 0.5f);
        return c;
    });
}

Picture dirt() {
    return surface([](float u, float v, int x, int y) {
        const float n = fbm(u, v, 4, 5, 81);
        Rgb c = Rgb{0.3f, 0.22f, 0.15f} * (1 + n * 0.25f + grain(x, y, 82) * 0.06f);
        const Cell stone = cells(u, v, 20, 83);
        if (hash01(stone.id, 0, 84) < 0.3f) {
            const float r = 0.15f + 0.2f * hash01(stone.id, 1, 84);
            const float in = smooth(r, r - 0.06f, stone.f1);
            c = mix(c, Rgb{0.4f, 0.36f, 0.31f} * (0.8f + 0.4f * hash01(stone.id, 2, 84)), in);
        }
        // Damp, darker hollows.
        c = c * (1 - 0.25f * smooth(0.2f, 0.5f, fbm(u, v, 2, 3, 85)));
        return c;
    });
}

Picture gravel() {
    return surface([](float u, float v, int x, int y) {
        const Cell c = cells(u + 0.02f * fbm(u, v, 8, 2, 94), v, 18, 91);
        const float gap = smooth(0.04f, 0.2f + 0.15f * hash01(c.id, 3, 92), c.f2 - c.f1);
        const float tint = hash01(c.id, 0, 92);
        Rgb stone = mix(Rgb{0.35f, 0.34f, 0.33f}, Rgb{0.55f, 0.52f, 0.48f}, tint);
        // Rounded: lit from above (screen up), darker toward the rim.
        const float dy = (v * 18 - c.cy);
        stone = stone * (1.05f - 0.5f * c.f1 - 0.25f * dy + grain(x, y, 93) * 0.06f);
        return mix(Rgb{0.1f, 0.09f, 0.08f}, stone, gap);
    });
}

Picture roof() {
    constexpr int rows = 8, perRow = 6;
    return surface([](float u, float v, int x, int y) {
        const float rowF = v * rows;
        const int row = static_cast<int>(rowF);
        const float by = rowF - row;  // 0 at the top edge of the row's shingles (their overlap)
        const float colF = u * perRow + (row % 2) * 0.5f;
        const int col = static_cast<int>(std::floor(colF));
        const float bx = colF - col;
        const int id = wrap(col, perRow) + row * perRow;
        Rgb c = mix(Rgb{0.2f, 0.2f, 0.22f}, Rgb{0.3f, 0.28f, 0.28f}, hash01(id, 0, 101));
        c = c * (1 + fbm(u, v, 16, 2, 102) * 0.1f + grain(x, y, 103) * 0.05f);
        // The shingle above overlaps the top of this one and throws a shadow; the lower edge
        // catches the light.
        c = c * (0.55f + 0.45f * smooth(0.0f, 0.25f, by)) * (1 + 0.15f * smooth(0.85f, 1.0f, by));
        const float gapX = std::min(bx, 1 - bx) * kTile / perRow;
        c = c * (0.35f + 0.65f * smooth(0.5f, 2.0f, gapX));
        // Moss creeping along the overlaps.
        const float moss = smooth(0.2f, 0.5f, fbm(u, v, 3, 4, 104)) * (1 - smooth(0.0f, 0.5f, by));
        return mix(c, Rgb{0.2f, 0.27f, 0.1f}, moss * 0.7f);
    });
}

// ---- images: shapes as signed distances (negative inside), in pixels ----

float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float sdCapsule(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    const float h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
    return std::hypot(pax - bax * h, pay - bay * h) - r;
}
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0) {
    const float dx = std::fabs(x - cx) - hw + round, dy = std::fabs(y - cy) - hh + round;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) -
           round;
}
// A convex polygon given counter-clockwise or clockwise (distance is approximate outside).
float sdPolygon(float x, float y, const std::vector<std::array<float, 2>>& p) {
    float d = 1e9f, s = 1;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const float ex = p[j][0] - p[i][0], ey = p[j][1] - p[i][1];
        const float wx = x - p[i][0], wy = y - p[i][1];
        const float h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
        const bool c1 = y >= p[i][1], c2 = y < p[j][1], c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * d;
}

// An icon: a pale glyph with a dark outline `outline` px wide, so it reads over a bright or a
// dark scene; 4 x 4 samples a texel.
Picture icon(int size, float outline, const std::function<float(float, float)>& sd) {
    Picture p(size, size);
    const Rgb light{0.96f, 0.95f, 0.92f}, dark{0.05f, 0.05f, 0.06f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float fill = 0, ring = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float d = sd(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    fill += d < 0 ? 1 : 0;
                    ring += d < outline ? 1 : 0;
                }
            fill /= 16;
            ring /= 16;
            const Rgb c = mix(dark, light, ring > 0 ? fill / ring : 0);
            p.at(x, y) = {c.r, c.g, c.b, ring * 0.9f + fill * 0.1f};
        }
    return p;
}

float unite(float a, float b) { return std::min(a, b); }
float cut(float a, float b) { return std::max(a, -b); }

// The touch buttons' icons and the prompt's hand, 128 px; coordinates in a 128 px box.
float attackShape(float x, float y) {
    // The stick, swung: a thick diagonal with three strike marks beside its head.
    float d = sdCapsule(x, y, 34, 96, 84, 34, 9);
    d = unite(d, sdCapsule(x, y, 96, 54, 108, 60, 4));
    d = unite(d, sdCapsule(x, y, 90, 70, 100, 80, 4));
    d = unite(d, sdCapsule(x, y, 76, 80, 80, 92, 4));
    return d;
}
float jumpShape(float x, float y) {
    float d = sdPolygon(x, y, {{64, 18}, {98, 56}, {76, 56}, {76, 88}, {52, 88}, {52, 56}, {30, 56}});
    return unite(d, sdBox(x, y, 64, 104, 36, 5, 4));
}
float crouchShape(float x, float y) {
    float d = sdPolygon(x, y, {{52, 22}, {76, 22}, {76, 54}, {98, 54}, {64, 90}, {30, 54}, {52, 54}});
    return unite(d, sdBox(x, y, 64, 104, 36, 5, 4));
}
float handShape(float x, float y) {
    float d = sdBox(x, y, 62, 82, 24, 22, 12);
    const float tips[4][2] = {{44, 34}, {56, 26}, {68, 28}, {80, 38}};
    for (const auto& t : tips) d = unite(d, sdCapsule(x, y, t[0], t[1], t[0] + 1, 76, 6.5f));
    d = unite(d, sdCapsule(x, y, 34, 70, 44, 92, 7));  // thumb
    return d;
}
float runShape(float x, float y) {
    auto chevron = [&](float ox) {
        return sdPolygon(x, y, {{ox, 30}, {ox + 20, 30}, {ox + 48, 64}, {ox + 20, 98}, {ox, 98},
                                {ox + 28, 64}});
    };
    float d = unite(chevron(26), chevron(58));
    d = unite(d, sdCapsule(x, y, 10, 50, 22, 50, 3.5f));
    d = unite(d, sdCapsule(x, y, 6, 78, 22, 78, 3.5f));
    return d;
}
float pauseShape(float x, float y) {
    return unite(sdBox(x, y, 46, 64, 11, 36, 4), sdBox(x, y, 82, 64, 11, 36, 4));
}

// ---- text through stb_truetype ----

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        return !data.empty() && stbtt_InitFont(&info, data.data(), 0);
    }
};

// Coverage (0..1) of `text` at `px` pixels, centred in a w x h field, 4x supersampled.
std::vector<float> textCoverage(const Font& f, const std::string& text, float px, int w, int h,
                                float cx, float cy, float tracking = 0) {
    const int ss = 4;
    const int W = w * ss, H = h * ss;
    std::vector<unsigned char> big(std::size_t(W) * H, 0);
    const float scale = stbtt_ScaleForPixelHeight(&f.info, px * ss);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    float width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, text[i], &adv, &lsb);
        width += adv * scale + (i + 1 < text.size() ? tracking * ss : 0);
    }
    float pen = cx * ss - width / 2;
    const float baseline = cy * ss + (ascent + descent) * scale / 2;
    for (char ch : text) {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&f.info, ch, scale, scale, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        std::vector<unsigned char> glyph(std::size_t(std::max(gw, 1)) * std::max(gh, 1), 0);
        if (gw > 0 && gh > 0) stbtt_MakeCodepointBitmap(&f.info, glyph.data(), gw, gh, gw, scale, scale, ch);
        const int ox = static_cast<int>(std::lround(pen)) + x0, oy = static_cast<int>(std::lround(baseline)) + y0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int X = ox + x, Y = oy + y;
                if (X < 0 || Y < 0 || X >= W || Y >= H) continue;
                auto& dst = big[std::size_t(Y) * W + X];
                dst = std::max(dst, glyph[std::size_t(y) * gw + x]);
            }
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, ch, &adv, &lsb);
        pen += adv * scale + tracking * ss;
    }
    std::vector<float> out(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) s += big[std::size_t(y * ss + sy) * W + x * ss + sx];
            out[std::size_t(y) * w + x] = s / (255.0f * ss * ss);
        }
    return out;
}

// The largest value within `r` pixels (a round dilation), for outlines.
std::vector<float> dilate(const std::vector<float>& a, int w, int h, int r) {
    std::vector<float> out(a.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float m = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float d = std::hypot(float(dx), float(dy));
                    if (d > r + 0.5f) continue;
                    const int X = x + dx, Y = y + dy;
                    if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
                    const float k = clamp01(r + 0.5f - d);
                    m = std::max(m, a[std::size_t(Y) * w + X] * k);
                }
            out[std::size_t(y) * w + x] = m;
        }
    return out;
}

// The title: worn, bone-pale capitals with a dark rim and a soft shadow, on clear.
Picture title(const Font& serif) {
    const int w = 1024, h = 256;
    const std::vector<float> ink = textCoverage(serif, "HUSHFALL", 150, w, h, w / 2.0f, h / 2.0f, 6);
    const std::vector<float> rim = dilate(ink, w, h, 5);
    const std::vector<float> shadow = dilate(ink, w, h, 14);
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float u = float(x) / w, v = float(y) / h;
            // Wear: the letters' face is eaten in speckles and scratches.
            const float wear = smooth(0.3f, 0.55f, fbm(u * 4, v, 16, 4, 201)) +
                               (hash01(x, y, 202) < 0.03f ? 0.6f : 0.0f);
            const float face = ink[i] * (1 - clamp01(wear) * 0.85f);
            const Rgb bone = Rgb{0.86f, 0.83f, 0.76f} * (0.8f + 0.2f * (1 - v));
            const Rgb blood{0.35f, 0.03f, 0.03f};
            const Rgb rimColour = mix(Rgb{0.04f, 0.02f, 0.02f}, blood, ink[i] * 0.6f);
            const float total = std::max({face, rim[i], shadow[i] * 0.45f});
            const Rgb c = total > 0 ? mix(rimColour, bone, face / std::max(total, 1e-4f)) : rimColour;
            p.at(x, y) = {c.r, c.g, c.b, total};
        }
    return p;
}

// A screen-filling red flash: clear in the middle, deep red toward the edges with veins of darker
// red, so it can be stretched to any screen.
Picture redFlash() {
    const int size = 256;
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(u * u + v * v) / std::sqrt(2.0f);
            const float veins = 1 - smooth(0.0f, 0.06f, std::fabs(fbm(u * 0.5f + 0.5f, v * 0.5f + 0.5f, 4, 4, 301)));
            const float a = clamp01(smooth(0.15f, 0.95f, r) * 0.85f + 0.15f + veins * 0.25f * r);
            const Rgb c = mix(Rgb{0.85f, 0.05f, 0.03f}, Rgb{0.35f, 0.0f, 0.0f}, clamp01(r * 0.8f + veins * 0.5f));
            p.at(x, y) = {c.r, c.g, c.b, a};
        }
    return p;
}

// A cassette's cover card: faded colour, a torn white label with a number and scrawled lines.
Picture tapeCover(const Font& sans, int number, Rgb colour, std::uint32_t seed) {
    const int w = 256, h = 160;
    const std::vector<float> digit = textCoverage(sans, std::to_string(number), 64, w, h, 206, 82);
    const std::vector<float> name = textCoverage(sans, "TAPE", 22, w, h, 206, 32);
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / w, v = float(y) / h;
            const std::size_t i = std::size_t(y) * w + x;
            Rgb c = colour * (0.85f + 0.2f * fbm(u, v, 3, 4, seed) + grain(x, y, seed + 1) * 0.04f);
            // Two stripes across the card.
            if (v > 0.72f && v < 0.78f) c = c * 0.55f;
            if (v > 0.8f && v < 0.83f) c = c * 0.7f;
            // The label: off-white, its right edge torn.
            const float torn = 150 + 6 * fbm(0, v, 8, 3, seed + 2);
            const bool label = x > 14 && x < torn && y > 16 && y < 104;
            if (label) {
                c = Rgb{0.88f, 0.85f, 0.76f} * (0.9f + 0.1f * fbm(u, v, 6, 3, seed + 3));
                // Ruled lines with scrawl on the first three.
                for (int line = 0; line < 4; ++line) {
                    const float ly = 34 + line * 18;
                    if (std::fabs(y - ly) < 0.7f) c = c * 0.8f;
                    const float len = 60 + 60 * hash01(line, number, seed + 4);
                    if (line < 3 && x > 22 && x < 22 + len) {
                        const float wave = ly - 6 + 3 * std::sin(x * 0.45f + line * 2 + number) +
                                           2 * fbm(u * 2, 0, 8, 2, seed + 5 + line);
                        if (std::fabs(y - wave) < 1.1f) c = Rgb{0.12f, 0.12f, 0.3f};
                    }
                }
            }
            c = mix(c, Rgb{0.95f, 0.93f, 0.88f}, std::max(digit[i], name[i]));
            // Age: darker, water-stained corners.
            const float corner = std::hypot(u - 0.5f, v - 0.5f);
            c = c * (1 - 0.35f * smooth(0.45f, 0.75f, corner + 0.1f * fbm(u, v, 4, 3, seed + 6)));
            p.at(x, y) = {c.r, c.g, c.b, 1};
        }
    return p;
}

// A coin: a gold disc with a raised rim and a stamped star, lit from the upper left.
Picture coinIcon() {
    const int size = 128;
    Picture p(size, size);
    std::vector<std::array<float, 2>> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 14 : 30;
        star.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float cover = 0, ringCover = 0;
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float fx = x + (sx + 0.5f) / 4, fy = y + (sy + 0.5f) / 4;
                    const float d = sdCircle(fx, fy, 64, 64, 54);
                    if (d < 4) ringCover += 1;
                    if (d >= 0) continue;
                    cover += 1;
                    const float light = 0.5f - ((fx - 64) + (fy - 64)) / 220;  // upper left bright
                    Rgb c = mix(Rgb{0.55f, 0.36f, 0.06f}, Rgb{1.0f, 0.84f, 0.35f}, clamp01(light + 0.3f));
                    if (d > -8) c = c * (d > -4 ? 0.75f : 1.15f);  // the rim
                    const float s = sdPolygon(fx, fy, star);
                    if (s < 0) c = c * (s > -2 ? 0.7f : 1.1f);
                    sum = sum + c;
                }
            const Rgb c = cover > 0 ? sum * (1 / cover) : Rgb{0.1f, 0.07f, 0.02f};
            const float a = std::max(cover, ringCover) / 16;
            const Rgb withRim = mix(Rgb{0.1f, 0.07f, 0.02f}, c, cover / std::max(ringCover, 1.0f));
            p.at(x, y) = {withRim.r, withRim.g, withRim.b, a};
        }
    return p;
}

// A question mark for a locked slot, in the icons' style.
Picture questionIcon(const Font& sans) {
    const int size = 128;
    const std::vector<float> ink = textCoverage(sans, "?", 110, size, size, 64, 64);
    const std::vector<float> rim = dilate(ink, size, size, 8);
    Picture p(size, size);
    for (std::size_t i = 0; i < p.px.size(); ++i) {
        const Rgb c = mix(Rgb{0.05f, 0.05f, 0.06f}, Rgb{0.96f, 0.95f, 0.92f},
                          rim[i] > 0 ? ink[i] / rim[i] : 0);
        p.px[i] = {c.r, c.g, c.b, rim[i] * 0.9f + ink[i] * 0.1f};
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen CONTENT_DIR FONT_DIR\n");
        return 2;
    }
    const std::string content = argv[1], fonts = argv[2];
    const std::string tex = content + "/textures/", img = content + "/images/";
    Font serif, sans;
    if (!serif.load(fonts + "/DejaVuSerif-Bold.ttf") || !sans.load(fonts + "/DejaVuSans-Bold.ttf")) {
        std::fprintf(stderr, "gen: the DejaVu fonts are not in %s\n", fonts.c_str());
        return 1;
    }
    bool ok = true;
    ok &= writePng(tex + "concrete.png", concrete(), false);
    ok &= writePng(tex + "plaster.png", plaster(), false);
    ok &= writePng(tex + "brick.png", brick(), false);
    ok &= writePng(tex + "wood.png", wood(), false);
    ok &= writePng(tex + "planks.png", planks(), false);
    ok &= writePng(tex + "metal.png", metal(), false);
    ok &= writePng(tex + "grass.png", grass(), false);
    ok &= writePng(tex + "dirt.png", dirt(), false);
    ok &= writePng(tex + "gravel.png", gravel(), false);
    ok &= writePng(tex + "roof.png", roof(), false);

    ok &= writePng(img + "red-flash.png", redFlash(), true);
    ok &= writePng(img + "title.png", title(serif), true);
    ok &= writePng(img + "tape-cover-1.png", tapeCover(sans, 1, Rgb{0.62f, 0.36f, 0.16f}, 401), false);
    ok &= writePng(img + "tape-cover-2.png", tapeCover(sans, 2, Rgb{0.16f, 0.38f, 0.4f}, 411), false);
    ok &= writePng(img + "coin-icon.png", coinIcon(), true);
    ok &= writePng(img + "hand.png", icon(128, 8, handShape), true);
    ok &= writePng(img + "ui/question.png", questionIcon(sans), true);
    // The names the example levels' tape menu and prompt use.
    ok &= writePng(img + "ui/hand.png", icon(128, 8, handShape), true);
    ok &= writePng(img + "ui/tape_office.png", tapeCover(sans, 1, Rgb{0.62f, 0.36f, 0.16f}, 401), false);
    ok &= writePng(img + "ui/tape_storeroom.png", tapeCover(sans, 2, Rgb{0.16f, 0.38f, 0.4f}, 411), false);
    ok &= writePng(img + "touch/attack.png", icon(128, 8, attackShape), true);
    ok &= writePng(img + "touch/jump.png", icon(128, 8, jumpShape), true);
    ok &= writePng(img + "touch/crouch.png", icon(128, 8, crouchShape), true);
    ok &= writePng(img + "touch/interact.png", icon(128, 8, handShape), true);
    ok &= writePng(img + "touch/run.png", icon(128, 8, runShape), true);
    ok &= writePng(img + "touch/pause.png", icon(128, 8, pauseShape), true);
    return ok ? 0 : 1;
}
