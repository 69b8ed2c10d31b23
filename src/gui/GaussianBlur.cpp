#include "GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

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

}  // namespace

void GaussianBlur::operator()(std::vector<float>& plane, int width, int height, double sigma) {
    const auto w = static_cast<std::size_t>(width);
    m_scratch.resize(plane.size());
    for (int radius : boxRadii(sigma)) {
        const float scale = 1.0f / static_cast<float>(2 * radius + 1);
        // Along each row into the scratch plane.
        for (int y = 0; y < height; ++y) {
            const float* in = plane.data() + y * w;
            float* out = m_scratch.data() + y * w;
            float sum = 0;
            for (int x = 0; x <= radius && x < width; ++x) sum += in[x];
            for (int x = 0; x < width; ++x) {
                out[x] = sum * scale;
                if (x + radius + 1 < width) sum += in[x + radius + 1];
                if (x - radius >= 0) sum -= in[x - radius];
            }
        }
        // Down the columns back into the plane, a whole row of sums at a
        // time so memory is read in order.
        m_sums.assign(w, 0.0f);
        auto add = [&](int y, float sign) {
            const float* row = m_scratch.data() + y * w;
            for (std::size_t x = 0; x < w; ++x) m_sums[x] += sign * row[x];
        };
        for (int y = 0; y <= radius && y < height; ++y) add(y, 1);
        for (int y = 0; y < height; ++y) {
            float* out = plane.data() + y * w;
            for (std::size_t x = 0; x < w; ++x) out[x] = m_sums[x] * scale;
            if (y + radius + 1 < height) add(y + radius + 1, 1);
            if (y - radius >= 0) add(y - radius, -1);
        }
    }
}
