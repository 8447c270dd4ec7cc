/*
 * Fills the two row models behind the library page from the session's grooves, import records and
 * assets. Attaching a session connects its change signals to the two refresh methods and runs both
 * at once; after that a signal rebuilds the whole list it concerns. The page's actions go the
 * other way: they hand a groove id or a file to the session and leave the rows alone, so the lists
 * change only through a refresh.
 */
#include "Veltrane/Drums/screens/ZaveRhythmLibraryModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Drums/screens/OriginalImportOutcome.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

ZaveRhythmLibraryModel::ZaveRhythmLibraryModel(QObject* parent)
    : SessionViewModel(parent),
      m_grooves(new DrumRowsModel({"grooveID", "title", "detail"}, this)),
      m_imports(new DrumRowsModel({"recordID", "assetID", "title", "state"}, this)) {}

QString ZaveRhythmLibraryModel::detailText(const ZaveGroove& groove) {
    // A NaN or infinite tempo becomes 0 here, because converting it to an integer below would be
    // undefined. The fraction is cut, not rounded: 119.9 shows as 119.
    const double tempo = std::isfinite(groove.tempo) ? std::trunc(groove.tempo) : 0;
    return QStringLiteral("%1/%2 \u00B7 %3 measures \u00B7 %4 BPM")
        .arg(groove.meter.numerator)
        .arg(groove.meter.denominator)
        .arg(groove.measures.size())
        .arg(static_cast<qint64>(tempo));
}

void ZaveRhythmLibraryModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::grooveLibraryChanged, this, &ZaveRhythmLibraryModel::refreshGrooves);
        connect(session, &ZaveSession::importsChanged, this, &ZaveRhythmLibraryModel::refreshImports);
        // Import rows show the asset's display name and need the asset to exist, so a change of
        // assets alone must rebuild them too.
        connect(session, &ZaveSession::assetsChanged, this, &ZaveRhythmLibraryModel::refreshImports);
    }
    // Runs without a session as well: both lists are then replaced by empty ones and no rows of an
    // earlier session stay on the page.
    refreshGrooves();
    refreshImports();
}

void ZaveRhythmLibraryModel::refreshGrooves() {
    std::vector<QVariantList> rows;
    if (ZaveSession* s = session()) {
        rows.reserve(s->grooveLibrary().size());
        for (const ZaveGroove& g : s->grooveLibrary())
            rows.push_back({common::uuids::upper(g.id), g.title, detailText(g)});
    }
    m_grooves->replace(std::move(rows));
}

void ZaveRhythmLibraryModel::refreshImports() {
    std::vector<QVariantList> rows;
    if (ZaveSession* s = session()) {
        for (const ZaveImportRecord& record : s->imports()) {
            const auto asset = std::find_if(s->assets().begin(), s->assets().end(),
                                            [&](const ZaveAsset& a) { return a.id == record.originalAssetID; });
            // A record whose original is no longer among the assets gets no row, since there is
            // neither an asset id nor a name to put in it.
            if (asset == s->assets().end())
                continue;
            rows.push_back({common::uuids::upper(record.id), common::uuids::upper(asset->id), asset->displayName,
                            record.conversionState});
        }
    }
    m_imports->replace(std::move(rows));
}

void ZaveRhythmLibraryModel::openGroove(const QString& grooveID) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(grooveID))
            s->useGroove(*id);
}

void ZaveRhythmLibraryModel::importFile(const QUrl& file) {
    ZaveSession* s = session();
    if (!s || !file.isLocalFile())
        return;
    // Cleared before the import starts, so that an earlier refusal does not stand beside the new
    // file, and the same refusal twice in a row is announced twice.
    setImportMessage(QString());
    // Told nothing once this page is gone.
    importOriginal(s, this, file.toLocalFile(), [this](QString message) { setImportMessage(std::move(message)); });
}

void ZaveRhythmLibraryModel::setImportMessage(QString message) {
    if (m_importMessage == message)
        return;
    m_importMessage = std::move(message);
    emit importMessageChanged();
}
