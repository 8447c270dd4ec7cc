#pragma once

// The share sheet for one set of share items: the text and the lesson file (saved as a copy
// where the user chooses) or the link (copied). The items are fixed once the sheet shows.

#include "Veltrane/Lessons/ZaveLessonShareItems.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ZaveLessonActivityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A ZaveLessonShareItems in a QVariant.
    Q_PROPERTY(QVariant items READ itemsValue WRITE setItemsValue NOTIFY itemsChanged)
    Q_PROPERTY(QString text READ text NOTIFY itemsChanged)
    Q_PROPERTY(QString location READ location NOTIFY itemsChanged)
    // A local file to save, else a link to copy.
    Q_PROPERTY(bool isFile READ isFile NOTIFY itemsChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY itemsChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    static inline const QString savedText = QStringLiteral("Lesson file saved.");
    static inline const QString notSavedText = QStringLiteral("Couldn\u2019t save the lesson file. Choose another place and try again.");
    static inline const QString linkCopiedText = QStringLiteral("Link copied.");
    static inline const QString textCopiedText = QStringLiteral("Text copied.");

    using QObject::QObject;

    QVariant itemsValue() const { return QVariant::fromValue(m_items); }
    void setItemsValue(const QVariant& value);
    QString text() const { return m_items.text; }
    QString location() const { return m_items.url.isLocalFile() ? m_items.url.toLocalFile() : m_items.url.toString(); }
    bool isFile() const { return m_items.url.isLocalFile(); }
    QString fileName() const { return m_items.url.fileName(); }
    QString message() const { return m_message; }

    // A copy of the lesson file where the user chose.
    Q_INVOKABLE void saveTo(const QUrl& destination);
    Q_INVOKABLE void copyLink();
    // The text, and the link under it when the items carry a link.
    Q_INVOKABLE void copyText();

signals:
    void itemsChanged();
    void messageChanged();

private:
    void say(const QString& message);

    ZaveLessonShareItems m_items;
    QString m_message;
};
