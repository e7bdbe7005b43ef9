#pragma once
// "Is it my network or my provider?": an internet result set against the best recent LAN
// result on the same network, with the sentence, the note and the evidence that say so.
#include "history/history_entries.h"
#include "internet/reader_copy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace norvalin {

enum class BottleneckCase { internetLimited, lanLimited, balanced, unknown };

struct BottleneckAssessment {
    BottleneckCase verdict = BottleneckCase::unknown;
    double internetMbps = 0.0;
    std::optional<double> lanMbps;
    std::optional<QDateTime> lanMeasuredAt;
    std::optional<QString> lanNetworkType;

    QString sentence(Reader reader = Reader::person) const;
    std::optional<QString> causeNote(Reader reader = Reader::person) const;
    bool lanReferenceWasWireless() const { return lanMbps && lanNetworkType == QStringLiteral("wifi"); }
    bool operator==(const BottleneckAssessment &) const = default;
};

// The best LAN result of the last 24 hours on this network (same identity and connection
// type, another device) against the internet download rate. lanEntries newest first.
BottleneckAssessment assessBottleneck(const QList<HistoryEntry> &lanEntries, const std::optional<QString> &networkId,
                                      const QString &networkType, const QDateTime &now, double internetMbps);
// Within a quarter of each other: balanced; otherwise the slower side is the limit.
BottleneckCase bottleneckVerdict(double internetMbps, double lanMbps);
// The sentence, the note and the evidence are worded for a person unless JSON asks.
QString bottleneckSentence(BottleneckCase verdict, const std::optional<QString> &lanNetworkType,
                           Reader reader = Reader::person);
std::optional<QString> causeNote(BottleneckCase verdict, Reader reader = Reader::person);
// What the comparison rests on, for the result screen.
QString bottleneckEvidence(const BottleneckAssessment &assessment, const QDateTime &now = QDateTime::currentDateTime(),
                           Reader reader = Reader::person);
// "internetLimited", "lanLimited", "balanced", "unknown": the machine word, never translated.
QString bottleneckCaseName(BottleneckCase verdict);

} // namespace norvalin
