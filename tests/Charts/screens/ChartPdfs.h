#pragma once

// PDFs for the chart tests: pages drawn with QPdfWriter (each page numbered in large digits,
// so a screenshot shows which page is on screen), a file without pages, damaged bytes, and
// the shipped two-page file locked with the password "secret".

#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace chartpdfs {

inline const QString lockedPassword = QStringLiteral("secret");

inline QByteArray pages(int count, QPageSize size = QPageSize(QPageSize::A5)) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(size);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        const QRect area = painter.viewport();
        painter.fillRect(area.adjusted(20, 20, -20, -20), QColor(30, 30, 30));
        painter.fillRect(area.adjusted(40, 40, -40, -40), QColor(250, 250, 250));
        QFont font = painter.font();
        font.setPixelSize(area.height() / 4);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QString::number(i + 1));
    }
    painter.end();
    return buffer.data();
}

// A well-formed file whose page tree is empty.
inline QByteArray withoutPages() {
    const QByteArray objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    QByteArray out("%PDF-1.4\n");
    QList<int> offsets;
    for (int i = 0; i < 2; ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = out.size();
    out += "xref\n0 3\n0000000000 65535 f \n";
    for (int o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray damaged() { return QByteArray("%PDF-1.7\n1 0 obj\n<< /Type /Cat") + QByteArray(300, '\x9c'); }

inline QByteArray locked() {
    QFile f(QStringLiteral(VELTRANE_SOURCE_DIR "/tests/Charts/screens/fixtures/locked-secret.pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace chartpdfs
