#pragma once

// The preview of one shared lesson: its text, whether the notebook holds it already, keeping
// it (one save at a time, with a retry after a failed save) and opening its practice material
// on the workspace. The lesson is handed over whole (a received one) or by the id of a kept
// wrap-up (the notebook's own lessons).

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveSharedLessonPreviewModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // A ZaveSharedLesson in a QVariant.
    Q_PROPERTY(QVariant lesson READ lessonValue WRITE setLessonValue NOTIFY lessonChanged)
    // The id of a kept wrap-up, shown as the lesson made from it.
    Q_PROPERTY(QString keptLessonID READ keptLessonID WRITE setKeptLessonID NOTIFY lessonChanged)
    Q_PROPERTY(bool hasLesson READ hasLesson NOTIFY lessonChanged)
    Q_PROPERTY(QString title READ title NOTIFY lessonChanged)
    Q_PROPERTY(QString text READ text NOTIFY lessonChanged)
    // The text as the preview lays it out: one piece per line, long lines in pieces of at most
    // pieceCharacters ending at a blank, so a 1 MiB lesson lays out only what shows.
    Q_PROPERTY(QStringList textPieces READ textPieces NOTIFY lessonChanged)
    Q_PROPERTY(bool hasMaterial READ hasMaterial NOTIFY lessonChanged)
    // The tool that plays the material: "scaleLens", "lenses", "circle", "progression",
    // "strum" or "rhythm"; empty without material.
    Q_PROPERTY(QString materialTool READ materialTool NOTIFY lessonChanged)
    Q_PROPERTY(bool keyboardFirst READ keyboardFirst NOTIFY lessonChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // Its own signal: the material's tool, closing, reports to the session, whose signals
    // reach `changed`.
    Q_PROPERTY(bool materialOpen READ materialOpen NOTIFY materialOpenChanged)

public:
    static inline const QString existsText =
        QStringLiteral("This lesson is already in your notebook. Your local copy will be kept.");
    static inline const QString retryText =
        QStringLiteral("Couldn\u2019t save yet. Your lesson is available here to retry.");

    using SessionViewModel::SessionViewModel;

    QVariant lessonValue() const;
    void setLessonValue(const QVariant& value);
    QString keptLessonID() const { return m_keptLessonID; }
    void setKeptLessonID(const QString& id);
    bool hasLesson() const { return m_lesson.has_value(); }
    QString title() const;
    QString text() const;
    QStringList textPieces() const { return m_pieces; }
    static constexpr qsizetype pieceCharacters = 2000;
    // Each line of `text`, long ones cut at a blank (else between two characters) before the
    // limit; the pieces of one line joined again, and the lines joined by line breaks, give `text`.
    static QStringList pieces(const QString& text);
    bool hasMaterial() const { return material() != nullptr; }
    QString materialTool() const;
    bool keyboardFirst() const;
    bool exists() const;
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }
    QString addLabel() const;
    bool canAdd() const;
    bool materialOpen() const { return m_materialOpen; }

    // "Add to my notebook" / "Keep existing entry".
    Q_INVOKABLE void add();
    // "Open practice material": the material on the workspace, then its sheet.
    Q_INVOKABLE void openMaterial();
    // The material sheet went away: everything that sounds stops.
    Q_INVOKABLE void closeMaterial();

signals:
    void lessonChanged();
    void changed();
    void materialOpenChanged();
    // The lesson was kept and saved: the preview closes.
    void dismissRequested();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveLessonMaterial* material() const;
    void resolveKept();
    void finishAdd(bool saved);

    void lessonReplaced();

    std::optional<ZaveSharedLesson> m_lesson;
    QStringList m_pieces;
    QString m_keptLessonID;
    bool m_saving = false;
    bool m_materialOpen = false;
    QString m_message;
};
