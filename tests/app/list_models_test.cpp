// The list models the pages show: each update changes only the rows that differ, under
// Qt's own model checks, and the ticks of a running test leave the server list alone.
#include "screens_fixture.h"
#include "support/async.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace norvalin;
using namespace norvalin::test;

namespace {

DiscoveredServer server(const char *name, int port)
{
    return DiscoveredServer{QString::fromUtf8(name), QString(), QStringLiteral("127.0.0.1"), port};
}

QStringList titles(const ServerListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) out << model.data(model.index(row), ServerListModel::TitleRole).toString();
    return out;
}

QStringList strings(const std::vector<const char *> &list)
{
    QStringList out;
    for (const char *s : list) out << QString::fromUtf8(s);
    return out;
}

// Every signal the model emitted, in order, in short.
struct ChangeLog {
    QStringList entries;
    explicit ChangeLog(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this](const QModelIndex &, int a, int b) { entries << QStringLiteral("insert %1-%2").arg(a).arg(b); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this](const QModelIndex &, int a, int b) { entries << QStringLiteral("remove %1-%2").arg(a).arg(b); });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [this](const QModelIndex &, int a, int, const QModelIndex &, int to) { entries << QStringLiteral("move %1 to %2").arg(a).arg(to); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [this](const QModelIndex &a, const QModelIndex &b) { entries << QStringLiteral("change %1-%2").arg(a.row()).arg(b.row()); });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { entries << QStringLiteral("reset"); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [this] { entries << QStringLiteral("layout"); });
    }
    QStringList take() { return std::exchange(entries, {}); }
};

} // namespace

TEST(ServerListModel, UpdatesChangeOnlyTheRowsThatDiffer)
{
    ServerListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ChangeLog log(&model);
    QSignalSpy count(&model, &ServerListModel::countChanged);
    const DiscoveredServer a = server("A", 1), b = server("B", 2), c = server("C", 3), d = server("D", 4);

    struct Step {
        QList<DiscoveredServer> servers;
        std::optional<DiscoveredServer> selected;
        std::vector<const char *> titles;
        std::vector<const char *> changes;
    } steps[] = {
        {{a, c}, std::nullopt, {"A", "C"}, {"insert 0-0", "insert 1-1"}},
        {{a, c}, std::nullopt, {"A", "C"}, {}},                              // nothing new: nothing emitted
        {{a, b, c}, std::nullopt, {"A", "B", "C"}, {"insert 1-1"}},          // found in the middle
        {{a, b, c}, b, {"A", "B", "C"}, {"change 1-1"}},                     // selected
        {{a, c}, b, {"A", "C"}, {"remove 1-1"}},                             // gone (the selection stays elsewhere)
        {{c, a, d}, std::nullopt, {"C", "A", "D"}, {"move 1 to 0", "insert 2-2"}}, // reordered, one new
        {{}, std::nullopt, {}, {"remove 2-2", "remove 1-1", "remove 0-0"}},
    };
    int i = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(i++);
        model.update(step.servers, step.selected);
        EXPECT_EQ(titles(model), strings(step.titles));
        EXPECT_EQ(log.take(), strings(step.changes));
    }
    EXPECT_EQ(count.count(), 5);

    // A server renamed keeps its row and changes its data.
    model.update({a}, std::nullopt);
    log.take();
    model.update({server("A renamed", 1)}, std::nullopt);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("change 0-0")});
    EXPECT_EQ(titles(model), QStringList{QStringLiteral("A renamed")});
}

namespace {
class ServerListDuringATest : public ScreensFixture {};
} // namespace

TEST_F(ServerListDuringATest, ProgressTicksLeaveTheListAlone)
{
    ServerListModel *model = m_state.servers();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    runTask(m_controller->startBrowsing());
    ASSERT_NE(m_browse, nullptr);
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port()),
                       foundService(QStringLiteral("Attic"), QStringLiteral("127.0.0.3"), 52520)});
    m_state.select(1);
    ASSERT_EQ(m_controller->selected()->port, m_desk.port());

    ChangeLog log(model);
    int ticks = 0;
    QObject::connect(&m_state, &ClientScreenState::changed, model, [&] { ++ticks; });
    m_state.runTest();
    ASSERT_TRUE(waitUntil([&] { return m_state.hasReport(); }, std::chrono::seconds(10))) << m_state.errorText().toStdString();
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(log.take(), QStringList()) << "the list does not change while a test runs";
    m_controller->dispose();
}
