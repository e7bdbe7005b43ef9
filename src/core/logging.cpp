#include "core/logging.h"

Q_LOGGING_CATEGORY(lcApp, "norvalin.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServer, "norvalin.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcClient, "norvalin.client", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCore, "norvalin.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "norvalin.history", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "norvalin.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInternet, "norvalin.internet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMeasure, "norvalin.measure", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMonitor, "norvalin.monitor", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTools, "norvalin.tools", QtInfoMsg)
