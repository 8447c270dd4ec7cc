#pragma once

// The drum kit library page's view of the session: the built-in kits with the one that
// sounds, the imported kits (present and recently removed) with what their cards show, the
// kit message, and the page's actions, each a session operation.

#include "Veltrane/Drums/screens/DrumRowsModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUuid>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ZaveSession;
struct ZaveDrumKit;

class ZaveDrumKitLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // {raw, title, active} per built-in kit, in their order.
    Q_PROPERTY(QVariantList builtInKits READ builtInKits NOTIFY changed)
    Q_PROPERTY(QString kitMessage READ kitMessage NOTIFY changed)
    // Rows {kitID, assetID, name, status, hasIssue, selected, roleRows, sampleLine, variationLine}.
    Q_PROPERTY(DrumRowsModel* presentKits READ presentKits CONSTANT)
    // Rows {kitID, name}.
    Q_PROPERTY(DrumRowsModel* removedKits READ removedKits CONSTANT)
    // A kit's use button may be pressed: no preparation runs and the microphone is free.
    Q_PROPERTY(bool canUseSamples READ canUseSamples NOTIFY changed)
    // Why the last file picked or dropped here was refused or not converted; empty otherwise.
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY importMessageChanged)

public:
    explicit ZaveDrumKitLibraryModel(QObject* parent = nullptr);

    QString importMessage() const { return m_importMessage; }

    QVariantList builtInKits() const;
    QString kitMessage() const;
    DrumRowsModel* presentKits() const { return m_present; }
    DrumRowsModel* removedKits() const { return m_removed; }
    bool canUseSamples() const;

    // "kick · Kick 1, Kick 2" per mapped role, in role-name order; a bad index reads "Unavailable".
    static QStringList roleRows(const ZaveDrumKit& kit);

    Q_INVOKABLE void useBuiltInKit(const QString& raw);
    Q_INVOKABLE void useKit(const QString& kitID);
    Q_INVOKABLE void prepareKit(const QString& kitID);
    Q_INVOKABLE void removeKit(const QString& kitID);
    Q_INVOKABLE void restoreKit(const QString& kitID);
    Q_INVOKABLE void importFile(const QUrl& file);

signals:
    void importMessageChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    // Calls the session's operation with the kit's id, when the text is one.
    void onKit(const QString& kitID, void (ZaveSession::*operation)(const QUuid&));

    DrumRowsModel* m_present;
    DrumRowsModel* m_removed;
    void setImportMessage(QString message);
    QString m_importMessage;
};
