/*
 * Backs one track card in QML with no copy of the track: its own state is two ids, and the values
 * shown come from lookups of the project, track and audio item they name. QML sets the ids first,
 * reads the properties, and makes changes through the invokable methods. Session changes arrive
 * through follow().
 */
#pragma once

// One track card of a stem project: role, name, audition, mute, solo and level, and, once its
// recording is inspected, its name, role, trimmed span and offset. Level, mute and solo are mix
// edits that keep a playback going; the others are full edits that stop it and clear the
// project's practice range.

#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Every property except the constant roleChoices notifies through the one changed signal, so a
// single emission makes QML read all the bound values of the card again. Getters therefore run
// often and should stay cheap.
class ZaveStemTrackEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectID READ projectID WRITE setProjectID NOTIFY changed)
    Q_PROPERTY(QString trackID READ trackID WRITE setTrackID NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool auditioning READ auditioning NOTIFY changed)
    // "Playing", "Preparing" or "Stopped".
    Q_PROPERTY(QString auditionValue READ auditionValue NOTIFY changed)
    Q_PROPERTY(bool canAudition READ canAudition NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool soloed READ soloed NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    // The track's recording exists and is inspected.
    Q_PROPERTY(bool usable READ usable NOTIFY changed)
    Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY changed)
    Q_PROPERTY(double sourceStart READ sourceStart NOTIFY changed)
    Q_PROPERTY(double sourceEnd READ sourceEnd NOTIFY changed)
    Q_PROPERTY(double offset READ offset NOTIFY changed)
    Q_PROPERTY(double itemDuration READ itemDuration NOTIFY changed)
    Q_PROPERTY(double projectDuration READ projectDuration NOTIFY changed)
    Q_PROPERTY(QVariant waveform READ waveform NOTIFY changed)
    Q_PROPERTY(QVariant selection READ selection NOTIFY changed)
    Q_PROPERTY(QVariant playHead READ playHead NOTIFY changed)

public:
    static constexpr double shortestSpan = 0.1;
    // Read in the seconds that setOffset() takes, 86400 is 24 hours.
    static constexpr double longestOffset = 86400;

    explicit ZaveStemTrackEditorModel(QObject* parent = nullptr);

    QString projectID() const;
    void setProjectID(const QString& id);
    QString trackID() const;
    void setTrackID(const QString& id);
    // Asks track() on each call, so there is no flag to keep in step when the track goes away.
    bool exists() const { return track() != nullptr; }
    QString role() const;
    QString name() const;
    bool auditioning() const;
    QString auditionValue() const;
    bool canAudition() const;
    bool muted() const;
    bool soloed() const;
    double level() const;
    bool usable() const;
    QStringList roleChoices() const;
    int roleIndex() const;
    double sourceStart() const;
    double sourceEnd() const;
    double offset() const;
    double itemDuration() const;
    double projectDuration() const;
    QVariant waveform() const;
    QVariant selection() const;
    QVariant playHead() const;

    // Only the two ids have a WRITE accessor. Level, name, role and the span are read-only as
    // properties, so QML changes them by calling these methods.
    Q_INVOKABLE void audition();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleSolo();
    Q_INVOKABLE void setLevel(double level);
    Q_INVOKABLE void rename(const QString& name);
    Q_INVOKABLE void chooseRole(int index);
    Q_INVOKABLE void setSourceStart(double seconds);
    Q_INVOKABLE void setSourceEnd(double seconds);
    Q_INVOKABLE void setOffset(double seconds);
    Q_INVOKABLE void detach();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    const ZaveStemProject* project() const;
    // Null when no track is found, which exists() relies on; test the pointer before reading
    // through it.
    const ZaveStemTrack* track() const;
    const ZaveAudioItem* item() const;
    // The lookups above return const pointers; the callback here is what receives a mutable track.
    // mixOnly selects between the two kinds of edit.
    void edit(bool mixOnly, const std::function<void(ZaveStemTrack&)>& change);

    // Both start as the null id. QML writes them one at a time, so between the two writes the pair
    // may name no track.
    QUuid m_projectID;
    QUuid m_trackID;
};
