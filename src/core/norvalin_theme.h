#pragma once
// The application's colours, shared by every page (QML: NorvalinTheme.primary, ...).
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

struct ThemeColors {
    QColor primary{0xFF22D3EE};    // accents, progress, the active action
    QColor secondary{0xFF8B5CF6};
    QColor background{0xFF0B1220}; // every page and the app bar
    QColor surface{0xFF141E33};    // cards
    QColor onSurface{0xFFE2E8F0};  // text, app-bar text and icons
    QColor muted{0xFF94A3B8};      // secondary text
    QColor outline{0xFF24314D};    // rules and card borders
    QColor error{0xFFF87171};
    QColor success{0xFF34D399};
    QColor warning{0xFFFBBF24};
    QColor unrated{0xFF8A97AC};    // what has no grade or no verdict
    QColor focusRing{0xFFA5F3FC};  // the ring around the control that has the keyboard focus
    QColor alertSurface{0xFF3B1219}; // the card of a raised alert
    QColor onAlert{0xFFFECACA};    // its paragraph
};

const ThemeColors &norvalinTheme();

// The application font's point size the pages' pixel sizes were chosen at.
inline constexpr qreal kDesignPointSize = 9;
// pointSize / kDesignPointSize, kept within 0.75..3; 1 when the size is unknown (a font
// given in pixels).
qreal fontScaleFor(qreal pointSize);
// The outline of a grade letter: the accent for "A" and "B", violet for "C", "D" and "F",
// `unrated` for anything else.
QColor gradeColor(const QString &letter);

class NorvalinTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor unrated READ unrated CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(QColor alertSurface READ alertSurface CONSTANT)
    Q_PROPERTY(QColor onAlert READ onAlert CONSTANT)
    // The desktop's text size against the size the pages were drawn for (fontScale 1 at
    // kDesignPointSize), read when the pages are made; fontPx(15) is 15 pixels at that size
    // and grows with the desktop's.
    Q_PROPERTY(qreal fontScale READ fontScale CONSTANT)

public:
    using QObject::QObject;
    QColor primary() const { return norvalinTheme().primary; }
    QColor secondary() const { return norvalinTheme().secondary; }
    QColor background() const { return norvalinTheme().background; }
    QColor surface() const { return norvalinTheme().surface; }
    QColor onSurface() const { return norvalinTheme().onSurface; }
    QColor muted() const { return norvalinTheme().muted; }
    QColor outline() const { return norvalinTheme().outline; }
    QColor error() const { return norvalinTheme().error; }
    QColor success() const { return norvalinTheme().success; }
    QColor warning() const { return norvalinTheme().warning; }
    QColor unrated() const { return norvalinTheme().unrated; }
    QColor focusRing() const { return norvalinTheme().focusRing; }
    QColor alertSurface() const { return norvalinTheme().alertSurface; }
    QColor onAlert() const { return norvalinTheme().onAlert; }
    qreal fontScale() const;
    Q_INVOKABLE int fontPx(int designPixels) const;
    Q_INVOKABLE QColor gradeColor(const QString &letter) const { return norvalin::gradeColor(letter); }
};

} // namespace norvalin
