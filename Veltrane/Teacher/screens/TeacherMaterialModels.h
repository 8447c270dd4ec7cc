#pragma once

// The small views through which a material is chosen for a lesson: the bookmark a practice
// tool shows in teacher mode, the toggle beside a tool's content, and the list section of a
// lesson's (or the next lesson's) materials. Inclusion is asked of the store on every read.

#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace teacherscreen {
// A tool's title and content as a material: keyed "bookmark:" + title + ":" + the content's
// sorted JSON, so the same content under the same title is always the same material.
TeacherMaterial bookmarkMaterial(const QString& title, const ZaveLessonMaterial& target);
std::optional<ZaveLessonMaterial> targetFrom(const QVariant& value);
// The user default "practice.teacherEnabled".
bool teacherMode();
} // namespace teacherscreen

// The lesson material bookmark: shown only in teacher mode; a tap builds the material and
// hands it to the preview sheet, for the lesson recording at that moment (or the next lesson).
class TeacherBookmarkModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QVariant target READ target WRITE setTarget NOTIFY inputsChanged)
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)
    Q_PROPERTY(bool included READ included NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
    // Set by a tap: the material and the lesson the preview sheet works on.
    Q_PROPERTY(QVariant preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(QString previewLessonID READ previewLessonID NOTIFY previewChanged)
    Q_PROPERTY(QString error READ error NOTIFY previewChanged)

public:
    explicit TeacherBookmarkModel(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QVariant target() const { return m_target; }
    void setTarget(const QVariant& target);
    bool teacherMode() const { return m_teacherMode; }
    bool included() const;
    QString symbol() const { return included() ? QStringLiteral("bookmark.fill") : QStringLiteral("doc.richtext"); }
    QString accessibleValue() const { return teacherscreen::inclusionText(included()); }
    QVariant preview() const { return m_preview; }
    QString previewLessonID() const { return m_previewLessonID; }
    QString error() const { return m_error; }
    const std::optional<TeacherMaterial>& material() const { return m_material; }

    Q_INVOKABLE void tap();
    Q_INVOKABLE void closePreview();
    Q_INVOKABLE void clearError();
    // Reads the teacher-mode setting again; the model calls it whenever the switch changes.
    Q_INVOKABLE void refreshTeacherMode();

signals:
    void inputsChanged();
    void previewChanged();

private:
    void rebuild();

    QString m_title;
    QVariant m_target;
    bool m_teacherMode = false;
    std::optional<TeacherMaterial> m_material;
    QVariant m_preview;
    QString m_previewLessonID;
    QString m_error;
};

// The material toggle: a tool's current content, whether it is in the lesson being recorded
// (or the next lesson's list), and the button that adds or removes it.
class TeacherMaterialToggleModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QVariant target READ target WRITE setTarget NOTIFY inputsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool included READ included NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QVariant target() const { return m_target; }
    void setTarget(const QVariant& target);
    bool ready() const { return m_material.has_value(); }
    bool included() const;
    QString error() const { return m_error; }

    Q_INVOKABLE void toggle();

signals:
    void inputsChanged();

private:
    void rebuild();

    QString m_title;
    QVariant m_target;
    std::optional<TeacherMaterial> m_material;
    QString m_error;
};

// The materials section of a lesson (or, without a lesson, of the next lesson): the rows as
// the host gives them, each with its inclusion read from the store.
class TeacherMaterialsSectionModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList materials READ materials WRITE setMaterials NOTIFY inputsChanged)
    Q_PROPERTY(QString lessonID READ lessonID WRITE setLessonID NOTIFY inputsChanged)
    Q_PROPERTY(QString header READ header NOTIFY inputsChanged)
    // {id, title, included} per material, in the given order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    QVariantList materials() const { return m_values; }
    void setMaterials(const QVariantList& materials);
    QString lessonID() const { return m_lessonText; }
    void setLessonID(const QString& id);
    QString header() const;
    QVariantList rows() const;
    QString error() const { return m_error; }

    Q_INVOKABLE QVariant material(int index) const;
    Q_INVOKABLE void toggle(int index);

signals:
    void inputsChanged();

private:
    std::optional<QUuid> lesson() const { return teacherscreen::idFrom(m_lessonText); }

    QVariantList m_values;
    std::vector<TeacherMaterial> m_materials;
    QString m_lessonText;
    QString m_error;
};
