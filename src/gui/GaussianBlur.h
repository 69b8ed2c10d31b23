#pragma once
// A Gaussian-like blur of a plane of floats: three box blurs in a row, each
// done with running sums, so the cost does not grow with the radius.
#include <vector>

struct GaussianBlur {
    // Blurs width × height values in place with standard deviation sigma;
    // values beyond the edges count as zero.
    void operator()(std::vector<float>& plane, int width, int height, double sigma);

private:
    std::vector<float> m_scratch;
    std::vector<float> m_sums;
};
