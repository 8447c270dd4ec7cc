/*
 * Runs the share sheet's actions and reports their outcome through one message. Whether the URL is
 * a local file decides what applies: saveTo() ignores links, copyLink() ignores files, and
 * copyText() serves both.
 */
#include "Veltrane/Lessons/screens/ZaveLessonActivityModel.h"

#include "Veltrane/Platform/ShareSheet.h"

void ZaveLessonActivityModel::setItemsValue(const QVariant& value) {
    const ZaveLessonShareItems items = value.value<ZaveLessonShareItems>();
    // The id takes part in the comparison, so a new request for the same lesson still replaces the
    // items and clears the old message.
    if (items == m_items)
        return;
    m_items = items;
    m_message.clear();
    emit itemsChanged();
    emit messageChanged();
}

void ZaveLessonActivityModel::say(const QString& message) {
    m_message = message;
    emit messageChanged();
}

void ZaveLessonActivityModel::saveTo(const QUrl& destination) {
    if (!isFile())
        return;
    say(platform::share::saveCopy(m_items.url, destination) ? savedText : notSavedText);
}

void ZaveLessonActivityModel::copyLink() {
    if (isFile() || m_items.url.isEmpty())
        return;
    platform::share::copyText(m_items.url.toString());
    say(linkCopiedText);
}

void ZaveLessonActivityModel::copyText() {
    platform::share::copyText(isFile() || m_items.url.isEmpty() ? m_items.text
                                                                 : m_items.text + QLatin1Char('\n') + m_items.url.toString());
    say(textCopiedText);
}
