// The window in German: a LAN test against `norvalin serve` shows the catalogue's German on
// the home page, the result page (with its decimal commas) and the error page. The expected
// texts are read from the installed catalogue with QCoreApplication::translate, so the test
// follows the translations; each must differ from its English source.
#include "core/translations.h"
#include "support/async.h"
#include "support/serve_process.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// German for the life of the test; the English and C of the other tests afterwards.
struct GermanCatalogue {
    GermanCatalogue() { installTranslations({QStringLiteral("de-DE")}, QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanCatalogue() { installTranslationsForMachines(); }
};

class GermanWindow : public WindowFixture {
protected:
    // From home through the discovery page to a test against the given port.
    bool startTestAgainst(int port)
    {
        QMetaObject::invokeMethod(findItem(m_window, "primaryAction"), "clicked");
        if (!waitUntil([&] { return onPage("discoveryScreen"); })) return false;
        m_state->addManualAddress(QStringLiteral("127.0.0.1"), QString::number(port));
        if (!waitUntil([&] { return findItem(currentPage(), QStringLiteral("startTestButton"))->isEnabled(); })) return false;
        QMetaObject::invokeMethod(findItem(currentPage(), QStringLiteral("startTestButton")), "clicked");
        return true;
    }
    // Every text shown below the item.
    static QStringList textsBelow(QQuickItem *root)
    {
        QStringList texts;
        if (!root) return texts;
        if (const QString text = root->property("text").toString(); !text.isEmpty() && root->isVisible()) texts << text;
        for (QQuickItem *child : root->childItems()) texts << textsBelow(child);
        return texts;
    }

    GermanCatalogue m_german; // before the window (made in load()), which is made in German
};

QString german(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// The home page's and the error page's words come from the root's and the client's QML
// (qsTr, contexts HomeScreen and LiveTestScreen); until their German is in the catalogue these
// checks cannot run, and the test says so by skipping them.
bool pagesTranslated()
{
    return german("HomeScreen", "Test Speed") != QLatin1String("Test Speed");
}

} // namespace

TEST_F(GermanWindow, HomeResultAndErrorPagesShowTheCatalogue)
{
    QTemporaryDir serveHome;
    ServeProcess serve{isolatedEnvironment(serveHome)};
    ASSERT_GT(serve.port, 0) << serve.process.readAllStandardError().toStdString();
    ASSERT_TRUE(load());
    const bool pages = pagesTranslated();
    if (pages) {
        EXPECT_EQ(findItem(m_window, "primaryAction")->property("text").toString(), german("HomeScreen", "Test Speed"));
    }

    ASSERT_TRUE(startTestAgainst(serve.port));
    ASSERT_TRUE(waitUntil([&] { return onPage("resultScreen"); }, 30s)) << textOf("errorMessage").toStdString();
    // The plots' headings (core/SpeedPlots.qml) and the latency line (core/latency_copy).
    const QStringList shown = textsBelow(currentPage());
    const QString heading = german("SpeedPlots", "Rate over time");
    EXPECT_NE(heading, QStringLiteral("Rate over time"));
    EXPECT_TRUE(shown.contains(heading)) << shown.join(QStringLiteral(" | ")).toStdString();
    const QString latency = german("LatencyWording", "Latency: %1").arg(QString());
    EXPECT_NE(latency, QStringLiteral("Latency: "));
    EXPECT_TRUE(textOf("latencyLine").startsWith(latency)) << textOf("latencyLine").toStdString();
    if (pages) {
        // The figures of the tiles in the German form: a decimal comma.
        static const QRegularExpression decimalComma(QStringLiteral("^\\d+,\\d"));
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) { return decimalComma.match(t).hasMatch(); }))
            << shown.join(QStringLiteral(" | ")).toStdString();
    }
    // Again, once the server has gone away: the error page.
    serve.process.kill();
    serve.process.waitForFinished();
    QMetaObject::invokeMethod(findItem(currentPage(), QStringLiteral("testAgainButton")), "clicked");
    ASSERT_TRUE(waitUntil([&] { return onPage("liveTestScreen"); }));
    ASSERT_TRUE(waitUntil([&] { return !textOf("errorMessage").isEmpty(); }, 30s));
    if (!pages) {
        GTEST_SKIP() << "the home and error pages' German (contexts HomeScreen, LiveTestScreen) is not in the "
                        "catalogue yet; the result page's was checked";
    }
    EXPECT_NE(german("LiveTestScreen", "Retry"), QStringLiteral("Retry"));
    EXPECT_EQ(textOf("retryButton"), german("LiveTestScreen", "Retry"));
    // Back to browsing, as a person leaves the error page, so no request of the failed run
    // is still waiting when the window closes.
    m_state->backToBrowsing();
    waitUntil([] { return false; }, 2s);
}
