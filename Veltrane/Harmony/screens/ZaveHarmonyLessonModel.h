#pragma once

// The Harmony page's lesson materials, offered in teacher mode: the current progression as a
// diagram, and the chord scale of the current key, each built as a teaching material with its
// shared-lesson link. Nothing is written to the session or the teacher library.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct ZaveLessonMaterial;

class ZaveHarmonyLessonModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    // The user default "practice.teacherEnabled".
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)
    Q_PROPERTY(bool offersProgression READ offersProgression NOTIFY changed)
    Q_PROPERTY(QString chordScaleItem READ chordScaleItem NOTIFY changed)
    // The material last built ("" when none, or when building it failed).
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewID READ previewID NOTIFY previewChanged)
    Q_PROPERTY(QString previewLink READ previewLink NOTIFY previewChanged)
    // The same material as a value for the teacher's preview sheet (nothing when none).
    Q_PROPERTY(QVariant previewMaterial READ previewMaterial NOTIFY previewChanged)

public:
    explicit ZaveHarmonyLessonModel(QObject* parent = nullptr);

    bool teacherMode() const;
    bool offersProgression() const;
    QString chordScaleItem() const;
    QString previewTitle() const { return m_title; }
    QString previewID() const { return m_id; }
    QString previewLink() const { return m_link; }
    QVariant previewMaterial() const { return m_material; }

    // The two targets: the live harmony, or its seven diatonic chords one bar each.
    std::optional<ZaveLessonMaterial> progressionTarget() const;
    std::optional<ZaveLessonMaterial> chordScaleTarget() const;

    Q_INVOKABLE void previewProgression();
    Q_INVOKABLE void previewChordScale();
    Q_INVOKABLE void closePreview();

signals:
    void changed();
    void previewChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    QString keyAndMode() const;
    void preview(const QString& title, const std::optional<ZaveLessonMaterial>& target);

    QString m_title;
    QString m_id;
    QString m_link;
    QVariant m_material;
};
