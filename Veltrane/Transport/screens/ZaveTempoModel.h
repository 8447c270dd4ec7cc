#pragma once

#include "Veltrane/Model/VTTempoRange.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <chrono>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <deque>

class ZaveSession;

// The tempo tool's view of the session: the practice backing, the tempo and tap tempo, the
// click layer's power key. It keeps only the times of the recent taps; everything else is the
// session's, changed through its transport and backing operations.
class ZaveTempoModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double tempo READ tempo WRITE setTempo NOTIFY changed)
    Q_PROPERTY(QString tempoText READ tempoText NOTIFY changed)
    // The ends of the tempo controls: the app's one tempo range.
    Q_PROPERTY(double minimumTempo READ minimumTempo CONSTANT)
    Q_PROPERTY(double maximumTempo READ maximumTempo CONSTANT)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed)
    // "click", "basicRock" or empty: the chosen practice backing.
    Q_PROPERTY(QString backing READ backing NOTIFY changed)
    Q_PROPERTY(bool fullMixActive READ fullMixActive NOTIFY changed)
    Q_PROPERTY(double backingVolume READ backingVolume WRITE setBackingVolume NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;


    double tempo() const;
    // As the session's setTempo: non-finite ignored, kept within the tempo range.
    void setTempo(double bpm);
    static constexpr double minimumTempo() { return VTTempoRange::minimumBPM; }
    static constexpr double maximumTempo() { return VTTempoRange::maximumBPM; }
    QString tempoText() const;
    QString sourceLabel() const;
    QString backing() const;
    bool fullMixActive() const;
    double backingVolume() const;
    void setBackingVolume(double volume);

    Q_INVOKABLE void chooseFullMix();
    // "click" or "basicRock": chosen now, heard at once only while the transport runs.
    Q_INVOKABLE void chooseBacking(const QString& sound);
    // A steady pulse sets the tempo from the mean of up to four intervals; a pause of more
    // than 2 s starts a new series.
    Q_INVOKABLE void tap();
    // Closes the tool and goes to the rhythm page.
    Q_INVOKABLE void editGroove();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    bool running() const;

    std::deque<std::chrono::nanoseconds> m_taps;
};
