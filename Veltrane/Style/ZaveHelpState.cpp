/*
 * Holds the one help topic shown at a time, in an object shared by the whole process; setters
 * signal only on a real change.
 */
#include "Veltrane/Style/ZaveHelpState.h"

#include <QJSEngine>

ZaveHelpState* ZaveHelpState::shared() {
    static ZaveHelpState* instance = new ZaveHelpState();
    return instance;
}

ZaveHelpState* ZaveHelpState::create(QQmlEngine*, QJSEngine*) {
    auto* state = shared();
    // Without this the QML engine could delete the shared object, while shared() would go on
    // returning it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void ZaveHelpState::setAtTop(bool atTop) {
    if (atTop == m_atTop)
        return;
    m_atTop = atTop;
    emit atTopChanged();
}

void ZaveHelpState::toggle(const QString& title, const QString& detail, QObject* window) {
    // The detail is not compared here, so toggling the same title in the same window closes the
    // topic even if its detail differs.
    if (m_hasTopic && m_title == title && m_window == window)
        clear();
    else
        show(title, detail, window);
}

void ZaveHelpState::show(const QString& title, const QString& detail, QObject* window) {
    if (m_hasTopic && m_title == title && m_detail == detail && m_window == window)
        return;
    m_hasTopic = true;
    m_title = title;
    m_detail = detail;
    m_window = window;
    emit topicChanged();
}

void ZaveHelpState::clear() {
    if (!m_hasTopic)
        return;
    m_hasTopic = false;
    m_title.clear();
    m_detail.clear();
    m_window = nullptr;
    emit topicChanged();
}
