#pragma once

// The strum editor's view of the session: the composition's strum as shown (the sounding
// pattern while following playback), the editor's own choices (touch, display, counts,
// following) and every change it makes, each one composition edit through the session.

#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct ZaveLessonMaterial;

class ZaveStrumEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Veltrane/Audio/ZavePlayheadState.h")
    Q_PROPERTY(QObject* playhead READ playhead NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title NOTIFY patternChanged)
    Q_PROPERTY(QList<int> patternA READ patternA NOTIFY patternChanged)
    Q_PROPERTY(QList<int> patternB READ patternB NOTIFY patternChanged)
    Q_PROPERTY(QStringList chain READ chain NOTIFY patternChanged)
    // The chain as "A · B", and as its letters alone ("AB").
    Q_PROPERTY(QString chainText READ chainText NOTIFY patternChanged)
    Q_PROPERTY(QString chainChoice READ chainChoice NOTIFY patternChanged)
    Q_PROPERTY(QString current READ current NOTIFY patternChanged)
    Q_PROPERTY(QString subdivision READ subdivision NOTIFY patternChanged)
    Q_PROPERTY(QList<int> visibleSlots READ visibleSlots NOTIFY patternChanged)
    // The shown pattern as the notation drawing takes it.
    Q_PROPERTY(QVariantMap shownPattern READ shownPattern NOTIFY patternChanged)
    // The base64url strum code of the shown pattern; empty when it cannot be shared.
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY patternChanged)
    Q_PROPERTY(bool followsPlayback READ followsPlayback NOTIFY followChanged)
    Q_PROPERTY(QString strokeTouch READ strokeTouch WRITE setStrokeTouch NOTIFY strokeTouchChanged)
    Q_PROPERTY(double tempo READ tempo NOTIFY patternChanged)
    // The shown pattern as a lesson material (a ZaveLessonMaterial), for the teacher's bookmark.
    Q_PROPERTY(QVariant teacherTargetValue READ teacherTargetValue NOTIFY patternChanged)
    // Rows {id, title} of the saved strums, in library order; {key, title} of the starters.
    Q_PROPERTY(QVariantList savedStrums READ savedStrums NOTIFY libraryChanged)
    Q_PROPERTY(QVariantList starters READ starters CONSTANT)

public:
    static constexpr const char* followKey = "veltrane.strum.follow";

    explicit ZaveStrumEditorModel(QObject* parent = nullptr);

    // The playing position, read only, for the scene's playhead.
    QObject* playhead() const;
    // The composition's strum, with the sounding pattern current while following playback.
    ZaveStrumPattern pattern() const;
    QString title() const { return pattern().title; }
    // The shown pattern and the tempo as a "strum" material.
    ZaveLessonMaterial teacherTarget() const;
    QVariant teacherTargetValue() const;
    QList<int> patternA() const;
    QList<int> patternB() const;
    QStringList chain() const;
    QString chainText() const;
    QString chainChoice() const;
    QString current() const { return pattern().current; }
    QString subdivision() const { return pattern().subdivision; }
    QList<int> visibleSlots() const;
    QVariantMap shownPattern() const;
    QString shareCode() const;
    bool followsPlayback() const { return m_followsPlayback; }
    const std::optional<QString>& followedPattern() const { return m_followedPattern; }
    QString strokeTouch() const { return m_strokeTouch; }
    void setStrokeTouch(const QString& touch);
    double tempo() const;
    QVariantList savedStrums() const;
    QVariantList starters() const;

    // "↓" or "↑" by the slot's place in the hand's motion, and the stroke of a bar's slot.
    Q_INVOKABLE QString stroke(int slot) const;
    Q_INVOKABLE QString strokeFor(const QString& bar, int slot) const;

    // The pattern picker: stops following, then edits that pattern.
    Q_INVOKABLE void choosePattern(const QString& letter);
    Q_INVOKABLE void chooseSubdivision(const QString& subdivision);
    // "AB", "AA", "BA" or "BB".
    Q_INVOKABLE void chooseChain(const QString& letters);
    Q_INVOKABLE void toggleFollow();
    // A tapped contact of bar A or B: stops following and paints it with the touch.
    Q_INVOKABLE void toggle(const QString& bar, int slot);
    // Replaces the shown pattern's bar with a random one.
    Q_INVOKABLE void generatePattern();
    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void save();
    Q_INVOKABLE void importText(const QString& text);
    Q_INVOKABLE void useStarter(const QString& key);
    Q_INVOKABLE void useSaved(const QString& id);

signals:
    void patternChanged();
    void followChanged();
    void strokeTouchChanged();
    void libraryChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void editStrum(const std::function<void(ZaveStrumPattern&)>& change);
    void setFollowsPlayback(bool follows);
    void playbackMoved();

    bool m_followsPlayback = true;
    std::optional<QString> m_followedPattern;
    QString m_strokeTouch = QStringLiteral("normal");
    bool m_wasRunning = false;
};
