#include "print/paged_print.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPainter>
#include <QScreen>
#include <QTextFrame>

#include <memory>

namespace paged {

void print(const QTextDocument &document, QPagedPaintDevice *device)
{
    const QString footer = document.property(kFooterProperty).toString();
    if (footer.isEmpty()) {
        document.print(device);
        return;
    }
    // as QTextDocument::print: a device without margins gets 2 mm, the page's own 2 cm come on top
    if (device->pageLayout().margins(QPageLayout::Millimeter).isNull())
        device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter(device);
    if (!painter.isActive())
        return;
    // laid out again for the device: the original keeps its own layout for the screen
    std::unique_ptr<QTextDocument> doc(document.clone());
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->setPaintDevice(device);
    // margins in the layout's units, the screen's dots, which it scales to the device
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal screenDpi = screen ? screen->logicalDotsPerInchY() : 96;
    const qreal margin = 2 / 2.54 * screenDpi;
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(margin);
    frame.setRightMargin(margin);
    frame.setTopMargin(margin);
    frame.setBottomMargin(margin);
    doc->rootFrame()->setFrameFormat(frame);
    const QRectF page(0, 0, device->width(), device->height());
    doc->setPageSize(page.size());
    const int count = doc->pageCount();

    QFont footerFont = doc->defaultFont();
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.8);
    const qreal scale = device->logicalDpiY() / screenDpi;
    // the footer's line sits in the bottom margin, as high as the margin's first third
    const QRectF footerBox(margin * scale, page.height() - margin * scale * 2 / 3,
                           page.width() - 2 * margin * scale, margin * scale / 3);
    const QPageRanges ranges = device->pageRanges();
    bool first = true;
    for (int number = 1; number <= count; ++number) {
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        if (!first)
            device->newPage();
        first = false;
        painter.save();
        painter.translate(0, -(number - 1) * page.height());
        const QRectF view(0, (number - 1) * page.height(), page.width(), page.height());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();
        painter.setFont(QFont(footerFont, device));
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(footerBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         footer.arg(number).arg(count));
    }
}

} // namespace paged
