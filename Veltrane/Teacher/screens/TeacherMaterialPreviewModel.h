#pragma once

// The material preview sheet: the material's title and drawn diagram, whether it is in the
// lesson (or the next lesson's list), the button that adds or removes it, and for a chord-scale
// progression a guitar shape family per chord, each choice rebuilding the material as a new one.

#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TeacherMaterialPreviewModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant material READ material WRITE setMaterial NOTIFY materialChanged)
    Q_PROPERTY(QString lessonID READ lessonID WRITE setLessonID NOTIFY materialChanged)
    Q_PROPERTY(QString title READ title NOTIFY materialChanged)
    Q_PROPERTY(bool chordScale READ chordScale NOTIFY materialChanged)
    Q_PROPERTY(QStringList chords READ chords NOTIFY materialChanged)
    Q_PROPERTY(QStringList shapeChoices READ shapeChoices NOTIFY shapesChanged)
    Q_PROPERTY(QStringList shapeOptions READ shapeOptions CONSTANT)
    Q_PROPERTY(QImage image READ image NOTIFY shapesChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY shapesChanged)
    Q_PROPERTY(QString imageLabel READ imageLabel NOTIFY materialChanged)
    Q_PROPERTY(bool included READ included NOTIFY changed)
    Q_PROPERTY(bool showsEmailNote READ showsEmailNote NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The material in effect: the rebuilt one after a shape choice, else the opening one.
    Q_PROPERTY(QString materialID READ materialID NOTIFY shapesChanged)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    QVariant material() const { return m_value; }
    void setMaterial(const QVariant& material);
    QString lessonID() const { return m_lessonText; }
    void setLessonID(const QString& id);

    QString title() const;
    bool chordScale() const;
    QStringList chords() const;
    QStringList shapeChoices() const { return m_shapeChoices; }
    static QStringList shapeOptions();
    QImage image() const { return m_image.value_or(QImage()); }
    bool hasImage() const { return m_image.has_value(); }
    QString imageLabel() const;
    bool included() const;
    bool showsEmailNote() const;
    QString error() const { return m_error; }
    QString materialID() const;
    std::optional<TeacherMaterial> inEffect() const;

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void chooseAll(const QString& option);
    Q_INVOKABLE void chooseShape(int index, const QString& option);

signals:
    void materialChanged();
    void shapesChanged();

private:
    void appear();
    void updateShapes();
    std::optional<QUuid> lesson() const { return teacherscreen::idFrom(m_lessonText); }

    QVariant m_value;
    std::optional<TeacherMaterial> m_opening;
    std::optional<TeacherMaterial> m_edited;
    QString m_lessonText;
    QStringList m_shapeChoices = QStringList(7, QStringLiteral("Automatic"));
    std::optional<QImage> m_image;
    QString m_error;
};

// A drawn image, scaled to fit the item's width, its height following the image's shape.
class TeacherDiagramImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit TeacherDiagramImage(QQuickItem* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    void paint(QPainter* painter) override;

signals:
    void imageChanged();

private:
    void updateHeight();
    QImage m_image;
};
