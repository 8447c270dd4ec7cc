#pragma once

// The chart reader tool's view of the session, shared by its page and its surface: it owns
// the tool's PDF reader model, keeps it loaded with the selected chart, writes the page the
// student turns to back into the chart, and carries the surface's controls (reading mode,
// appearance, auto-scroll and its speed, page moves and the page jump, password and retry,
// following linked pages while music plays, play and stop) to the session's operations.

#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>



class ZaveChartReaderModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavePDFReaderModel* reader READ reader CONSTANT)
    Q_PROPERTY(bool hasChart READ hasChart NOTIFY chartChanged)
    Q_PROPERTY(QString chartID READ chartID NOTIFY chartChanged)
    Q_PROPERTY(QString title READ title NOTIFY chartChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY chartChanged)
    Q_PROPERTY(QString appearance READ appearance NOTIFY chartChanged)
    Q_PROPERTY(double pointsPerSecond READ pointsPerSecond NOTIFY chartChanged)
    Q_PROPERTY(bool hasUsableLink READ hasUsableLink NOTIFY linksChanged)
    Q_PROPERTY(bool followsMappedPages READ followsMappedPages WRITE setFollowsMappedPages NOTIFY followsMappedPagesChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY pageChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY pageChanged)
    Q_PROPERTY(QString pageAccessibleName READ pageAccessibleName NOTIFY pageChanged)
    Q_PROPERTY(QString pageAccessibleValue READ pageAccessibleValue NOTIFY pageChanged)
    Q_PROPERTY(QString pageRangeText READ pageRangeText NOTIFY pageChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY pageChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY pageChanged)
    Q_PROPERTY(bool showsStorageStatus READ showsStorageStatus NOTIFY storageChanged)
    Q_PROPERTY(bool isTransportRunning READ isTransportRunning NOTIFY transportChanged)

public:
    explicit ZaveChartReaderModel(QObject* parent = nullptr);

    ZavePDFReaderModel* reader() const { return m_reader; }
    bool hasChart() const { return m_chart.has_value(); }
    QString chartID() const;
    QString title() const;
    QString mode() const;
    QString appearance() const;
    double pointsPerSecond() const;
    bool hasUsableLink() const;
    bool followsMappedPages() const { return m_follows; }
    void setFollowsMappedPages(bool follows);
    bool isReady() const;
    QString pageLabel() const;
    QString pageAccessibleName() const;
    QString pageAccessibleValue() const;
    QString pageRangeText() const;
    bool canGoPrevious() const;
    bool canGoNext() const;
    bool showsStorageStatus() const;
    bool isTransportRunning() const;

    // A typed page: a whole decimal number with an optional sign, 1 … the page count (1 when
    // the count is below 2); anything else is none.
    static std::optional<int> jumpTarget(const QString& text, int pageCount);

    Q_INVOKABLE void chooseMode(const QString& mode);
    Q_INVOKABLE void chooseAppearance(const QString& appearance);
    Q_INVOKABLE void setSpeed(double pointsPerSecond);
    Q_INVOKABLE void toggleAutoScroll();
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void stopAutoScroll();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    // The page-jump prompt's "Go".
    Q_INVOKABLE void jumpTo(const QString& text);
    Q_INVOKABLE void unlock(const QString& password);
    Q_INVOKABLE void retry();
    // Back to the chart library: the selection is cleared, the last-opened chart stays.
    Q_INVOKABLE void showLibrary();
    // The canvas shows another page: kept while this chart is still the selected one.
    Q_INVOKABLE void canvasShowsPage(const QString& chartID, int page);
    Q_INVOKABLE void play();
    Q_INVOKABLE void stop();

signals:
    void chartChanged();
    void linksChanged();
    void followsMappedPagesChanged();
    void pageChanged();
    void storageChanged();
    void transportChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refreshChart();
    void loadSelected();
    void rememberPage();
    void soundingMeasureChanged();
    bool linkApplies(const ZaveChartAnchor& link) const;

    ZavePDFReaderModel* m_reader;
    std::optional<ZaveChart> m_chart;
    std::optional<QUuid> m_loadingFor; // the selected chart the loading ran for
    bool m_follows = false;
    std::optional<QString> m_soundingMeasure;
};
