/*
 * Presents the session's state to the shell's QML as strings, flags and page paths, and turns QML
 * calls back into session calls. It keeps copies of the last shown destination, tool and
 * storage-page flag, and compares them with the session when a signal arrives, so that broad
 * session signals become narrow ones. It also keeps the list of tools to go back to, which
 * presentedToolWritten maintains and dismissTool consumes. Tool and destination names from QML are
 * parsed first, and an unknown one is ignored or answered with false or an empty string.
 */
#include "Veltrane/Shell/screens/ZaveShellModel.h"

#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSettings>

ZaveShellModel::ZaveShellModel(ZaveSession& session, QObject* parent)
    : QObject(parent), m_session(&session), m_shownTool(session.presentedTool()),
      m_shownDestination(session.core().destination) {
    ZaveSession* s = m_session;
    // Captures nothing and calls the static overload, so the session can hold this callback
    // without depending on the model's lifetime.
    s->toolHasScreen = [](ZaveTool tool) { return hasScreen(tool); };
    // Only a new destination: a page that publishes the core while it is being made (the
    // Harmony page's keyboard opening) must not re-run the choice of page it is made by.
    connect(s, &ZaveSession::coreChanged, this, [this] {
        if (m_session->core().destination == m_shownDestination)
            return;
        // Updated before the signal: a core change published by a page built in response then
        // finds the destination already shown and stops at the test above.
        m_shownDestination = m_session->core().destination;
        emit destinationChanged();
    });
    // The selector reads the same field as tempo(), and the two must stay in step for tempoChanged
    // to announce what tempo() returns.
    coreslice::follow(this, s, [](const VTSessionCore& core) { return core.transport.tempoBPM; },
                      [this] { emit tempoChanged(); });
    connect(s, &ZaveSession::presentedToolChanged, this, &ZaveShellModel::presentedToolWritten);
    connect(s, &ZaveSession::showsStudentPanelChanged, this, &ZaveShellModel::showsStudentPanelChanged);
    // The app-mode switch writes the setting itself, on My Lesson or in the teacher workspace.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZaveShellModel::teacherModeChanged);
    connect(s, &ZaveSession::listeningCueChanged, this, &ZaveShellModel::listeningCueChanged);
    connect(s, &ZaveSession::errorMessageChanged, this, &ZaveShellModel::errorMessageChanged);
    // The remembered page gives way to the loaded music's before the storage page goes, so the
    // window never takes the one for the other.
    connect(s, &ZaveSession::didLoadChanged, this, [this] {
        // With harmony remembered and practice loaded the page changes, so this signals; with the
        // same destination on both sides the page stays. Qt calls slots in the order they were
        // connected, so this connection has to stay ahead of the storageMoved one on the same
        // signal.
        if (m_remembered && *m_remembered != m_session->core().destination)
            emit destinationChanged();
    });
    // Likewise only when the storage page comes or goes, not on every save of the shell's pages.
    m_showsStoragePage = showsStoragePage();
    const auto storageMoved = [this] {
        // For example, loading that ends in recoveryRequired leaves the flag true before and
        // after, so nothing is emitted.
        if (showsStoragePage() == m_showsStoragePage)
            return;
        m_showsStoragePage = !m_showsStoragePage;
        emit showsStoragePageChanged();
    };
    connect(s, &ZaveSession::didLoadChanged, this, storageMoved);
    connect(s, &ZaveSession::storageStateChanged, this, storageMoved);
}

QObject* ZaveShellModel::sessionObject() const { return m_session; }

QString ZaveShellModel::destination() const { return common::json::rawValue(m_session->core().destination); }

// The remembered destination counts only until the session has loaded; from then on the core's
// decides.
QString ZaveShellModel::destinationPage() const {
    return destinationPage(m_remembered && !m_session->didLoad() ? *m_remembered : m_session->core().destination);
}

void ZaveShellModel::setRememberedDestination(std::optional<VTDestination> destination) {
    if (destination == m_remembered)
        return;
    m_remembered = destination;
    // After loading, destinationPage no longer reads the remembered value, so a change to it
    // alters nothing on show.
    if (!m_session->didLoad())
        emit destinationChanged();
}

QString ZaveShellModel::destinationPage(VTDestination destination) {
    switch (destination) {
    case VTDestination::rhythm:
        return QStringLiteral("internal/RhythmDestination.qml");
    case VTDestination::harmony:
        return QStringLiteral("internal/HarmonyDestination.qml");
    case VTDestination::myMusic:
        return QStringLiteral("internal/MyMusicDestination.qml");
    // Practice shares the final return, which also gives a page for a value outside the enum.
    case VTDestination::practice:
        break;
    }
    return QStringLiteral("internal/PracticeDestination.qml");
}

QString ZaveShellModel::presentedTool() const {
    const auto& tool = m_session->presentedTool();
    return tool ? zavetools::rawValue(*tool) : QString();
}

