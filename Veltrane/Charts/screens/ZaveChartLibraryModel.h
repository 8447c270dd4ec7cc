#pragma once

// The chart library page's view of the session: the visible charts with their remembered
// page, the resume line, the removed charts, the import button's state and the page's
// actions (import a picked PDF, open, remove after confirming, restore).

#include "Veltrane/Session/SessionViewModel.h"

#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveChartLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Rows {chartID, title, detail, removeName}, in library order.
    Q_PROPERTY(QVariantList charts READ charts NOTIFY chartsChanged)
    // Rows {chartID, title}, in stored order.
    Q_PROPERTY(QVariantList removedCharts READ removedCharts NOTIFY chartsChanged)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY chartsChanged)
    Q_PROPERTY(QString resumeChartID READ resumeChartID NOTIFY chartsChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY importStateChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY importStateChanged)
    Q_PROPERTY(QString importError READ importError NOTIFY importErrorChanged)

public:
    explicit ZaveChartLibraryModel(QObject* parent = nullptr);

    QVariantList charts() const { return m_charts; }
    QVariantList removedCharts() const { return m_removed; }
    QString resumeText() const { return m_resumeText; }
    QString resumeChartID() const { return m_resumeID; }
    bool isImporting() const;
    bool canImport() const;
    QString importError() const { return m_importError.value_or(QString()); }

    // The picked file: the error line is cleared, the import runs and opens the new chart.
    Q_INVOKABLE void importFile(const QUrl& file);
    // The picker could not give a file (a cancel is no failure and never reaches here).
    Q_INVOKABLE void pickerFailed(const QString& description);
    Q_INVOKABLE void openChart(const QString& chartID);
    Q_INVOKABLE void removeChart(const QString& chartID);
    Q_INVOKABLE void restoreChart(const QString& chartID);
    // "Remove Score.pdf?", or "Remove this chart?" without an asset record.
    Q_INVOKABLE QString removalTitle(const QString& chartID) const;

signals:
    void chartsChanged();
    void importStateChanged();
    void importErrorChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    void setImportError(std::optional<QString> error);

    QVariantList m_charts;
    QVariantList m_removed;
    QString m_resumeText;
    QString m_resumeID;
    std::optional<QString> m_importError;
};
