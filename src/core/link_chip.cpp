#include "core/link_chip.h"

#include <QCoreApplication>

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
    //: A link chip read aloud: %1 says whose link it is ("This device"), %2 how it is connected.
    const QString text = label.isEmpty() ? link.displaySummary()
                                         : QCoreApplication::translate("LinkChip", "%1: %2").arg(label, link.displaySummary());
    //: A link chip read aloud with the note its device gave: %1 is the chip's text, %2 the note.
    if (const auto remark = linkRemark(link)) return QCoreApplication::translate("LinkChip", "%1. %2").arg(text, *remark);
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
