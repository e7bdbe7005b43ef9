#pragma once
// A QR code of one text: dark modules on a white rounded square, error-correction level L,
// the smallest version that holds the text.
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace norvalin {

struct QrMatrix {
    int size = 0;         // modules per side
    QVector<bool> dark;   // row by row
    bool at(int x, int y) const { return dark[y * size + x]; }
};

// Nothing for an empty text or one the encoder cannot hold.
std::optional<QrMatrix> encodeQr(const QString &text);

class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
    // "QR code of http://192.168.1.20:8080": what a screen reader says of it.
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int modules() const { return m_matrix ? m_matrix->size : 0; }
    QString accessibleText() const { return m_matrix ? QStringLiteral("QR code of ") + m_text : QString(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
};

} // namespace norvalin
