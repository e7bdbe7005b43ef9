#include "server/start_serving.h"

#include "core/logging.h"

namespace norvalin {

QCoro::Task<bool> startServingAwake(QPointer<ServerController> controller, std::shared_ptr<ForegroundKeeper> keeper,
                                    std::function<bool()> stillWanted)
{
    if (!controller) co_return false;
    try {
        co_await controller->start();
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "start:" << e.what(); // the controller shows its error state
        co_return false;
    }
    if (!controller || controller->state() != ServerController::State::running) co_return false;
    if (stillWanted && !stillWanted()) co_return true;
    if (!keeper) co_return true;
    try {
        co_await keeper->engage();
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "keep-awake:" << e.what();
    }
    co_return true;
}

} // namespace norvalin
