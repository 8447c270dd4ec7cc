#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one help topic of the process and where its panel sits. Help buttons on every screen
// set it; the screen that shows help draws the panel from it.
class ZaveHelpState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasTopic READ hasTopic NOTIFY topicChanged)
    Q_PROPERTY(QString title READ title NOTIFY topicChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY topicChanged)
    Q_PROPERTY(bool atTop READ atTop WRITE setAtTop NOTIFY atTopChanged)
    // The window whose help button raised the topic: its panel shows there, not in another
    // window. None: every window's panel may show it.
    Q_PROPERTY(QObject* window READ window NOTIFY topicChanged)

public:
    static ZaveHelpState* shared();
    static ZaveHelpState* create(QQmlEngine*, QJSEngine*);

    bool hasTopic() const { return m_hasTopic; }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool atTop() const { return m_atTop; }
    QObject* window() const { return m_window; }
    void setAtTop(bool atTop);

    // A help button: closes its own topic when it shows, else shows it in place of any other.
    // Only titles are compared.
    Q_INVOKABLE void toggle(const QString& title, const QString& detail, QObject* window = nullptr);
    Q_INVOKABLE void show(const QString& title, const QString& detail, QObject* window = nullptr);
    Q_INVOKABLE void clear();

signals:
    void topicChanged();
    void atTopChanged();

private:
    ZaveHelpState() = default;

    bool m_hasTopic = false;
    QString m_title, m_detail;
    QPointer<QObject> m_window;
    bool m_atTop = false;
};
