#include "printing/imageexport.h"

#include "printing/pagepainter.h"
#include "printing/previewlogic.h"

#include <QPainter>

namespace Printing {

QImage renderPage(const PageModel &model, int pageIndex, double dpi)
{
    const QSizeF units = Preview::paperUnits(model.paperMm);
    const double scale = dpi / 96.0;
    QImage image(QSize(qRound(units.width() * scale), qRound(units.height() * scale)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(painter, model, pageIndex);
    return image;
}

QStringList writeJpgPages(const PageModel &model, const QString &chosenFile, double dpi, QString *error)
{
    QStringList written;
    for (int i = 0; i < model.pages.size(); ++i) {
        const QString file = Preview::jpgPageFileName(chosenFile, i + 1);
        if (!renderPage(model, i, dpi).save(file, "JPG", 92)) {
            if (error)
                *error = QStringLiteral("无法写入文件：") + file;
            break;
        }
        written.append(file);
    }
    return written;
}

} // namespace Printing
