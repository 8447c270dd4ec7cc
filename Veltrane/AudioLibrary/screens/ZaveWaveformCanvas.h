#pragma once

// The drawing of a cached peak waveform: one stroked path of bars over the plot time, a
// highlighted selection and a play-head mark. Draws straight from the cached peaks, so no
// zoom or pan ever decodes the file again.

#include "Veltrane/AudioLibrary/ZaveWaveform.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

class ZaveWaveformCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A ZaveWaveform; anything else counts as no waveform cached.
    Q_PROPERTY(QVariant waveform READ waveform WRITE setWaveform NOTIFY changed)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(double sourceStart READ sourceStart WRITE setSourceStart NOTIFY changed)
    // Seconds, or null for the end of the file.
    Q_PROPERTY(QVariant sourceEnd READ sourceEnd WRITE setSourceEnd NOTIFY changed)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY changed)
    // {start, end} in plot time, or null.
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY changed)
    // Plot time, or null to hide the play head.
    Q_PROPERTY(QVariant position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(double displayStart READ displayStart WRITE setDisplayStart NOTIFY changed)
    Q_PROPERTY(QColor peakColor READ peakColor WRITE setPeakColor NOTIFY changed)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY changed)
    Q_PROPERTY(bool cached READ cached NOTIFY changed)
    // "Audio waveform, " and the shown span as m:ss.
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)

public:
    struct Layout {
        double duration = 0;
        double sourceStart = 0;
        std::optional<double> sourceEnd;
        double offset = 0;
        std::optional<std::pair<double, double>> selection;
        std::optional<double> position;
        double displayStart = 0;
    };

    explicit ZaveWaveformCanvas(QQuickItem* parent = nullptr);

    // Draws into a w × h surface; the benchmark and the item share it.
    static void draw(QPainter& painter, QSizeF size, const std::optional<ZaveWaveform>& waveform,
                     const Layout& layout, QColor peaks, QColor selection);

    void paint(QPainter* painter) override;

    QVariant waveform() const;
    void setWaveform(const QVariant& value);
    QVariant sourceEnd() const;
    void setSourceEnd(const QVariant& value);
    QVariant selection() const;
    void setSelection(const QVariant& value);
    QVariant position() const;
    void setPosition(const QVariant& value);
    void setDuration(double v);
    void setSourceStart(double v);
    void setOffset(double v);
    void setDisplayStart(double v);
    void setPeakColor(const QColor& c);
    void setSelectionColor(const QColor& c);
    double duration() const { return m_layout.duration; }
    double sourceStart() const { return m_layout.sourceStart; }
    double offset() const { return m_layout.offset; }
    double displayStart() const { return m_layout.displayStart; }
    QColor peakColor() const { return m_peakColor; }
    QColor selectionColor() const { return m_selectionColor; }
    bool cached() const { return m_waveform.has_value(); }
    QString accessibleLabel() const;

signals:
    void changed();

private:
    void redraw();

    std::optional<ZaveWaveform> m_waveform;
    Layout m_layout;
    QColor m_peakColor;
    QColor m_selectionColor;
};
