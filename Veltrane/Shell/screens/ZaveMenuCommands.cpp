/*
 * Passes menu commands to the session and holds the question asked before quitting. Play,
 * navigation and tool commands test their enabling condition again when called, so a call that
 * comes in while the command is disabled does nothing; save and stop go straight through. Quitting
 * runs through the installed handler: askBeforeQuit raises the question, and answerQuit lowers it
 * and may call the handler again.
 */
#include "Veltrane/Shell/screens/ZaveMenuCommands.h"

#include "Veltrane/Model/VTSessionCore.h"
#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"

ZaveMenuCommands::ZaveMenuCommands(ZaveSession& session, ZaveIncomingLinks* incoming, QObject* parent)
    : QObject(parent), m_session(&session), m_incoming(incoming) {
    // Both enabled properties share one signal, so whatever playEnabled or navigationEnabled reads
    // must be connected here, or QML keeps showing an old value.
    connect(&session, &ZaveSession::didLoadChanged, this, &ZaveMenuCommands::enabledChanged);
    connect(&session, &ZaveSession::storageStateChanged, this, &ZaveMenuCommands::enabledChanged);
    connect(&session, &ZaveSession::presentedToolChanged, this, &ZaveMenuCommands::enabledChanged);
    if (incoming)
        connect(incoming, &ZaveIncomingLinks::incomingLessonChanged, this, &ZaveMenuCommands::enabledChanged);
}

bool ZaveMenuCommands::playEnabled() const {
    return m_session->didLoad() && m_session->storageState() != ZaveSession::StorageState::recoveryRequired;
}

// Stricter than playEnabled: an open tool or a waiting lesson blocks navigation but not play.
// Without an incoming object no lesson counts as waiting.
bool ZaveMenuCommands::navigationEnabled() const {
    return m_session->didLoad() && m_session->storageState() != ZaveSession::StorageState::recoveryRequired
        && !m_session->presentedTool() && !(m_incoming && m_incoming->hasIncomingLesson());
}

void ZaveMenuCommands::saveMyMusic() { m_session->saveNow(); }

void ZaveMenuCommands::play() {
    if (playEnabled())
        m_session->play(false);
}

void ZaveMenuCommands::stopAll() { m_session->stop(); }

void ZaveMenuCommands::navigate(const QString& destination) {
    if (!navigationEnabled())
        return;
    // Names must match exactly, case included; any other string leaves the session as it is.
    static const std::pair<QLatin1String, VTDestination> destinations[] = {
        {QLatin1String("practice"), VTDestination::practice},
        {QLatin1String("rhythm"), VTDestination::rhythm},
        {QLatin1String("harmony"), VTDestination::harmony},
        {QLatin1String("myMusic"), VTDestination::myMusic},
    };
    for (const auto& [name, d] : destinations)
        if (destination == name)
            m_session->navigate(d);
}

void ZaveMenuCommands::openTool(const QString& tool) {
    if (!navigationEnabled())
        return;
    // In its own window when it has one and the opener is installed, else as the sheet.
    if (const auto t = zavetools::fromRawValue(tool))
        m_session->presentTool(*t);
}

// Calling an empty std::function throws, hence the test before the call.
void ZaveMenuCommands::quit() {
    if (quitHandler)
        quitHandler(false);
}

void ZaveMenuCommands::askBeforeQuit(const QString& reason) {
    m_asksBeforeQuit = true;
    m_quitReason = reason;
    emit quitQuestionChanged();
}

void ZaveMenuCommands::answerQuit(const QString& answer) {
    if (!m_asksBeforeQuit)
        return;
    // Lowered before the handler runs: if a retry calls askBeforeQuit again, that new question
    // must not be wiped out afterwards.
    m_asksBeforeQuit = false;
    emit quitQuestionChanged();
    if (!quitHandler || answer == QLatin1String("cancel"))
        return;
    if (answer == QLatin1String("retry"))
        quitHandler(false);
    else if (answer == QLatin1String("quitWithoutSaving"))
        quitHandler(true);
}
