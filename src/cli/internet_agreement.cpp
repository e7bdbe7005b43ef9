#include "cli/internet_agreement.h"

#include "cli/output.h"
#include "core/settings_service.h"
#include "internet/internet_consent.h"

#include <exception>

#include <QCoreApplication>

namespace norvalin::cli {

QCoro::Task<bool> recordInternetAgreement(QString command, SettingsService *settings, QString serviceHost, bool json)
{
    if (settings->internetTestDisclosureAccepted()) co_return true;
    const QString notice = internetNoticeTitle() + QStringLiteral("\n\n") +
                           internetNoticeParagraphs(serviceHost).join(QStringLiteral("\n\n")) + QStringLiteral("\n");
    if (json) printError(notice); else printLine(notice);
    try {
        co_await settings->acceptInternetTestDisclosure();
    } catch (const std::exception &e) {
        //: %1 is the command (internet or monitor), %2 why
        printError(QCoreApplication::translate("CliInternet", "norvalin %1: the agreement could not be recorded: %2")
                       .arg(command, QString::fromUtf8(e.what())));
        co_return false;
    }
    co_return true;
}

} // namespace norvalin::cli
