#include "ScopeView.h"

#include <QEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>

#include "AudioPlayer.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

constexpr int gridColumns = 12;
constexpr int gridRows = 6;
constexpr qint64 playingSpan = 2048;
constexpr double verticalScale = 0.44;
constexpr double glowRadius = 6;
constexpr double glowOpacity = 0.8;
constexpr double cornerRadius = 10;

// A premultiplied pixel times a / 255, rounded, all four channels at once.
QRgb scaled(QRgb pixel, quint32 a) {
    quint32 rb = (pixel & 0xff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 ag = ((pixel >> 8) & 0xff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return rb | ag;
}

// Premultiplied top laid over bottom.
QRgb over(QRgb top, QRgb bottom) { return top + scaled(bottom, 255 - qAlpha(top)); }

// Filled shapes are rasterised with exact area coverage the way font
// renderers do it, but down the columns: every edge leaves, in each column
// it crosses, the change of coverage from one cell to the next, and running
// sums down the columns turn those changes into coverage. Qt's own
// rasteriser would hand long edges to its worker threads, which is slow on a
// busy machine.

// Adds the edge from a to b, in pixels, to the changes of a plane width
// cells across and rows + 2 down. Parts above or below the plane are
// pressed onto its top or bottom.
void addEdge(std::vector<float>& changes, int width, int rows, QPointF a, QPointF b) {
    if (a.x() == b.x()) return;
    const double direction = a.x() < b.x() ? 1 : -1;
    if (b.x() < a.x()) std::swap(a, b);
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    // The integral from 0 to s of min(max(r, 0), 1): how much of a cell an
    // edge leaves covered, summed over the edge's heights.
    const auto ramp = [](double s) { return s <= 0 ? 0 : s < 1 ? s * s / 2 : s - 0.5; };
    const int begin = std::max(0, static_cast<int>(std::floor(a.x())));
    const int end = std::min(width, static_cast<int>(std::ceil(b.x())));
    for (int column = begin; column < end; ++column) {
        const double left = std::max<double>(column, a.x());
        const double right = std::min<double>(column + 1, b.x());
        double top = std::clamp(a.y() + (left - a.x()) * slope, 0.0, double(rows));
        double bottom = std::clamp(a.y() + (right - a.x()) * slope, 0.0, double(rows));
        if (top > bottom) std::swap(top, bottom);
        const double change = direction * (right - left);
        const auto cell = [&](int row) -> float& { return changes[static_cast<std::size_t>(row) * width + column]; };
        const int topCell = static_cast<int>(std::floor(top));
        const int bottomCell = static_cast<int>(std::ceil(bottom));
        if (bottomCell <= topCell + 1) {
            // Within one cell, the part below the edge's mean height.
            const double mean = (top + bottom) / 2 - topCell;
            cell(topCell) += static_cast<float>(change * (1 - mean));
            cell(topCell + 1) += static_cast<float>(change * mean);
            continue;
        }
        // Across several: the covered share of each cell, averaged over the
        // heights the edge takes in this column.
        const double scale = 1 / (bottom - top);
        double before = 0;
        for (int row = topCell; row <= bottomCell; ++row) {
            const double covered = (ramp(row + 1 - top) - ramp(row + 1 - bottom)) * scale;
            cell(row) += static_cast<float>(change * (covered - before));
            before = covered;
        }
    }
}

// Turns the changes into coverage from 0 to 1; where shapes overlap the
// coverage saturates.
void resolveCoverage(std::vector<float>& plane, int width, int rows) {
    const auto w = static_cast<std::size_t>(width);
    for (int y = 1; y < rows; ++y) {
        float* row = plane.data() + y * w;
        const float* above = row - w;
        for (std::size_t x = 0; x < w; ++x) row[x] += above[x];
    }
    for (std::size_t i = 0; i < rows * w; ++i) plane[i] = std::min(std::abs(plane[i]), 1.0f);
}

}  // namespace

ScopeView::ScopeView(VoiceModel* model, AudioPlayer* player, QWidget* parent)
    : QWidget(parent), m_model(model), m_player(player) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / 60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        update();
        followPlayhead();
    });
    connect(m_model, &VoiceModel::lastBufferChanged, this, [this] {
        m_frameValid = false;
        followPlayhead();
        update();
    });
    connect(m_player, &AudioPlayer::isPlayingChanged, this, [this] {
        followPlayhead();
        update();
    });
}

