#pragma once

// The page-to-bar links editor's view of the session and the reader: the measures to link,
// the chart's links with whether each applies in this setup, the mapped loop's choices, and
// the actions (link the page shown, show a link's page, remove a link, use the mapped loop).

#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"
struct ZaveChartAnchor;

class ZaveChartMappingModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chartID READ chartID WRITE setChartID NOTIFY changed)
    Q_PROPERTY(ZavePDFReaderModel* reader READ reader WRITE setReader NOTIFY changed)
    // The chosen measure (a link's measure and the loop's first) and the loop's last.
    Q_PROPERTY(QString measureID READ measureID WRITE setMeasureID NOTIFY changed)
    Q_PROPERTY(QString loopEnd READ loopEnd WRITE setLoopEnd NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    // Rows {measureID, title ("Measure 2 · 3/4"), shortTitle ("Measure 2")}, in timeline order.
    Q_PROPERTY(QVariantList measures READ measures NOTIFY changed)
    Q_PROPERTY(int measureIndex READ measureIndex NOTIFY changed)
    Q_PROPERTY(int loopEndIndex READ loopEndIndex NOTIFY changed)
    // Rows {linkID, title ("Page 3 · bar 2"), inSetup, canShowPage}, in stored order.
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)
    Q_PROPERTY(bool canLink READ canLink NOTIFY changed)
    Q_PROPERTY(bool canUseLoop READ canUseLoop NOTIFY changed)

public:
    explicit ZaveChartMappingModel(QObject* parent = nullptr);

    QString chartID() const { return m_chartID; }
    void setChartID(const QString& id);
    ZavePDFReaderModel* reader() const { return m_reader; }
    void setReader(ZavePDFReaderModel* reader);
    QString measureID() const { return m_measureID; }
    void setMeasureID(const QString& id);
    QString loopEnd() const { return m_loopEnd; }
    void setLoopEnd(const QString& id);
    QString pageText() const;
    QVariantList measures() const;
    int measureIndex() const;
    int loopEndIndex() const;
    QVariantList links() const;
    bool canLink() const;
    bool canUseLoop() const;

    // Both choices from the measure selected in the session, as the page is shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void linkPage();
    Q_INVOKABLE void showPage(const QString& linkID);
    Q_INVOKABLE void removeLink(const QString& linkID);
    Q_INVOKABLE void useLoop();
    Q_INVOKABLE void play();
    Q_INVOKABLE void stop();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    std::vector<ZaveChartAnchor> chartLinks() const;
    bool inSetup(const ZaveChartAnchor& link) const;
    int positionOf(const QString& measureID) const;

    QString m_chartID;
    QPointer<ZavePDFReaderModel> m_reader;
    QString m_measureID;
    QString m_loopEnd;
};
