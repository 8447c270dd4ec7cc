#pragma once

// The navigation of one tool sheet (or tool window): the root tool and the tools pushed on
// top of it. A tool with a window of its own never joins the stack: it opens through the
// session instead.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ZaveShellModel;

class ToolSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Veltrane/Shell/screens/ZaveShellModel.h")

    Q_PROPERTY(ZaveShellModel* shell READ shell WRITE setShell NOTIFY shellChanged)
    // The root tool's raw value.
    Q_PROPERTY(QString tool READ tool WRITE setTool NOTIFY toolChanged)
    // The tools pushed on top of the root, bottom first.
    Q_PROPERTY(QStringList path READ path NOTIFY pathChanged)
    // The root and the path: every screen of the stack, bottom first.
    Q_PROPERTY(QStringList screens READ screens NOTIFY pathChanged)
    // The last of the path, or the root when nothing is pushed.
    Q_PROPERTY(QString currentTool READ currentTool NOTIFY pathChanged)

public:
    explicit ToolSheetModel(QObject* parent = nullptr);

    ZaveShellModel* shell() const { return m_shell; }
    void setShell(ZaveShellModel* shell);
    QString tool() const { return m_tool; }
    void setTool(const QString& tool);
    QStringList path() const { return m_path; }
    QStringList screens() const;
    QString currentTool() const;

    // Opens a tool from inside the sheet: its own window (or sheet) for the tools that have
    // one, nothing when it is already on top, else prepared and pushed.
    Q_INVOKABLE void navigate(const QString& tool);
    // Back one screen (the platform's back control).
    Q_INVOKABLE void back();

signals:
    void shellChanged();
    void toolChanged();
    void pathChanged();

private:
    QPointer<ZaveShellModel> m_shell;
    QString m_tool;
    QStringList m_path;
};
