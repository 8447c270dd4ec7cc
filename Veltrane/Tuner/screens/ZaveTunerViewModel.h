#pragma once

// The tuner screen's reading of the session's tuner: the note, the frequency text, the cents
// the needle stands at, and the status line. The tuner's last steady frequency is held
// between notes and dropped whenever the tuner starts or stops.

#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <optional>

#include "Veltrane/Tuner/ZaveTuner.h"

class ZaveTunerViewModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString noteLabel READ noteLabel NOTIFY readingChanged)
    Q_PROPERTY(QString noteLetter READ noteLetter NOTIFY readingChanged)
    Q_PROPERTY(QString noteAccidental READ noteAccidental NOTIFY readingChanged)
    Q_PROPERTY(QString frequencyLabel READ frequencyLabel NOTIFY readingChanged)
    Q_PROPERTY(double cents READ cents NOTIFY readingChanged)
    Q_PROPERTY(bool showsReading READ showsReading NOTIFY readingChanged)
    Q_PROPERTY(bool inTune READ inTune NOTIFY readingChanged)
    Q_PROPERTY(QString displayStatus READ displayStatus NOTIFY statusChanged)
    Q_PROPERTY(bool available READ available NOTIFY statusChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY statusChanged)

public:
    explicit ZaveTunerViewModel(QObject* parent = nullptr);

    // The shown frequency: the live one while listening, else the held one.
    std::optional<double> shownFrequency() const;
    QString noteLabel() const;
    QString noteLetter() const { return noteLabel().left(1); }
    QString noteAccidental() const { return noteLabel().mid(1); }
    QString frequencyLabel() const;
    // Cents from the nearest note; 0 when nothing is shown.
    double cents() const;
    bool showsReading() const { return shownFrequency().has_value(); }
    // |cents| strictly under 5.
    bool inTune() const { return isInTune(cents()); }
    static bool isInTune(double cents) { return std::abs(cents) < 5; }
    QString displayStatus() const;
    // The session has a tuner (not the stand-in).
    bool available() const { return m_tuner != nullptr; }

    // Listening ended by itself with a reason (a stall, a lost or refused microphone) while
    // the screen is shown: the person may try again.
    bool canRetry() const;

    // The screen opened or came to the foreground; it closed or went to the background.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Starts listening again after it ended by itself.
    Q_INVOKABLE void retry();

    // The text the needle's frequency gets, "%.1f Hz" with a full stop.
    static QString frequencyText(double frequency);

signals:
    void readingChanged();
    void statusChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    std::optional<double> liveFrequency() const;
    void holdSteady();
    void estimateChanged();
    void activeChanged();

    QPointer<ZaveTuner> m_tuner;
    std::optional<double> m_held;
    // The screen is shown: a session handed over later starts listening too.
    bool m_shown = false;
};
