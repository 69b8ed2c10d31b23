#pragma once
// The oscilloscope: graticule and the last rendering's waveform, following
// the playhead while it plays, redrawn 60 times a second in a CRT look.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "GaussianBlur.h"

class AudioPlayer;
class VoiceModel;

class ScopeView : public QWidget {
    Q_OBJECT

public:
    ScopeView(VoiceModel* model, AudioPlayer* player, QWidget* parent = nullptr);

    static QColor phosphor();
    static QColor screenColor();

    // The run of samples spread across the screen: the whole buffer at rest,
    // 2048 samples around the playhead while playing.
    struct SampleWindow {
        qint64 start = 0;
        qint64 span = 1;
    };
    static SampleWindow sampleWindow(qint64 sampleCount, std::optional<qint64> playhead);
    // The sample index shown in column of columns (may lie outside the buffer).
    static qint64 columnSample(qint64 column, qint64 columns, SampleWindow window);
    // Centre rows of the darkened scanline bands for a screen of that height.
    static std::vector<double> scanlineRows(double height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a drawn frame shows; the same key means the same picture.
    struct FrameKey {
        qint64 start = 0;
        qint64 span = 0;
        QSize pixels;
        bool operator==(const FrameKey&) const = default;
    };

    void drawGrid(QPainter& painter) const;
    void drawTrace(QPainter& painter, SampleWindow window);
    void drawScanlines(QPainter& painter) const;

    VoiceModel* m_model = nullptr;
    AudioPlayer* m_player = nullptr;
    QTimer m_timer;
    QImage m_frame;              // the screen before the rounded clip
    FrameKey m_frameKey;
    bool m_frameValid = false;
    QImage m_glow;               // trace coverage, then trace and glow in phosphor
    std::vector<float> m_blur;   // trace coverage, blurred in place
    GaussianBlur m_blurFilter;
};