// Runs after each change of the session's tool and keeps the way back. Opening tune, then reader,
// gives the list [tune]; closing reader returns to tune with an empty list. A tool is never in the
// list twice, and the one being shown is never in it.
void ZaveShellModel::presentedToolWritten() {
    const std::optional<ZaveTool> now = m_session->presentedTool();
    const std::optional<ZaveTool> before = m_shownTool;
    m_shownTool = now;
    // The tools the sheet was opened from, latest last; a tool shown again ends the way back
    // at it.
    if (!now) {
        m_returnTools.clear();
    } else if (const qsizetype at = m_returnTools.indexOf(*now); at >= 0) {
        // Cuts off the tool now shown and those after it: with [allTools, tune] and reader open,
        // showing allTools empties the list.
        m_returnTools.resize(at);
    } else if (before && before != now && !m_returning) {
        m_returnTools.append(*before);
    }
    // Both tools were copied above, so the test below still describes this change even if a
    // receiver of the signal presents another tool.
    emit presentedToolChanged();
    // Closed, or replaced by another tool: the sheet that was up has gone away.
    if (before && before != now)
        m_session->didDismissTool();
}

bool ZaveShellModel::showsStudentPanel() const { return m_session->showsStudentPanel(); }

void ZaveShellModel::setShowsStudentPanel(bool shows) { m_session->setShowsStudentPanel(shows); }

// Asked separately from the text, because a missing cue and an empty one both read as an empty
// string.
bool ZaveShellModel::hasListeningCue() const { return m_session->listeningCue().has_value(); }

QString ZaveShellModel::listeningCue() const { return m_session->listeningCue().value_or(QString()); }

bool ZaveShellModel::hasErrorMessage() const { return m_session->errorMessage().has_value(); }

QString ZaveShellModel::errorMessage() const { return m_session->errorMessage().value_or(QString()); }

bool ZaveShellModel::showsStoragePage() const {
    return !m_session->didLoad() || m_session->storageState() == ZaveSession::StorageState::recoveryRequired;
}

double ZaveShellModel::tempo() const { return m_session->core().transport.tempoBPM; }

bool ZaveShellModel::teacherMode() const { return TeacherExperience::teacherMode(); }

void ZaveShellModel::setTeacherMode(bool on) { TeacherExperience::setTeacherMode(on); }

void ZaveShellModel::navigate(const QString& destination) {
    if (const auto d = common::json::fromRawValue<VTDestination>(destination))
        m_session->navigate(*d);
}

void ZaveShellModel::presentTool(const QString& tool) {
    if (const auto t = zavetools::fromRawValue(tool))
        m_session->presentTool(*t);
}

void ZaveShellModel::prepareTool(const QString& tool) {
    if (const auto t = zavetools::fromRawValue(tool))
        m_session->prepareTool(*t);
}

void ZaveShellModel::dismissTool() {
    // A tool opened from another tool's sheet (the chart reader from a practice session) closes
    // back to that tool, where the user came from.
    if (!m_returnTools.isEmpty() && m_session->presentedTool()) {
        const ZaveTool back = m_returnTools.takeLast();
        // Setting the tool comes back into presentedToolWritten, where this flag keeps the sheet
        // being closed off the list. Without it, closing reader to return to tune would record
        // reader, and the next close would open it again. The flag must be set only around this
        // call, so that tools opened later are recorded.
        m_returning = true;
        m_session->setPresentedTool(back);
        m_returning = false;
        return;
    }
    m_session->setPresentedTool(std::nullopt);
}

// Closes everything in one go: with reader opened from tune, tune does not come back as it would
// through dismissTool.
void ZaveShellModel::dismissAllTools() {
    m_returnTools.clear();
    m_session->setPresentedTool(std::nullopt);
}

void ZaveShellModel::clearListeningCue() { m_session->setListeningCue(std::nullopt); }

void ZaveShellModel::clearErrorMessage() { m_session->setErrorMessage(std::nullopt); }

void ZaveShellModel::beginPracticeIdea(const QString& idea, const QString& title) {
    // QML passes a plain string, so an empty one stands for no idea.
    m_session->beginPracticeIdea(idea.isEmpty() ? std::nullopt : std::optional<QString>(idea), title);
}

QString ZaveShellModel::toolTitle(const QString& tool) const {
    const auto t = zavetools::fromRawValue(tool);
    return t ? zavetools::title(*t) : QString();
}

bool ZaveShellModel::usesMacWindow(const QString& tool) const {
    const auto t = zavetools::fromRawValue(tool);
    return t && zavetools::usesMacWindow(*t);
}

bool ZaveShellModel::isTool(const QString& tool) const { return zavetools::fromRawValue(tool).has_value(); }

// A tool that is not listed counts as having no screen, so a new one has to be added here along
// with its screen. The session gets the same answer through toolHasScreen.
bool ZaveShellModel::hasScreen(ZaveTool tool) {
    switch (tool) {
    case ZaveTool::allTools:
    case ZaveTool::about:
    case ZaveTool::mixer:
    case ZaveTool::tempo:
    case ZaveTool::transport:
    case ZaveTool::handoff:
    case ZaveTool::strum:
    case ZaveTool::gate:
    case ZaveTool::keyboard:
    case ZaveTool::lenses:
    case ZaveTool::voicings:
    case ZaveTool::scaleLens:
    case ZaveTool::reader:
    case ZaveTool::practiceIdea:
    case ZaveTool::recorder:
    case ZaveTool::audioWorkspace:
    case ZaveTool::tune:
    case ZaveTool::ear:
    case ZaveTool::circle:
    case ZaveTool::wrapUp:
        return true;
    default:
        return false;
    }
}

bool ZaveShellModel::hasScreen(const QString& tool) const {
    const auto t = zavetools::fromRawValue(tool);
    return t && hasScreen(*t);
}
