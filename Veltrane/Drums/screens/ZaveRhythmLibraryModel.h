#pragma once

// The rhythm library page's view of the session: the saved grooves, the kept original imports
// with their conversion states, and the page's actions (open a groove, import a file).

#include "Veltrane/Drums/screens/DrumRowsModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

struct ZaveGroove;

class ZaveRhythmLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Rows {grooveID, title, detail}, in library order.
    Q_PROPERTY(DrumRowsModel* grooves READ grooves CONSTANT)
    // Rows {recordID, assetID, title, state}: the records whose original is still stored.
    Q_PROPERTY(DrumRowsModel* imports READ imports CONSTANT)

public:
    explicit ZaveRhythmLibraryModel(QObject* parent = nullptr);

    DrumRowsModel* grooves() const { return m_grooves; }
    DrumRowsModel* imports() const { return m_imports; }

    // "6/8 · 1 measures · 72 BPM": the tempo's fraction dropped.
    static QString detailText(const ZaveGroove& groove);

    Q_INVOKABLE void openGroove(const QString& grooveID);
    // Imports the picked file as an original; the session reports the outcome.
    Q_INVOKABLE void importFile(const QUrl& file);

protected:
    void follow(ZaveSession* session) override;

private:
    void refreshGrooves();
    void refreshImports();

    DrumRowsModel* m_grooves;
    DrumRowsModel* m_imports;
};
