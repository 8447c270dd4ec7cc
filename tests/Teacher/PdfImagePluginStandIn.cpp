// An image plugin that reads PDF content as a picture, as Qt's PDF image plugin does when it is
// installed: linked into the teacher tests so the chart check is tried against it everywhere.

#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QtPlugin>

namespace {

class PdfPageHandler final : public QImageIOHandler {
public:
    static bool looksLikePdf(QIODevice* device) { return device && device->peek(5) == "%PDF-"; }
    bool canRead() const override {
        if (!looksLikePdf(device()))
            return false;
        setFormat("pdf");
        return true;
    }
    bool read(QImage* image) override {
        if (!looksLikePdf(device()))
            return false;
        device()->readAll();
        *image = QImage(4, 4, QImage::Format_RGB32);
        image->fill(Qt::white);
        return true;
    }
};

} // namespace

class PdfImagePluginStandIn final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PdfImagePluginStandIn.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        if (format == "pdf")
            return CanRead;
        if (!format.isEmpty() || !device || !device->isOpen())
            return {};
        return PdfPageHandler::looksLikePdf(device) ? Capabilities(CanRead) : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new PdfPageHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("pdf") : format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(PdfImagePluginStandIn)

#include "PdfImagePluginStandIn.moc"
