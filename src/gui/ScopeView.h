#pragma once
// The oscilloscope: graticule and the last rendering's waveform in a CRT
// look, following the playhead 60 times a second while it plays and the
// rendering while it grows.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "GaussianBlur.h"

class AudioPlayer;
class QPainter;
class VoiceModel;

class ScopeView : public QWidget {
    Q_OBJECT

public:
    ScopeView(VoiceModel* model, AudioPlayer* player, QWidget* parent = nullptr);

    static QColor screenColor();

    // The run of samples spread across the screen: all rendered at rest,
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

    // Draws the whole view as it looks with the playhead at playhead, or at
    // rest when that is absent; paintEvent passes the player's.
    void paint(QPainter& painter, std::optional<qint64> playhead);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a drawn frame shows; the same key means the same picture.
    struct FrameKey {
        qint64 start = 0;
        qint64 span = 0;
        QSize pixels;
        bool operator==(const FrameKey&) const = default;
    };

    // The parts that change only with the size: glass and graticule, the
    // rounded clip and the outline.
    void drawStill(QSize pixels, qreal dpr);
    void drawGrid(QPainter& painter) const;
    void drawTrace(SampleWindow window);
    void drawScanlines(QPainter& painter) const;
    void finishEdges();
    void followPlayhead();

    VoiceModel* m_model = nullptr;
    AudioPlayer* m_player = nullptr;
    QTimer m_timer;  // runs only while the playhead moves
    QImage m_frame;  // the view as shown, corners in the background colour
    FrameKey m_frameKey;
    bool m_frameValid = false;
    QImage m_background;             // glass and graticule
    QImage m_clip;                   // coverage of the rounded screen
    QImage m_outline;                // the outline alone
    std::vector<float> m_coverage;   // trace coverage of the rows it reaches
    std::vector<float> m_glow;       // trace coverage at half size, blurred in place
    std::vector<float> m_halfRow;    // one row of the glow at full height, half width
    std::vector<quint32> m_opacity;  // one row of trace and glow
    GaussianBlur m_blurFilter;
};