QColor ScopeView::screenColor() { return QColor::fromRgbF(0.008f, 0.016f, 0.012f); }

ScopeView::SampleWindow ScopeView::sampleWindow(qint64 sampleCount, std::optional<qint64> playhead) {
    if (playhead && sampleCount > 0) return {*playhead - playingSpan / 2, playingSpan};
    return {0, sampleCount > 0 ? sampleCount : 1};
}

qint64 ScopeView::columnSample(qint64 column, qint64 columns, SampleWindow window) {
    return window.start + column * window.span / columns;
}

std::vector<double> ScopeView::scanlineRows(double height) {
    std::vector<double> rows;
    for (double y = 2; y < height; y += 4) rows.push_back(y);
    return rows;
}

QSize ScopeView::sizeHint() const { return QSize(400, 220); }

// Small screens take height from the screen first; at rest it still shows
// the whole utterance.
QSize ScopeView::minimumSizeHint() const { return QSize(0, 96); }

void ScopeView::showEvent(QShowEvent*) { followPlayhead(); }

void ScopeView::hideEvent(QHideEvent*) { followPlayhead(); }

void ScopeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) m_frameValid = false;  // the corners show it
    QWidget::changeEvent(event);
}

// Only a moving playhead and samples still being rendered change the
// picture between the model's changes; at rest the screen is redrawn when
// something it shows changes, and the timer does not wake the program at all.
void ScopeView::followPlayhead() {
    if ((m_player->isPlaying() || m_model->rendering()) && isVisible()) {
        if (!m_timer.isActive()) m_timer.start();
    } else {
        m_timer.stop();
    }
}

void ScopeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, m_player->playheadFrame());
}

void ScopeView::paint(QPainter& painter, std::optional<qint64> playhead) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels.isEmpty()) return;
    const SampleWindow window = sampleWindow(static_cast<qint64>(m_model->lastBuffer().size()), playhead);
    // At rest every tick shows the same picture; it is drawn once and shown
    // again until the samples, the playhead or the size changes.
    const FrameKey key{window.start, window.span, pixels};
    if (!m_frameValid || !(key == m_frameKey)) {
        if (m_background.size() != pixels || m_background.devicePixelRatio() != dpr) drawStill(pixels, dpr);
        std::copy_n(m_background.constBits(), m_background.sizeInBytes(), m_frame.bits());
        drawTrace(window);
        {
            QPainter frame(&m_frame);
            drawScanlines(frame);
        }
        finishEdges();
        m_frameKey = key;
        m_frameValid = true;
    }
    // A plain image blend: a textured fill of the rounded shape would go
    // through Qt's span fills, which it spreads over worker threads at this
    // size, slow on a busy machine.
    painter.drawImage(QPointF(0, 0), m_frame);
}

void ScopeView::drawStill(QSize pixels, qreal dpr) {
    const auto image = [&](QImage::Format format) {
        QImage result(pixels, format);
        result.setDevicePixelRatio(dpr);
        result.fill(Qt::transparent);
        return result;
    };
    m_background = image(QImage::Format_ARGB32_Premultiplied);
    QPainter background(&m_background);
    background.fillRect(rect(), screenColor());
    drawGrid(background);
    background.end();

    m_clip = image(QImage::Format_Alpha8);
    QPainter clip(&m_clip);
    clip.setRenderHint(QPainter::Antialiasing);
    clip.fillPath(Theme::roundedRect(rect(), cornerRadius), Qt::white);
    clip.end();

    m_outline = image(QImage::Format_ARGB32_Premultiplied);
    QPainter outline(&m_outline);
    Theme::strokeOutline(outline, rect(), cornerRadius, Theme::withOpacity(Theme::phosphor(), 0.18));
    outline.end();

    m_frame = image(QImage::Format_ARGB32_Premultiplied);
}

