#include "core/link_chip.h"

namespace norvalin {

std::optional<QString> linkRemark(const LinkInfo &link)
{
    if (!link.note) return std::nullopt;
    const QString trimmed = link.note->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString linkChipAccessibleName(const LinkInfo &link, const QString &label)
{
    QString text = label.isEmpty() ? link.summary() : QStringLiteral("%1: %2").arg(label, link.summary());
    if (const auto remark = linkRemark(link)) text += QStringLiteral(". ") + *remark;
    return text;
}

QString linkIconName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::wifi: return QStringLiteral("link_wifi");
    case LinkKind::ethernet: return QStringLiteral("link_ethernet");
    case LinkKind::cellular: return QStringLiteral("link_cellular");
    case LinkKind::unknown: break;
    }
    return QStringLiteral("link_unknown");
}

QString LinkView::icon() const
{
    return QStringLiteral("qrc:/assets/icons/%1.svg").arg(linkIconName(m_link.kind));
}

} // namespace norvalin
