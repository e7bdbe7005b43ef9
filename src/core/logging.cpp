#include "core/logging.h"

Q_LOGGING_CATEGORY(lcApp, "norvalin.app")
Q_LOGGING_CATEGORY(lcServer, "norvalin.server")
Q_LOGGING_CATEGORY(lcClient, "norvalin.client")
Q_LOGGING_CATEGORY(lcCore, "norvalin.core")
Q_LOGGING_CATEGORY(lcHistory, "norvalin.history")
Q_LOGGING_CATEGORY(lcPlatform, "norvalin.platform")
Q_LOGGING_CATEGORY(lcInternet, "norvalin.internet")
Q_LOGGING_CATEGORY(lcMonitor, "norvalin.monitor")
Q_LOGGING_CATEGORY(lcTools, "norvalin.tools")