void ScopeView::drawGrid(QPainter& painter) const {
    const double w = width(), h = height();
    QVarLengthArray<QLineF, 32> grid;
    for (int i = 0; i <= gridColumns; ++i) {
        const double x = w * i / gridColumns;
        grid.append(QLineF(x, 0, x, h));
    }
    for (int j = 0; j <= gridRows; ++j) {
        const double y = h * j / gridRows;
        grid.append(QLineF(0, y, w, y));
    }
    painter.setPen(QPen(Theme::withOpacity(Theme::phosphor(), 0.1), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(grid.constData(), static_cast<int>(grid.size()));
    painter.setPen(QPen(Theme::withOpacity(Theme::phosphor(), 0.2), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(0, h * 0.5, w, h * 0.5));
}

void ScopeView::drawTrace(SampleWindow window) {
    const SpokenSamples& samples = m_model->lastBuffer();
    const auto n = static_cast<qint64>(samples.size());
    const auto columns = static_cast<qint64>(this->width());
    if (columns < 2) return;
    const double h = this->height();
    const double mid = h * 0.5;
    QVarLengthArray<QLineF, 4096> segments;
    QPointF previous;
    for (qint64 i = 0; i < columns; ++i) {
        const qint64 k = columnSample(i, columns, window);
        const double v = (k >= 0 && k < n) ? static_cast<double>(samples[static_cast<std::size_t>(k)]) : 0.0;
        // Wild values are drawn just past the edge, where nothing shows.
        const double y = std::isfinite(v) ? std::clamp((v * h) * -verticalScale + mid, -h, 2 * h) : mid;
        const QPointF point(static_cast<double>(i), y);
        if (i > 0) segments.append(QLineF(previous, point));
        previous = point;
    }

    // The trace is stroked once as coverage; the glow is that coverage
    // blurred, and both are laid down in phosphor, trace over glow.
    const qreal dpr = m_frame.devicePixelRatio();
    const double sigma = glowRadius / 2 * dpr;
    const int width = m_frame.width();
    const int height = m_frame.height();
    double top = mid, bottom = mid;
    for (const QLineF& segment : segments) {
        top = std::min({top, segment.y1(), segment.y2()});
        bottom = std::max({bottom, segment.y1(), segment.y2()});
    }
    // Only the rows the trace reaches, widened by the reach of the blur; the
    // first is even so that each pair of rows shares one row of the glow.
    const int reach = static_cast<int>(std::ceil(3 * sigma + 2 * dpr));
    const int first = std::clamp(static_cast<int>(std::floor(top * dpr)) - reach, 0, height) & ~1;
    const int last = std::clamp(static_cast<int>(std::ceil(bottom * dpr)) + reach, 0, height);
    const int rows = last - first;
    if (rows <= 0) return;

    // Each segment becomes the rectangle a 2-point pen with square caps
    // covers, all of them drawn as one filled shape; square caps close the
    // corners the way joins would.
    const std::size_t cells = static_cast<std::size_t>(width) * (rows + 2);
    m_coverage.assign(cells, 0.0f);
    const double halfPen = dpr;
    for (const QLineF& segment : segments) {
        const QPointF from = QPointF(segment.x1(), segment.y1()) * dpr - QPointF(0, first);
        const QPointF to = QPointF(segment.x2(), segment.y2()) * dpr - QPointF(0, first);
        const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y()) * halfPen;
        const QPointF across(-along.y(), along.x());
        const std::array<QPointF, 4> corners{from - along + across, to + along + across, to + along - across,
                                             from - along - across};
        for (std::size_t i = 0; i < corners.size(); ++i)
            addEdge(m_coverage, width, rows, corners[i], corners[(i + 1) % corners.size()]);
    }
    resolveCoverage(m_coverage, width, rows);

    // The glow is blurred at half the resolution, a quarter of the work, and
    // brought back up smoothly; each of its values sums four pixels.
    const int halfWidth = (width + 1) / 2;
    const int halfRows = (rows + 1) / 2;
    m_glow.assign(static_cast<std::size_t>(halfWidth) * halfRows, 0.0f);
    for (int y = 0; y < rows; ++y) {
        const float* coverage = m_coverage.data() + static_cast<std::size_t>(y) * width;
        float* sum = m_glow.data() + static_cast<std::size_t>(y / 2) * halfWidth;
        for (int x = 0; x < width / 2; ++x) sum[x] += coverage[2 * x] + coverage[2 * x + 1];
        if (width % 2) sum[halfWidth - 1] += coverage[width - 1];
    }
    m_blurFilter(m_glow, halfWidth, halfRows, sigma / 2);

    // The half-size values lie between pairs of pixels: each pixel takes
    // three quarters of its own and one quarter of its other neighbour, down
    // and across. Trace over glow in one colour: the opacities combine.
    const QRgb light = Theme::phosphor().rgba();
    const auto gain = static_cast<float>(glowOpacity / 4);
    m_halfRow.assign(static_cast<std::size_t>(halfWidth) + 2, 0.0f);
    float* across = m_halfRow.data() + 1;  // a zero at either end for the edges
    m_opacity.resize(static_cast<std::size_t>(halfWidth) * 2);
    quint32* opacity = m_opacity.data();
    for (int y = 0; y < rows; ++y) {
        const float* own = m_glow.data() + static_cast<std::size_t>(y / 2) * halfWidth;
        const int other = y % 2 ? y / 2 + 1 : y / 2 - 1;
        for (int x = 0; x < halfWidth; ++x) across[x] = 0.75f * own[x];
        if (other >= 0 && other < halfRows) {
            const float* next = m_glow.data() + static_cast<std::size_t>(other) * halfWidth;
            for (int x = 0; x < halfWidth; ++x) across[x] += 0.25f * next[x];
        }
        const float* trace = m_coverage.data() + static_cast<std::size_t>(y) * width;
        const auto combine = [&](int x, float blurred) {
            const float glow = std::clamp(blurred * gain, 0.0f, 1.0f);
            opacity[x] = static_cast<quint32>((trace[x] + glow - trace[x] * glow) * 255.0f + 0.5f);
        };
        for (int x = 0; x < width / 2; ++x) {
            combine(2 * x, 0.75f * across[x] + 0.25f * across[x - 1]);
            combine(2 * x + 1, 0.75f * across[x] + 0.25f * across[x + 1]);
        }
        if (width % 2) combine(width - 1, 0.75f * across[halfWidth - 1] + 0.25f * across[halfWidth - 2]);
        auto* pixel = reinterpret_cast<QRgb*>(m_frame.scanLine(first + y));
        for (int x = 0; x < width; ++x) pixel[x] = scaled(light, opacity[x]) + scaled(pixel[x], 255 - opacity[x]);
    }
}

void ScopeView::drawScanlines(QPainter& painter) const {
    QVarLengthArray<QLineF, 512> lines;
    for (double y : scanlineRows(height())) lines.append(QLineF(0, y, width(), y));
    QPen pen(Theme::withOpacity(Qt::black, 0.22), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void ScopeView::finishEdges() {
    const int width = m_frame.width();
    const int height = m_frame.height();
    // The rounded corners and the outline stay this close to the edges.
    const int border = static_cast<int>(std::ceil((cornerRadius + 1) * m_frame.devicePixelRatio()));
    // The view is opaque: outside the rounded screen the window's own
    // background shows, painted here rather than left to what was there.
    const QRgb background = palette().color(backgroundRole()).rgba();
    for (int y = 0; y < height; ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(m_frame.scanLine(y));
        const uchar* clip = m_clip.constScanLine(y);
        const auto* outline = reinterpret_cast<const QRgb*>(m_outline.constScanLine(y));
        const auto finish = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                pixel[x] = over(outline[x], scaled(pixel[x], clip[x]) + scaled(background, 255 - clip[x]));
        };
        if (y < border || y >= height - border) {
            finish(0, width);
        } else {
            finish(0, std::min(border, width));
            finish(std::max(width - border, border), width);
        }
    }
}
