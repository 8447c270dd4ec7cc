/*
 * Projects the session's drum kits into two row models and a few computed properties. The followed
 * session signals lead to refresh(), which rebuilds both lists from scratch and then emits
 * changed(), on which the built-in kits, the kit message and canUseSamples are read again. Actions
 * go the other way: they check the text they get and call the session, and the lists change only
 * when the session signals back. The import message is separate state with its own signal.
 */
#include "Veltrane/Drums/screens/ZaveDrumKitLibraryModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Drums/screens/OriginalImportOutcome.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QPointer>
#include <QVariantMap>

// data() finds a value by its position, so these names and the rows built in refresh() must keep
// the same order.
ZaveDrumKitLibraryModel::ZaveDrumKitLibraryModel(QObject* parent)
    : SessionViewModel(parent),
      m_present(new DrumRowsModel({"kitID", "assetID", "name", "status", "hasIssue", "selected", "roleRows",
                                   "sampleLine", "variationLine"},
                                  this)),
      m_removed(new DrumRowsModel({"kitID", "name"}, this)) {}

void ZaveDrumKitLibraryModel::follow(ZaveSession* session) {
    if (session)
        for (auto signal : {&ZaveSession::drumKitsChanged, &ZaveSession::activeDrumKitIDChanged, &ZaveSession::kitMessageChanged,
                            &ZaveSession::isPreparingKitChanged, &ZaveSession::compositionChanged, &ZaveSession::enginesChanged})
            connect(session, signal, this, &ZaveDrumKitLibraryModel::refresh);
    if (session)
        coreslice::follow(this, session, coreslice::playingParts, [this] { refresh(); });
    // Also runs without a session, so that both lists become empty.
    refresh();
}

QStringList ZaveDrumKitLibraryModel::roleRows(const ZaveDrumKit& kit) {
    QStringList rows;
    // std::map keeps the role names in ascending order.
    for (const auto& [role, indexes] : kit.mapping) {
        QStringList names;
        // Indexes that fall outside kit.samples keep their place in the text: with two samples,
        // kick mapped to {0, 5} gives "kick · Kick 1, Unavailable".
        for (qint64 i : indexes)
            names << (i >= 0 && i < static_cast<qint64>(kit.samples.size()) ? kit.samples[static_cast<size_t>(i)].name
                                                                            : QStringLiteral("Unavailable"));
        rows << role + QStringLiteral(" \u00B7 ") + names.join(QStringLiteral(", "));
    }
    return rows;
}

QVariantList ZaveDrumKitLibraryModel::builtInKits() const {
    const ZaveSession* s = session();
    const ZaveBuiltInDrumKit chosen =
        s ? s->composition().builtInDrumKit.value_or(builtinkits::fallback) : builtinkits::fallback;
    // An active imported kit takes the mark from the built-in kits, though the composition still
    // names one or the fallback stands in.
    const bool importedActive = s && s->activeDrumKitID().has_value();
    QVariantList kits;
    for (ZaveBuiltInDrumKit kit : builtinkits::allCases)
        kits << QVariantMap{{QStringLiteral("raw"), builtinkits::rawValue(kit)},
                            {QStringLiteral("title"), builtinkits::title(kit)},
                            {QStringLiteral("active"), !importedActive && kit == chosen}};
    return kits;
}

QString ZaveDrumKitLibraryModel::kitMessage() const {
    return session() && session()->kitMessage() ? *session()->kitMessage() : QString();
}

bool ZaveDrumKitLibraryModel::canUseSamples() const {
    const ZaveSession* s = session();
    return s && !s->isPreparingKit() && !s->recorder()->isBusy() && !s->core().microphoneActive;
}

void ZaveDrumKitLibraryModel::refresh() {
    std::vector<QVariantList> present;
    std::vector<QVariantList> removed;
    if (const ZaveSession* s = session()) {
        // The selected flag follows the kit the audio state holds, not activeDrumKitID(); with no
        // imported kit there, the empty optional equals no id.
        const std::optional<QUuid> installed = s->audioState()->importedKitID();
        for (const ZaveDrumKit& kit : s->drumKits()) {
            const QString id = common::uuids::upper(kit.id);
            // A removal date puts the kit in the removed list alone.
            if (kit.removedAt) {
                removed.push_back({id, kit.name});
                continue;
            }
            present.push_back({id, common::uuids::upper(kit.originalAssetID), kit.name, kit.status(), kit.issue.has_value(),
                               installed == kit.id, roleRows(kit),
                               QStringLiteral("%1 samples \u00B7 %2").arg(kit.samples.size()).arg(kit.format),
                               kit.variationMode.value_or(QString())});
        }
    }
    // Both models are filled before changed() goes out, so a handler reads matching state;
    // replace() ignores an equal list, so signals about other things cause no reset.
    m_present->replace(std::move(present));
    m_removed->replace(std::move(removed));
    emit changed();
}

void ZaveDrumKitLibraryModel::useBuiltInKit(const QString& raw) {
    if (ZaveSession* s = session())
        if (const auto kit = builtinkits::fromRawValue(raw))
            s->useBuiltInKit(*kit);
}

void ZaveDrumKitLibraryModel::onKit(const QString& kitID, void (ZaveSession::*operation)(const QUuid&)) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(kitID))
            (s->*operation)(*id);
}

void ZaveDrumKitLibraryModel::useKit(const QString& kitID) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(kitID))
            s->useKit(*id);
}

void ZaveDrumKitLibraryModel::prepareKit(const QString& kitID) { onKit(kitID, &ZaveSession::prepareKit); }

void ZaveDrumKitLibraryModel::removeKit(const QString& kitID) { onKit(kitID, &ZaveSession::removeKit); }

void ZaveDrumKitLibraryModel::restoreKit(const QString& kitID) { onKit(kitID, &ZaveSession::restoreKit); }

void ZaveDrumKitLibraryModel::importFile(const QUrl& file) {
    ZaveSession* s = session();
    if (!s || !file.isLocalFile())
        return;
    // Clearing first drops the last import's text while this one runs, and makes a repeated
    // identical failure emit importMessageChanged again.
    setImportMessage(QString());
    // Told nothing once this page is gone.
    importOriginal(s, this, file.toLocalFile(), [this](QString message) { setImportMessage(std::move(message)); });
}

void ZaveDrumKitLibraryModel::setImportMessage(QString message) {
    if (m_importMessage == message)
        return;
    m_importMessage = std::move(message);
    emit importMessageChanged();
}
