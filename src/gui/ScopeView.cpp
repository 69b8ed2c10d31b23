#include "ScopeView.h"

#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>

#include "AudioPlayer.h"
#include "Theme.h"
#include "VoiceModel.h"

namespace {

constexpr int gridColumns = 12;
constexpr int gridRows = 6;
constexpr qint64 playingSpan = 2048;
constexpr double verticalScale = 0.44;
constexpr double glowRadius = 6;
constexpr double glowOpacity = 0.8;

}  // namespace

ScopeView::ScopeView(VoiceModel* model, AudioPlayer* player, QWidget* parent)
    : QWidget(parent), m_model(model), m_player(player) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / 60);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(m_model, &VoiceModel::lastBufferChanged, this, [this] {
        m_frameValid = false;
        update();
    });
    connect(m_player, &AudioPlayer::isPlayingChanged, this, qOverload<>(&QWidget::update));
}

QColor ScopeView::phosphor() { return QColor::fromRgbF(0.23f, 1.0f, 0.55f); }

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

QSize ScopeView::minimumSizeHint() const { return QSize(0, 180); }

void ScopeView::showEvent(QShowEvent*) { m_timer.start(); }

void ScopeView::hideEvent(QHideEvent*) { m_timer.stop(); }

void ScopeView::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const SampleWindow window = sampleWindow(static_cast<qint64>(m_model->lastBuffer().size()),
                                             m_player->playheadFrame());
    // At rest every tick shows the same picture; it is drawn once and shown
    // again until the buffer, the playhead or the size changes.
    const FrameKey key{window.start, window.span, pixels};
    if (!m_frameValid || !(key == m_frameKey)) {
        if (m_frame.size() != pixels) {
            m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_frame.setDevicePixelRatio(dpr);
        }
        QPainter frame(&m_frame);
        frame.fillRect(rect(), screenColor());
        drawGrid(frame);
        drawTrace(frame, window);
        drawScanlines(frame);
        m_frameKey = key;
        m_frameValid = true;
    }
    // Filling the rounded shape with the frame as texture clips it with
    // smooth corners.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QBrush texture(m_frame);
    texture.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter.fillPath(Theme::roundedRect(rect(), 10), texture);
    Theme::strokeOutline(painter, rect(), 10, Theme::withOpacity(phosphor(), 0.18));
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
    painter.setPen(QPen(Theme::withOpacity(phosphor(), 0.1), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(grid.constData(), static_cast<int>(grid.size()));
    painter.setPen(QPen(Theme::withOpacity(phosphor(), 0.2), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(0, h * 0.5, w, h * 0.5));
}

void ScopeView::drawTrace(QPainter& painter, SampleWindow window) {
    const std::vector<float>& samples = m_model->lastBuffer();
    const auto n = static_cast<qint64>(samples.size());
    const auto columns = static_cast<qint64>(width());
    if (columns < 2) return;
    const double h = height();
    const double mid = h * 0.5;
    QVarLengthArray<QLineF, 4096> segments;
    QPointF previous;
    for (qint64 i = 0; i < columns; ++i) {
        const qint64 k = columnSample(i, columns, window);
        const double v = (k >= 0 && k < n) ? static_cast<double>(samples[static_cast<std::size_t>(k)]) : 0.0;
        const QPointF point(static_cast<double>(i), (v * h) * -verticalScale + mid);
        if (i > 0) segments.append(QLineF(previous, point));
        previous = point;
    }

    // The trace is stroked once as coverage; the glow is that coverage
    // blurred, and both are laid down in phosphor, trace over glow.
    const qreal dpr = m_frame.devicePixelRatio();
    const double sigma = glowRadius / 2 * dpr;
    const int width = m_frame.width();
    const int height = m_frame.height();
    if (m_glow.size() != m_frame.size()) {
        m_glow = QImage(m_frame.size(), QImage::Format_ARGB32_Premultiplied);
        m_glow.setDevicePixelRatio(dpr);
    }
    double top = mid, bottom = mid;
    for (const QLineF& segment : segments) {
        top = std::min({top, segment.y1(), segment.y2()});
        bottom = std::max({bottom, segment.y1(), segment.y2()});
    }
    // Only the rows the trace reaches, widened by the reach of the blur.
    const int reach = static_cast<int>(std::ceil(3 * sigma + 2 * dpr));
    const int first = std::clamp(static_cast<int>(std::floor(top * dpr)) - reach, 0, height);
    const int last = std::clamp(static_cast<int>(std::ceil(bottom * dpr)) + reach, 0, height);
    const int rows = last - first;
    if (rows <= 0) return;

    for (int y = first; y < last; ++y) std::fill_n(reinterpret_cast<QRgb*>(m_glow.scanLine(y)), width, 0u);
    {
        // Separate segments: Qt rasterises those directly, while a wildly
        // zig-zagging polyline goes through its slow general stroker. Square
        // caps close the corners the way joins would.
        QPainter coverage(&m_glow);
        coverage.setRenderHint(QPainter::Antialiasing);
        coverage.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap));
        coverage.drawLines(segments.constData(), static_cast<int>(segments.size()));
    }
    m_blur.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(m_glow.constScanLine(first + y));
        float* dst = m_blur.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) dst[x] = static_cast<float>(qAlpha(src[x]));
    }
    m_blurFilter(m_blur, width, rows, sigma);

    // Trace over glow in one colour: the opacities combine, and a table
    // turns the result into premultiplied phosphor.
    std::array<QRgb, 256> tint{};
    const QColor light = phosphor();
    for (int a = 0; a < 256; ++a) tint[a] = qRgba(light.red() * a / 255, light.green() * a / 255, light.blue() * a / 255, a);
    for (int y = 0; y < rows; ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(m_glow.scanLine(first + y));
        const float* blurred = m_blur.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float trace = static_cast<float>(qAlpha(pixel[x]));
            const float glow = std::clamp(blurred[x] * static_cast<float>(glowOpacity), 0.0f, 255.0f);
            pixel[x] = tint[static_cast<std::size_t>(trace + glow - trace * glow / 255.0f + 0.5f)];
        }
    }
    painter.drawImage(QRectF(0, first / dpr, width / dpr, rows / dpr), m_glow, QRectF(0, first, width, rows));
}

void ScopeView::drawScanlines(QPainter& painter) const {
    QVarLengthArray<QLineF, 512> lines;
    for (double y : scanlineRows(height())) lines.append(QLineF(0, y, width(), y));
    QPen pen(Theme::withOpacity(Qt::black, 0.22), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}
