#pragma once
// What a link chip shows of one LinkInfo: the kind's icon, the summary, the remark and
// the one text a screen reader hears. QML gets a link as the value type `linkView`.
#include "core/link_info.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace norvalin {

// The note trimmed; nothing when it is absent or blank.
std::optional<QString> linkRemark(const LinkInfo &link);
// "{label}: {summary}" (or the summary alone), then ". {remark}" when there is one.
QString linkChipAccessibleName(const LinkInfo &link, const QString &label);
// The icon file of the kind, under qrc:/assets/icons/.
QString linkIconName(LinkKind kind);

class LinkView {
    Q_GADGET
    QML_VALUE_TYPE(linkView)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QString remark READ remark CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)

public:
    LinkView() = default;
    explicit LinkView(LinkInfo link) : m_link(std::move(link)) {}

    const LinkInfo &link() const { return m_link; }
    QString summary() const { return m_link.displaySummary(); }
    QString remark() const { return linkRemark(m_link).value_or(QString()); }
    QString icon() const;
    Q_INVOKABLE QString accessibleName(const QString &label) const { return linkChipAccessibleName(m_link, label); }

    bool operator==(const LinkView &other) const { return m_link == other.m_link; }

private:
    LinkInfo m_link;
};

} // namespace norvalin
