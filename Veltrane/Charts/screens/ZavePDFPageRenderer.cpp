/*
 * Runs one job at a time: startNext takes the front wish, a single-thread pool renders it, and
 * finished hands on the image and starts the next. The job works only on its captured document
 * pointer and wish, not on the members.
 */
#include "Veltrane/Charts/screens/ZavePDFPageRenderer.h"

#include <QPdfDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ZavePDFPageRenderer::ZavePDFPageRenderer(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &ZavePDFPageRenderer::finished);
}

ZavePDFPageRenderer::~ZavePDFPageRenderer() {
    // Disconnecting first keeps a late result from reaching finished during destruction; the wait
    // then lets the running job end.
    m_watcher.disconnect(this);
    m_pool.waitForDone();
}

void ZavePDFPageRenderer::setDocument(std::shared_ptr<QPdfDocument> document) {
    m_document = std::move(document);
    ++m_generation;
    m_wishes.clear();
}

void ZavePDFPageRenderer::want(std::vector<Wish> wishes) {
    if (m_running)
        wishes.erase(std::remove(wishes.begin(), wishes.end(), *m_running), wishes.end());
    m_wishes = std::move(wishes);
    startNext();
}

void ZavePDFPageRenderer::startNext() {
    if (m_running)
        return;
    if (!m_document || m_wishes.empty()) {
        emit idle();
        return;
    }
    const Wish wish = m_wishes.front();
    m_wishes.erase(m_wishes.begin());
    m_running = wish;
    m_runningGeneration = m_generation;
    // The job holds the document, so a replaced document lives until its page is drawn.
    std::shared_ptr<QPdfDocument> document = m_document;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [document, wish] {
        QImage image = document->render(wish.page, wish.pixels);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }));
}

void ZavePDFPageRenderer::finished() {
    const Wish wish = *m_running;
    // A job started under generation 3 is dropped if setDocument has since raised the number to 4.
    const bool current = m_runningGeneration == m_generation;
    const QImage image = m_watcher.result();
    // Cleared before the signal, so a slot that calls want can start the next job itself;
    // startNext below then returns early.
    m_running.reset();
    if (current && !image.isNull()) {
        ++m_rendered;
        emit rendered(wish.page, wish.pixels.width(), image);
    }
    startNext();
}
