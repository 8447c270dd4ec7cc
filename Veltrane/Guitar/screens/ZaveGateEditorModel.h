#pragma once

// The gate editor's view of the session: the composition's gate as shown (the playing
// pattern while following playback), the editor's own display choices and every change it
// makes, each one composition edit through the session.

#include "Veltrane/Guitar/ZaveRhythmGate.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveGateEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* playhead READ playhead NOTIFY sessionChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY gateChanged)
    // The target's title ("Drone", "Keys", "Both") and its index in that order.
    Q_PROPERTY(QString targetTitle READ targetTitle NOTIFY gateChanged)
    Q_PROPERTY(int targetIndex READ targetIndex NOTIFY gateChanged)
    Q_PROPERTY(QList<int> patternA READ patternA NOTIFY gateChanged)
    Q_PROPERTY(QList<int> patternB READ patternB NOTIFY gateChanged)
    Q_PROPERTY(QStringList chain READ chain NOTIFY gateChanged)
    Q_PROPERTY(QString chainChoice READ chainChoice NOTIFY gateChanged)
    // The shown pattern's name, "A" or "B".
    Q_PROPERTY(QString shown READ shown NOTIFY gateChanged)
    Q_PROPERTY(double attack READ attack NOTIFY gateChanged)
    Q_PROPERTY(double length READ length NOTIFY gateChanged)
    // The composition's strum with the shown pattern current, for the notation drawing.
    Q_PROPERTY(QVariantMap strumPattern READ strumPattern NOTIFY gateChanged)
    Q_PROPERTY(bool followsPlayback READ followsPlayback NOTIFY followChanged)

public:
    static constexpr const char* followKey = "veltrane.gate.follow";

    explicit ZaveGateEditorModel(QObject* parent = nullptr);

    // The playing position, read only, for the scene's playhead.
    QObject* playhead() const;
    // The stored gate, with the playing pattern selected while following playback.
    ZaveRhythmGate gate() const;
    bool enabled() const { return gate().enabled; }
    QString targetTitle() const { return gatetarget::title(gate().target); }
    int targetIndex() const { return int(gate().target); }
    QList<int> patternA() const;
    QList<int> patternB() const;
    QStringList chain() const;
    QString chainChoice() const { return chain().join(QString()); }
    QString shown() const { return gate().selectedPattern.value_or(QStringLiteral("A")); }
    double attack() const { return gate().attack; }
    double length() const { return gate().length; }
    QVariantMap strumPattern() const;
    bool followsPlayback() const { return m_followsPlayback; }
    const std::optional<QString>& followedPattern() const { return m_followedPattern; }

    // "18%": the value cut toward zero.
    Q_INVOKABLE static QString percent(double value);

    // 0 drone, 1 keys, 2 both.
    Q_INVOKABLE void chooseTarget(int index);
    Q_INVOKABLE void toggleEnabled();
    Q_INVOKABLE void generateGatePattern();
    Q_INVOKABLE void choosePattern(const QString& letter);
    Q_INVOKABLE void chooseChain(const QString& letters);
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void toggle(const QString& bar, int slot);
    Q_INVOKABLE void setAttack(double value);
    Q_INVOKABLE void setLength(double value);

signals:
    void gateChanged();
    void followChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void editGate(const std::function<void(ZaveRhythmGate&)>& change);
    void setFollowsPlayback(bool follows);
    void playbackMoved();

    bool m_followsPlayback = true;
    std::optional<QString> m_followedPattern;
    bool m_wasRunning = false;
};
