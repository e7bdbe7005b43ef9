#include "history/history_store.h"
#include "history/network_labels.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::runTask;

TEST(NetworkLabels, SetReplaceListAndRemove)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("norvalin_history.db")));
    NetworkLabels &labels = store.labels();
    EXPECT_EQ(&labels, &store.labels()) << "made once and kept";
    EXPECT_TRUE(runTask(labels.all()).isEmpty());

    // Names for networks on which no result was ever taken stay stored.
    runTask(labels.setLabel(QStringLiteral("10.0.0.0/24"), QStringLiteral("Office")));
    runTask(labels.setLabel(QStringLiteral("192.168.1.0/24"), QStringLiteral("Home")));
    runTask(labels.setLabel(QStringLiteral("10.0.0.0/24"), QStringLiteral("Work")));
    NetworkLabelMap all = runTask(labels.all());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (NetworkLabelMap{{QStringLiteral("10.0.0.0/24"), QStringLiteral("Work")},
                                    {QStringLiteral("192.168.1.0/24"), QStringLiteral("Home")}}));

    runTask(labels.remove(QStringLiteral("172.16.0.0/24"))); // none stored: no error
    runTask(labels.remove(QStringLiteral("10.0.0.0/24")));
    EXPECT_EQ(runTask(labels.all()),
              (NetworkLabelMap{{QStringLiteral("192.168.1.0/24"), QStringLiteral("Home")}}));

    // The labels go through the store's connection: closing it does not break them.
    store.close();
    EXPECT_EQ(runTask(labels.all()).size(), 1);
    EXPECT_TRUE(store.isOpen());
}
