#include "GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Radii of three boxes whose succession approaches a Gaussian of sigma.
std::array<int, 3> boxRadii(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const long m = std::lround((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box of that radius down the columns of in, into out. A whole row of
// running sums moves at once, so memory is read in order and the inner
// loops vectorise.
void boxDown(const float* in, float* out, std::vector<float>& sums, std::size_t width, int height, int radius) {
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    sums.assign(width, 0.0f);
    float* sum = sums.data();
    auto add = [&](int y) {
        const float* row = in + y * width;
        for (std::size_t x = 0; x < width; ++x) sum[x] += row[x];
    };
    for (int y = 0; y <= radius && y < height; ++y) add(y);
    for (int y = 0; y < height; ++y) {
        float* row = out + y * width;
        for (std::size_t x = 0; x < width; ++x) row[x] = sum[x] * scale;
        if (y + radius + 1 < height) add(y + radius + 1);
        if (y - radius >= 0) {
            const float* gone = in + (y - radius) * width;
            for (std::size_t x = 0; x < width; ++x) sum[x] -= gone[x];
        }
    }
}

// out = the transpose of the width × height plane in, in tiles that stay
// in the cache.
void transpose(const float* in, float* out, int width, int height) {
    constexpr int tile = 16;
    for (int y0 = 0; y0 < height; y0 += tile) {
        for (int x0 = 0; x0 < width; x0 += tile) {
            for (int y = y0; y < std::min(y0 + tile, height); ++y) {
                for (int x = x0; x < std::min(x0 + tile, width); ++x)
                    out[static_cast<std::size_t>(x) * height + y] = in[static_cast<std::size_t>(y) * width + x];
            }
        }
    }
}

}  // namespace

void GaussianBlur::operator()(std::vector<float>& plane, int width, int height, double sigma) {
    m_scratch.resize(plane.size());
    const std::array<int, 3> radii = boxRadii(sigma);
    // Boxes commute: all three down the columns, then all three down the
    // columns of the transposed plane, which are the rows.
    auto blurColumns = [&](int columns, int rows) {
        for (int radius : radii) {
            boxDown(plane.data(), m_scratch.data(), m_sums, static_cast<std::size_t>(columns), rows, radius);
            std::swap(plane, m_scratch);
        }
    };
    blurColumns(width, height);
    transpose(plane.data(), m_scratch.data(), width, height);
    std::swap(plane, m_scratch);
    blurColumns(height, width);
    transpose(plane.data(), m_scratch.data(), height, width);
    std::swap(plane, m_scratch);
}
