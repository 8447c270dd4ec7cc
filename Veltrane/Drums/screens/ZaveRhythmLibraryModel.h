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

    // Why the last file picked or dropped here was refused or not converted; empty otherwise.
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY importMessageChanged)

public:
    explicit ZaveRhythmLibraryModel(QObject* parent = nullptr);

    QString importMessage() const { return m_importMessage; }

    DrumRowsModel* grooves() const { return m_grooves; }
    DrumRowsModel* imports() const { return m_imports; }

    // "6/8 · 1 measures · 72 BPM": the tempo's fraction dropped.
    static QString detailText(const ZaveGroove& groove);

    Q_INVOKABLE void openGroove(const QString& grooveID);
    // Imports the picked or dropped file as an original; `importMessage` says how it went.
    Q_INVOKABLE void importFile(const QUrl& file);

signals:
    void importMessageChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refreshGrooves();
    void refreshImports();

    DrumRowsModel* m_grooves;
    DrumRowsModel* m_imports;
    void setImportMessage(QString message);
    QString m_importMessage;
};
