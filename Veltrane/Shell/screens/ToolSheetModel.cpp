/*
 * Treats the root tool and the pushed path as one stack, and signals only real changes so that QML
 * rereads what is derived from them.
 */
#include "Veltrane/Shell/screens/ToolSheetModel.h"

#include "Veltrane/Shell/screens/ZaveShellModel.h"

ToolSheetModel::ToolSheetModel(QObject* parent) : QObject(parent) {}

void ToolSheetModel::setShell(ZaveShellModel* shell) {
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

void ToolSheetModel::setTool(const QString& tool) {
    if (m_tool == tool)
        return;
    m_tool = tool;
    emit toolChanged();
    // The screens and current tool also depend on the root but notify through this signal.
    emit pathChanged();
}

QStringList ToolSheetModel::screens() const { return QStringList{m_tool} + m_path; }

QString ToolSheetModel::currentTool() const { return m_path.isEmpty() ? m_tool : m_path.last(); }

void ToolSheetModel::navigate(const QString& tool) {
    if (!m_shell || !m_shell->isTool(tool))
        return;
    if (m_shell->usesMacWindow(tool)) {
        m_shell->presentTool(tool);
        return;
    }
    // Only the top is compared: a tool deeper in the stack is pushed again.
    if (tool == currentTool())
        return;
    // Prepared before the path changes, so whatever reacts to the signal finds the tool prepared.
    m_shell->prepareTool(tool);
    m_path.append(tool);
    emit pathChanged();
}

void ToolSheetModel::back() {
    // The root is never popped, and removeLast() needs a non-empty list.
    if (m_path.isEmpty())
        return;
    m_path.removeLast();
    emit pathChanged();
}
