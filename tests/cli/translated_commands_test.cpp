// The commands under a German user's locale: what a program reads (--json) is the same as
// under C, what a person reads is German with decimal commas.
#include "support/async.h"
#include "support/serve_process.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

QProcessEnvironment withLocale(QProcessEnvironment env, const QList<std::pair<QString, QString>> &variables)
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"}) env.remove(QLatin1String(name));
    for (const auto &[name, value] : variables) env.insert(name, value);
    return env;
}

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CommandRun runNorvalin(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NORVALIN_BINARY), args);
    process.closeWriteChannel();
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "norvalin " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// What a reader of the JSON relies on: the keys, and the kind of every value (an array by
// its first element).
nlohmann::json shape(const nlohmann::json &value)
{
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto &[key, item] : value.items()) out[key] = shape(item);
        return out;
    }
    if (value.is_array()) return value.empty() ? nlohmann::json::array() : nlohmann::json::array({shape(value.front())});
    if (value.is_number()) return "number";
    return value.type_name();
}

} // namespace

TEST(CommandJson, TheSameUnderGermanAsUnderC)
{
    QTemporaryDir serveHome;
    ServeProcess serve{isolatedEnvironment(serveHome)};
    ASSERT_GT(serve.port, 0) << serve.process.readAllStandardError().toStdString();
    QTemporaryDir home;
    const QProcessEnvironment c = withLocale(isolatedEnvironment(home), {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
    const QProcessEnvironment german = withLocale(isolatedEnvironment(home), {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                                                                              {QStringLiteral("LANGUAGE"), QStringLiteral("de")}});

    const CommandRun underC = runNorvalin(c, {QStringLiteral("test"), serve.target(), QStringLiteral("--json")});
    const CommandRun underGerman = runNorvalin(german, {QStringLiteral("test"), serve.target(), QStringLiteral("--json")});
    ASSERT_EQ(underC.exitCode, 0) << underC.err.toStdString();
    ASSERT_EQ(underGerman.exitCode, 0) << underGerman.err.toStdString();
    const auto first = nlohmann::json::parse(underC.out.toStdString());
    const auto second = nlohmann::json::parse(underGerman.out.toStdString());
    // Whether a processor was the limit differs from run to run on a busy machine, so its
    // note is a string in one run and null in the other; when there is one, it is the fixed
    // English all the same.
    nlohmann::json shapeC = shape(first), shapeGerman = shape(second);
    shapeC["processor_note"] = shapeGerman["processor_note"] = "string or null";
    EXPECT_EQ(shapeGerman, shapeC);
    for (const auto *run : {&first, &second}) {
        const auto &note = (*run)["processor_note"];
        EXPECT_TRUE(note.is_null() || note == "This device's processor may have limited this figure." ||
                    note == "The other device's processor may have limited this figure.")
            << note.dump();
    }

    // The two stored results, read back: the very same bytes.
    const CommandRun historyC = runNorvalin(c, {QStringLiteral("history"), QStringLiteral("--json")});
    const CommandRun historyGerman = runNorvalin(german, {QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(historyC.exitCode, 0) << historyC.err.toStdString();
    EXPECT_EQ(historyGerman.out, historyC.out);

    // The same store for a person: German words, plurals and decimal commas.
    const CommandRun text = runNorvalin(german, {QStringLiteral("history")});
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("LAN-Gegenstellen:\n"))) << text.out.toStdString();
    static const QRegularExpression peer(QStringLiteral(": 2 Tests; zuletzt [\\d.]+,\\d / [\\d.]+,\\d Mbit/s, Ping \\d+,\\d ms"));
    EXPECT_TRUE(peer.match(text.out).hasMatch()) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Noch keine Internet-Ergebnisse."))) << text.out.toStdString();
}
