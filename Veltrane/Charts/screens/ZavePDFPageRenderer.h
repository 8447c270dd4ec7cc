#pragma once

// Draws chart pages on a worker thread, one at a time, newest wishes first: the canvas says
// which pages it wants (those in view, then those just ahead) and gets each finished image
// back on the GUI thread. Wishes for a document that has been replaced are dropped.

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

class QPdfDocument;

class ZavePDFPageRenderer : public QObject {
    Q_OBJECT

public:
    struct Wish {
        int page = 0;
        QSize pixels; // the image size; its width names the cached entry
        bool operator==(const Wish&) const = default;
    };

    explicit ZavePDFPageRenderer(QObject* parent = nullptr);
    ~ZavePDFPageRenderer() override;

    // A new document forgets every wish; the one being drawn is dropped when it returns.
    void setDocument(std::shared_ptr<QPdfDocument> document);
    // Replaces the wishes, most wanted first.
    void want(std::vector<Wish> wishes);
    bool isBusy() const { return m_running.has_value(); }
    int pagesRendered() const { return m_rendered; }

signals:
    void rendered(int page, int width, const QImage& image);
    // Nothing left to draw.
    void idle();

private:
    void startNext();
    void finished();

    std::shared_ptr<QPdfDocument> m_document;
    quint64 m_generation = 0;
    std::vector<Wish> m_wishes;
    std::optional<Wish> m_running;
    quint64 m_runningGeneration = 0;
    QThreadPool m_pool;
    QFutureWatcher<QImage> m_watcher;
    int m_rendered = 0;
};
