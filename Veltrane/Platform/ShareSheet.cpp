/*
 * Copies one local file to another through memory, reporting failure as false, and puts text on
 * the clipboard.
 */
#include "Veltrane/Platform/ShareSheet.h"

#include "Common/Files.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace platform::share {

bool saveCopy(const QUrl& source, const QUrl& destination) {
    if (!source.isLocalFile() || !destination.isLocalFile())
        return false;
    QFile in(source.toLocalFile());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll() has no error result of its own: an empty or short array may be a failed read, so
    // this check keeps it from replacing the destination.
    if (in.error() != QFileDevice::NoError)
        return false;
    try {
        common::files::writeAtomically(destination.toLocalFile(), bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void copyText(const QString& text) {
    // With no clipboard the text is dropped silently.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace platform::share
