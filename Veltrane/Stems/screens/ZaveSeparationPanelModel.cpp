/*
 * Feeds a panel that picks one recording and splits it. Session signals lead to refresh(), which
 * rebuilds the parallel lists of ids and titles and emits changed(); the getters for status and
 * progress read the session directly and fall back to empty, false or zero without one. choose()
 * turns a list index into a stored id, and create() passes that id to the session.
 */
#include "Veltrane/Stems/screens/ZaveSeparationPanelModel.h"

#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Stems/ZaveGeneratedStemGroup.h"

#include <algorithm>

ZaveSeparationPanelModel::ZaveSeparationPanelModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveSeparationPanelModel::follow(ZaveSession* s) {
    if (s)
        for (auto signal : {&ZaveSession::audioLibraryChanged, &ZaveSession::isSeparatingAudioChanged,
                            &ZaveSession::separationProgressChanged, &ZaveSession::isImportingAudioChanged,
                            &ZaveSession::storageStateChanged, &ZaveSession::didLoadChanged})
            connect(s, signal, this, &ZaveSeparationPanelModel::refresh);
    refresh();
}

void ZaveSeparationPanelModel::refresh() {
    // The sample rate is tested before it divides the frame count, so a zero rate is skipped. For
    // example, 441000 frames at 44100 Hz count as 10 seconds.
    std::vector<QUuid> ready;
    QStringList titles;
    if (session())
        for (const ZaveAudioItem& item : session()->audioLibrary().items)
            if (!item.removedAt && item.info && item.info->sampleRate > 0
                && double(item.info->frameCount) / item.info->sampleRate <= ZaveGeneratedStemGroup::maximumStemSeconds) {
                ready.push_back(item.id);
                titles << item.title;
            }
    // The choice stays while it can still be split; otherwise the first that can.
    if (!m_shown || ready != m_ready) {
        m_shown = true;
        if (!m_selected || std::find(ready.begin(), ready.end(), *m_selected) == ready.end())
            m_selected = ready.empty() ? std::nullopt : std::optional<QUuid>(ready.front());
    }
    m_ready = std::move(ready);
    m_titles = std::move(titles);
    emit changed();
}

QString ZaveSeparationPanelModel::status() const { return session() ? session()->separationStatus() : QString(); }

bool ZaveSeparationPanelModel::available() const { return session() && session()->separationAvailable(); }

QStringList ZaveSeparationPanelModel::choices() const { return QStringList{QStringLiteral("Choose audio")} + m_titles; }

// Entry 0 is the placeholder, so the recording at m_ready[2] has index 3.
int ZaveSeparationPanelModel::choiceIndex() const {
    if (!m_selected)
        return 0;
    const auto at = std::find(m_ready.begin(), m_ready.end(), *m_selected);
    return at == m_ready.end() ? 0 : int(at - m_ready.begin()) + 1;
}

bool ZaveSeparationPanelModel::canCreate() const {
    const ZaveSession* s = session();
    return s && m_selected && !s->isSeparatingAudio() && !s->isImportingAudio() && s->didLoad()
           && s->storageState() != ZaveSession::StorageState::recoveryRequired;
}

bool ZaveSeparationPanelModel::isSeparating() const { return session() && session()->isSeparatingAudio(); }

double ZaveSeparationPanelModel::progress() const { return session() ? session()->separationProgress() : 0; }

void ZaveSeparationPanelModel::choose(int index) {
    // Zero or less clears the choice; an index past the list keeps the current one.
    if (index <= 0)
        m_selected.reset();
    else if (index <= int(m_ready.size()))
        m_selected = m_ready[size_t(index - 1)];
    emit changed();
}

void ZaveSeparationPanelModel::create() {
    if (session() && m_selected)
        session()->separateAudio(*m_selected);
}

void ZaveSeparationPanelModel::stop() {
    if (session())
        session()->cancelSeparation();
}
