/*
 * Presents one audio item by looking it up in the session's library on every read, so the model
 * keeps ids and no copy of the item. A library change, a new session or a new item id goes through
 * libraryChanged(), which asks for the waveform and then tells the page to read again. Edits are
 * handed to the session as small functions, and the page sees their result when the session
 * signals a change.
 */
#include "Veltrane/AudioLibrary/screens/ZaveAudioItemModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QLocale>

ZaveAudioItemModel::ZaveAudioItemModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveAudioItemModel::follow(ZaveSession* s) {
    // Forgetting the asset makes a new session load the waveform even when the same item stays on
    // the page.
    m_loadedAsset = QUuid();
    if (s) {
        connect(s, &ZaveSession::audioLibraryChanged, this, &ZaveAudioItemModel::libraryChanged);
        // Assets supply only the import date here, so a plain re-read is enough and no waveform is
        // asked for.
        connect(s, &ZaveSession::assetsChanged, this, &ZaveAudioItemModel::changed);
        connect(s, &ZaveSession::isImportingAudioChanged, this, &ZaveAudioItemModel::changed);
    }
    libraryChanged();
}

QString ZaveAudioItemModel::itemID() const { return m_itemID.isNull() ? QString() : common::uuids::upper(m_itemID); }

void ZaveAudioItemModel::setItemID(const QString& id) {
    // Text that is not a UUID becomes the null id, which item() treats as no item.
    const QUuid next = QUuid::fromString(id);
    if (next == m_itemID)
        return;
    m_itemID = next;
    emit itemIDChanged();
    libraryChanged();
}

// The pointer leads into the session's own list, so fetch it again after any edit and do not store
// it.
const ZaveAudioItem* ZaveAudioItemModel::item() const {
    if (!session() || m_itemID.isNull())
        return nullptr;
    for (const ZaveAudioItem& item : session()->audioLibrary().items)
        if (item.id == m_itemID)
            return &item;
    return nullptr;
}

void ZaveAudioItemModel::libraryChanged() {
    loadWaveform();
    emit changed();
}

// While the page shows, the waveform cached for its original is brought into the session, once
// per original.
void ZaveAudioItemModel::loadWaveform() {
    const ZaveAudioItem* shown = item();
    if (!shown || shown->assetID == m_loadedAsset)
        return;
    // Noted before the call, so a library change that arrives during the load does not ask a
    // second time.
    m_loadedAsset = shown->assetID;
    session()->loadWaveform(shown->assetID); // runs on without the page
}

bool ZaveAudioItemModel::exists() const { return item() != nullptr; }

QString ZaveAudioItemModel::title() const { return item() ? item()->title : QString(); }

QString ZaveAudioItemModel::note() const { return item() ? item()->note : QString(); }

QString ZaveAudioItemModel::assetID() const { return item() ? common::uuids::upper(item()->assetID) : QString(); }

QString ZaveAudioItemModel::importedAt() const {
    const ZaveAudioItem* shown = item();
    if (!shown)
        return {};
    // The date is taken after conversion to local time, since an import late in the evening UTC
    // can fall on the next day locally.
    for (const ZaveAsset& asset : session()->assets())
        if (asset.id == shown->assetID)
            return QLocale().toString(asset.importedAt.toLocalTime().date(), QLocale::LongFormat);
    return {};
}

bool ZaveAudioItemModel::hasInfo() const { return item() && item()->info; }

QString ZaveAudioItemModel::factsLine() const {
    if (!hasInfo())
        return {};
    const ZaveAudioInfo& info = *item()->info;
    return ZaveDuration::lengthLabel(info.length()) + QStringLiteral(" · ") + QString::number(qint64(info.sampleRate))
           + QStringLiteral(" Hz · ") + QString::number(info.channels)
           + (info.channels == 1 ? QStringLiteral(" channel") : QStringLiteral(" channels"));
}

QString ZaveAudioItemModel::inspectionError() const { return item() ? item()->inspectionError.value_or(QString()) : QString(); }

// This is the state of the whole session and not of this item alone.
bool ZaveAudioItemModel::isImporting() const { return session() && session()->isImportingAudio(); }

void ZaveAudioItemModel::setTitle(const QString& title) {
    // The title is captured by value, so the function owns its text however long the session holds
    // it.
    if (session())
        session()->editAudioItem(m_itemID, [title](ZaveAudioItem& item) { item.title = title; });
}

void ZaveAudioItemModel::setNote(const QString& note) {
    if (session())
        session()->editAudioItem(m_itemID, [note](ZaveAudioItem& item) { item.note = note; });
}

void ZaveAudioItemModel::openForPractice() {
    if (session())
        session()->newAudioProject(m_itemID);
}

void ZaveAudioItemModel::inspect() {
    if (session())
        session()->inspectAudio(m_itemID);
}
