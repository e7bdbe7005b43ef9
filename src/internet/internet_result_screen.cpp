#include "internet/internet_result_screen.h"

#include "core/formatting.h"
#include "core/norvalin_theme.h"
#include "internet/internet_copy.h"

namespace norvalin {

InternetResultFacts InternetResultFacts::of(const InternetController *controller)
{
    InternetResultFacts facts;
    if (!controller) return facts;
    facts.result = controller->result();
    facts.assessment = controller->assessment();
    facts.finalizing = controller->finalizing();
    facts.trace = controller->trace();
    facts.link = controller->link();
    facts.networkType = controller->networkType();
    facts.networkId = controller->networkId();
    return facts;
}

InternetResultScreenState::InternetResultScreenState(QObject *parent) : QObject(parent) {}

InternetResultScreenState::~InternetResultScreenState() { disconnect(m_connection); }

void InternetResultScreenState::setController(InternetController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_connection);
    m_controller = controller;
    if (controller) {
        m_connection = connect(controller, &InternetController::changed, this, &InternetResultScreenState::refresh);
    }
    Q_EMIT controllerChanged();
    refresh();
}

void InternetResultScreenState::setFacts(InternetResultFacts facts)
{
    m_facts = std::move(facts);
    Q_EMIT changed();
}

void InternetResultScreenState::refresh()
{
    m_facts = InternetResultFacts::of(m_controller);
    Q_EMIT changed();
}

QString InternetResultScreenState::downloadText() const
{
    return hasResult() ? formatMbps(m_facts.result->downloadMbps) : QString();
}

QString InternetResultScreenState::uploadText() const
{
    return hasResult() ? formatMbps(m_facts.result->uploadMbps) : QString();
}

QString InternetResultScreenState::pingText() const { return hasResult() ? formatMs(m_facts.result->pingMs) : QString(); }
QString InternetResultScreenState::jitterText() const { return hasResult() ? formatMs(m_facts.result->jitterMs) : QString(); }

QString InternetResultScreenState::pendingText() const
{
    return m_facts.finalizing ? tr("Checking for a LAN result to compare…") : tr("Comparing…");
}

bool InternetResultScreenState::decided() const
{
    return assessed() && m_facts.assessment->verdict != BottleneckCase::unknown;
}

QString InternetResultScreenState::verdictName() const
{
    return assessed() ? bottleneckCaseName(m_facts.assessment->verdict) : QString();
}

QString InternetResultScreenState::sentence() const { return assessed() ? m_facts.assessment->sentence() : QString(); }

QString InternetResultScreenState::evidence() const
{
    return assessed() ? bottleneckEvidence(*m_facts.assessment, now()) : QString();
}

QString InternetResultScreenState::wirelessNote() const
{
    return assessed() && m_facts.assessment->lanReferenceWasWireless() ? wirelessReferenceNote() : QString();
}

QString InternetResultScreenState::causeNote() const
{
    return decided() ? m_facts.assessment->causeNote().value_or(QString()) : QString();
}

QString InternetResultScreenState::matchNote() const { return decided() ? networkMatchNote() : QString(); }

bool InternetResultScreenState::graded() const { return hasResult() && m_facts.result->latencyUnderLoad.grade; }

QString InternetResultScreenState::gradeLetter() const
{
    return graded() ? norvalin::gradeLetter(*m_facts.result->latencyUnderLoad.grade) : QStringLiteral("—");
}

QColor InternetResultScreenState::gradeColor() const { return norvalin::gradeColor(gradeLetter()); }

QString InternetResultScreenState::headline() const
{
    return hasResult() ? bufferbloatHeadline(m_facts.result->latencyUnderLoad) : QString();
}

QString InternetResultScreenState::gradeDescription() const
{
    return graded() ? norvalin::gradeDescription(*m_facts.result->latencyUnderLoad.grade) : QString();
}

QString InternetResultScreenState::responsiveness() const
{
    return hasResult() ? responsivenessLine(m_facts.result->latencyUnderLoad) : QString();
}

QString InternetResultScreenState::breakdown() const
{
    return hasResult() ? latencyBreakdown(m_facts.result->latencyUnderLoad) : QString();
}

QString InternetResultScreenState::contextLine() const { return edgeAndIpLine(m_facts.trace).value_or(noPublicIpText()); }
QString InternetResultScreenState::contextNote() const { return edgeAndIpLine(m_facts.trace) ? edgeNote() : QString(); }

QStringList InternetResultScreenState::detailLines() const
{
    return hasResult() ? measurementDetailLines(*m_facts.result, m_facts.networkType, m_facts.networkId) : QStringList();
}

QString InternetResultScreenState::detailsNote() const { return measurementDetailsNote(); }

void InternetResultScreenState::reset()
{
    if (m_controller) m_controller->reset();
}

} // namespace norvalin
