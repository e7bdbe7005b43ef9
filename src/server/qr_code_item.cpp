#include "server/qr_code_item.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <qrencode.h>

namespace norvalin {

std::optional<QrMatrix> encodeQr(const QString &text)
{
    if (text.isEmpty()) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) return std::nullopt;
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(m.size * m.size);
    for (int i = 0; i < m.size * m.size; ++i) m.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return m;
}

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text) return;
    m_text = text;
    m_matrix = encodeQr(text);
    update();
    Q_EMIT textChanged();
}

void QrCodeItem::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    if (side <= 0) return;
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(square, side * 0.07, side * 0.07);
    if (!m_matrix) return;

    // A quiet zone of two modules inside the white square, whole device pixels per module
    // so that the code stays sharp.
    const int span = m_matrix->size + 4;
    const qreal module = std::floor(side / span);
    if (module < 1) return;
    const qreal codeSide = module * m_matrix->size;
    const qreal left = std::round(square.x() + (side - codeSide) / 2);
    const qreal top = std::round(square.y() + (side - codeSide) / 2);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::black);
    for (int y = 0; y < m_matrix->size; ++y) {
        for (int x = 0; x < m_matrix->size; ++x) {
            if (m_matrix->at(x, y)) painter->drawRect(QRectF(left + x * module, top + y * module, module, module));
        }
    }
}

} // namespace norvalin
