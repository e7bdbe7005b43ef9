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
};

const ThemeColors &norvalinTheme();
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
    Q_INVOKABLE QColor gradeColor(const QString &letter) const { return norvalin::gradeColor(letter); }
};

} // namespace norvalin
