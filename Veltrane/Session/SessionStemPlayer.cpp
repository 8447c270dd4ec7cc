#include "Veltrane/Session/SessionStemPlayer.h"

#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Store/ZaveStore.h"

#include <exception>

namespace sessionstemplayer {

// Without a data folder no file qualifies, so every play is refused.
QString assetFolderOf(const ZaveStore& store) {
    try {
        return store.assetFolder();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace sessionstemplayer

SessionEngineStemPlayer::SessionEngineStemPlayer(ZaveStore& store, platform::AudioSession* session,
                                                 common::Clock& clock, QObject* parent)
    : SessionStemPlayer(parent),
      m_player(std::make_unique<ZaveStemPlayer>(
          ZaveStemRenderer::Options{sessionstemplayer::assetFolderOf(store), session, &clock})) {
    connect(m_player.get(), &ZaveStemPlayer::changed, this, &SessionStemPlayer::changed);
}

SessionEngineStemPlayer::~SessionEngineStemPlayer() = default;

void SessionEngineStemPlayer::stop() {
    // An audio-session event stops the player itself and says so; the session's own stop
    // that follows must not replace that with a plain "Audio stopped".
    if (m_player->isPlaying())
        m_player->stop();
}

bool SessionEngineStemPlayer::isPlaying() const { return m_player->isPlaying(); }

QString SessionEngineStemPlayer::status() const { return m_player->status(); }
