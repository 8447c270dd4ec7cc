#pragma once

// The chart reader's one model of the open document: how far opening has come, the document
// (also while locked), the page on screen, page requests for the canvas, the password unlock
// and the auto-scroll switch. It reads the chart's remembered page and never writes a chart.

#include "Veltrane/Charts/ZaveChartLibrary.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QObject>
#include <QPdfDocument>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ZaveStore;

class ZavePDFReaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reader page")
    // "idle", "loading", "locked", "ready" or "failed".
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(QPdfDocument* document READ documentObject NOTIFY documentChanged)
    Q_PROPERTY(QVariant passwordError READ passwordErrorValue NOTIFY passwordErrorChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(int requestedPage READ requestedPage NOTIFY pageRequestChanged)
    Q_PROPERTY(QUuid pageRequestID READ pageRequestID NOTIFY pageRequestChanged)
    Q_PROPERTY(bool isAutoScrolling READ isAutoScrolling WRITE setAutoScrolling NOTIFY isAutoScrollingChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)

public:
    enum class Kind { idle, loading, locked, ready, failed };
    Q_ENUM(Kind)

    struct State {
        Kind kind = Kind::idle;
        QString text; // the whole sentence of `failed`
        bool operator==(const State&) const = default;
    };

    static const QString missingCopyText;
    static const QString unreadableText;
    static const QString noPagesText;
    static const QString wrongPasswordText;

    explicit ZavePDFReaderModel(QObject* parent = nullptr);
    ~ZavePDFReaderModel() override;

    const State& state() const { return m_state; }
    Kind stateKind() const { return m_state.kind; }
    QString stateName() const;
    QString failureText() const { return m_state.kind == Kind::failed ? m_state.text : QString(); }
    // Shared with the canvas's renderer, which may still be drawing a page when the model lets go.
    const std::shared_ptr<QPdfDocument>& document() const { return m_document; }
    QPdfDocument* documentObject() const { return m_document.get(); }
    const std::optional<QString>& passwordError() const { return m_passwordError; }
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int page);
    int requestedPage() const { return m_requestedPage; }
    const QUuid& pageRequestID() const { return m_pageRequestID; }
    bool isAutoScrolling() const { return m_isAutoScrolling; }
    void setAutoScrolling(bool on);
    const QUuid& loadID() const { return m_loadID; }
    const std::optional<QUuid>& loadedAssetID() const { return m_loadedAssetID; }
    // The page count while ready; 0 otherwise, also while locked.
    int pageCount() const;

    // Opens the chart's stored PDF. With `force` false a document of the same asset that is
    // ready or locked stays as it is.
    QCoro::Task<> load(ZaveAsset asset, ZaveChart chart, ZaveStore& store, bool force);
    void unlock(const QString& password, const ZaveChart& chart);
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void close();

signals:
    void stateChanged();
    void documentChanged();
    void passwordErrorChanged();
    void pageIndexChanged();
    void pageRequestChanged();
    void isAutoScrollingChanged();
    void pageCountChanged();

private:
    void finishOpening(const ZaveChart& chart);
    void setState(State state);
    void setDocument(std::shared_ptr<QPdfDocument> document);
    void setPasswordError(std::optional<QString> error);
    void request(int page);
    QVariant passwordErrorValue() const;

    State m_state;
    std::shared_ptr<QPdfDocument> m_document;
    QString m_documentPath;
    std::optional<QString> m_passwordError;
    int m_pageIndex = 0;
    int m_requestedPage = 0;
    QUuid m_pageRequestID = QUuid::createUuid();
    bool m_isAutoScrolling = false;
    QUuid m_loadID = QUuid::createUuid();
    std::optional<QUuid> m_loadedAssetID;
};
